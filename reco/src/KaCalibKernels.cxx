#include "KaCalibKernels.h"

#include "KaCompilerFeatures.h"
#include "KaFastPaths.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace KaCalibKernels {

#define NORRIK_CALIB_KERNEL __attribute__((target_clones("avx2", "default"), optimize("O3")))

namespace {
// Channels side by side in GCC's vectors (the machine's registers, whichever
// it has; the same operations on every one).
typedef double Doubles __attribute__((vector_size(32)));
typedef long long Masks __attribute__((vector_size(32)));
typedef Float_t Floats __attribute__((vector_size(16)));
typedef Float_t Floats8 __attribute__((vector_size(32)));
typedef Int_t Ints8 __attribute__((vector_size(32)));
typedef Short_t Shorts8 __attribute__((vector_size(16)));
const Int_t kLanes = 4;
} // namespace

namespace {

// One pass of ClippedFrom's sums over four channels.
struct ClipSums {
   Doubles sum = {}, sum2 = {};
   Masks in = {};
   __attribute__((always_inline)) inline void Add(Floats v, Doubles mean, Doubles limit)
   {
      const Doubles d = __builtin_convertvector(v, Doubles) - mean;
      // |d| <= limit, false for NaN.
      const Masks take = (d <= limit) & (d >= -limit);
      sum += (Doubles)((Masks)d & take);
      sum2 += (Doubles)((Masks)(d * d) & take);
      in -= take;
   }
};

} // namespace

NORRIK_CALIB_KERNEL
void ClippedColumns(const Float_t *values, Int_t records, Int_t stride, Int_t n, double cut, double floor,
                    double *mean, double *sigma, Long64_t *count)
{
   // Two groups of four channels a step.
   const Int_t kStep = 2 * kLanes;
   for (Int_t first = 0; first < n; first += kStep) {
      const Int_t lanes = std::min(kStep, n - first);
      double m[kStep], s[kStep];
      Long64_t going[kStep], taken[kStep] = {};
      for (Int_t j = 0; j < kStep; ++j) {
         m[j] = j < lanes ? mean[first + j] : 0;
         s[j] = std::max(j < lanes ? sigma[first + j] : 0, floor);
         going[j] = 1;
      }
      for (int pass = 0; pass < 2; ++pass) {
         Doubles m0, m1, limit0, limit1;
         __builtin_memcpy(&m0, m, sizeof m0);
         __builtin_memcpy(&m1, m + kLanes, sizeof m1);
         __builtin_memcpy(&limit0, s, sizeof limit0);
         __builtin_memcpy(&limit1, s + kLanes, sizeof limit1);
         limit0 *= cut;
         limit1 *= cut;
         ClipSums a, b;
         const Float_t *row = values + first;
         for (Int_t r = 0; r < records; ++r, row += stride) {
            Floats v0, v1;
            __builtin_memcpy(&v0, row, sizeof v0);
            __builtin_memcpy(&v1, row + kLanes, sizeof v1);
            a.Add(v0, m0, limit0);
            b.Add(v1, m1, limit1);
         }
         for (Int_t j = 0; j < kStep; ++j) {
            const ClipSums &g = j < kLanes ? a : b;
            const Int_t l = j % kLanes;
            if (!going[j]) continue;
            if (g.in[l] < 2) {
               going[j] = 0;
               continue;
            }
            const double k = double(g.in[l]);
            const double shift = g.sum[l] / k;
            m[j] += shift;
            s[j] = std::max(std::sqrt(std::max(g.sum2[l] / k - shift * shift, 0.0) * k / (k - 1)), floor);
            taken[j] = g.in[l];
         }
      }
      for (Int_t j = 0; j < lanes; ++j) {
         mean[first + j] = m[j];
         sigma[first + j] = s[j];
         count[first + j] = taken[j];
      }
   }
}

NORRIK_CALIB_KERNEL
void CorrectedRow(const Short_t *__restrict raw, const Float_t *__restrict ped, double cm, Float_t *__restrict out,
                  Int_t n)
{
   const Float_t none = std::numeric_limits<Float_t>::quiet_NaN();
   Int_t i = 0;
   for (; i + 8 <= n; i += 8) {
      Shorts8 r;
      Floats8 p;
      __builtin_memcpy(&r, raw + i, sizeof r);
      __builtin_memcpy(&p, ped + i, sizeof p);
      const Floats8 d = __builtin_convertvector(__builtin_convertvector(r, Ints8), Floats8) - p;
      Floats half[2];
      __builtin_memcpy(half, &d, sizeof d);
      const Floats e[2] = {__builtin_convertvector(__builtin_convertvector(half[0], Doubles) - cm, Floats),
                           __builtin_convertvector(__builtin_convertvector(half[1], Doubles) - cm, Floats)};
      Floats8 v;
      __builtin_memcpy(&v, e, sizeof v);
      const Ints8 missing = __builtin_convertvector(r, Ints8) == -1;
      const Floats8 nones = {none, none, none, none, none, none, none, none};
      v = (Floats8)(((Ints8)v & ~missing) | ((Ints8)nones & missing));
      __builtin_memcpy(out + i, &v, sizeof v);
   }
   for (; i < n; ++i) {
      const Float_t v = Float_t(double(Float_t(raw[i]) - ped[i]) - cm);
      out[i] = raw[i] == -1 ? none : v;
   }
}

NORRIK_CALIB_KERNEL
void ColumnRanges(const Short_t *__restrict values, Int_t records, Int_t stride, Int_t n, Short_t *__restrict low,
                  Short_t *__restrict high)
{
   typedef Short_t Shorts16 __attribute__((vector_size(32)));
   Int_t first = 0;
   for (; first + 16 <= n; first += 16) {
      Shorts16 lo, hi;
      for (Int_t j = 0; j < 16; ++j) {
         lo[j] = 32767;
         hi[j] = -32768;
      }
      const Short_t *row = values + first;
      for (Int_t r = 0; r < records; ++r, row += stride) {
         Shorts16 v;
         __builtin_memcpy(&v, row, sizeof v);
         const Shorts16 missing = v == -1;
         lo = lo < v || missing ? lo : v;
         hi = hi > v || missing ? hi : v;
      }
      __builtin_memcpy(low + first, &lo, sizeof lo);
      __builtin_memcpy(high + first, &hi, sizeof hi);
   }
   for (; first < n; ++first) {
      low[first] = 32767;
      high[first] = -32768;
      for (Int_t r = 0; r < records; ++r) {
         const Short_t v = values[size_t(r) * stride + first];
         if (v == -1) continue;
         low[first] = std::min(low[first], v);
         high[first] = std::max(high[first], v);
      }
   }
}

NORRIK_CALIB_KERNEL
void AccumulateWindowed(const Short_t *__restrict raw, const Float_t *__restrict ped, const Float_t *__restrict window,
                        Float_t cm, double *__restrict sumD, double *__restrict sumD2, double *__restrict sumE,
                        double *__restrict sumE2, Int_t *__restrict used, Int_t n)
{
   for (Int_t i = 0; i < n; ++i) {
      const Float_t d = Float_t(raw[i]) - ped[i];
      const Float_t e = d - cm;
      if (raw[i] == -1 || !(std::fabs(e) < window[i])) continue;
      sumD[i] += d;
      sumD2[i] += double(d) * d;
      sumE[i] += e;
      sumE2[i] += double(e) * e;
      ++used[i];
   }
}

namespace {

void SumRowsPortable(const Short_t *const *rows, const Short_t *s, Int_t records, const Short_t *base, Int_t first,
                     Int_t n, Long64_t *x1, Long64_t *x2, Long64_t *xs)
{
   for (Int_t i = first; i < n; ++i) {
      Long64_t a = 0, b = 0, c = 0;
      for (Int_t r = 0; r < records; ++r) {
         const Long64_t x = Long64_t(rows[r][i]) - base[i];
         a += x;
         b += x * x;
         c += x * s[r];
      }
      x1[i] += a;
      x2[i] += b;
      xs[i] += c;
   }
}

#if defined(__x86_64__)
// Adds eight 32-bit sums to eight 64-bit ones.
__attribute__((target("avx2"), always_inline)) inline void Widen(__m256i sums, Long64_t *to)
{
   __m256i *at = reinterpret_cast<__m256i *>(to);
   _mm256_storeu_si256(at, _mm256_add_epi64(_mm256_loadu_si256(at), _mm256_cvtepi32_epi64(_mm256_castsi256_si128(sums))));
   _mm256_storeu_si256(at + 1, _mm256_add_epi64(_mm256_loadu_si256(at + 1),
                                                _mm256_cvtepi32_epi64(_mm256_extracti128_si256(sums, 1))));
}

// Sixteen channels at a time, two rows a step: the deviations of both rows
// interleaved, so that one multiply-add of 16-bit pairs gives per channel
// the sum over both (of x, x^2, x s), in 32 bits: with |x| and |s| at most
// kMaxDeviation, kMaxRows rows stay below 2^31. A group with a larger
// deviation is summed again in 64 bits.
__attribute__((target("avx2"))) void SumRowsAvx2(const Short_t *const *rows, const Short_t *s, Int_t records,
                                                 const Short_t *base, Int_t first, Int_t n, Long64_t *x1,
                                                 Long64_t *x2, Long64_t *xs)
{
   __m256i pairs[kMaxRows / 2];
   for (Int_t r = 0; r < records; r += 2) {
      const UInt_t second = r + 1 < records ? UShort_t(s[r + 1]) : 0;
      pairs[r / 2] = _mm256_set1_epi32(Int_t(UShort_t(s[r]) | second << 16));
   }
   const __m256i ones = _mm256_set1_epi16(1), zero = _mm256_setzero_si256();
   for (; first + 16 <= n; first += 16) {
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(base + first));
      __m256i a1 = zero, a2 = zero, as = zero, c1 = zero, c2 = zero, cs = zero, largest = zero;
      for (Int_t r = 0; r < records; r += 2) {
         const __m256i x = _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[r] + first)), b);
         const __m256i y = r + 1 < records
                              ? _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[r + 1] + first)), b)
                              : zero;
         largest = _mm256_max_epu16(largest, _mm256_max_epu16(_mm256_abs_epi16(x), _mm256_abs_epi16(y)));
         const __m256i lo = _mm256_unpacklo_epi16(x, y), hi = _mm256_unpackhi_epi16(x, y);
         a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(lo, ones));
         c1 = _mm256_add_epi32(c1, _mm256_madd_epi16(hi, ones));
         a2 = _mm256_add_epi32(a2, _mm256_madd_epi16(lo, lo));
         c2 = _mm256_add_epi32(c2, _mm256_madd_epi16(hi, hi));
         as = _mm256_add_epi32(as, _mm256_madd_epi16(lo, pairs[r / 2]));
         cs = _mm256_add_epi32(cs, _mm256_madd_epi16(hi, pairs[r / 2]));
      }
      if (!_mm256_testz_si256(_mm256_subs_epu16(largest, _mm256_set1_epi16(kMaxDeviation)),
                              _mm256_set1_epi16(-1))) {
         SumRowsPortable(rows, s, records, base, first, first + 16, x1, x2, xs);
         continue;
      }
      // Channels 0-3 and 8-11 in the first sums, 4-7 and 12-15 in the second.
      Widen(_mm256_permute2x128_si256(a1, c1, 0x20), x1 + first);
      Widen(_mm256_permute2x128_si256(a1, c1, 0x31), x1 + first + 8);
      Widen(_mm256_permute2x128_si256(a2, c2, 0x20), x2 + first);
      Widen(_mm256_permute2x128_si256(a2, c2, 0x31), x2 + first + 8);
      Widen(_mm256_permute2x128_si256(as, cs, 0x20), xs + first);
      Widen(_mm256_permute2x128_si256(as, cs, 0x31), xs + first + 8);
   }
   SumRowsPortable(rows, s, records, base, first, n, x1, x2, xs);
}
#endif

#if defined(NORRIK_AVX512_KERNEL)
// Adds sixteen 32-bit sums to sixteen 64-bit ones, the first lanes of mask.
NORRIK_AVX512_KERNEL __attribute__((always_inline)) inline void Widen(__m512i sums, Long64_t *to, __mmask16 lanes)
{
   // The zero-masked forms: gcc 12 warns of the others' undefined source.
   const __mmask8 all = 0xff;
   const __m512i low = _mm512_maskz_cvtepi32_epi64(all, _mm512_maskz_extracti64x4_epi64(all, sums, 0));
   const __m512i high = _mm512_maskz_cvtepi32_epi64(all, _mm512_maskz_extracti64x4_epi64(all, sums, 1));
   _mm512_mask_storeu_epi64(to, __mmask8(lanes), _mm512_add_epi64(_mm512_maskz_loadu_epi64(__mmask8(lanes), to), low));
   _mm512_mask_storeu_epi64(to + 8, __mmask8(lanes >> 8),
                            _mm512_add_epi64(_mm512_maskz_loadu_epi64(__mmask8(lanes >> 8), to + 8), high));
}

// SumRowsAvx2 with 32 channels at a time, the last ones masked.
NORRIK_AVX512_KERNEL void SumRowsAvx512(const Short_t *const *rows, const Short_t *s, Int_t records,
                                        const Short_t *base, Int_t n, Long64_t *x1, Long64_t *x2, Long64_t *xs)
{
   __m512i pairs[kMaxRows / 2];
   for (Int_t r = 0; r < records; r += 2) {
      const UInt_t second = r + 1 < records ? UShort_t(s[r + 1]) : 0;
      pairs[r / 2] = _mm512_set1_epi32(Int_t(UShort_t(s[r]) | second << 16));
   }
   const __m512i ones = _mm512_set1_epi16(1), zero = _mm512_setzero_si512();
   // Lanes of 128 bits: the pairs' first sums hold channels 0-3, 8-11, ...,
   // the second 4-7, 12-15, ...; these put them in order.
   const __m512i firstHalf = _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0);
   const __m512i secondHalf = _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4);
   for (Int_t first = 0; first < n; first += 32) {
      const __mmask32 lanes = n - first >= 32 ? ~__mmask32(0) : (__mmask32(1) << (n - first)) - 1;
      const __m512i b = _mm512_maskz_loadu_epi16(lanes, base + first);
      __m512i a1 = zero, a2 = zero, as = zero, c1 = zero, c2 = zero, cs = zero, largest = zero;
      for (Int_t r = 0; r < records; r += 2) {
         const __m512i x = _mm512_sub_epi16(_mm512_maskz_loadu_epi16(lanes, rows[r] + first), b);
         const __m512i y = r + 1 < records ? _mm512_sub_epi16(_mm512_maskz_loadu_epi16(lanes, rows[r + 1] + first), b)
                                           : zero;
         largest = _mm512_max_epu16(largest, _mm512_max_epu16(_mm512_abs_epi16(x), _mm512_abs_epi16(y)));
         const __m512i lo = _mm512_unpacklo_epi16(x, y), hi = _mm512_unpackhi_epi16(x, y);
         a1 = _mm512_add_epi32(a1, _mm512_madd_epi16(lo, ones));
         c1 = _mm512_add_epi32(c1, _mm512_madd_epi16(hi, ones));
         a2 = _mm512_add_epi32(a2, _mm512_madd_epi16(lo, lo));
         c2 = _mm512_add_epi32(c2, _mm512_madd_epi16(hi, hi));
         as = _mm512_add_epi32(as, _mm512_madd_epi16(lo, pairs[r / 2]));
         cs = _mm512_add_epi32(cs, _mm512_madd_epi16(hi, pairs[r / 2]));
      }
      if (_mm512_cmpgt_epu16_mask(largest, _mm512_set1_epi16(kMaxDeviation))) {
         SumRowsPortable(rows, s, records, base, first, std::min(first + 32, n), x1, x2, xs);
         continue;
      }
      const __mmask16 low = __mmask16(lanes), high = __mmask16(lanes >> 16);
      Widen(_mm512_permutex2var_epi64(a1, firstHalf, c1), x1 + first, low);
      Widen(_mm512_permutex2var_epi64(a1, secondHalf, c1), x1 + first + 16, high);
      Widen(_mm512_permutex2var_epi64(a2, firstHalf, c2), x2 + first, low);
      Widen(_mm512_permutex2var_epi64(a2, secondHalf, c2), x2 + first + 16, high);
      Widen(_mm512_permutex2var_epi64(as, firstHalf, cs), xs + first, low);
      Widen(_mm512_permutex2var_epi64(as, secondHalf, cs), xs + first + 16, high);
   }
}
#endif

} // namespace

void SumRows(const Short_t *const *rows, const Short_t *s, Int_t records, const Short_t *base, Int_t n, Long64_t *x1,
             Long64_t *x2, Long64_t *xs)
{
   const KaFastPaths::Variant variant = KaFastPaths::Current().fVariant;
#if defined(NORRIK_AVX512_KERNEL)
   if (variant >= KaFastPaths::kAvx512) return SumRowsAvx512(rows, s, records, base, n, x1, x2, xs);
#endif
#if defined(__x86_64__)
   if (variant >= KaFastPaths::kAvx2) return SumRowsAvx2(rows, s, records, base, 0, n, x1, x2, xs);
#endif
   SumRowsPortable(rows, s, records, base, 0, n, x1, x2, xs);
}

} // namespace KaCalibKernels
