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

// ---- On the raw values as they are, 16 channels to an AVX2 register.

// What the screens share (PlaneScreen here, SignalScreen for signal records):
// float bounds [lo, hi] on raw - cm as an integer range of raw - shift, valid
// for every cm within [shift - kBelow, shift + kAbove], and a chip's first
// common mode from the integer sum of its set's raw values.
struct ScreenRange {
   static constexpr double kBelow = 1, kAbove = 1;
   static const Int_t kMaxShift = 1000;
   // The range as its first raw - shift (low) and its last less its first
   // (width); bounds too narrow give a range nothing is inside.
   static void Of(double lo, double hi, Short_t &low, UShort_t &width);
   static bool Outside(Short_t raw, Short_t shift, Short_t low, UShort_t width)
   {
      return UShort_t(raw - shift - low) > width;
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

// The first look at every readout chip of a plane, on the raw values as they
// are. Each chip has a set of channels (those its common mode is taken
// from) and each channel float bounds [lo, hi] on raw - cm. Screen takes,
// per chip, the sum of raw - pedestal over the set, their mean as the first
// common mode, its shift (rounded down), and the channels whose raw value
// is outside an integer range that stands for the bounds: within it, raw -
// cm is inside the bounds for every cm within [shift - kBelow, shift +
// kAbove] (and the float rounding of raw - cm); outside it, a value may or
// may not be, and is looked at closely. A channel without bounds is never
// outside, one whose bounds are too narrow always.
class PlaneScreen {
public:
   static constexpr double kBelow = ScreenRange::kBelow, kAbove = ScreenRange::kAbove;
   // Of a chip: kFull when it needs the full path (a negative raw value,
   // -1 meaning nothing written; an empty set; a common mode out of reach),
   // kInside when every value is inside its range, kOutside otherwise.
   enum EState { kFull = -1, kInside = 0, kOutside = 1 };
   struct Chip {
      double sum = 0; // of raw - pedestal over the set
      Float_t cm = 0; // their mean
      Int_t shift = 0;
      Int_t state = kFull;
   };

   // Every channel out of the set and without bounds.
   void Begin(Int_t nChannels, Int_t chipSize);
   // Channel i in the set with its pedestal.
   void SetInSet(Int_t i, double pedestal);
   void SetBounds(Int_t i, double lo, double hi);
   void Screen(const Short_t *raw);

   Int_t GetNChips() const { return Int_t(fChips.size()); }
   const Chip &GetChip(Int_t c) const { return fChips[c]; }
   Int_t GetSetSize(Int_t c) const { return fSetSize[c]; }
   // Whether a common mode keeps the ranges of the chip's shift.
   bool Covers(Int_t c, double cm) const
   {
      return cm >= fChips[c].shift - kBelow && cm <= fChips[c].shift + kAbove;
   }
   // The channels of chip c outside their ranges (valid until the next call).
   const std::vector<Int_t> &GetOutside(Int_t c)
   {
      fList.clear();
      fListChip = c;
      const Int_t first = c * fChipSize;
      const UInt_t *bits = &fOutside[size_t(c) * fWords];
      for (Int_t w = 0; w < fWords; ++w)
         for (UInt_t b = bits[w]; b;) {
            const Int_t j = __builtin_ctz(b) / 2;
            fList.push_back(first + 16 * w + j);
            b &= ~(3u << (2 * j));
         }
      return fList;
   }

   // Of the channels of chip c outside their ranges: how many have raw - cm
   // outside [lo, hi]; those of them in the set (use > 0) leave kept (a sum
   // of raw - ped) and keptN, one by one in channel order.
   Int_t Exclude(Int_t c, const Short_t *raw, Float_t cm, const Float_t *lo, const Float_t *hi, const Float_t *use,
                 const Float_t *ped, double &kept, Int_t &keptN)
   {
      if (fListChip != c) GetOutside(c);
      return ScreenRange::Exclude(fList.data(), Int_t(fList.size()), raw, cm, lo, hi, use, ped, kept, keptN);
   }

   // What the kernels take.
   struct Arrays {
      const Short_t *use, *low;
      const UShort_t *width;
      const Int_t *setSize;
      const double *setPedestal;
      Int_t n, chipSize, words;
   };

private:
   Int_t fN = 0, fChipSize = 1, fWords = 0;
   std::vector<Short_t> fUse, fLow; // set as 1 or 0; first raw - shift of the range
   std::vector<UShort_t> fWidth;    // the range's last raw - shift less its first
   std::vector<Int_t> fSetSize;
   std::vector<double> fSetPedestal;
   std::vector<Chip> fChips;
   std::vector<UInt_t> fOutside; // per chip fWords words, bits 2 j and 2 j + 1 for channel 16 w + j
   std::vector<Int_t> fList;
   Int_t fListChip = -1;
};

} // namespace KaRecoKernels

#endif
