#ifndef NORRIK_KaRecoKernels
#define NORRIK_KaRecoKernels

// The per-channel loops of the calibration and of the signal processing, over
// one readout chip at a time, written so that the compiler vectorises them
// (with AVX2 where the machine has it). A raw value of -1 (nothing written)
// never counts.

#include "Rtypes.h"

#include <cmath>
#include <vector>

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

// Accumulate where every value is taken (none is -1, every |e| below its window).
void AccumulateAll(const Short_t *raw, const Float_t *ped, Float_t cm, Float_t *sumD, Float_t *sumD2, Float_t *sumE,
                   Float_t *sumE2, Float_t *used, Int_t n);

// ---- On the raw values as they are, 16 channels to an AVX2 register.

// Integer ranges of the raw values that stand for float bounds [lo, hi] on
// raw - cm, for the common modes cm within [shift - kBelow, shift + kAbove]
// of a whole shift (the chip's first common mode rounded down): a value
// whose raw - shift is inside its range is within its bounds for every such
// cm (and the float rounding of raw - cm); a value outside may or may not be,
// and is looked at closely. A channel without bounds takes every value, one
// whose bounds are too narrow none.
struct RawRanges {
   static constexpr double kBelow = 1, kAbove = 1;
   std::vector<Short_t> low;
   std::vector<UShort_t> width;

   void Resize(Int_t n)
   {
      low.assign(n, 0);
      width.assign(n, 65535);
   }
   void Set(Int_t i, double lo, double hi);
   static bool Covers(Int_t shift, double cm) { return cm >= shift - kBelow && cm <= shift + kAbove; }
};

// A readout chip's first look: the sum of raw[i] - ped[i] over the channels
// of its set (use[i] = 1; setSize of them, setPedestal the sum of their
// pedestals), their mean as the first common mode cm, its shift (cm rounded down), and
// the channels whose raw value minus shift lies outside their range, bits
// 2 * (i % 16) and the next of outside[i / 16] (outside has (n + 15) / 16
// words). Returns 1 when there is one, else 0; -1 (the rest being of no use)
// when a raw value is negative (-1: nothing written), the set is empty or
// the common mode beyond the ranges' means.
Int_t ScreenChip(const Short_t *raw, const Short_t *use, Int_t setSize, double setPedestal, const RawRanges &ranges,
                 Int_t first, Int_t n, double &sum, float &cm, Int_t &shift, UInt_t *outside);

// Calls visit(i) for every channel marked by ScreenChip.
template <class Visit>
void ForEachOutside(const UInt_t *outside, Int_t n, Visit &&visit)
{
   for (Int_t w = 0; w < (n + 15) / 16; ++w)
      for (UInt_t bits = outside[w]; bits;) {
         const Int_t j = __builtin_ctz(bits) / 2;
         visit(w * 16 + j);
         bits &= ~(3u << (2 * j));
      }
}

} // namespace KaRecoKernels

#endif
