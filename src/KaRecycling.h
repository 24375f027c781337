#ifndef NORRIK_KaRecycling
#define NORRIK_KaRecycling

// Whether the memory of deleted objects may be kept for new ones. Not under
// AddressSanitizer (gcc or clang), so that an object used after its deletion
// is still caught there.

#include "Rtypes.h"

#if defined(__SANITIZE_ADDRESS__)
#define NORRIK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NORRIK_ADDRESS_SANITIZER 1
#endif
#endif

namespace KaRecycling {
#if defined(NORRIK_ADDRESS_SANITIZER)
const Bool_t kEnabled = kFALSE;
#else
const Bool_t kEnabled = kTRUE;
#endif
} // namespace KaRecycling

#endif
