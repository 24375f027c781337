#include "KaRecoKernels.h"

#include <cmath>

namespace KaRecoKernels {

// Built with -fopenmp-simd: the sums of a loop may be taken in any order.
#define NORRIK_KERNEL __attribute__((target_clones("avx2", "default"), optimize("O3")))

NORRIK_KERNEL
void MaskedSum(const Short_t *__restrict raw, const Float_t *__restrict ped, const Float_t *__restrict use, Int_t n,
               Float_t &sum, Float_t &count)
{
   Float_t s = 0, c = 0;
#pragma omp simd reduction(+ : s, c)
   for (Int_t i = 0; i < n; ++i) {
      const Float_t r = raw[i];
      const Float_t w = raw[i] == -1 ? 0.f : use[i];
      s += w * (r - ped[i]);
      c += w;
   }
   sum = s;
   count = c;
}

NORRIK_KERNEL
Int_t MarkOutside(const Short_t *__restrict raw, const Float_t *__restrict lo, const Float_t *__restrict hi,
                  Float_t shift, UChar_t *__restrict out, Int_t n)
{
   Int_t marked = 0;
   for (Int_t i = 0; i < n; ++i) {
      const Float_t x = Float_t(raw[i]) - shift;
      const UChar_t o = (x < lo[i]) | (x > hi[i]) | (raw[i] == -1);
      out[i] = o;
      marked += o;
   }
   return marked;
}

NORRIK_KERNEL
Int_t MarkOutsideAndAbove(const Short_t *__restrict raw, const Float_t *__restrict lo, const Float_t *__restrict hi,
                          const Float_t *__restrict limit, Float_t shift, UChar_t *__restrict outside,
                          UChar_t *__restrict above, Int_t n)
{
   Int_t marked = 0;
   for (Int_t i = 0; i < n; ++i) {
      const Float_t x = Float_t(raw[i]) - shift;
      const UChar_t missing = raw[i] == -1;
      const UChar_t o = (x < lo[i]) | (x > hi[i]) | missing;
      outside[i] = o;
      above[i] = (x > limit[i]) & !missing;
      marked += o;
   }
   return marked;
}

NORRIK_KERNEL
Int_t MarkAbove(const Short_t *__restrict raw, const Float_t *__restrict limit, Float_t shift,
                UChar_t *__restrict out, Int_t n)
{
   Int_t marked = 0;
   for (Int_t i = 0; i < n; ++i) {
      const UChar_t o = (Float_t(raw[i]) - shift > limit[i]) & (raw[i] != -1);
      out[i] = o;
      marked += o;
   }
   return marked;
}

NORRIK_KERNEL
void Accumulate(const Short_t *__restrict raw, const Float_t *__restrict ped, const Float_t *__restrict window,
                Float_t cm, Float_t *__restrict sumD, Float_t *__restrict sumD2, Float_t *__restrict sumE,
                Float_t *__restrict sumE2, Float_t *__restrict used, Int_t n)
{
   for (Int_t i = 0; i < n; ++i) {
      const Float_t r = raw[i];
      const Float_t d = r - ped[i];
      const Float_t e = d - cm;
      const Float_t take = Float_t(r != -1.f) * Float_t(std::fabs(e) < window[i]);
      const Float_t td = take * d, te = take * e;
      sumD[i] += td;
      sumD2[i] += td * d;
      sumE[i] += te;
      sumE2[i] += te * e;
      used[i] += take;
   }
}

NORRIK_KERNEL
bool UsedRawSum(const Short_t *__restrict raw, const Short_t *__restrict use, Int_t n, Int_t &sum)
{
   Int_t s = 0;
   Short_t any = 0;
   for (Int_t i = 0; i < n; ++i) {
      s += Int_t(raw[i]) * Int_t(use[i]);
      any |= raw[i];
   }
   sum = s;
   return (any & ~0x3fff) == 0;
}

NORRIK_KERNEL
bool AnyOutsideRange(const Short_t *__restrict raw, const Short_t *__restrict low, const UShort_t *__restrict width,
                     Short_t shift, Int_t n)
{
   UShort_t beyond = 0;
   for (Int_t i = 0; i < n; ++i) {
      const UShort_t u = UShort_t(raw[i] - shift - low[i]);
      beyond |= u > width[i] ? UShort_t(u - width[i]) : UShort_t(0);
   }
   return beyond != 0;
}

NORRIK_KERNEL
void MarkOutsideRange(const Short_t *__restrict raw, const Short_t *__restrict low, const UShort_t *__restrict width,
                      Short_t shift, UChar_t *__restrict out, Int_t n)
{
   for (Int_t i = 0; i < n; ++i) out[i] = UShort_t(raw[i] - shift - low[i]) > width[i];
}

void RawRanges::Set(Int_t i, double lo, double hi)
{
   // Beyond the float rounding of raw - cm for any raw value.
   const double margin = 0.01;
   const double first = std::ceil(lo + kAbove + margin), last = std::floor(hi - kBelow - margin);
   if (first <= last && first >= -kLimit && last <= kLimit) {
      low[i] = Short_t(first);
      width[i] = UShort_t(last - first);
   } else {
      // For every raw - shift but -32768.
      low[i] = -32768;
      width[i] = 0;
   }
}

} // namespace KaRecoKernels
