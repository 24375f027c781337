/*
 * Allocates a basket's buffer and empties it for reuse without releasing its memory.
 */
#include "TBasket.h"

TBasket::TBasket(Int_t keylen, Int_t capacity) : fKeylen(keylen), fLength(keylen)
{
   fBuffer.resize((size_t)std::max(keylen + 64, capacity));
}

void TBasket::Reset()
{
   fLength = fKeylen;
   fNevBuf = 0;
   fLastEntryBytes = 0;
   fEntryOffset.clear();
}
