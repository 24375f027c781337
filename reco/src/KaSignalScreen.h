#ifndef NORRIK_KaSignalScreen
#define NORRIK_KaSignalScreen

// The first look at the readout chips of a plane in a signal record, on the
// raw values as they are, with the ranges of ScreenRange (KaRecoKernels.h):
// per chip the integer sum of its set, the first common mode, and the
// channels outside their ranges, listed; the chips that are not all inside
// are listed too. Each raw value is read twice, in integer vectors (32 to a
// step with AVX-512, 16 with AVX2, as KaFastPaths runs), whatever the chip
// size; float work is left to the few channels listed.

#include "KaRecoKernels.h"

#include <vector>

namespace KaRecoKernels {

class SignalScreen {
public:
   // Of a chip, as PlaneScreen's: kFull when it needs the full path (a
   // negative raw value, an empty set, a common mode out of reach), kInside
   // when every value is inside its range, kOutside otherwise.
   enum EState { kFull = PlaneScreen::kFull, kInside = PlaneScreen::kInside, kOutside = PlaneScreen::kOutside };
   struct Chip {
      double sum = 0; // of raw - pedestal over the set
      Float_t cm = 0; // their mean
      Int_t shift = 0;
      Int_t state = kFull;
      Int_t nOutside = 0;
   };

   // Every channel out of the set and without bounds.
   void Begin(Int_t nChannels, Int_t chipSize);
   // Channel i in the set with its pedestal.
   void SetInSet(Int_t i, double pedestal);
   void SetBounds(Int_t i, double lo, double hi);
   // Screens raw; cm[c] gets the first common mode of every chip that is
   // not kFull. Returns how many chips are kFull or kOutside (GetPending).
   Int_t Screen(const Short_t *raw, Float_t *cm);
   // The k-th of them, in chip order.
   Int_t GetPending(Int_t k) const { return fPending[k]; }

   const Chip &GetChip(Int_t c) const { return fChips[c]; }
   Int_t GetSetSize(Int_t c) const { return fSetSize[c]; }
   // Whether a common mode keeps the ranges of the chip's shift.
   bool Covers(Int_t c, double cm) const
   {
      return cm >= fChips[c].shift - ScreenRange::kBelow && cm <= fChips[c].shift + ScreenRange::kAbove;
   }
   // The channels of chip c outside their ranges, in order (nOutside of them).
   const Int_t *GetOutside(Int_t c) const { return fList.data() + size_t(c) * fChipSize; }
   // Chip c screened again about cm: its shift is cm rounded down. False,
   // changing nothing, when cm is out of reach.
   bool Rescreen(Int_t c, const Short_t *raw, double cm);

   // What the kernels take.
   struct Arrays {
      const Short_t *use, *low;
      const UShort_t *width;
      const Int_t *setSize;
      const double *setPedestal;
      Int_t n, chipSize;
   };

private:
   Arrays Kernels() const;

   Int_t fN = 0, fChipSize = 1;
   // Per channel, with room for a vector beyond the last: in the set as 1
   // or 0, the range's first raw - shift and its width.
   std::vector<Short_t> fUse, fLow;
   std::vector<UShort_t> fWidth;
   std::vector<Int_t> fSetSize;
   std::vector<double> fSetPedestal;
   std::vector<Chip> fChips;
   std::vector<Int_t> fList; // per chip room for all its channels
   std::vector<Int_t> fPending;
};

} // namespace KaRecoKernels

#endif
