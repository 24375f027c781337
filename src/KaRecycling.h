#ifndef NORRIK_KaRecycling
#define NORRIK_KaRecycling

// Whether the memory of deleted objects may be kept for new ones. Not under
// AddressSanitizer (gcc or clang), so that an object used after its deletion
// is still caught there.

#include "KaCompilerFeatures.h"
#include "Rtypes.h"

namespace KaRecycling {
#if defined(NORRIK_ADDRESS_SANITIZER)
const Bool_t kEnabled = kFALSE;
#else
const Bool_t kEnabled = kTRUE;
#endif
} // namespace KaRecycling

#endif
