/*
 * Scans channel data for values above threshold and widens raw bytes to 16-bit values, with the
 * instruction set picked at run time. The loops are written once as always-inline templates of
 * work, then compiled again inside functions built for AVX2; only the screen has hand-written
 * intrinsics. Each table bundles one variant's functions, and a single file-wide pointer names the
 * table in use. That pointer starts at the portable table, is moved to the best runnable one
 * during static initialisation, and can be moved later after a check of the processor. Callers
 * fetch the table and call through its function pointers.
 */
#include "KaFastPaths.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define NORRIK_HAS_AVX2_KERNELS 1
#endif

namespace KaFastPaths {

namespace {

// ---- portable loops, which the compiler turns into vector code for the
// instruction set it is given; the variants below compile them again for
// their own, where no kernel of intrinsics is written.

inline __attribute__((always_inline)) Bool_t PassesScreen(Short_t raw, Float_t ped, Float_t threshold)
{
   return Float_t(raw) - ped >= threshold;
}

// Blocks are read whole, so end must lie a multiple of kScanBlock past start: with start 0 and end
// 40, the second block would read channels 32 to 63.
inline __attribute__((always_inline)) Int_t ScreenLoop(const Short_t *raw, const Float_t *ped, Float_t threshold,
                                                       Int_t start, Int_t end, UInt_t &mask)
{
   for (; start < end; start += kScanBlock) {
      Int_t passed = 0;
      // The results are OR-ed without an early exit, which keeps the loop a fixed 32 steps that
      // can be vectorised; the mask is built only for a block with a hit.
      for (Int_t i = start; i < start + kScanBlock; i++) passed |= PassesScreen(raw[i], ped[i], threshold) ? -1 : 0;
      if (!passed) continue;
      mask = 0;
      for (Int_t k = 0; k < kScanBlock; k++)
         mask |= UInt_t(PassesScreen(raw[start + k], ped[start + k], threshold)) << k;
      return start;
   }
   mask = 0;
   return end;
}

// Values are converted in runs of fixed length, the rest one by one.
constexpr Int_t kRun = 64;

inline __attribute__((always_inline)) void WidenLoop(const UChar_t *__restrict in, Short_t *__restrict out, Int_t n)
{
   Int_t i = 0;
   for (; i + kRun <= n; i += kRun)
      for (Int_t k = 0; k < kRun; ++k) out[i + k] = in[i + k];
   for (; i < n; ++i) out[i] = in[i];
}

inline __attribute__((always_inline)) void JoinPairsLoop(const UChar_t *__restrict in, Short_t *__restrict out,
                                                          Int_t n)
{
   Int_t i = 0;
   // The first byte is the high one: 0x12, 0x34 gives 0x1234, and 0xFF, 0xFE gives 0xFFFE, stored
   // as -2. For n = 150, two runs convert 128 values and the loop below the last 22.
   for (; i + kRun <= n; i += kRun)
      for (Int_t k = 0; k < kRun; ++k) out[i + k] = Short_t(UShort_t(in[2 * (i + k)] << 8 | in[2 * (i + k) + 1]));
   for (; i < n; ++i) out[i] = Short_t(UShort_t(in[2 * i] << 8 | in[2 * i + 1]));
}

Int_t ScreenPortable(const Short_t *raw, const Float_t *ped, Float_t threshold, Int_t start, Int_t end, UInt_t &mask)
{
   return ScreenLoop(raw, ped, threshold, start, end, mask);
}

void WidenPortable(const UChar_t *__restrict in, Short_t *__restrict out, Int_t n)
{
   WidenLoop(in, out, n);
}

void JoinPairsPortable(const UChar_t *__restrict in, Short_t *__restrict out, Int_t n)
{
   JoinPairsLoop(in, out, n);
}

const Kernels kPortableKernels = {kPortable, ScreenPortable, WidenPortable, JoinPairsPortable};

#if defined(NORRIK_HAS_AVX2_KERNELS)
// The screen's float operations, eight channels at a time.
__attribute__((target("avx2")))
Int_t ScreenAvx2(const Short_t *raw, const Float_t *ped, Float_t threshold, Int_t start, Int_t end, UInt_t &mask)
{
   static_assert(kScanBlock == 32, "four vectors of eight channels per block");
   const __m256 cut = _mm256_set1_ps(threshold);
   for (; start < end; start += kScanBlock) {
      __m256 passes[4];
      for (Int_t q = 0; q < 4; q++) {
         const __m128i raw16 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(raw + start + 8 * q));
         const __m256 value = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(raw16));
         // The ordered comparison is false for NaN, as >= is in the portable loop, so both
         // variants pass the same channels.
         passes[q] = _mm256_cmp_ps(_mm256_sub_ps(value, _mm256_loadu_ps(ped + start + 8 * q)), cut, _CMP_GE_OQ);
      }
      const __m256 any = _mm256_or_ps(_mm256_or_ps(passes[0], passes[1]), _mm256_or_ps(passes[2], passes[3]));
      // testz looks at sign bits only, which is enough because a comparison sets all bits of a
      // lane or none.
      if (_mm256_testz_ps(any, any)) continue;
      // Each movemask yields eight bits, so channel 19 of the block is lane 3 of passes[2] and
      // lands in bit 16 + 3 = 19.
      mask = UInt_t(_mm256_movemask_ps(passes[0])) | UInt_t(_mm256_movemask_ps(passes[1])) << 8 |
             UInt_t(_mm256_movemask_ps(passes[2])) << 16 | UInt_t(_mm256_movemask_ps(passes[3])) << 24;
      return start;
   }
   mask = 0;
   return end;
}

__attribute__((target("avx2")))
void WidenAvx2(const UChar_t *__restrict in, Short_t *__restrict out, Int_t n)
{
   WidenLoop(in, out, n);
}

__attribute__((target("avx2")))
void JoinPairsAvx2(const UChar_t *__restrict in, Short_t *__restrict out, Int_t n)
{
   JoinPairsLoop(in, out, n);
}

const Kernels kAvx2Kernels = {kAvx2, ScreenAvx2, WidenAvx2, JoinPairsAvx2};
const Kernels kAvx512Kernels = {kAvx512, ScreenAvx2, WidenAvx2, JoinPairsAvx2};
#endif

Bool_t MachineRuns(Variant variant)
{
   switch (variant) {
   case kPortable: return kTRUE;
   case kAvx2:
#if defined(NORRIK_HAS_AVX2_KERNELS)
      // Needed before the feature query because this also runs during static initialisation,
      // through Best.
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2") ? kTRUE : kFALSE;
#else
      return kFALSE;
#endif
   case kAvx512:
#if defined(NORRIK_HAS_AVX2_KERNELS)
      __builtin_cpu_init();
      // AVX2 is required as well, since the kAvx512 table points to the AVX2 functions.
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                ? kTRUE
                : kFALSE;
#else
      return kFALSE;
#endif
   }
   return kFALSE;
}

// Portable until the library's initialisation has chosen, so that any use
// before it is safe.
const Kernels *gCurrent = &kPortableKernels;

const Kernels *Best()
{
#if defined(NORRIK_HAS_AVX2_KERNELS)
   if (MachineRuns(kAvx512)) return &kAvx512Kernels;
   if (MachineRuns(kAvx2)) return &kAvx2Kernels;
#endif
   return &kPortableKernels;
}

// Initialised for its side effect: the comma expression sets gCurrent, then yields true.
[[maybe_unused]] const bool gChosen = (gCurrent = Best(), true);

} // namespace

const char *Name(Variant variant)
{
   switch (variant) {
   case kPortable: return "portable";
   case kAvx2: return "avx2";
   case kAvx512: return "avx512";
   }
   return "";
}

std::vector<Variant> Runnable()
{
   std::vector<Variant> variants;
   for (Variant variant : {kPortable, kAvx2, kAvx512})
      if (MachineRuns(variant)) variants.push_back(variant);
   return variants;
}

const Kernels &Of(Variant variant)
{
#if defined(NORRIK_HAS_AVX2_KERNELS)
   if (variant == kAvx2 && MachineRuns(kAvx2)) return kAvx2Kernels;
   if (variant == kAvx512 && MachineRuns(kAvx512)) return kAvx512Kernels;
#endif
   // A variant that cannot run here gets the portable table, so fVariant may differ from the one
   // asked for.
   return kPortableKernels;
}

const Kernels &Current()
{
   return *gCurrent;
}

Bool_t Use(Variant variant)
{
   if (!MachineRuns(variant)) return kFALSE;
   gCurrent = &Of(variant);
   return kTRUE;
}

} // namespace KaFastPaths
