#ifndef NORRIK_KaLimits
#define NORRIK_KaLimits

// The library's channel limit: far above any test-beam detector, low enough to keep a
// bad count from driving allocations.

#include "RtypesCore.h"

namespace KaLimits {

// Channels of one detector, and channels one reading of a description file may create
// in a family.
const Int_t kMaxChannels = 1 << 14;

} // namespace KaLimits

#endif
