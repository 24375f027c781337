/*
 * Describes a detector with pads in rows and columns, and turns a row and a column map, indexed by
 * channel, into pad positions. SetupRowCol must allocate the maps before they can be filled; with
 * the maps, grid and pad size set, FillGeometry computes the centres in the plane, and CalcXYZ
 * then has the pads placed in space. The maps belong to the detector, and the accessors check each
 * index against their length.
 */
#include "TKaSarnDetector.h"

#include "KaPadPlacement.h"
#include "KaSizedArray.h"
#include "TKaSarnFamily.h"

#include "TBuffer.h"
#include "TMemberInspector.h"

#include <algorithm>
#include <iostream>

ClassImp(TKaSarnDetector)

namespace {

// Copies the first n values of x into the map array a, never past its end.
void CopyInto(Int_t *a, const Int_t *x, Int_t n)
{
   if (!a) {
      std::cerr << "No place to store data" << std::endl;
      return;
   }
   if (!x) return;
   // A negative n copies nothing, and a large one stops at the end of the map: n = 10 with a map
   // of 8 entries copies 8. The array x must hold at least that many values.
   std::copy_n(x, std::max(0, std::min(n, KaSizedArray::Length(a))), a);
}

} // namespace

TKaSarnDetector::TKaSarnDetector()
   : fNRows(0), fNCols(0), fRow(nullptr), fCol(nullptr), fPadWidth(0.0), fPadHeight(0.0)
{
   fDetTypeID = TKaSarnFamily::kFamID;
}

// A copy has its own row and column maps.
TKaSarnDetector::TKaSarnDetector(const TKaSarnDetector &det)
   : TKaDetector(det), fNRows(det.fNRows), fNCols(det.fNCols), fRow(KaSizedArray::Clone(det.fRow)),
     fCol(KaSizedArray::Clone(det.fCol)), fPadWidth(det.fPadWidth), fPadHeight(det.fPadHeight)
{
}

TKaSarnDetector::~TKaSarnDetector()
{
   KaSizedArray::Delete(fRow);
   KaSizedArray::Delete(fCol);
}

// Indices count from 0; a result of -1 means that ID lies outside the map.
Int_t TKaSarnDetector::GetRow(Int_t ID)
{
   if (ID >= 0 && ID < KaSizedArray::Length(fRow)) return fRow[ID];
   Error("GetRow", "index %d out of bounds (size: %d)", ID, KaSizedArray::Length(fRow));
   return -1;
}

Int_t TKaSarnDetector::GetCol(Int_t ID)
{
   if (ID >= 0 && ID < KaSizedArray::Length(fCol)) return fCol[ID];
   Error("GetCol", "index %d out of bounds (size: %d)", ID, KaSizedArray::Length(fCol));
   return -1;
}

void TKaSarnDetector::SetRow(Int_t ID, Int_t x)
{
   if (ID >= 0 && ID < KaSizedArray::Length(fRow))
      fRow[ID] = x;
   else
      Error("SetRow", "index %d out of bounds (size: %d)", ID, KaSizedArray::Length(fRow));
}

void TKaSarnDetector::SetCol(Int_t ID, Int_t x)
{
   if (ID >= 0 && ID < KaSizedArray::Length(fCol))
      fCol[ID] = x;
   else
      Error("SetCol", "index %d out of bounds (size: %d)", ID, KaSizedArray::Length(fCol));
}

// Entries that no mapping record reaches stay at row 0, column 0.
void TKaSarnDetector::SetupRowCol(Int_t nchan)
{
   // The old maps go first, so a repeated call replaces them and loses their entries.
   KaSizedArray::Delete(fRow);
   KaSizedArray::Delete(fCol);
   fRow = KaSizedArray::New<Int_t>(nchan, 0);
   fCol = KaSizedArray::New<Int_t>(nchan, 0);
   // The maps are kept as a pair: when one allocation fails the other is freed too, and both
   // pointers become null so that the destructor has nothing stale to delete. For 0 channels a
   // null pointer is no error.
   if ((!fRow || !fCol) && nchan != 0) {
      KaSizedArray::Delete(fRow);
      KaSizedArray::Delete(fCol);
      fRow = fCol = nullptr;
      Error("SetupRowCol", "no room for %d channels", nchan);
   }
}

void TKaSarnDetector::SetRowData(Int_t *x)
{
   CopyInto(fRow, x, fNRows);
}

void TKaSarnDetector::SetColData(Int_t *x)
{
   CopyInto(fCol, x, fNCols);
}

// Pads without a map entry (beyond the row and column arrays) keep their
// place on the plane.
void TKaSarnDetector::FillGeometry(TKaSarnFamily *)
{
   // A pad needs both its row and its column, so the shorter map sets the limit.
   const Int_t mapped = std::min(KaSizedArray::Length(fRow), KaSizedArray::Length(fCol));
   for (Int_t i = 0; i < GetNChannels() && i < mapped; i++) {
      TKaPad *pad = KaPadPlacement::PadAt(this, i);
      if (!pad) continue;
      // Centres the grid on the detector: with 4 columns of width 2, columns 0 to 3 lie at -3, -1,
      // 1 and 3. Dividing by 2.0 keeps the half for odd counts, so with 5 columns column 2 lies at
      // 0.
      pad->SetXcentP((fCol[i] - fNCols / 2.0 + 0.5) * fPadWidth);
      pad->SetYcentP((fRow[i] - fNRows / 2.0 + 0.5) * fPadHeight);
      pad->SetWidth(fPadWidth);
      pad->SetHeight(fPadHeight);
      pad->SetThickness(0.0);
   }
}

void TKaSarnDetector::CalcXYZ(TKaSarnFamily *, Int_t id)
{
   KaPadPlacement::PlaceInSpace(this, id);
}

Bool_t TKaSarnDetector::Draw(Int_t color)
{
   return TKaDetector::Draw(color);
}

void TKaSarnDetector::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      b.ReadVersion();
      TKaDetector::Streamer(b);
      // The row and column maps are neither written nor read, so the object keeps whatever maps it
      // had before.
      b >> fNRows >> fNCols >> fPadWidth >> fPadHeight;
   } else {
      b.WriteVersion(TKaSarnDetector::Class());
      TKaDetector::Streamer(b);
      b << fNRows << fNCols << fPadWidth << fPadHeight;
   }
}

void TKaSarnDetector::ShowMembers(TMemberInspector &insp, char *parent)
{
   TClass *cl = TKaSarnDetector::Class();
   insp.Inspect(cl, parent, "fNRows", &fNRows);
   insp.Inspect(cl, parent, "fNCols", &fNCols);
   insp.Inspect(cl, parent, "*fRow", &fRow);
   insp.Inspect(cl, parent, "*fCol", &fCol);
   insp.Inspect(cl, parent, "fPadWidth", &fPadWidth);
   insp.Inspect(cl, parent, "fPadHeight", &fPadHeight);
   TKaDetector::ShowMembers(insp, parent);
}
