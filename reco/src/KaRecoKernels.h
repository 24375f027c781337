#ifndef NORRIK_KaRecoKernels
#define NORRIK_KaRecoKernels

// The per-channel loops of the calibration and of the signal processing, over
// one readout chip at a time, written so that the compiler vectorises them
// (with AVX2 where the machine has it). A raw value of -1 (nothing written)
// never counts.

#include "Rtypes.h"

namespace KaRecoKernels {

// Sum and count of raw[i] - ped[i] over the channels with use[i] = 1.
void MaskedSum(const Short_t *raw, const Float_t *ped, const Float_t *use, Int_t n, Float_t &sum, Float_t &count);

// Marks out[i] = 1 where raw[i] - shift lies outside [lo[i], hi[i]] (or is
// -1), else 0; returns how many are marked.
Int_t MarkOutside(const Short_t *raw, const Float_t *lo, const Float_t *hi, Float_t shift, UChar_t *out, Int_t n);

// Both marks in one pass: outside[i] as MarkOutside, above[i] as MarkAbove;
// returns how many are outside.
Int_t MarkOutsideAndAbove(const Short_t *raw, const Float_t *lo, const Float_t *hi, const Float_t *limit, Float_t shift,
                          UChar_t *outside, UChar_t *above, Int_t n);

// Marks out[i] = 1 where raw[i] - shift is above limit[i] (and not -1), else
// 0; returns how many are marked.
Int_t MarkAbove(const Short_t *raw, const Float_t *limit, Float_t shift, UChar_t *out, Int_t n);

// Calls visit(i) for every i in [0, n) with marks[i] set; marks has room for
// 8 bytes beyond n.
template <class Visit>
void ForEachMarked(const UChar_t *marks, Int_t n, Visit &&visit)
{
   for (Int_t i = 0; i < n; i += 8) {
      unsigned long long word = 0;
      __builtin_memcpy(&word, marks + i, 8);
      if (!word) continue;
      for (Int_t j = i; j < i + 8 && j < n; ++j)
         if (marks[j]) visit(j);
   }
}

// Per channel sums of d = raw - ped and e = d - cm, and their squares, over
// the values whose |e| is below window (an infinite window takes every value).
void Accumulate(const Short_t *raw, const Float_t *ped, const Float_t *window, Float_t cm, Float_t *sumD,
                Float_t *sumD2, Float_t *sumE, Float_t *sumE2, Float_t *used, Int_t n);

} // namespace KaRecoKernels

#endif
