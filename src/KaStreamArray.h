#ifndef NORRIK_KaStreamArray
#define NORRIK_KaStreamArray

// Reading of fixed-size array members written with TBuffer::WriteArray.
// TBuffer::ReadStaticArray trusts the count on the stream; this reader keeps
// to the member's declared size whatever the count says.

#include "TBuffer.h"
#include "TError.h"

#include <algorithm>

namespace KaStreamArray {

template <class T>
void ReadFixed(TBuffer &b, T *array, Int_t declared, const char *where)
{
   Int_t n = 0;
   b >> n;
   if (!b.CheckRead(0)) return; // the buffer has failed and said so already
   if (n == declared) {
      b.ReadFastArray(array, n);
      return;
   }
   Error(where, "array of %d elements on the stream, %d declared", n, declared);
   if (n <= 0) return;
   b.ReadFastArray(array, std::min(n, declared));
   if (n > declared) {
      const Long64_t extra = Long64_t(n - declared) * Long64_t(sizeof(T));
      // Pass over the surplus; a count beyond the buffer ends the reading.
      if (extra <= kMaxInt && b.CheckRead(Int_t(extra)))
         b.SetBufferOffset(b.Length() + Int_t(extra));
      else
         b.SetBufferOffset(b.BufferSize());
   }
}

} // namespace KaStreamArray

#endif
