/*
 * Implements a 3-D polyline as the owner of fN, fP and fLastPoint, which a temporary Points3D
 * binds by reference whenever points are allocated, copied, set, streamed or freed. Draw only puts
 * the line on a pad; the coordinates reach the pad when Paint runs. A callback registered with
 * TView during static initialisation gives the view access to the points as well.
 */
#include "TPolyLine3D.h"

#include "Points3D.h"
#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"
#include "TView.h"
#include "TVirtualPad.h"


ClassImp(TPolyLine3D)

static Bool_t FindPoints(const TObject *obj, Int_t &n, const Float_t *&p)
{
   // The cast doubles as the class test: for an object of another class the function returns
   // kFALSE and leaves n and p untouched.
   auto *line = dynamic_cast<const TPolyLine3D *>(obj);
   if (!line) return kFALSE;
   n = line->Size();
   p = line->GetP();
   return kTRUE;
}
// The comma expression makes the registration call and then yields true, so initialising this
// constant is what hooks FindPoints into TView.
[[maybe_unused]] static const bool gPointsFinderAdded = (TView::AddPointsFinder(&FindPoints), true);

using ROOT::Internal::Points3D;

TPolyLine3D::TPolyLine3D() : fN(0), fP(nullptr), fLastPoint(-1)
{
}

TPolyLine3D::TPolyLine3D(Int_t n, Option_t *option) : fN(0), fP(nullptr), fOption(option), fLastPoint(-1)
{
   Points3D(fN, fP, fLastPoint).Allocate(n);
}

TPolyLine3D::TPolyLine3D(Int_t n, const Float_t *p, Option_t *option)
   : fN(0), fP(nullptr), fOption(option), fLastPoint(-1)
{
   Points3D(fN, fP, fLastPoint).Assign(n, p);
}

TPolyLine3D::TPolyLine3D(Int_t n, const Double_t *p, Option_t *option)
   : fN(0), fP(nullptr), fOption(option), fLastPoint(-1)
{
   Points3D(fN, fP, fLastPoint).Assign(n, p);
}

TPolyLine3D::TPolyLine3D(Int_t n, const Float_t *x, const Float_t *y, const Float_t *z, Option_t *option)
   : fN(0), fP(nullptr), fOption(option), fLastPoint(-1)
{
   Points3D(fN, fP, fLastPoint).Assign(n, x, y, z);
}

TPolyLine3D::TPolyLine3D(Int_t n, const Double_t *x, const Double_t *y, const Double_t *z, Option_t *option)
   : fN(0), fP(nullptr), fOption(option), fLastPoint(-1)
{
   Points3D(fN, fP, fLastPoint).Assign(n, x, y, z);
}

TPolyLine3D::TPolyLine3D(const TPolyLine3D &polyline)
   : TObject(polyline), TAttLine(polyline), TAtt3D(polyline), fN(0), fP(nullptr), fLastPoint(-1)
{
   // The store members must already describe an empty store here, because Copy hands them by
   // reference to CopyFrom as the target.
   polyline.Copy(*this);
}

TPolyLine3D &TPolyLine3D::operator=(const TPolyLine3D &polyline)
{
   if (this != &polyline) polyline.Copy(*this);
   return *this;
}

TPolyLine3D::~TPolyLine3D()
{
   Points3D(fN, fP, fLastPoint).Free();
}

void TPolyLine3D::Copy(TObject &obj) const
{
   TObject::Copy(obj);
   // The cast is unchecked, so obj must really be a TPolyLine3D.
   TPolyLine3D &target = static_cast<TPolyLine3D &>(obj);
   TAttLine::Copy(target);
   Points3D(target.fN, target.fP, target.fLastPoint).CopyFrom(fN, fP, fLastPoint);
   target.fOption = fOption;
}

void TPolyLine3D::Draw(Option_t *option)
{
   AppendPad(option);
}

void TPolyLine3D::ls(Option_t *) const
{
   Points3D::Print("TPolyLine3D", Size(), fP, fOption.Data(), "");
}

void TPolyLine3D::Paint(Option_t *)
{
   // One point makes no segment, so a line needs at least two; gPad is null when there is no
   // current pad.
   if (!gPad || Size() < 2) return;
   TAttLine::Modify();
   gPad->PaintPolyLine3D(Size(), fP);
}

void TPolyLine3D::Print(Option_t *option) const
{
   Points3D::Print("TPolyLine3D", Size(), fP, fOption.Data(), option);
}

Int_t TPolyLine3D::SetNextPoint(Double_t x, Double_t y, Double_t z)
{
   // With fLastPoint at -1 the first call fills index 0. If the index is refused, the value
   // returned is simply the unchanged last index.
   SetPoint(fLastPoint + 1, x, y, z);
   return fLastPoint;
}

void TPolyLine3D::SetPoint(Int_t point, Double_t x, Double_t y, Double_t z)
{
   Points3D(fN, fP, fLastPoint).Set(this, point, x, y, z);
}

void TPolyLine3D::SetPolyLine(Int_t n, const Float_t *p, Option_t *option)
{
   fOption = option;
   // A null p gives n points at the origin with none counted as set.
   Points3D(fN, fP, fLastPoint).Reset(n, p);
}

void TPolyLine3D::SetPolyLine(Int_t n, const Double_t *p, Option_t *option)
{
   fOption = option;
   Points3D(fN, fP, fLastPoint).Reset(n, p);
}

void TPolyLine3D::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      // Records where the object starts and how long it should be, for the check in CheckByteCount
      // below. The reads in between must keep the order of the writing branch.
      b.ReadVersion(&start, &count, TPolyLine3D::Class());
      TObject::Streamer(b);
      TAttLine::Streamer(b);
      Points3D(fN, fP, fLastPoint).Read(b, this);
      fOption.Streamer(b);
      b.CheckByteCount(start, count, TPolyLine3D::Class());
   } else {
      __builtin_prefetch(fP); // the points, written after the attributes
      UInt_t cntpos = b.WriteVersion(TPolyLine3D::Class(), kTRUE);
      TObject::Streamer(b);
      TAttLine::Streamer(b);
      Points3D(fN, fP, fLastPoint).Write(b);
      fOption.Streamer(b);
      // Fills in the byte count that WriteVersion reserved space for, which is possible only once
      // everything has been written.
      b.SetByteCount(cntpos, kTRUE);
   }
}

void TPolyLine3D::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TPolyLine3D::Class(), parent, "fN", &fN);
   insp.Inspect(TPolyLine3D::Class(), parent, "*fP", &fP);
   insp.Inspect(TPolyLine3D::Class(), parent, "fOption", &fOption);
   insp.Inspect(TPolyLine3D::Class(), parent, "fLastPoint", &fLastPoint);
   TObject::ShowMembers(insp, parent);
   TAttLine::ShowMembers(insp, parent);
   TAtt3D::ShowMembers(insp, parent);
}
