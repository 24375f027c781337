/*
 * Works on many channels side by side: clipped mean and spread, pedestal and common subtraction,
 * value ranges, windowed sums and integer sums of deviations. ClippedColumns, CorrectedRow and
 * SumRows pick a loop by the variant KaFastPaths::Current() gives at each call, with a portable
 * loop as the fallback. In the clipping, ClipLanes holds the estimates between passes while the
 * record loops only gather sums, so each pass uses the means and limits the previous one left. The
 * integer sums run in 32 bits and go back to the 64-bit portable loop for a group whose deviations
 * are too large.
 */
#include "KaCalibKernels.h"

#include "KaCompilerFeatures.h"
#include "KaFastPaths.h"
#include "KaRobust.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace KaCalibKernels {

// GCC builds a function marked with this twice, once for AVX2 and once for the baseline, and the
// choice is made when the program is loaded. The functions that use it therefore do not look at
// KaFastPaths.
#define NORRIK_CALIB_KERNEL __attribute__((target_clones("avx2", "default"), optimize("O3")))

namespace {
// Channels side by side in GCC's vectors (the machine's registers, whichever
// it has; the same operations on every one).
typedef double Doubles __attribute__((vector_size(32)));
// As wide per lane as Doubles: a comparison of Doubles gives 0 or -1 (all bits set) in each lane,
// which can be ANDed with a double's bits or subtracted as a count.
typedef long long Masks __attribute__((vector_size(32)));
typedef Float_t Floats __attribute__((vector_size(16)));
typedef Float_t Floats8 __attribute__((vector_size(32)));
typedef Int_t Ints8 __attribute__((vector_size(32)));
typedef Short_t Shorts8 __attribute__((vector_size(16)));
// Doubles in one 32-byte vector, and so also the offset from the first group of four channels to
// the second.
const Int_t kLanes = 4;
} // namespace

namespace {

// One pass of ClippedFrom's sums over four channels.
struct ClipSums {
   // Sums of the deviations from the pass's mean and of their squares, not of the values
   // themselves, so KaRobust::NextPass gets them relative to the mean it is correcting.
   Doubles sum = {}, sum2 = {};
   Masks in = {};
   // Takes the next record's values of four channels. There is no branch per lane: a rejected
   // value is added as zero and counted as zero.
   __attribute__((always_inline)) inline void Add(Floats v, Doubles mean, Doubles limit)
   {
      // Widened to double before the subtraction, so the difference is not rounded to Float_t.
      const Doubles d = __builtin_convertvector(v, Doubles) - mean;
      // |d| <= limit, false for NaN.
      const Masks take = (d <= limit) & (d >= -limit);
      // ANDing with an all-zero mask turns a rejected deviation into +0.0, even when it is NaN, so
      // one missing value cannot spoil the channel's sum.
      sum += (Doubles)((Masks)d & take);
      sum2 += (Doubles)((Masks)(d * d) & take);
      in -= take;
   }
};

// The estimates of eight channels, from their starts on, pass by pass.
struct ClipLanes {
   // The estimates as KaRobust keeps them; m and s repeat two of their fields in plain arrays so
   // that a vector load can fetch them. Update must keep both in step.
   KaRobust::Estimate e[8];
   double m[8], s[8]; // their means and spreads side by side
   // False once NextPass has ended a channel. Its lane is still summed with the others, but the
   // sums are then ignored.
   bool going[8];

   // Lanes from lanes up to 8 have no channel: they start at mean 0 and the floor, without reading
   // mean or sigma past their ends. A start sigma below floor is raised to it, so the first window
   // is never narrower than cut * floor.
   void Begin(const double *mean, const double *sigma, Int_t lanes, double floor)
   {
      for (Int_t j = 0; j < 8; ++j) {
         e[j].mean = m[j] = j < lanes ? mean[j] : 0;
         e[j].sigma = s[j] = std::max(j < lanes ? sigma[j] : 0, floor);
         going[j] = true;
      }
   }
   // As ClippedFrom after a pass: lane j took in[j] values, sum[j] and sum2[j] their sums.
   void Update(const double *sum, const double *sum2, const Long64_t *in, double floor)
   {
      for (Int_t j = 0; j < 8; ++j) {
         // The && skips NextPass for a channel that has already stopped, which keeps its estimate
         // unchanged while its neighbours go on.
         going[j] = going[j] && KaRobust::NextPass(e[j], sum[j], sum2[j], size_t(in[j]), floor);
         m[j] = e[j].mean;
         s[j] = e[j].sigma;
      }
   }
   // Writes back the real channels only, as the arrays may end at the last of them.
   void End(double *mean, double *sigma, Long64_t *count, Int_t lanes) const
   {
      for (Int_t j = 0; j < lanes; ++j) {
         mean[j] = e[j].mean;
         sigma[j] = e[j].sigma;
         count[j] = Long64_t(e[j].n);
      }
   }
};

// Each step reads eight values from every row even when fewer channels remain: with n = 13 the
// second step has lanes = 5 but loads columns 8 to 15. That is why stride has to be a multiple of
// 8.
void ClippedColumnsPortable(const Float_t *values, Int_t records, Int_t stride, Int_t n, double cut, double floor,
                            double *mean, double *sigma, Long64_t *count)
{
   // Two groups of four channels a step.
   for (Int_t first = 0; first < n; first += 2 * kLanes) {
      const Int_t lanes = std::min(2 * kLanes, n - first);
      ClipLanes clip;
      clip.Begin(mean + first, sigma + first, lanes, floor);
      // Two passes at most. The second clips around the mean and spread the first one found; all
      // the variants must use the same number to give the same estimates.
      for (int pass = 0; pass < 2; ++pass) {
         Doubles m0, m1, limit0, limit1;
         // memcpy loads the vectors without asking for 32-byte alignment of the arrays or breaking
         // the aliasing rules.
         __builtin_memcpy(&m0, clip.m, sizeof m0);
         __builtin_memcpy(&m1, clip.m + kLanes, sizeof m1);
         __builtin_memcpy(&limit0, clip.s, sizeof limit0);
         __builtin_memcpy(&limit1, clip.s + kLanes, sizeof limit1);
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
         double sum[8], sum2[8];
         Long64_t in[8];
         for (Int_t j = 0; j < kLanes; ++j) {
            // Puts the two vector groups back into one array of eight in channel order, as Update
            // expects: lanes 0 to 3 from a, 4 to 7 from b.
            sum[j] = a.sum[j], sum2[j] = a.sum2[j], in[j] = a.in[j];
            sum[j + kLanes] = b.sum[j], sum2[j + kLanes] = b.sum2[j], in[j + kLanes] = b.in[j];
         }
         clip.Update(sum, sum2, in, floor);
      }
      clip.End(mean + first, sigma + first, count + first, lanes);
   }
}

#if defined(__x86_64__)
// ClipSums with the machine's instructions (the same operations).
struct ClipSumsAvx2 {
   // These members have no initial values, unlike those of ClipSums, so Begin must run before the
   // first Add of each pass.
   __m256d sum, sum2;
   __m256i in;
   __attribute__((target("avx2"), always_inline)) inline void Begin()
   {
      sum = sum2 = _mm256_setzero_pd();
      in = _mm256_setzero_si256();
   }
   // The negative limit is passed in because it is the same for all records of a pass and need not
   // be formed again per row.
   __attribute__((target("avx2"), always_inline)) inline void Add(const Float_t *v, __m256d mean, __m256d limit,
                                                                  __m256d negLimit)
   {
      const __m256d d = _mm256_sub_pd(_mm256_cvtps_pd(_mm_loadu_ps(v)), mean);
      // The ordered comparisons (OQ) are false when either side is NaN, so a missing value fails
      // both and is left out.
      const __m256d take = _mm256_and_pd(_mm256_cmp_pd(d, limit, _CMP_LE_OQ), _mm256_cmp_pd(d, negLimit, _CMP_GE_OQ));
      sum = _mm256_add_pd(sum, _mm256_and_pd(d, take));
      sum2 = _mm256_add_pd(sum2, _mm256_and_pd(_mm256_mul_pd(d, d), take));
      in = _mm256_sub_epi64(in, _mm256_castpd_si256(take));
   }
   __attribute__((target("avx2"), always_inline)) inline void End(double *s, double *s2, Long64_t *k) const
   {
      _mm256_storeu_pd(s, sum);
      _mm256_storeu_pd(s2, sum2);
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(k), in);
   }
};

// May run only on a processor with AVX2, which ClippedColumns ensures through the variant. It
// reads whole groups of eight columns, as the portable loop does.
__attribute__((target("avx2"))) void ClippedColumnsAvx2(const Float_t *values, Int_t records, Int_t stride, Int_t n,
                                                        double cut, double floor, double *mean, double *sigma,
                                                        Long64_t *count)
{
   for (Int_t first = 0; first < n; first += 8) {
      const Int_t lanes = std::min(8, n - first);
      ClipLanes clip;
      clip.Begin(mean + first, sigma + first, lanes, floor);
      for (int pass = 0; pass < 2; ++pass) {
         const __m256d m0 = _mm256_loadu_pd(clip.m), m1 = _mm256_loadu_pd(clip.m + 4);
         const __m256d c = _mm256_set1_pd(cut);
         const __m256d limit0 = _mm256_mul_pd(_mm256_loadu_pd(clip.s), c);
         const __m256d limit1 = _mm256_mul_pd(_mm256_loadu_pd(clip.s + 4), c);
         // -0.0 has only the sign bit set, so the XOR below flips the sign of each limit and
         // changes nothing else.
         const __m256d sign = _mm256_set1_pd(-0.0);
         const __m256d neg0 = _mm256_xor_pd(limit0, sign), neg1 = _mm256_xor_pd(limit1, sign);
         ClipSumsAvx2 a, b;
         a.Begin();
         b.Begin();
         const Float_t *row = values + first;
         for (Int_t r = 0; r < records; ++r, row += stride) {
            a.Add(row, m0, limit0, neg0);
            b.Add(row + 4, m1, limit1, neg1);
         }
         double sum[8], sum2[8];
         Long64_t in[8];
         a.End(sum, sum2, in);
         b.End(sum + 4, sum2 + 4, in + 4);
         clip.Update(sum, sum2, in, floor);
      }
      clip.End(mean + first, sigma + first, count + first, lanes);
   }
}
#endif

#if defined(NORRIK_AVX512_KERNEL)
// ClippedColumnsAvx2 with eight channels to a register, sixteen a step (NaN
// for the channels beyond n).
NORRIK_AVX512_KERNEL void ClippedColumnsAvx512(const Float_t *values, Int_t records, Int_t stride, Int_t n,
                                               double cut, double floor, double *mean, double *sigma,
                                               Long64_t *count)
{
   const __m512 none = _mm512_set1_ps(std::numeric_limits<Float_t>::quiet_NaN());
   const __mmask8 all = 0xff;
   for (Int_t first = 0; first < n; first += 16) {
      const Int_t lanes = std::min(16, n - first);
      // One bit per channel present: with 5 left, (1 << 5) - 1 = 0x1f. The masked load puts NaN in
      // the other lanes, so no sum takes them, and it does not touch their memory.
      const __mmask16 inside = lanes == 16 ? __mmask16(0xffff) : __mmask16((1u << lanes) - 1);
      ClipLanes clip[2];
      clip[0].Begin(mean + first, sigma + first, std::min(lanes, 8), floor);
      // With 8 or fewer channels left this half gets 0 lanes, so Begin and End neither read nor
      // write through the pointers 8 further on.
      clip[1].Begin(mean + first + 8, sigma + first + 8, std::max(lanes - 8, 0), floor);
      for (int pass = 0; pass < 2; ++pass) {
         const __m512d c = _mm512_set1_pd(cut);
         const __m512d m0 = _mm512_loadu_pd(clip[0].m), m1 = _mm512_loadu_pd(clip[1].m);
         const __m512d limit0 = _mm512_mul_pd(_mm512_loadu_pd(clip[0].s), c);
         const __m512d limit1 = _mm512_mul_pd(_mm512_loadu_pd(clip[1].s), c);
         // For a limit of 0 this gives +0 where the AVX2 loop has -0; comparisons treat the two as
         // equal, so the same values are taken.
         const __m512d neg0 = _mm512_sub_pd(_mm512_setzero_pd(), limit0), neg1 = _mm512_sub_pd(_mm512_setzero_pd(), limit1);
         __m512d sum0 = _mm512_setzero_pd(), sum1 = sum0, sq0 = sum0, sq1 = sum0;
         __m512i k0 = _mm512_setzero_si512(), k1 = k0;
         const __m512i one = _mm512_set1_epi64(1);
         const Float_t *row = values + first;
         for (Int_t r = 0; r < records; ++r, row += stride) {
            // The zero-masked halves: gcc 12 warns of the others' undefined source.
            const __m512d v = _mm512_castps_pd(_mm512_mask_loadu_ps(none, inside, row));
            // Splits the sixteen floats into two halves of eight, since only eight doubles fit in
            // a register. The casts to double vectors merely suit the extract instruction and
            // convert nothing.
            const __m512d d0 = _mm512_sub_pd(_mm512_maskz_cvtps_pd(all, _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(all, v, 0))), m0);
            const __m512d d1 = _mm512_sub_pd(_mm512_maskz_cvtps_pd(all, _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(all, v, 1))), m1);
            const __mmask8 t0 = _mm512_cmp_pd_mask(d0, limit0, _CMP_LE_OQ) & _mm512_cmp_pd_mask(d0, neg0, _CMP_GE_OQ);
            const __mmask8 t1 = _mm512_cmp_pd_mask(d1, limit1, _CMP_LE_OQ) & _mm512_cmp_pd_mask(d1, neg1, _CMP_GE_OQ);
            // Lanes whose bit in t0 is 0 keep their old sum, which has the effect of the AND with
            // the mask in the AVX2 loop.
            sum0 = _mm512_mask_add_pd(sum0, t0, sum0, d0);
            sum1 = _mm512_mask_add_pd(sum1, t1, sum1, d1);
            sq0 = _mm512_mask_add_pd(sq0, t0, sq0, _mm512_mul_pd(d0, d0));
            sq1 = _mm512_mask_add_pd(sq1, t1, sq1, _mm512_mul_pd(d1, d1));
            k0 = _mm512_mask_add_epi64(k0, t0, k0, one);
            k1 = _mm512_mask_add_epi64(k1, t1, k1, one);
         }
         double sum[16], sum2[16];
         Long64_t in[16];
         _mm512_storeu_pd(sum, sum0);
         _mm512_storeu_pd(sum + 8, sum1);
         _mm512_storeu_pd(sum2, sq0);
         _mm512_storeu_pd(sum2 + 8, sq1);
         _mm512_storeu_si512(in, k0);
         _mm512_storeu_si512(in + 8, k1);
         clip[0].Update(sum, sum2, in, floor);
         clip[1].Update(sum + 8, sum2 + 8, in + 8, floor);
      }
      clip[0].End(mean + first, sigma + first, count + first, std::min(lanes, 8));
      clip[1].End(mean + first + 8, sigma + first + 8, count + first + 8, std::max(lanes - 8, 0));
   }
}
#endif

} // namespace

void ClippedColumns(const Float_t *values, Int_t records, Int_t stride, Int_t n, double cut, double floor,
                    double *mean, double *sigma, Long64_t *count)
{
#if defined(NORRIK_AVX512_KERNEL)
   // The widest path is asked for first, because the >= test for AVX2 below would accept this
   // variant too.
   if (KaFastPaths::Current().fVariant >= KaFastPaths::kAvx512)
      return ClippedColumnsAvx512(values, records, stride, n, cut, floor, mean, sigma, count);
#endif
#if defined(__x86_64__)
   if (KaFastPaths::Current().fVariant >= KaFastPaths::kAvx2)
      return ClippedColumnsAvx2(values, records, stride, n, cut, floor, mean, sigma, count);
#endif
   ClippedColumnsPortable(values, records, stride, n, cut, floor, mean, sigma, count);
}

namespace {

// The order of roundings is part of the result: raw - ped is rounded to Float_t, cm is subtracted
// in double, and the difference is rounded again. With raw 105, ped 100.5 and cm 1.25 it gives
// 4.5, then 3.25. out must not overlap the inputs.
void CorrectedRowPortable(const Short_t *__restrict raw, const Float_t *__restrict ped, double cm,
                          Float_t *__restrict out, Int_t n)
{
   const Float_t none = std::numeric_limits<Float_t>::quiet_NaN();
   for (Int_t i = 0; i < n; ++i) {
      const Float_t v = Float_t(double(Float_t(raw[i]) - ped[i]) - cm);
      // Computes v for every channel and chooses afterwards, so the loop body has no branch and
      // can be vectorised.
      out[i] = raw[i] == -1 ? none : v;
   }
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void CorrectedRowAvx2(const Short_t *__restrict raw, const Float_t *__restrict ped,
                                                      double cm, Float_t *__restrict out, Int_t n)
{
   const __m256d by = _mm256_set1_pd(cm);
   const __m256 none = _mm256_set1_ps(std::numeric_limits<Float_t>::quiet_NaN());
   Int_t i = 0;
   for (; i + 8 <= n; i += 8) {
      // Sign extension keeps the marker -1 as -1 in 32 bits, which the comparison for missing
      // values below relies on.
      const __m256i r = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(raw + i)));
      const __m256 d = _mm256_sub_ps(_mm256_cvtepi32_ps(r), _mm256_loadu_ps(ped + i));
      // Four doubles fill a register, so the lower and upper four channels go through double
      // separately and are joined again in v. The steps round in the same places as in the
      // portable loop.
      const __m128 low = _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(d)), by));
      const __m128 high = _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(d, 1)), by));
      const __m256 v = _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
      const __m256 missing = _mm256_castsi256_ps(_mm256_cmpeq_epi32(r, _mm256_set1_epi32(-1)));
      _mm256_storeu_ps(out + i, _mm256_blendv_ps(v, none, missing));
   }
   // The last n % 8 channels, or all of them when n is below 8, so nothing past n is read or
   // written.
   CorrectedRowPortable(raw + i, ped + i, cm, out + i, n - i);
}
#endif

} // namespace

void CorrectedRow(const Short_t *raw, const Float_t *ped, double cm, Float_t *out, Int_t n)
{
#if defined(__x86_64__)
   if (KaFastPaths::Current().fVariant >= KaFastPaths::kAvx2) return CorrectedRowAvx2(raw, ped, cm, out, n);
#endif
   CorrectedRowPortable(raw, ped, cm, out, n);
}

// Sixteen channels at a time, then the rest one by one. Full groups only are loaded as vectors, so
// no row is read past n.
NORRIK_CALIB_KERNEL
void ColumnRanges(const Short_t *__restrict values, Int_t records, Int_t stride, Int_t n, Short_t *__restrict low,
                  Short_t *__restrict high)
{
   typedef Short_t Shorts16 __attribute__((vector_size(32)));
   Int_t first = 0;
   for (; first + 16 <= n; first += 16) {
      Shorts16 lo, hi;
      // The starts are the opposite ends of Short_t: any value taken replaces them, and a channel
      // without one keeps low 32767 and high -32768.
      for (Int_t j = 0; j < 16; ++j) {
         lo[j] = 32767;
         hi[j] = -32768;
      }
      const Short_t *row = values + first;
      for (Int_t r = 0; r < records; ++r, row += stride) {
         Shorts16 v;
         __builtin_memcpy(&v, row, sizeof v);
         const Shorts16 missing = v == -1;
         // Chosen lane by lane: the old bound stays if it is already smaller or the value is
         // missing. From 32767, the values 120, -1, 90 give 120, 120, 90. Without the missing
         // test, -1 would become the minimum.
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
         // The index is formed in size_t, as records times stride could exceed an Int_t.
         const Short_t v = values[size_t(r) * stride + first];
         if (v == -1) continue;
         low[first] = std::min(low[first], v);
         high[first] = std::max(high[first], v);
      }
   }
}

// Adds to the sums and counts already in the arrays, so the caller sets them to zero before the
// first row. None of the arrays written may overlap another or the inputs.
NORRIK_CALIB_KERNEL
void AccumulateWindowed(const Short_t *__restrict raw, const Float_t *__restrict ped, const Float_t *__restrict window,
                        Float_t cm, double *__restrict sumD, double *__restrict sumD2, double *__restrict sumE,
                        double *__restrict sumE2, Int_t *__restrict used, Int_t n)
{
   for (Int_t i = 0; i < n; ++i) {
      const Float_t d = Float_t(raw[i]) - ped[i];
      const Float_t e = d - cm;
      // Written as a negated < so that a NaN in e or in the window rejects the value; with >= it
      // would be let through. The bound itself is excluded: |e| equal to window[i] is not taken.
      if (raw[i] == -1 || !(std::fabs(e) < window[i])) continue;
      sumD[i] += d;
      // One factor is widened first, so the product is formed in double, where the square of a
      // Float_t fits without rounding.
      sumD2[i] += double(d) * d;
      sumE[i] += e;
      sumE2[i] += double(e) * e;
      ++used[i];
   }
}

namespace {

// Sums channels first to n - 1 and adds them to x1, x2 and xs. The wide loops use the range to
// hand over their tail or a single group, and leave the other channels untouched.
void SumRowsPortable(const Short_t *const *rows, const Short_t *s, Int_t records, const Short_t *base, Int_t first,
                     Int_t n, Long64_t *x1, Long64_t *x2, Long64_t *xs)
{
   for (Int_t i = first; i < n; ++i) {
      Long64_t a = 0, b = 0, c = 0;
      for (Int_t r = 0; r < records; ++r) {
         // Widened before subtracting, since the difference of two Short_t can reach 65535 in size
         // and its square would not fit in 32 bits.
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
   // Sign extension is needed here: the sums of x and of x s can be negative.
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
   // Holds one entry per two rows, so more than kMaxRows records would write past its end.
   __m256i pairs[kMaxRows / 2];
   for (Int_t r = 0; r < records; r += 2) {
      const UInt_t second = r + 1 < records ? UShort_t(s[r + 1]) : 0;
      // s[r] goes in the low 16 bits and s[r + 1] in the high ones, matching the order of x and y
      // after interleaving. The cast to UShort_t stops a negative s[r] from filling the upper
      // half: -3 and 2 give 0x0002fffd.
      pairs[r / 2] = _mm256_set1_epi32(Int_t(UShort_t(s[r]) | second << 16));
   }
   const __m256i ones = _mm256_set1_epi16(1), zero = _mm256_setzero_si256();
   for (; first + 16 <= n; first += 16) {
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(base + first));
      __m256i a1 = zero, a2 = zero, as = zero, c1 = zero, c2 = zero, cs = zero, largest = zero;
      for (Int_t r = 0; r < records; r += 2) {
         const __m256i x = _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[r] + first)), b);
         // With an odd number of records the last row is paired with zeros, which add nothing to
         // any sum.
         const __m256i y = r + 1 < records
                              ? _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[r + 1] + first)), b)
                              : zero;
         // Compared as unsigned because the 16-bit absolute value of -32768 is 0x8000, which
         // counts as 32768 here but would be negative if signed.
         largest = _mm256_max_epu16(largest, _mm256_max_epu16(_mm256_abs_epi16(x), _mm256_abs_epi16(y)));
         // Interleaves within each 128-bit half: lo holds x0 y0 to x3 y3 and x8 y8 to x11 y11, hi
         // the pairs of channels 4 to 7 and 12 to 15.
         const __m256i lo = _mm256_unpacklo_epi16(x, y), hi = _mm256_unpackhi_epi16(x, y);
         a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(lo, ones));
         c1 = _mm256_add_epi32(c1, _mm256_madd_epi16(hi, ones));
         // Multiplying the pairs by themselves gives x^2 + y^2. The largest total is 64 * 4095^2 =
         // 1073217600, about half of what a signed 32-bit sum can hold.
         a2 = _mm256_add_epi32(a2, _mm256_madd_epi16(lo, lo));
         c2 = _mm256_add_epi32(c2, _mm256_madd_epi16(hi, hi));
         as = _mm256_add_epi32(as, _mm256_madd_epi16(lo, pairs[r / 2]));
         cs = _mm256_add_epi32(cs, _mm256_madd_epi16(hi, pairs[r / 2]));
      }
      // The saturating subtraction leaves 0 for up to kMaxDeviation and something positive above
      // it (4096 gives 1), so the test asks whether any channel of the group is over.
      if (!_mm256_testz_si256(_mm256_subs_epu16(largest, _mm256_set1_epi16(kMaxDeviation)),
                              _mm256_set1_epi16(-1))) {
         // Nothing of this group has reached x1, x2 or xs yet, so summing it afresh does not count
         // it twice.
         SumRowsPortable(rows, s, records, base, first, first + 16, x1, x2, xs);
         continue;
      }
      // Channels 0-3 and 8-11 in the first sums, 4-7 and 12-15 in the second.
      Widen(_mm256_permute2x128_si256(a1, c1, 0x20), x1 + first);
      // 0x31 joins the upper halves, channels 8 to 11 and 12 to 15; 0x20 above joins the lower
      // ones, 0 to 3 and 4 to 7.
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
   // The load and the store are both masked, so sums past the last channel are neither read nor
   // changed.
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
   // Indices 0 to 7 pick 64-bit elements (two sums each) of the first operand, 8 to 15 of the
   // second, written highest first. Read from the end, 4 5 12 13 6 7 14 15 gives channels 16-19,
   // 20-23, 24-27, 28-31.
   const __m512i secondHalf = _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4);
   for (Int_t first = 0; first < n; first += 32) {
      // A full group is a case of its own because shifting a 32-bit 1 by 32 is undefined. With n =
      // 40 the second step has 8 channels left and the mask 0xff.
      const __mmask32 lanes = n - first >= 32 ? ~__mmask32(0) : (__mmask32(1) << (n - first)) - 1;
      const __m512i b = _mm512_maskz_loadu_epi16(lanes, base + first);
      __m512i a1 = zero, a2 = zero, as = zero, c1 = zero, c2 = zero, cs = zero, largest = zero;
      for (Int_t r = 0; r < records; r += 2) {
         // Lanes past n are zero in both the row and the base, so their deviation is 0 and they
         // cannot trigger the 64-bit path.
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
      // Bits 0 to 15 and 16 to 31 of the mask go with the two halves of sixteen channels. For a
      // mask of 0xff, high is 0 and the second Widen of each pair touches no memory.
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

// The results are added to x1, x2 and xs, so a longer run can be summed in several calls of at
// most kMaxRows rows on the same arrays.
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
