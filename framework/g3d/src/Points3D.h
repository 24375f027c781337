#ifndef NORRIK_FRAMEWORK_POINTS3D_H
#define NORRIK_FRAMEWORK_POINTS3D_H

#include "Rtypes.h"

class TBuffer;
class TObject;

namespace ROOT {
namespace Internal {

// The point store of TPolyLine3D and TPolyMarker3D: fN points allocated, three floats each,
// fLastPoint the highest index set. Works on the owner's own members.
class Points3D {
public:
   Points3D(Int_t &n, Float_t *&p, Int_t &lastPoint) : fN(n), fP(p), fLastPoint(lastPoint) {}

   // Largest number of points a store can hold (3 floats per point must fit an Int_t).
   static constexpr Int_t kMaxPoints = kMaxInt / 3;

   void Allocate(Int_t n);
   void Assign(Int_t n, const Float_t *p);
   void Assign(Int_t n, const Double_t *p);
   void Assign(Int_t n, const Float_t *x, const Float_t *y, const Float_t *z);
   void Assign(Int_t n, const Double_t *x, const Double_t *y, const Double_t *z);
   void CopyFrom(Int_t n, const Float_t *p, Int_t lastPoint);
   // n points copied from p, or n points at the origin (none set) when p is null.
   void Reset(Int_t n, const Float_t *p);
   void Reset(Int_t n, const Double_t *p);
   // "<className>  N=<size>, Option=<option>", with every point for a print option "all".
   static void Print(const char *className, Int_t size, const Float_t *p, const char *option,
                     Option_t *printOption);
   void Free();
   // Stores (x, y, z) at point, growing the store when needed; kFALSE for a bad index.
   Bool_t Set(const TObject *owner, Int_t point, Double_t x, Double_t y, Double_t z);
   void Read(TBuffer &b, const TObject *owner);
   void Write(TBuffer &b) const;

private:
   Int_t    &fN;
   Float_t *&fP;
   Int_t    &fLastPoint;
};

} // namespace Internal
} // namespace ROOT

#endif
