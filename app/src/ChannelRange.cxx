/*
 * Picks the clipping value: 255 for two families, 0 for others.
 */
#include "ChannelRange.h"

#include "TKaRK53Fam.h"
#include "TKaTeleFamily.h"

namespace norrik {

int ClippingRaw(int family)
{
   return family == TKaTeleFamily::kFamID || family == TKaRK53Family::kFamID ? 255 : 0;
}

} // namespace norrik
