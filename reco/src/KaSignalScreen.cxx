#include "KaSignalScreen.h"

#include "KaCompilerFeatures.h"
#include "KaFastPaths.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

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
// value is negative; Inside, whether every value is inside its range for a
// shift; List, the channels outside, listed as first + their index, and how
// many. Sum and Inside take kWhole, the chip's whole vectors when known to
// the compiler (0 when not).
struct PortableSteps {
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
   static Int_t List(const Short_t *raw, const Short_t *low, const UShort_t *width, Int_t n, Int_t shift, Int_t first,
                     Int_t *list)
   {
      Int_t count = 0;
      for (Int_t i = 0; i < n; ++i) {
         list[count] = first + i;
         count += ScreenRange::Outside(raw[i], Short_t(shift), low[i], width[i]);
      }
      return count;
   }
   static bool Inside(const Short_t *raw, const Short_t *low, const UShort_t *width, Int_t n, Int_t shift)
   {
      bool outside = false;
      for (Int_t i = 0; i < n; ++i) outside |= ScreenRange::Outside(raw[i], Short_t(shift), low[i], width[i]);
      return !outside;
   }
   static Int_t Whole(Int_t) { return 0; }
   template <int kWhole>
   static Int_t Sum(const Short_t *raw, const Short_t *use, Int_t n, bool &negative)
   {
      return Sum(raw, use, n, negative);
   }
   template <int kWhole>
   static bool Inside(const Short_t *raw, const Short_t *low, const UShort_t *width, Int_t n, Int_t shift)
   {
      return Inside(raw, low, width, n, shift);
   }
};

// f(std::integral_constant<int, whole>), whole known to the compiler up to 8.
template <class F>
inline void WithWhole(Int_t whole, F &&f)
{
   switch (whole) {
   case 1: f(std::integral_constant<int, 1>()); break;
   case 2: f(std::integral_constant<int, 2>()); break;
   case 3: f(std::integral_constant<int, 3>()); break;
   case 4: f(std::integral_constant<int, 4>()); break;
   case 5: f(std::integral_constant<int, 5>()); break;
   case 6: f(std::integral_constant<int, 6>()); break;
   case 7: f(std::integral_constant<int, 7>()); break;
   case 8: f(std::integral_constant<int, 8>()); break;
   default: f(std::integral_constant<int, 0>());
   }
}

inline Int_t ChipLength(const Arrays &a, Int_t c) { return std::min(a.chipSize, a.n - c * a.chipSize); }

// The three rounds over a plane's chips, so that no chip waits for the one
// before: the sums, the first common modes, the ranges. The chips from split
// on (the last, when shorter) have other whole vectors than those before.
template <class Steps>
inline Int_t ScreenChips(const Short_t *raw, const Arrays &a, Chip *chips, Float_t *cm, Int_t *list, Int_t *pending)
{
   const Int_t nChips = (a.n + a.chipSize - 1) / a.chipSize;
   const Int_t whole = Steps::Whole(a.chipSize), lastWhole = Steps::Whole(ChipLength(a, nChips - 1));
   const Int_t split = whole == lastWhole ? nChips : nChips - 1;
   auto sums = [&](Int_t begin, Int_t end, auto kWhole) {
      for (Int_t c = begin; c < end; ++c) {
         const Int_t first = c * a.chipSize;
         bool negative = false;
         chips[c].shift = Steps::template Sum<kWhole>(raw + first, a.use + first, ChipLength(a, c), negative);
         chips[c].state = negative ? SignalScreen::kFull : SignalScreen::kInside;
      }
   };
   WithWhole(whole, [&](auto kWhole) { sums(0, split, kWhole); });
   WithWhole(lastWhole, [&](auto kWhole) { sums(split, nChips, kWhole); });
   for (Int_t c = 0; c < nChips; ++c) {
      Chip &chip = chips[c];
      // shift holds the sum until here.
      if (chip.state == SignalScreen::kFull ||
          !ScreenRange::FirstCommonMode(chip.shift, a.setSize[c], a.setPedestal[c], chip))
         chip.state = SignalScreen::kFull;
   }
   Int_t nPending = 0;
   auto ranges = [&](Int_t begin, Int_t end, auto kWhole) {
      for (Int_t c = begin; c < end; ++c) {
         Chip &chip = chips[c];
         pending[nPending] = c;
         if (chip.state == SignalScreen::kFull) {
            ++nPending;
            continue;
         }
         cm[c] = chip.cm;
         const Int_t first = c * a.chipSize, n = ChipLength(a, c);
         chip.nOutside = 0;
         if (!Steps::template Inside<kWhole>(raw + first, a.low + first, a.width + first, n, chip.shift))
            chip.nOutside = Steps::List(raw + first, a.low + first, a.width + first, n, chip.shift, first, list + first);
         chip.state = chip.nOutside ? SignalScreen::kOutside : SignalScreen::kInside;
         nPending += chip.nOutside != 0;
      }
   };
   WithWhole(whole, [&](auto kWhole) { ranges(0, split, kWhole); });
   WithWhole(lastWhole, [&](auto kWhole) { ranges(split, nChips, kWhole); });
   return nPending;
}

template <class Steps>
inline Int_t ListOfChip(const Short_t *raw, const Arrays &a, Int_t c, Int_t shift, Int_t *list)
{
   const Int_t first = c * a.chipSize;
   return Steps::List(raw + first, a.low + first, a.width + first, ChipLength(a, c), shift, first, list + first);
}

#if defined(__x86_64__)
// 16 channels a step, in the integer form of the ranges: v = shift - 1 +
// low - raw is ~(raw - shift - low), and a value is inside exactly where v
// plus width, with unsigned saturation, is all ones. A chip's last channels
// in one step that ends at its last, its lanes before them (channels of the
// step before) left out; chips of fewer than 16 channels one by one.
struct Avx2Steps {
   // Kept weights of the last step's lanes, loaded from kTail + rem: none
   // for the 16 - rem lanes the step before has.
   alignas(32) static constexpr Short_t kTail[32] = {0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
                                                     0,  0,  0,  0,  0,  -1, -1, -1, -1, -1, -1,
                                                     -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

   static Int_t Whole(Int_t n) { return n / 16; }

   __attribute__((target("avx2"))) static __m256i Load(const void *p)
   {
      return _mm256_loadu_si256(static_cast<const __m256i *>(p));
   }

   template <int kWhole>
   __attribute__((target("avx2"))) static Int_t Sum(const Short_t *raw, const Short_t *use, Int_t n, bool &negative)
   {
      if (n < 16) return PortableSteps::Sum(raw, use, n, negative);
      const Int_t whole = kWhole ? kWhole : n / 16, rem = n - 16 * whole;
      __m256i sum = _mm256_setzero_si256(), any = sum;
#pragma GCC unroll 8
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

   // All ones in the lanes inside their ranges.
   __attribute__((target("avx2"))) static __m256i Inside16(const Short_t *raw, __m256i by, const Short_t *low,
                                                            const UShort_t *width)
   {
      return _mm256_adds_epu16(_mm256_sub_epi16(_mm256_add_epi16(by, Load(low)), Load(raw)), Load(width));
   }

   template <int kWhole>
   __attribute__((target("avx2"))) static bool Inside(const Short_t *raw, const Short_t *low, const UShort_t *width,
                                                      Int_t n, Int_t shift)
   {
      if (n < 16) return PortableSteps::Inside(raw, low, width, n, shift);
      const Int_t whole = kWhole ? kWhole : n / 16, last = n - 16;
      const __m256i by = _mm256_set1_epi16(Short_t(shift - 1)), ones = _mm256_set1_epi16(-1);
      __m256i inside = ones;
#pragma GCC unroll 8
      for (Int_t w = 0; w < whole; ++w)
         inside = _mm256_and_si256(inside, Inside16(raw + 16 * w, by, low + 16 * w, width + 16 * w));
      if (n > 16 * whole) inside = _mm256_and_si256(inside, Inside16(raw + last, by, low + last, width + last));
      return _mm256_testc_si256(inside, ones);
   }

   // Lists base + j for the lanes j whose two bits are set in bits.
   static void List(UInt_t bits, Int_t base, Int_t *list, Int_t &count)
   {
      for (; bits; bits &= bits - 1, bits &= bits - 1) list[count++] = base + Int_t(__builtin_ctz(bits)) / 2;
   }

   __attribute__((target("avx2"))) static UInt_t OutsideBits(const Short_t *raw, __m256i by, const Short_t *low,
                                                              const UShort_t *width)
   {
      return ~UInt_t(_mm256_movemask_epi8(_mm256_cmpeq_epi16(Inside16(raw, by, low, width), _mm256_set1_epi16(-1))));
   }

   __attribute__((target("avx2"))) static Int_t List(const Short_t *raw, const Short_t *low, const UShort_t *width,
                                                      Int_t n, Int_t shift, Int_t first, Int_t *list)
   {
      if (n < 16) return PortableSteps::List(raw, low, width, n, shift, first, list);
      const Int_t whole = n / 16, rem = n % 16, last = n - 16;
      const __m256i by = _mm256_set1_epi16(Short_t(shift - 1));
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

__attribute__((target("avx2"), flatten)) Int_t ListAvx2(const Short_t *raw, const Arrays &a, Int_t c, Int_t shift,
                                                        Int_t *list)
{
   return ListOfChip<Avx2Steps>(raw, a, c, shift, list);
}
#endif

#if defined(NORRIK_AVX512_KERNEL)
// 32 channels a step, the ranges in Avx2Steps' form; the last step of a chip
// masked to its channels.
struct Avx512Steps {
   static Int_t Whole(Int_t n) { return n / 32; }

   NORRIK_AVX512_KERNEL static __m512i Load(const void *p) { return _mm512_loadu_si512(p); }
   NORRIK_AVX512_KERNEL static __mmask32 Tail(Int_t rem) { return _cvtu32_mask32((1u << rem) - 1); }

   template <int kWhole>
   NORRIK_AVX512_KERNEL static Int_t Sum(const Short_t *raw, const Short_t *use, Int_t n, bool &negative)
   {
      const Int_t whole = kWhole ? kWhole : n / 32, rem = n - 32 * whole;
      __m512i sum = _mm512_setzero_si512(), any = sum;
#pragma GCC unroll 8
      for (Int_t k = 0; k < whole; ++k) {
         const __m512i v = Load(raw + 32 * k);
         sum = _mm512_add_epi32(sum, _mm512_madd_epi16(v, Load(use + 32 * k)));
         any = _mm512_or_si512(any, v);
      }
      if (rem) {
         // The weights beyond the chip meet zeros.
         const __m512i v = _mm512_maskz_loadu_epi16(Tail(rem), raw + 32 * whole);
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

   // All ones in the lanes inside their ranges, and in those not in mask.
   NORRIK_AVX512_KERNEL static __m512i Inside32(const Short_t *raw, __m512i by, const Short_t *low,
                                               const UShort_t *width, __mmask32 mask)
   {
      const __m512i v = _mm512_sub_epi16(_mm512_add_epi16(by, Load(low)), _mm512_maskz_loadu_epi16(mask, raw));
      return _mm512_mask_adds_epu16(_mm512_set1_epi16(-1), mask, v, Load(width));
   }

   NORRIK_AVX512_KERNEL static __m512i Inside32(const Short_t *raw, __m512i by, const Short_t *low,
                                               const UShort_t *width)
   {
      return _mm512_adds_epu16(_mm512_sub_epi16(_mm512_add_epi16(by, Load(low)), Load(raw)), Load(width));
   }

   template <int kWhole>
   NORRIK_AVX512_KERNEL static bool Inside(const Short_t *raw, const Short_t *low, const UShort_t *width, Int_t n,
                                           Int_t shift)
   {
      const Int_t whole = kWhole ? kWhole : n / 32, rem = n - 32 * whole;
      const __m512i by = _mm512_set1_epi16(Short_t(shift - 1)), ones = _mm512_set1_epi16(-1);
      __m512i inside = ones;
#pragma GCC unroll 8
      for (Int_t k = 0; k < whole; ++k)
         inside = _mm512_and_si512(inside, Inside32(raw + 32 * k, by, low + 32 * k, width + 32 * k));
      if (rem)
         inside = _mm512_and_si512(inside, Inside32(raw + 32 * whole, by, low + 32 * whole, width + 32 * whole, Tail(rem)));
      return _cvtmask32_u32(_mm512_cmpneq_epi16_mask(inside, ones)) == 0;
   }

   NORRIK_AVX512_KERNEL static Int_t List(const Short_t *raw, const Short_t *low, const UShort_t *width, Int_t n,
                                          Int_t shift, Int_t first, Int_t *list)
   {
      const __m512i by = _mm512_set1_epi16(Short_t(shift - 1)), ones = _mm512_set1_epi16(-1);
      Int_t count = 0;
      for (Int_t k = 0; 32 * k < n; ++k) {
         const __m512i inside = 32 * (k + 1) <= n
                                   ? Inside32(raw + 32 * k, by, low + 32 * k, width + 32 * k)
                                   : Inside32(raw + 32 * k, by, low + 32 * k, width + 32 * k, Tail(n - 32 * k));
         for (UInt_t bits = _cvtmask32_u32(_mm512_cmpneq_epi16_mask(inside, ones)); bits; bits &= bits - 1)
            list[count++] = first + 32 * k + Int_t(__builtin_ctz(bits));
      }
      return count;
   }
};

NORRIK_AVX512_KERNEL __attribute__((flatten)) Int_t ScreenAvx512(const Short_t *raw, const Arrays &a, Chip *chips,
                                                                 Float_t *cm, Int_t *list, Int_t *pending)
{
   return ScreenChips<Avx512Steps>(raw, a, chips, cm, list, pending);
}

NORRIK_AVX512_KERNEL __attribute__((flatten)) Int_t ListAvx512(const Short_t *raw, const Arrays &a, Int_t c,
                                                               Int_t shift, Int_t *list)
{
   return ListOfChip<Avx512Steps>(raw, a, c, shift, list);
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
   case KaFastPaths::kAvx512: chip.nOutside = ListAvx512(raw, a, c, chip.shift, fList.data()); break;
#endif
#if defined(__x86_64__)
   case KaFastPaths::kAvx2: chip.nOutside = ListAvx2(raw, a, c, chip.shift, fList.data()); break;
#endif
   default: chip.nOutside = ListOfChip<PortableSteps>(raw, a, c, chip.shift, fList.data());
   }
   chip.state = chip.nOutside ? kOutside : kInside;
   return true;
}

} // namespace KaRecoKernels
