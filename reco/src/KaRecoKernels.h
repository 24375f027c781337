#ifndef NORRIK_KaRecoKernels
#define NORRIK_KaRecoKernels

// The per-channel loops of the calibration and of the signal processing, over
// one readout chip at a time, written so that the compiler vectorises them
// (with AVX2 where the machine has it). A raw value of -1 (nothing written)
// never counts.

#include "Rtypes.h"

#include <algorithm>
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

// ---- On the raw values as they are, 16 channels to an AVX2 register.

// What the screen of a plane's chips (SignalScreen) rests on:
// float bounds [lo, hi] on raw - cm as an integer range of raw - shift, valid
// for every cm within [shift - kBelow, shift + kAbove], and a chip's first
// common mode from the integer sum of its set's raw values.
struct ScreenRange {
   static constexpr double kBelow = 1, kAbove = 1;
   static const Int_t kMaxShift = 1000;
   // The range as its first raw - shift (low) and its last less its first
   // (width); bounds too narrow give a range nothing is inside.
   static void Of(double lo, double hi, Short_t &low, UShort_t &width)
   {
      // Beyond the float rounding of raw - cm for any raw value.
      const double margin = 0.01;
      const double first = std::max(std::ceil(lo + kAbove + margin), 0.0);
      const double last = std::min(std::floor(hi - kBelow - margin), 16383.0);
      // raw - shift lies within [-kMaxShift, 32767 + kMaxShift]; with low and
      // width within [0, 16383], low + width fits 16 bits below 32767, and
      // low -16384 with width 0 is a range no such value is inside.
      if (first <= last) {
         low = Short_t(first);
         width = UShort_t(last - first);
      } else {
         low = -16384;
         width = 0;
      }
   }
   // The chip's sum of raw - pedestal over the set, its mean as cm and the
   // shift (cm rounded down); false for an empty set or a mean out of reach.
   template <class Chip>
   static bool FirstCommonMode(Int_t rawSum, Int_t setSize, double setPedestal, Chip &chip)
   {
      if (setSize <= 0) return false;
      chip.sum = rawSum - setPedestal;
      chip.cm = Float_t(chip.sum / setSize);
      if (!(std::fabs(chip.cm) < kMaxShift)) return false;
      chip.shift = Int_t(std::floor(chip.cm));
      return true;
   }
   // Of the n channels listed: how many have raw - cm outside [lo, hi];
   // those of them in the set (use > 0) leave kept (a sum of raw - ped) and
   // keptN, one by one in the order listed.
   static Int_t Exclude(const Int_t *list, Int_t n, const Short_t *raw, Float_t cm, const Float_t *lo,
                        const Float_t *hi, const Float_t *use, const Float_t *ped, double &kept, Int_t &keptN)
   {
      Int_t marked = 0;
      for (Int_t k = 0; k < n; ++k) {
         const Int_t i = list[k];
         const Float_t x = Float_t(raw[i]) - cm;
         if (x < lo[i] || x > hi[i]) {
            ++marked;
            if (use[i] > 0) {
               kept -= Float_t(raw[i]) - ped[i];
               --keptN;
            }
         }
      }
      return marked;
   }
};

} // namespace KaRecoKernels

#endif
