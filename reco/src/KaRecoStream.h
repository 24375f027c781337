#ifndef NORRIK_KaRecoStream
#define NORRIK_KaRecoStream

// Streaming of the per-channel arrays of the calibration classes: each array
// is written with its count, and read back into an array of the size the
// object's own counts give, whatever the stream claims.

#include "KaStreamArray.h"

#include "TBuffer.h"
#include "TError.h"

namespace KaRecoStream {

// Channels a detector may have; a count beyond it on a stream is refused.
const Int_t kMaxChannels = 1 << 20;

// The count n read from a stream if it is plausible and the buffer holds that
// many bytes per element at least, else 0 (with a message).
inline Int_t CheckedCount(TBuffer &b, Int_t n, const char *where)
{
   if (n >= 0 && n <= kMaxChannels && b.CheckRead(n)) return n;
   Error(where, "channel count %d on the stream is not plausible", n);
   return 0;
}

template <class T>
void Write(TBuffer &b, const T *array, Int_t n)
{
   b.WriteArray(array, array ? n : 0);
}

template <class T>
void Read(TBuffer &b, T *array, Int_t n)
{
   KaStreamArray::ReadFixed(b, array, n, "KaRecoStream::Read");
}

} // namespace KaRecoStream

#endif
