#include "KaSignalScreen.h"

#include "KaCompilerFeatures.h"
#include "KaFastPaths.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace KaRecoKernels {

namespace {
const Int_t kRoom = 32; // channels a vector may read beyond the last
}

void SignalScreen::Begin(Int_t nChannels, Int_t chipSize)
{
   fN = nChannels;
   fChipSize = std::max(chipSize, 1);
   const Int_t chips = (fN + fChipSize - 1) / fChipSize;
   fUse.assign(fN + kRoom, 0);
   fLow.assign(fN + kRoom, 0);
   fWidth.assign(fN + kRoom, 65535);
   fSetSize.assign(chips, 0);
   fSetPedestal.assign(chips, 0);
   fChips.assign(chips, Chip());
   fList.assign(size_t(chips) * fChipSize, 0);
   fPending.assign(chips, 0);
}

void SignalScreen::SetInSet(Int_t i, double pedestal)
{
   fUse[i] = 1;
   ++fSetSize[i / fChipSize];
   fSetPedestal[i / fChipSize] += pedestal;
}

void SignalScreen::SetBounds(Int_t i, double lo, double hi) { ScreenRange::Of(lo, hi, fLow[i], fWidth[i]); }

SignalScreen::Arrays SignalScreen::Kernels() const
{
   return {fUse.data(), fLow.data(), fWidth.data(), fSetSize.data(), fSetPedestal.data(), fN, fChipSize};
}

namespace {

using Chip = SignalScreen::Chip;
using Arrays = SignalScreen::Arrays;

// The steps of a screen over one chip's n channels, raw and the arrays from
// its first channel: Sum, the integer sum of raw over the set and whether a
// value is negative; Range, the channels outside their ranges for a shift,
// listed as first + their index, and how many. Fits tells the chip sizes a
// variant takes; the portable steps take the others.
struct PortableSteps {
   static bool Fits(Int_t) { return true; }
   static Int_t Sum(const Short_t *raw, const Short_t *use, Int_t n, bool &negative)
   {
      Int_t sum = 0;
      Short_t any = 0;
      for (Int_t i = 0; i < n; ++i) {
         sum += Int_t(raw[i]) * Int_t(use[i]);
         any |= raw[i];
      }
      negative = any < 0;
      return sum;
   }
   static Int_t Range(const Short_t *raw, const Short_t *low, const UShort_t *width, Int_t n, Int_t shift,
                      Int_t first, Int_t *list)
   {
      Int_t count = 0;
      for (Int_t i = 0; i < n; ++i) {
         list[count] = first + i;
         count += ScreenRange::Outside(raw[i], Short_t(shift), low[i], width[i]);
      }
      return count;
   }
};

// The three rounds over a plane's chips, so that no chip waits for the one
// before: the sums, the first common modes, the ranges.
template <class Steps>
inline Int_t ScreenChips(const Short_t *raw, const Arrays &a, Chip *chips, Float_t *cm, Int_t *list, Int_t *pending)
{
   const Int_t nChips = (a.n + a.chipSize - 1) / a.chipSize;
   for (Int_t c = 0, first = 0; c < nChips; ++c, first += a.chipSize) {
      const Int_t n = std::min(a.chipSize, a.n - first);
      bool negative = false;
      const Int_t sum = Steps::Fits(n) ? Steps::Sum(raw + first, a.use + first, n, negative)
                                       : PortableSteps::Sum(raw + first, a.use + first, n, negative);
      chips[c].shift = sum; // until the next round
      chips[c].state = negative ? SignalScreen::kFull : SignalScreen::kInside;
   }
   for (Int_t c = 0; c < nChips; ++c) {
      Chip &chip = chips[c];
      if (chip.state == SignalScreen::kFull ||
          !ScreenRange::FirstCommonMode(chip.shift, a.setSize[c], a.setPedestal[c], chip))
         chip.state = SignalScreen::kFull;
   }
   Int_t nPending = 0;
   for (Int_t c = 0, first = 0; c < nChips; ++c, first += a.chipSize) {
      Chip &chip = chips[c];
      pending[nPending] = c;
      if (chip.state == SignalScreen::kFull) {
         ++nPending;
         continue;
      }
      cm[c] = chip.cm;
      const Int_t n = std::min(a.chipSize, a.n - first);
      chip.nOutside = Steps::Fits(n) ? Steps::Range(raw + first, a.low + first, a.width + first, n, chip.shift,
                                                    first, list + first)
                                     : PortableSteps::Range(raw + first, a.low + first, a.width + first, n,
                                                            chip.shift, first, list + first);
      chip.state = chip.nOutside ? SignalScreen::kOutside : SignalScreen::kInside;
      nPending += chip.nOutside != 0;
   }
   return nPending;
}

template <class Steps>
inline Int_t RangeOfChip(const Short_t *raw, const Arrays &a, Int_t c, Int_t shift, Int_t *list)
{
   const Int_t first = c * a.chipSize, n = std::min(a.chipSize, a.n - first);
   return Steps::Fits(n) ? Steps::Range(raw + first, a.low + first, a.width + first, n, shift, first, list + first)
                         : PortableSteps::Range(raw + first, a.low + first, a.width + first, n, shift, first,
                                                list + first);
}

#if defined(__x86_64__)
// 16 channels a step; a chip's last channels in one step that ends at its
// last, its lanes before them (channels of the step before) left out.
struct Avx2Steps {
   static bool Fits(Int_t n) { return n >= 16; }

   // Kept weights of the last step's lanes, loaded from kTail + rem: none
   // for the 16 - rem lanes the step before has.
   alignas(32) static constexpr Short_t kTail[32] = {0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
                                                     0,  0,  0,  0,  0,  -1, -1, -1, -1, -1, -1,
                                                     -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

   __attribute__((target("avx2"))) static __m256i Load(const void *p)
   {
      return _mm256_loadu_si256(static_cast<const __m256i *>(p));
   }

   __attribute__((target("avx2"))) static Int_t Sum(const Short_t *raw, const Short_t *use, Int_t n, bool &negative)
   {
      const Int_t whole = n / 16, rem = n % 16;
      __m256i sum = _mm256_setzero_si256(), any = sum;
      for (Int_t w = 0; w < whole; ++w) {
         const __m256i v = Load(raw + 16 * w);
         sum = _mm256_add_epi32(sum, _mm256_madd_epi16(v, Load(use + 16 * w)));
         any = _mm256_or_si256(any, v);
      }
      if (rem) {
         const __m256i v = Load(raw + n - 16);
         sum = _mm256_add_epi32(sum, _mm256_madd_epi16(v, _mm256_and_si256(Load(use + n - 16), Load(kTail + rem))));
         any = _mm256_or_si256(any, v);
      }
      // A negative value sets the sign bit of its 16-bit lane.
      negative = _mm256_movemask_epi8(any) & 0xaaaaaaaa;
      __m128i t = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
      t = _mm_add_epi32(t, _mm_shuffle_epi32(t, 0x4e));
      t = _mm_add_epi32(t, _mm_shuffle_epi32(t, 0xb1));
      return _mm_cvtsi128_si32(t);
   }

   // How far 16 values lie beyond their ranges: u - width with unsigned
   // saturation, 0 exactly where u = raw - shift - low is at most width.
   __attribute__((target("avx2"))) static __m256i Beyond(const Short_t *raw, __m256i shift, const Short_t *low,
                                                          const UShort_t *width)
   {
      return _mm256_subs_epu16(_mm256_sub_epi16(_mm256_sub_epi16(Load(raw), shift), Load(low)), Load(width));
   }

   // Lists base + j for the lanes j whose two bits are set in bits.
   static void List(UInt_t bits, Int_t base, Int_t *list, Int_t &count)
   {
      for (; bits; bits &= bits - 1, bits &= bits - 1) list[count++] = base + Int_t(__builtin_ctz(bits)) / 2;
   }

   __attribute__((target("avx2"))) static UInt_t OutsideBits(const Short_t *raw, __m256i shift, const Short_t *low,
                                                              const UShort_t *width)
   {
      return ~UInt_t(_mm256_movemask_epi8(_mm256_cmpeq_epi16(Beyond(raw, shift, low, width), _mm256_setzero_si256())));
   }

   __attribute__((target("avx2"))) static Int_t Range(const Short_t *raw, const Short_t *low, const UShort_t *width,
                                                       Int_t n, Int_t shift, Int_t first, Int_t *list)
   {
      const Int_t whole = n / 16, rem = n % 16, last = n - 16;
      const __m256i by = _mm256_set1_epi16(Short_t(shift));
      __m256i over = _mm256_setzero_si256();
      for (Int_t w = 0; w < whole; ++w)
         over = _mm256_or_si256(over, Beyond(raw + 16 * w, by, low + 16 * w, width + 16 * w));
      if (rem) over = _mm256_or_si256(over, Beyond(raw + last, by, low + last, width + last));
      if (_mm256_testz_si256(over, over)) return 0;
      Int_t count = 0;
      for (Int_t w = 0; w < whole; ++w)
         List(OutsideBits(raw + 16 * w, by, low + 16 * w, width + 16 * w), first + 16 * w, list, count);
      if (rem) List(OutsideBits(raw + last, by, low + last, width + last) >> (32 - 2 * rem), first + 16 * whole, list,
                    count);
      return count;
   }
};

constexpr Short_t Avx2Steps::kTail[32];

__attribute__((target("avx2"), flatten)) Int_t ScreenAvx2(const Short_t *raw, const Arrays &a, Chip *chips,
                                                          Float_t *cm, Int_t *list, Int_t *pending)
{
   return ScreenChips<Avx2Steps>(raw, a, chips, cm, list, pending);
}

__attribute__((target("avx2"), flatten)) Int_t RangeAvx2(const Short_t *raw, const Arrays &a, Int_t c, Int_t shift,
                                                         Int_t *list)
{
   return RangeOfChip<Avx2Steps>(raw, a, c, shift, list);
}
#endif

#if defined(NORRIK_AVX512_KERNEL)
// 32 channels a step, the last step of a chip masked to its channels.
struct Avx512Steps {
   static bool Fits(Int_t) { return true; }

   NORRIK_AVX512_KERNEL static __m512i Load(const void *p) { return _mm512_loadu_si512(p); }

   NORRIK_AVX512_KERNEL static Int_t Sum(const Short_t *raw, const Short_t *use, Int_t n, bool &negative)
   {
      const Int_t whole = n / 32, rem = n % 32;
      __m512i sum = _mm512_setzero_si512(), any = sum;
      for (Int_t k = 0; k < whole; ++k) {
         const __m512i v = Load(raw + 32 * k);
         sum = _mm512_add_epi32(sum, _mm512_madd_epi16(v, Load(use + 32 * k)));
         any = _mm512_or_si512(any, v);
      }
      if (rem) {
         // The weights beyond the chip meet zeros.
         const __m512i v = _mm512_maskz_loadu_epi16(_cvtu32_mask32((1u << rem) - 1), raw + 32 * whole);
         sum = _mm512_add_epi32(sum, _mm512_madd_epi16(v, Load(use + 32 * whole)));
         any = _mm512_or_si512(any, v);
      }
      negative = _mm512_movepi16_mask(any) != 0;
      // (The zeroing forms: gcc 12's plain ones warn of an undefined input.)
      const __m256i half = _mm256_add_epi32(_mm512_maskz_extracti64x4_epi64(0xf, sum, 0),
                                            _mm512_maskz_extracti64x4_epi64(0xf, sum, 1));
      __m128i t = _mm_add_epi32(_mm256_castsi256_si128(half), _mm256_extracti128_si256(half, 1));
      t = _mm_add_epi32(t, _mm_shuffle_epi32(t, 0x4e));
      t = _mm_add_epi32(t, _mm_shuffle_epi32(t, 0xb1));
      return _mm_cvtsi128_si32(t);
   }

   // The lanes of mask whose raw - shift - low, modulo 2^16, is above width.
   NORRIK_AVX512_KERNEL static UInt_t Outside(const Short_t *raw, __m512i shift, const Short_t *low,
                                              const UShort_t *width, __mmask32 mask)
   {
      const __m512i u = _mm512_sub_epi16(_mm512_sub_epi16(_mm512_maskz_loadu_epi16(mask, raw), shift), Load(low));
      return _cvtmask32_u32(_mm512_mask_cmpgt_epu16_mask(mask, u, Load(width)));
   }

   NORRIK_AVX512_KERNEL static Int_t Range(const Short_t *raw, const Short_t *low, const UShort_t *width, Int_t n,
                                           Int_t shift, Int_t first, Int_t *list)
   {
      const Int_t steps = (n + 31) / 32;
      const __mmask32 all = _cvtu32_mask32(~0u), tail = _cvtu32_mask32(n % 32 ? (1u << (n % 32)) - 1 : ~0u);
      const __m512i by = _mm512_set1_epi16(Short_t(shift));
      UInt_t over = 0;
      for (Int_t k = 0; k < steps; ++k)
         over |= Outside(raw + 32 * k, by, low + 32 * k, width + 32 * k, k + 1 < steps ? all : tail);
      if (!over) return 0;
      Int_t count = 0;
      for (Int_t k = 0; k < steps; ++k)
         for (UInt_t bits = Outside(raw + 32 * k, by, low + 32 * k, width + 32 * k, k + 1 < steps ? all : tail); bits;
              bits &= bits - 1)
            list[count++] = first + 32 * k + Int_t(__builtin_ctz(bits));
      return count;
   }
};

NORRIK_AVX512_KERNEL __attribute__((flatten)) Int_t ScreenAvx512(const Short_t *raw, const Arrays &a, Chip *chips,
                                                                 Float_t *cm, Int_t *list, Int_t *pending)
{
   return ScreenChips<Avx512Steps>(raw, a, chips, cm, list, pending);
}

NORRIK_AVX512_KERNEL __attribute__((flatten)) Int_t RangeAvx512(const Short_t *raw, const Arrays &a, Int_t c,
                                                                Int_t shift, Int_t *list)
{
   return RangeOfChip<Avx512Steps>(raw, a, c, shift, list);
}
#endif

} // namespace

Int_t SignalScreen::Screen(const Short_t *raw, Float_t *cm)
{
   const Arrays a = Kernels();
   switch (KaFastPaths::Current().fVariant) {
#if defined(NORRIK_AVX512_KERNEL)
   case KaFastPaths::kAvx512: return ScreenAvx512(raw, a, fChips.data(), cm, fList.data(), fPending.data());
#endif
#if defined(__x86_64__)
   case KaFastPaths::kAvx2: return ScreenAvx2(raw, a, fChips.data(), cm, fList.data(), fPending.data());
#endif
   default: return ScreenChips<PortableSteps>(raw, a, fChips.data(), cm, fList.data(), fPending.data());
   }
}

bool SignalScreen::Rescreen(Int_t c, const Short_t *raw, double cm)
{
   if (!(std::fabs(cm) < ScreenRange::kMaxShift)) return false;
   Chip &chip = fChips[c];
   chip.shift = Int_t(std::floor(cm));
   const Arrays a = Kernels();
   switch (KaFastPaths::Current().fVariant) {
#if defined(NORRIK_AVX512_KERNEL)
   case KaFastPaths::kAvx512: chip.nOutside = RangeAvx512(raw, a, c, chip.shift, fList.data()); break;
#endif
#if defined(__x86_64__)
   case KaFastPaths::kAvx2: chip.nOutside = RangeAvx2(raw, a, c, chip.shift, fList.data()); break;
#endif
   default: chip.nOutside = RangeOfChip<PortableSteps>(raw, a, c, chip.shift, fList.data());
   }
   chip.state = chip.nOutside ? kOutside : kInside;
   return true;
}

} // namespace KaRecoKernels
