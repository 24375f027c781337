#include "KaRecoKernels.h"

#include "KaFastPaths.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace KaRecoKernels {

namespace {
// The variant the library's kernels use (KaFastPaths), for those written
// with intrinsics; the compiler's clones choose for themselves.
inline bool UseAvx2() { return KaFastPaths::Current().fVariant >= KaFastPaths::kAvx2; }
} // namespace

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

void PlaneScreen::Begin(Int_t nChannels, Int_t chipSize)
{
   fN = nChannels;
   fChipSize = std::max(chipSize, 1);
   const Int_t chips = (fN + fChipSize - 1) / fChipSize;
   fWords = (fChipSize + 15) / 16;
   fUse.assign(fN, 0);
   fLow.assign(fN, 0);
   fWidth.assign(fN, 65535);
   fSetSize.assign(chips, 0);
   fSetPedestal.assign(chips, 0);
   fChips.assign(chips, Chip());
   fOutside.assign(size_t(chips) * fWords, 0);
}

void PlaneScreen::SetInSet(Int_t i, double pedestal)
{
   fUse[i] = 1;
   ++fSetSize[i / fChipSize];
   fSetPedestal[i / fChipSize] += pedestal;
}

void ScreenRange::Of(double lo, double hi, Short_t &low, UShort_t &width)
{
   // Beyond the float rounding of raw - cm for any raw value.
   const double margin = 0.01;
   const double first = std::max(std::ceil(lo + kAbove + margin), 0.0);
   const double last = std::min(std::floor(hi - kBelow - margin), 16383.0);
   // raw - shift lies within [-kMaxShift, 32767 + kMaxShift]; with low and
   // width within [0, 16383], (raw - shift - low) modulo 2^16 is above width
   // for every such value outside the range, and for every one with low -16384.
   if (first <= last) {
      low = Short_t(first);
      width = UShort_t(last - first);
   } else {
      low = -16384;
      width = 0;
   }
}

void PlaneScreen::SetBounds(Int_t i, double lo, double hi) { ScreenRange::Of(lo, hi, fLow[i], fWidth[i]); }

namespace {

using Chip = PlaneScreen::Chip;
using Arrays = PlaneScreen::Arrays;

inline bool Outside(Short_t raw, Short_t shift, Short_t low, UShort_t width)
{
   return ScreenRange::Outside(raw, shift, low, width);
}

inline bool FirstCommonMode(Int_t rawSum, Int_t setSize, double setPedestal, Chip &chip)
{
   return ScreenRange::FirstCommonMode(rawSum, setSize, setPedestal, chip);
}

void ScreenPortable(const Short_t *raw, const Arrays &a, Chip *chips, UInt_t *outside)
{
   for (Int_t c = 0, first = 0; first < a.n; ++c, first += a.chipSize) {
      const Int_t n = std::min(a.chipSize, a.n - first);
      const Short_t *r = raw + first, *use = a.use + first, *low = a.low + first;
      const UShort_t *width = a.width + first;
      UInt_t *bits = outside + size_t(c) * a.words;
      Chip &chip = chips[c];
      chip.state = PlaneScreen::kFull;
      Int_t rawSum = 0;
      Short_t any = 0;
      for (Int_t i = 0; i < n; ++i) {
         rawSum += Int_t(r[i]) * Int_t(use[i]);
         any |= r[i];
      }
      if (any < 0 || !FirstCommonMode(rawSum, a.setSize[c], a.setPedestal[c], chip)) continue;
      UInt_t found = 0;
      for (Int_t w = 0; w < (n + 15) / 16; ++w) {
         UInt_t b = 0;
         for (Int_t i = w * 16; i < std::min(n, w * 16 + 16); ++i)
            b |= UInt_t(Outside(r[i], Short_t(chip.shift), low[i], width[i])) * 3u << (2 * (i - w * 16));
         bits[w] = b;
         found |= b;
      }
      chip.state = found ? PlaneScreen::kOutside : PlaneScreen::kInside;
   }
}

#if defined(__x86_64__)
// How far 16 values lie beyond their ranges: u - width with unsigned
// saturation, 0 exactly where u = raw - shift - low is at most width.
__attribute__((target("avx2"), always_inline)) inline __m256i Beyond16(const Short_t *raw, __m256i shift,
                                                                        const Short_t *low, const UShort_t *width)
{
   const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(raw));
   const __m256i u = _mm256_sub_epi16(_mm256_sub_epi16(r, shift), _mm256_loadu_si256(reinterpret_cast<const __m256i *>(low)));
   return _mm256_subs_epu16(u, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(width)));
}

__attribute__((target("avx2"))) void ScreenAvx2(const Short_t *raw, const Arrays &a, Chip *chips, UInt_t *outside)
{
   const Int_t nChips = (a.n + a.chipSize - 1) / a.chipSize;
   // Three rounds over the chips, so that no chip waits for the one before:
   // the sums, the first common modes, the ranges.
   for (Int_t c = 0; c < nChips; ++c) {
      const Int_t first = c * a.chipSize, n = std::min(a.chipSize, a.n - first), whole = n / 16;
      const Short_t *r = raw + first, *use = a.use + first;
      // Two vectors a step, each into sums of its own.
      __m256i s = _mm256_setzero_si256(), any = _mm256_setzero_si256(), s2 = s, any2 = s;
      Int_t w = 0;
      for (; w + 2 <= whole; w += 2) {
         const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r + 16 * w));
         const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r + 16 * w + 16));
         s = _mm256_add_epi32(_mm256_madd_epi16(v, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(use + 16 * w))), s);
         s2 = _mm256_add_epi32(
            _mm256_madd_epi16(v2, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(use + 16 * w + 16))), s2);
         any = _mm256_or_si256(v, any);
         any2 = _mm256_or_si256(v2, any2);
      }
      if (w < whole) {
         const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r + 16 * w));
         s = _mm256_add_epi32(s, _mm256_madd_epi16(v, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(use + 16 * w))));
         any = _mm256_or_si256(any, v);
      }
      s = _mm256_add_epi32(s, s2);
      any = _mm256_or_si256(any, any2);
      __m128i t = _mm_add_epi32(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
      t = _mm_add_epi32(t, _mm_shuffle_epi32(t, 0x4e));
      t = _mm_add_epi32(t, _mm_shuffle_epi32(t, 0xb1));
      Int_t rawSum = _mm_cvtsi128_si32(t);
      // A negative value sets the sign bit of its 16-bit lane.
      bool negative = _mm256_movemask_epi8(any) & 0xaaaaaaaa;
      for (Int_t i = 16 * whole; i < n; ++i) {
         rawSum += Int_t(r[i]) * Int_t(use[i]);
         negative = negative || r[i] < 0;
      }
      chips[c].shift = rawSum; // until the next round
      chips[c].state = negative ? PlaneScreen::kFull : PlaneScreen::kInside;
   }
   for (Int_t c = 0; c < nChips; ++c) {
      Chip &chip = chips[c];
      if (chip.state == PlaneScreen::kFull || !FirstCommonMode(chip.shift, a.setSize[c], a.setPedestal[c], chip))
         chip.state = PlaneScreen::kFull;
   }
   for (Int_t c = 0; c < nChips; ++c) {
      Chip &chip = chips[c];
      if (chip.state == PlaneScreen::kFull) continue;
      const Int_t first = c * a.chipSize, n = std::min(a.chipSize, a.n - first), whole = n / 16;
      const Short_t *r = raw + first, *low = a.low + first;
      const UShort_t *width = a.width + first;
      UInt_t *bits = outside + size_t(c) * a.words;
      const __m256i by = _mm256_set1_epi16(Short_t(chip.shift));
      __m256i over = _mm256_setzero_si256(), over2 = over;
      Int_t w = 0;
      for (; w + 2 <= whole; w += 2) {
         over = _mm256_or_si256(Beyond16(r + 16 * w, by, low + 16 * w, width + 16 * w), over);
         over2 = _mm256_or_si256(Beyond16(r + 16 * w + 16, by, low + 16 * w + 16, width + 16 * w + 16), over2);
      }
      if (w < whole) over = _mm256_or_si256(over, Beyond16(r + 16 * w, by, low + 16 * w, width + 16 * w));
      over = _mm256_or_si256(over, over2);
      // The marks are written only for a chip with a value outside.
      UInt_t found = 0;
      if (!_mm256_testz_si256(over, over))
         for (w = 0; w < whole; ++w) {
            const __m256i beyond = Beyond16(r + 16 * w, by, low + 16 * w, width + 16 * w);
            bits[w] = ~UInt_t(_mm256_movemask_epi8(_mm256_cmpeq_epi16(beyond, _mm256_setzero_si256())));
            found |= bits[w];
         }
      if (16 * whole < n) {
         if (!found)
            for (w = 0; w < whole; ++w) bits[w] = 0;
         UInt_t b = 0;
         for (Int_t i = 16 * whole; i < n; ++i)
            b |= UInt_t(Outside(r[i], Short_t(chip.shift), low[i], width[i])) * 3u << (2 * (i - 16 * whole));
         bits[whole] = b;
         found |= b;
      }
      chip.state = found ? PlaneScreen::kOutside : PlaneScreen::kInside;
   }
}
#endif

} // namespace

void PlaneScreen::Screen(const Short_t *raw)
{
   fListChip = -1;
   const Arrays a = {fUse.data(), fLow.data(), fWidth.data(), fSetSize.data(), fSetPedestal.data(), fN, fChipSize, fWords};
#if defined(__x86_64__)
   if (UseAvx2()) return ScreenAvx2(raw, a, fChips.data(), fOutside.data());
#endif
   ScreenPortable(raw, a, fChips.data(), fOutside.data());
}

} // namespace KaRecoKernels
