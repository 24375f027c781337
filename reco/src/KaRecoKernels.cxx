#include "KaRecoKernels.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace KaRecoKernels {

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

NORRIK_KERNEL
void Accumulate(const Short_t *__restrict raw, const Float_t *__restrict ped, const Float_t *__restrict window,
                Float_t cm, Float_t *__restrict sumD, Float_t *__restrict sumD2, Float_t *__restrict sumE,
                Float_t *__restrict sumE2, Float_t *__restrict used, Int_t n)
{
   for (Int_t i = 0; i < n; ++i) {
      const Float_t r = raw[i];
      const Float_t d = r - ped[i];
      const Float_t e = d - cm;
      const Float_t take = Float_t(r != -1.f) * Float_t(std::fabs(e) < window[i]);
      const Float_t td = take * d, te = take * e;
      sumD[i] += td;
      sumD2[i] += td * d;
      sumE[i] += te;
      sumE2[i] += te * e;
      used[i] += take;
   }
}

NORRIK_KERNEL
void AccumulateAll(const Short_t *__restrict raw, const Float_t *__restrict ped, Float_t cm, Float_t *__restrict sumD,
                   Float_t *__restrict sumD2, Float_t *__restrict sumE, Float_t *__restrict sumE2,
                   Float_t *__restrict used, Int_t n)
{
   // The same operations as Accumulate's with take = 1.
   for (Int_t i = 0; i < n; ++i) {
      const Float_t d = Float_t(raw[i]) - ped[i];
      const Float_t e = d - cm;
      sumD[i] += d;
      sumD2[i] += d * d;
      sumE[i] += e;
      sumE2[i] += e * e;
      used[i] += 1.f;
   }
}

void RawRanges::Set(Int_t i, double lo, double hi)
{
   // Beyond the float rounding of raw - cm for any raw value.
   const double margin = 0.01;
   const double first = std::max(std::ceil(lo + kAbove + margin), 0.0);
   const double last = std::min(std::floor(hi - kBelow - margin), 16383.0);
   // raw - shift lies within [-kMaxShift, 32767 + kMaxShift]; with low and
   // width within [0, 16383], (raw - shift - low) modulo 2^16 is above width
   // for every such value outside the range, and for every one with low -16384.
   if (first <= last) {
      low[i] = Short_t(first);
      width[i] = UShort_t(last - first);
   } else {
      low[i] = -16384;
      width[i] = 0;
   }
}

namespace {

const Int_t kMaxShift = 1000;

inline bool Outside(Short_t raw, Short_t shift, Short_t low, UShort_t width)
{
   return UShort_t(raw - shift - low) > width;
}

// The first common mode and its shift from the sum of the set's raw values.
inline bool FirstCommonMode(Int_t rawSum, Int_t setSize, double setPedestal, double &sum, float &cm, Int_t &shift)
{
   if (setSize <= 0) return false;
   sum = rawSum - setPedestal;
   cm = float(sum / setSize);
   if (!(std::fabs(cm) < kMaxShift)) return false;
   shift = Int_t(std::floor(cm));
   return true;
}

Int_t ScreenChipPortable(const Short_t *raw, const Short_t *use, Int_t setSize, double setPedestal,
                         const RawRanges &ranges, Int_t first, Int_t n, double &sum, float &cm, Int_t &shift, UInt_t *outside)
{
   Int_t rawSum = 0;
   Short_t any = 0;
   for (Int_t i = 0; i < n; ++i) {
      rawSum += Int_t(raw[i]) * Int_t(use[i]);
      any |= raw[i];
   }
   if (any < 0 || !FirstCommonMode(rawSum, setSize, setPedestal, sum, cm, shift)) return -1;
   const Short_t *low = ranges.low.data() + first;
   const UShort_t *width = ranges.width.data() + first;
   UInt_t found = 0;
   for (Int_t w = 0; w < (n + 15) / 16; ++w) {
      UInt_t bits = 0;
      for (Int_t i = w * 16; i < std::min(n, w * 16 + 16); ++i)
         bits |= UInt_t(Outside(raw[i], Short_t(shift), low[i], width[i])) * 3u << (2 * (i - w * 16));
      outside[w] = bits;
      found |= bits;
   }
   return found != 0;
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

__attribute__((target("avx2"))) Int_t ScreenChipAvx2(const Short_t *raw, const Short_t *use, Int_t setSize,
                                                      double setPedestal, const RawRanges &ranges, Int_t first,
                                                      Int_t n, double &sum, float &cm, Int_t &shift, UInt_t *outside)
{
   const Int_t whole = n / 16;
   __m256i s = _mm256_setzero_si256(), any = _mm256_setzero_si256();
   for (Int_t w = 0; w < whole; ++w) {
      const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(raw + 16 * w));
      s = _mm256_add_epi32(s, _mm256_madd_epi16(r, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(use + 16 * w))));
      any = _mm256_or_si256(any, r);
   }
   __m128i t = _mm_add_epi32(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
   t = _mm_add_epi32(t, _mm_shuffle_epi32(t, 0x4e));
   t = _mm_add_epi32(t, _mm_shuffle_epi32(t, 0xb1));
   Int_t rawSum = _mm_cvtsi128_si32(t);
   // A negative value sets the sign bit of its 16-bit lane.
   bool negative = _mm256_movemask_epi8(any) & 0xaaaaaaaa;
   for (Int_t i = 16 * whole; i < n; ++i) {
      rawSum += Int_t(raw[i]) * Int_t(use[i]);
      negative = negative || raw[i] < 0;
   }
   if (negative || !FirstCommonMode(rawSum, setSize, setPedestal, sum, cm, shift)) return -1;
   const Short_t *low = ranges.low.data() + first;
   const UShort_t *width = ranges.width.data() + first;
   const __m256i by = _mm256_set1_epi16(Short_t(shift));
   __m256i over = _mm256_setzero_si256();
   for (Int_t w = 0; w < whole; ++w) over = _mm256_or_si256(over, Beyond16(raw + 16 * w, by, low + 16 * w, width + 16 * w));
   UInt_t found = 0;
   if (!_mm256_testz_si256(over, over))
      for (Int_t w = 0; w < whole; ++w) {
         const __m256i beyond = Beyond16(raw + 16 * w, by, low + 16 * w, width + 16 * w);
         const UInt_t bits = ~UInt_t(_mm256_movemask_epi8(_mm256_cmpeq_epi16(beyond, _mm256_setzero_si256())));
         outside[w] = bits;
         found |= bits;
      }
   else
      for (Int_t w = 0; w < whole; ++w) outside[w] = 0;
   if (16 * whole < n) {
      UInt_t bits = 0;
      for (Int_t i = 16 * whole; i < n; ++i)
         bits |= UInt_t(Outside(raw[i], Short_t(shift), low[i], width[i])) * 3u << (2 * (i - 16 * whole));
      outside[whole] = bits;
      found |= bits;
   }
   return found != 0;
}
#endif

using ScreenFunction = Int_t (*)(const Short_t *, const Short_t *, Int_t, double, const RawRanges &, Int_t, Int_t,
                                 double &, float &, Int_t &, UInt_t *);

ScreenFunction ChooseScreen()
{
#if defined(__x86_64__)
   __builtin_cpu_init();
   if (__builtin_cpu_supports("avx2")) return ScreenChipAvx2;
#endif
   return ScreenChipPortable;
}

const ScreenFunction gScreenChip = ChooseScreen();

} // namespace

Int_t ScreenChip(const Short_t *raw, const Short_t *use, Int_t setSize, double setPedestal, const RawRanges &ranges,
                 Int_t first, Int_t n, double &sum, float &cm, Int_t &shift, UInt_t *outside)
{
   return gScreenChip(raw, use, setSize, setPedestal, ranges, first, n, sum, cm, shift, outside);
}

} // namespace KaRecoKernels
