/*
 * Implements a set of 3-D markers whose points live in fN, fP and fLastPoint, managed through
 * short-lived Points3D objects that refer to those members. Changes to the points go through that
 * helper, while GetPoint, Paint and the TView callback read the array directly. Streaming also
 * carries the name, which is present only from class version 2 onwards.
 */
#include "TPolyMarker3D.h"

#include "Points3D.h"
#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"
#include "TView.h"
#include "TVirtualPad.h"


ClassImp(TPolyMarker3D)

static Bool_t FindPoints(const TObject *obj, Int_t &n, const Float_t *&p)
{
   // On a match p is the marker's own array, not a copy, so it is valid only until the store is
   // reallocated or freed. Otherwise n and p keep their values.
   auto *marker = dynamic_cast<const TPolyMarker3D *>(obj);
   if (!marker) return kFALSE;
   n = marker->Size();
   p = marker->GetP();
   return kTRUE;
}
[[maybe_unused]] static const bool gPointsFinderAdded = (TView::AddPointsFinder(&FindPoints), true);

using ROOT::Internal::Points3D;

TPolyMarker3D::TPolyMarker3D() : fN(0), fP(nullptr), fLastPoint(-1)
{
}

// Allocates room for n points; coordinates are then supplied with SetPoint or SetNextPoint.
TPolyMarker3D::TPolyMarker3D(Int_t n, Marker_t marker, Option_t *option)
   : fN(0), fP(nullptr), fOption(option), fLastPoint(-1)
{
   SetMarkerStyle(marker);
   Points3D(fN, fP, fLastPoint).Allocate(n);
}

TPolyMarker3D::TPolyMarker3D(Int_t n, const Float_t *p, Marker_t marker, Option_t *option)
   : fN(0), fP(nullptr), fOption(option), fLastPoint(-1)
{
   SetMarkerStyle(marker);
   Points3D(fN, fP, fLastPoint).Assign(n, p);
}

TPolyMarker3D::TPolyMarker3D(Int_t n, const Double_t *p, Marker_t marker, Option_t *option)
   : fN(0), fP(nullptr), fOption(option), fLastPoint(-1)
{
   SetMarkerStyle(marker);
   Points3D(fN, fP, fLastPoint).Assign(n, p);
}

TPolyMarker3D::TPolyMarker3D(const TPolyMarker3D &polymarker)
   : TObject(polymarker), TAttMarker(polymarker), TAtt3D(polymarker), fN(0), fP(nullptr), fLastPoint(-1)
{
   polymarker.Copy(*this);
}

TPolyMarker3D &TPolyMarker3D::operator=(const TPolyMarker3D &polymarker)
{
   // The self test keeps CopyFrom from being given the same array as both source and target.
   if (this != &polymarker) polymarker.Copy(*this);
   return *this;
}

TPolyMarker3D::~TPolyMarker3D()
{
   Points3D(fN, fP, fLastPoint).Free();
}

void TPolyMarker3D::Copy(TObject &obj) const
{
   TObject::Copy(obj);
   TPolyMarker3D &target = static_cast<TPolyMarker3D &>(obj);
   TAttMarker::Copy(target);
   Points3D(target.fN, target.fP, target.fLastPoint).CopyFrom(fN, fP, fLastPoint);
   target.fOption = fOption;
   target.fName = fName;
}

void TPolyMarker3D::Draw(Option_t *option)
{
   AppendPad(option);
}

const char *TPolyMarker3D::GetName() const
{
   // An unnamed marker set reports its class name, so callers never get an empty string.
   return fName.Length() ? fName.Data() : "TPolyMarker3D";
}

void TPolyMarker3D::GetPoint(Int_t n, Float_t &x, Float_t &y, Float_t &z) const
{
   // The limit is fN, not fLastPoint, so a slot that is allocated but not yet set can be read. For
   // a bad index the outputs are left as they were. Point 2 occupies elements 6, 7 and 8.
   if (n < 0 || n >= fN || !fP) return;
   x = fP[3 * n];
   y = fP[3 * n + 1];
   z = fP[3 * n + 2];
}

void TPolyMarker3D::GetPoint(Int_t n, Double_t &x, Double_t &y, Double_t &z) const
{
   Float_t fx = 0, fy = 0, fz = 0;
   // Repeats the test of the Float_t overload because that one returns nothing: without it, a bad
   // index would overwrite x, y and z with the zeros above.
   if (n < 0 || n >= fN || !fP) return;
   GetPoint(n, fx, fy, fz);
   x = fx;
   y = fy;
   z = fz;
}

void TPolyMarker3D::ls(Option_t *) const
{
   Points3D::Print("TPolyMarker3D", Size(), fP, fOption.Data(), "");
}

void TPolyMarker3D::Paint(Option_t *)
{
   // A single marker is enough to paint. Size() is passed on rather than fN, so with 10 points
   // allocated and fLastPoint at 3 just the first 4 are drawn.
   if (!gPad || Size() < 1) return;
   TAttMarker::Modify();
   gPad->PaintPolyMarker3D(Size(), fP);
}

void TPolyMarker3D::Print(Option_t *option) const
{
   Points3D::Print("TPolyMarker3D", Size(), fP, fOption.Data(), option);
}

void TPolyMarker3D::SetName(const char *name)
{
   fName = name;
}

Int_t TPolyMarker3D::SetNextPoint(Double_t x, Double_t y, Double_t z)
{
   // Appends after the highest index set, not after the last call: following SetPoint(7, ...) on
   // an empty set, the next point goes to index 8.
   SetPoint(fLastPoint + 1, x, y, z);
   return fLastPoint;
}

void TPolyMarker3D::SetPoint(Int_t n, Double_t x, Double_t y, Double_t z)
{
   Points3D(fN, fP, fLastPoint).Set(this, n, x, y, z);
}

void TPolyMarker3D::SetPolyMarker(Int_t n, const Float_t *p, Marker_t marker, Option_t *option)
{
   SetMarkerStyle(marker);
   fOption = option;
   // With a null p no point counts as set, so Size() is 0 and Paint draws nothing until points are
   // filled in.
   Points3D(fN, fP, fLastPoint).Reset(n, p);
}

void TPolyMarker3D::SetPolyMarker(Int_t n, const Double_t *p, Marker_t marker, Option_t *option)
{
   SetMarkerStyle(marker);
   fOption = option;
   Points3D(fN, fP, fLastPoint).Reset(n, p);
}

void TPolyMarker3D::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      Version_t v = b.ReadVersion(&start, &count, TPolyMarker3D::Class());
      TObject::Streamer(b);
      TAttMarker::Streamer(b);
      Points3D(fN, fP, fLastPoint).Read(b, this);
      fOption.Streamer(b);
      // Version 1 data holds no name. Reading one anyway would consume bytes beyond the object, so
      // fName keeps its present value.
      if (v > 1) fName.Streamer(b);
      b.CheckByteCount(start, count, TPolyMarker3D::Class());
   } else {
      __builtin_prefetch(fP); // the points, written after the attributes
      UInt_t cntpos = b.WriteVersion(TPolyMarker3D::Class(), kTRUE);
      TObject::Streamer(b);
      TAttMarker::Streamer(b);
      Points3D(fN, fP, fLastPoint).Write(b);
      fOption.Streamer(b);
      fName.Streamer(b);
      b.SetByteCount(cntpos, kTRUE);
   }
}

void TPolyMarker3D::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TPolyMarker3D::Class(), parent, "fN", &fN);
   // The asterisk in the name tells the inspector that the member is a pointer; the address passed
   // is that of fP itself, not of the coordinates.
   insp.Inspect(TPolyMarker3D::Class(), parent, "*fP", &fP);
   insp.Inspect(TPolyMarker3D::Class(), parent, "fOption", &fOption);
   insp.Inspect(TPolyMarker3D::Class(), parent, "fLastPoint", &fLastPoint);
   insp.Inspect(TPolyMarker3D::Class(), parent, "fName", &fName);
   TObject::ShowMembers(insp, parent);
   TAttMarker::ShowMembers(insp, parent);
   TAtt3D::ShowMembers(insp, parent);
}
