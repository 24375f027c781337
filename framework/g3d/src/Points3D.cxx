/*
 * Manages an array of float triples through references to its owner's count, pointer and last
 * index. Every change of content starts from Allocate or Free, except Set, which grows the array
 * in place of the old one. Throughout, fLastPoint stays below fN and is -1 when no point is set.
 */
#include "Points3D.h"

#include "TBuffer.h"
#include "TObject.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ROOT {
namespace Internal {

void Points3D::Free()
{
   delete[] fP;
   fP = nullptr;
   fN = 0;
   fLastPoint = -1;
}

void Points3D::Allocate(Int_t n)
{
   // The old array goes first, so the sources given to Assign and CopyFrom must not lie in this
   // store.
   Free();
   if (n <= 0) return;
   // With this limit 3 * n still fits an Int_t.
   n = std::min(n, kMaxPoints);
   fN = n;
   fP = new Float_t[3 * n]();
}

void Points3D::CopyFrom(Int_t n, const Float_t *p, Int_t lastPoint)
{
   Allocate(n);
   if (fP && p) std::memcpy(fP, p, 3 * sizeof(Float_t) * fN);
   // Keeps the unfilled tail of the source: 10 points allocated with last index 3 stay that way in
   // the copy.
   fLastPoint = std::min(lastPoint, fN - 1);
}

void Points3D::Assign(Int_t n, const Float_t *p)
{
   Allocate(n);
   // Without a source the n points stay allocated at the origin but count as not set.
   if (!fP || !p) return;
   std::copy(p, p + 3 * fN, fP);
   fLastPoint = fN - 1;
}

void Points3D::Assign(Int_t n, const Double_t *p)
{
   Allocate(n);
   if (!fP || !p) return;
   std::transform(p, p + 3 * fN, fP, [](Double_t v) { return (Float_t)v; });
   fLastPoint = fN - 1;
}

template <class Real>
static void AssignXYZ(Float_t *dest, Int_t n, const Real *x, const Real *y, const Real *z)
{
   for (Int_t i = 0; i < n; i++) {
      // Interleaves the three arrays: point 1 goes to elements 3, 4 and 5.
      dest[3 * i] = (Float_t)x[i];
      dest[3 * i + 1] = (Float_t)y[i];
      dest[3 * i + 2] = (Float_t)z[i];
   }
}

void Points3D::Assign(Int_t n, const Float_t *x, const Float_t *y, const Float_t *z)
{
   Allocate(n);
   if (!fP || !x || !y || !z) return;
   AssignXYZ(fP, fN, x, y, z);
   fLastPoint = fN - 1;
}

void Points3D::Assign(Int_t n, const Double_t *x, const Double_t *y, const Double_t *z)
{
   Allocate(n);
   if (!fP || !x || !y || !z) return;
   AssignXYZ(fP, fN, x, y, z);
   fLastPoint = fN - 1;
}

void Points3D::Reset(Int_t n, const Float_t *p)
{
   if (p)
      Assign(n, p);
   else
      Allocate(n);
}

void Points3D::Reset(Int_t n, const Double_t *p)
{
   if (p)
      Assign(n, p);
   else
      Allocate(n);
}

void Points3D::Print(const char *className, Int_t size, const Float_t *p, const char *option, Option_t *printOption)
{
   if (!p) size = 0;
   std::printf("%s  N=%d, Option=%s\n", className, size, option);
   if (!printOption || !std::strstr(printOption, "all")) return;
   for (Int_t i = 0; i < size; i++)
      std::printf(" x[%d]=%g, y[%d]=%g, z[%d]=%g\n", i, p[3 * i], i, p[3 * i + 1], i, p[3 * i + 2]);
}

Bool_t Points3D::Set(const TObject *owner, Int_t point, Double_t x, Double_t y, Double_t z)
{
   if (point < 0) return kFALSE;
   if (point >= kMaxPoints) {
      owner->Error("SetPoint", "point number %d too large", point);
      return kFALSE;
   }
   if (point >= fN) {
      // Doubling keeps repeated appending cheap. From fN = 4, point 4 gives 8 and point 20 gives
      // 21. The 64-bit arithmetic keeps 2 * fN from overflowing before the limit applies.
      Int_t newN = (Int_t)std::min<Long64_t>(std::max<Long64_t>(2LL * fN, point + 1LL), kMaxPoints);
      // Zeroed, so skipped points lie at the origin. The old array is released only after the
      // copy, so it survives a failed allocation.
      Float_t *grown = new Float_t[3 * newN]();
      if (fP) std::memcpy(grown, fP, 3 * sizeof(Float_t) * fN);
      delete[] fP;
      fP = grown;
      fN = newN;
   }
   fP[3 * point] = (Float_t)x;
   fP[3 * point + 1] = (Float_t)y;
   fP[3 * point + 2] = (Float_t)z;
   fLastPoint = std::max(fLastPoint, point);
   return kTRUE;
}

void Points3D::Write(TBuffer &b) const
{
   // Only points up to the last one set are stored; spare capacity is not.
   Int_t size = fP ? fLastPoint + 1 : 0;
   b << size;
   if (size > 0) b.WriteFastArray(fP, 3 * size);
}

void Points3D::Read(TBuffer &b, const TObject *owner)
{
   Int_t n = 0;
   b >> n;
   // Emptied before any check, so a failed read leaves no points behind.
   Free();
   if (!b.CheckRead(0)) return; // the buffer has failed and said so already
   // Each point takes 12 bytes: refuse counts that the buffer cannot hold.
   if (n < 0 || n > kMaxInt / 12 || !b.CheckRead(12 * n)) {
      owner->Error("Streamer", "bad number of points: %d", n);
      return;
   }
   if (n == 0) return;
   // The count has passed a stricter limit than kMaxPoints, so Allocate does not shorten it and
   // the array holds all 3 * n values.
   Allocate(n);
   b.ReadFastArray(fP, 3 * n);
   fLastPoint = n - 1;
}

} // namespace Internal
} // namespace ROOT
