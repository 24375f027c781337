/*
 * Per-channel loops over plain arrays, each compiled for AVX2 and for the baseline, with the
 * variant picked at run time. Tests are joined with | and & on 0/1 results, so the loop bodies
 * hold no short-circuit branches. Arrays written must not overlap the others (__restrict).
 */
#include "KaRecoKernels.h"

#include <algorithm>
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
      // A missing channel gets weight 0, so it enters neither sum: raw {105, -1}, ped {100, 100},
      // use {1, 1} give sum 5, count 1.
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
      // Values equal to a bound are inside; a NaN bound marks nothing.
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
      // A missing channel is thus outside but never above.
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
      // Missing is tested on the unshifted value: with shift -10, a raw -1 would become 9 and pass
      // a limit of 5.
      const UChar_t o = (Float_t(raw[i]) - shift > limit[i]) & (raw[i] != -1);
      out[i] = o;
      marked += o;
   }
   return marked;
}

} // namespace KaRecoKernels
