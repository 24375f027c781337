#ifndef NORRIK_KaSignalScreen
#define NORRIK_KaSignalScreen

// The first look at the readout chips of a plane in a record (of a signal
// run, or of the calibration pass), on the raw values as they are, with the
// ranges of ScreenRange (KaRecoKernels.h): per chip the integer sum of its
// set, the first common mode, and the channels outside their ranges,
// listed; the chips that are not all inside are listed too. Each raw value
// is read once, in integer vectors (32 to a step with AVX-512, 16 with AVX2,
// as KaFastPaths runs), whatever the chip size, with its sum and where it
// lies against its range's edges; only the chips not all inside are read
// again, to list their channels outside; float work is left to those.

#include "KaRecoKernels.h"

#include <cstddef>
#include <new>
#include <vector>

namespace KaRecoKernels {

// Storage on whole cache lines.
template <class T>
struct LineAllocator {
   using value_type = T;
   LineAllocator() = default;
   template <class U>
   LineAllocator(const LineAllocator<U> &)
   {
   }
   T *allocate(std::size_t n) { return static_cast<T *>(::operator new(n * sizeof(T), std::align_val_t(64))); }
   void deallocate(T *p, std::size_t) { ::operator delete(p, std::align_val_t(64)); }
   bool operator==(const LineAllocator &) const { return true; }
   bool operator!=(const LineAllocator &) const { return false; }
};

class SignalScreen {
public:
   // Of a chip: kFull when it needs the full path (a negative raw value, an
   // empty set, a common mode out of reach), kInside when every value is
   // inside its range, kOutside otherwise.
   enum EState { kFull = -1, kInside = 0, kOutside = 1 };
   // What Screen found of a chip (nOutside as GetOutside's, for kOutside).
   struct Chip {
      double sum;     // of raw - pedestal over the set
      Int_t shift;    // of the ranges
      Int_t state;
      Int_t nOutside;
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

   Chip GetChip(Int_t c) const { return {fSum[c], fShift[c], fState[c], fNOutside[c]}; }
   Int_t GetSetSize(Int_t c) const { return fSetSize[c]; }
   // Whether a common mode keeps the ranges of the chip's shift.
   bool Covers(Int_t c, double cm) const
   {
      return cm >= fShift[c] - ScreenRange::kBelow && cm <= fShift[c] + ScreenRange::kAbove;
   }
   // The channels of chip c outside their ranges, in order.
   const Int_t *GetOutside(Int_t c) const { return fList.data() + size_t(c) * fChipSize; }
   // Chip c screened again about cm: its shift is cm rounded down. False,
   // changing nothing, when cm is out of reach.
   bool Rescreen(Int_t c, const Short_t *raw, double cm);

   // What the kernels take and give: per channel, with room for a vector
   // beyond the last, in the set as 1 or 0 and its range's edges: raw is in
   // the range exactly where lowEdge <= raw - shift <= highEdge, raw - shift
   // with 16-bit saturation (a channel without bounds has edges -32768 and
   // 32767; one with a range nothing is inside, -16384 twice); per chip the set's weights in the last
   // vector of each width (chipSize a multiple of it: none), which ends at
   // the chip's last channel; the results.
   struct Arrays {
      const Short_t *use, *lowEdge, *highEdge;
      const Short_t *lastUse16, *lastUse32;
      const Int_t *setSize;
      const double *setPedestal;
      Int_t n, chipSize, nChips;
      // Results per chip: the set's raw sum in 8 parts, whether a value is
      // negative (0 but while screening), the least raw - lowEdge and the
      // largest raw - highEdge (with 16-bit saturation in the vectors: a
      // chip all inside for its shift between them, outside when it is not,
      // unless a channel without bounds reads 32767 + shift or more, which
      // only sends the chip to be listed), shift in 16 bits for the vectors.
      Int_t *rawSums, *negative, *lowest, *highest, *shift, *state, *nOutside;
      Short_t *shift16;
      double *sum;
      Int_t *list, *pending;
   };

private:
   void FillLastUse();


   Int_t fN = 0, fChipSize = 1;
   std::vector<Short_t> fUse, fLowEdge, fHighEdge;
   std::vector<Short_t> fLastUse16, fLastUse32;
   std::vector<Int_t> fSetSize;
   std::vector<double> fSetPedestal;
   std::vector<Int_t, LineAllocator<Int_t>> fRawSums;
   std::vector<Int_t> fNegative, fLowest, fHighest, fShift, fState, fNOutside;
   std::vector<Short_t> fShift16;
   std::vector<double> fSum;
   std::vector<Int_t> fList; // per chip room for all its channels
   std::vector<Int_t> fPending;
   Arrays fArrays = {};
   bool fLastUseReady = false;
};

} // namespace KaRecoKernels

#endif
