#ifndef NORRIK_KaFastPaths
#define NORRIK_KaFastPaths

// The library's vector kernels, each in one variant per instruction set the
// build has. When the library is loaded it uses the best variant the machine
// runs; tests and benchmarks may choose another on purpose (Use), so that
// every variant is checked against the same reference wherever they run.

#include "Rtypes.h"

#include <vector>

namespace KaFastPaths {

// Each variant runs where the ones before it run. kAvx512 (AVX-512 F and BW)
// is for kernels elsewhere that have a version of their own for it; this
// file's kernels are the AVX2 ones there.
enum Variant { kPortable, kAvx2, kAvx512 };

const char *Name(Variant variant);

// The variants of this build that this machine runs, portable first.
std::vector<Variant> Runnable();

// Channels screened together.
const Int_t kScanBlock = 32;

// The channel screen: the start of the first whole block from start on (below
// end, a multiple of kScanBlock past start) in which a channel passes, or end
// if none; mask gets bit k set for each channel start + k that passes. A
// channel passes when Float_t(raw) - ped >= threshold (a NaN never passes).
using BlockScreen = Int_t (*)(const Short_t *raw, const Float_t *ped, Float_t threshold, Int_t start, Int_t end,
                              UInt_t &mask);

// Byte conversions of a raw section into n values, each kept as its 16-bit
// pattern: one byte per value (Widen), or two big-endian bytes (JoinPairs).
using Conversion = void (*)(const UChar_t *__restrict in, Short_t *__restrict out, Int_t n);

struct Kernels {
   Variant     fVariant;
   BlockScreen fScreen;
   Conversion  fWiden;
   Conversion  fJoinPairs;
};

// The kernels of a variant that Runnable lists.
const Kernels &Of(Variant variant);

// The kernels in use.
const Kernels &Current();

// Uses the kernels of variant from now on; false, changing nothing, when this
// machine cannot run them. Not while other threads use the kernels.
Bool_t Use(Variant variant);

} // namespace KaFastPaths

#endif
