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

// ---- On the raw values as they are, 16 channels to an AVX2 register.

// Sum of raw[i] * use[i] (use 0 or 1); false when some raw[i] lies outside
// [0, 16383] (-1: nothing written), for the ranges below to hold.
bool UsedRawSum(const Short_t *raw, const Short_t *use, Int_t n, Int_t &sum);

// A value is inside its channel's range when raw[i] - shift lies in
// [low[i], low[i] + width[i]]; the difference is taken modulo 2^16, so that
// width 65535 takes every value and a negative width none.
// True when some value is outside.
bool AnyOutsideRange(const Short_t *raw, const Short_t *low, const UShort_t *width, Short_t shift, Int_t n);
// Marks out[i] = 1 where the value is outside, else 0.
void MarkOutsideRange(const Short_t *raw, const Short_t *low, const UShort_t *width, Short_t shift, UChar_t *out,
                      Int_t n);

// Integer ranges of the raw values that stand for float bounds [lo, hi] on
// raw - cm whatever the common mode cm in [shift - kBelow, shift + kAbove],
// shift a whole number: a value inside its range is within the bounds for
// every such cm (and the float rounding of raw - cm), a value outside may or
// may not be and is looked at closely. Channels without bounds are never
// outside, channels whose bounds are too narrow always.
struct RawRanges {
   static constexpr double kBelow = 1, kAbove = 2;
   // The modulo stays a range test for bounds and raw values within
   // [-kLimit, kLimit], the shift within kMaxShift.
   static constexpr double kLimit = 16000;
   static constexpr Int_t kMaxShift = 1000;
   std::vector<Short_t> low;
   std::vector<UShort_t> width;

   void Resize(Int_t n)
   {
      low.assign(n, -32768);
      width.assign(n, 65535);
   }
   void Set(Int_t i, double lo, double hi);
   // Whether a common mode keeps the ranges made for shift.
   static bool Covers(Int_t shift, double cm) { return cm >= shift - kBelow && cm <= shift + kAbove; }
   // The shift for a first common mode cm0; false when out of reach.
   static bool ShiftFor(double cm0, Int_t &shift)
   {
      if (!(cm0 > -kMaxShift && cm0 < kMaxShift)) return false;
      shift = Int_t(std::floor(cm0));
      return true;
   }
};

} // namespace KaRecoKernels

#endif
