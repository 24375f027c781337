#ifndef NORRIK_CHANNELRANGE_H
#define NORRIK_CHANNELRANGE_H

namespace norrik {

// The raw value at which a family's channels clip: 255 where the raw file's
// sections carry one byte per channel (the telescope, the ring pads); 0 for
// the silicon pads, whose 12-bit values their signals stay far below.
int ClippingRaw(int family);

} // namespace norrik

#endif
