#ifndef NORRIK_KaCompilerFeatures
#define NORRIK_KaCompilerFeatures

// What the compiler builds with, for code that depends on it; gcc and clang say it differently.

// NORRIK_ADDRESS_SANITIZER: built with AddressSanitizer.
#if defined(__SANITIZE_ADDRESS__)
#define NORRIK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NORRIK_ADDRESS_SANITIZER 1
#endif
#endif

// NORRIK_CPU_CLONES: a function built for AVX2 too, the version chosen at load time. Only by gcc
// on x86-64 and not under AddressSanitizer. clang makes a clone callable only from where its
// declaration carries the attribute as well, which gcc refuses: a member function declared in
// a header would not link.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(NORRIK_ADDRESS_SANITIZER)
#define NORRIK_CPU_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define NORRIK_CPU_CLONES
#endif

// NORRIK_AVX512_KERNEL: a function built for AVX-512 F and BW, to be called only where
// KaFastPaths runs its kAvx512 variant. No FMA: floats come out as in the AVX2 and portable
// builds (gcc's target_clones would need "arch=x86-64-v4", which brings FMA contraction).
#if defined(__x86_64__) && defined(__GNUC__)
#define NORRIK_AVX512_KERNEL __attribute__((target("avx512f,avx512bw")))
#endif

#endif
