/*
 * Moves the values of one tree column between memory and a basket, where they lie in big-endian
 * order. Values sit at fAddress, which is either a buffer the user supplied or the leaf's own
 * fStorage, and only the latter is ever resized here. FillBasket and ReadBasket both go through
 * SwapCopy with fLenType as the element size. Variable-length leaves take their length from
 * fLeafCount, so the count leaf must be loaded first.
 */
#include "TLeaf.h"

#include "TBranch.h"
#include "TBuffer.h"
#include "TClass.h"
#include "TLeafB.h"
#include "TLeafD.h"
#include "TLeafF.h"
#include "TLeafI.h"
#include "TLeafL.h"
#include "TLeafO.h"
#include "TLeafS.h"
#include "TMemberInspector.h"

#include <cstdio>
#include <cstring>

ClassImp(TLeaf)

namespace {

// n elements of size bytes, byte order reversed (or copied on a big-endian host).
void SwapCopy(char *to, const char *from, Int_t n, Int_t size)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
   switch (size) {
   case 2:
      for (Int_t i = 0; i < n; i++) {
         UShort_t v;
         // The memcpy calls allow unaligned basket positions. On a little-endian host the short
         // 0x0102 lies in memory as 02 01 and is written as 01 02.
         std::memcpy(&v, from + 2 * i, 2);
         v = __builtin_bswap16(v);
         std::memcpy(to + 2 * i, &v, 2);
      }
      return;
   case 4:
      for (Int_t i = 0; i < n; i++) {
         UInt_t v;
         std::memcpy(&v, from + 4 * i, 4);
         v = __builtin_bswap32(v);
         std::memcpy(to + 4 * i, &v, 4);
      }
      return;
   case 8:
      for (Int_t i = 0; i < n; i++) {
         ULong64_t v;
         std::memcpy(&v, from + 8 * i, 8);
         v = __builtin_bswap64(v);
         std::memcpy(to + 8 * i, &v, 8);
      }
      return;
   default: break;
   }
#endif
   std::memcpy(to, from, (size_t)n * size);
}

} // namespace

TLeaf::TLeaf()
   : fLen(0), fLenType(0), fOffset(0), fIsRange(kFALSE), fIsUnsigned(kFALSE), fLeafCount(nullptr), fBranch(nullptr),
     fAddress(nullptr)
{
}

TLeaf::TLeaf(TBranch *parent, const char *name, const char *title)
   : TNamed(name, title), fLen(1), fLenType(0), fOffset(0), fIsRange(kFALSE), fIsUnsigned(kFALSE),
     fLeafCount(nullptr), fBranch(parent), fAddress(nullptr)
{
}

Long64_t TLeaf::GetCountValue() const
{
   if (!fLeafCount) return 1;
   Long64_t count = fLeafCount->GetValueLong64(0);
   return count < 0 ? 0 : count;
}

// Multiplies the fixed length by the current count: fLen 3 with a count of 4 gives 12. A negative
// count is treated as 0, so the leaf is then empty.
Int_t TLeaf::GetLen() const
{
   return (Int_t)(fLen * GetCountValue());
}

Bool_t TLeaf::HasOwnStorage() const
{
   return !fAddress || fAddress == fStorage.data();
}

void TLeaf::SetAddress(void *add)
{
   if (add) {
      fAddress = static_cast<char *>(add);
      return;
   }
   ReserveValues(fLen > 0 ? fLen : 1);
   fAddress = fStorage.data();
}

void TLeaf::ReserveValues(Long64_t n)
{
   if (!HasOwnStorage()) return;
   size_t bytes = (size_t)std::max<Long64_t>(n, 1) * std::max(fLenType, 1);
   // Resizing can move the data, so the ownership test comes before it and fAddress is set again
   // after it.
   if (fStorage.size() < bytes) fStorage.resize(bytes);
   fAddress = fStorage.data();
}

// Without an address, zeros are written so that the basket still gains n * fLenType bytes.
void TLeaf::FillBasket(char *out, Int_t n) const
{
   if (fAddress)
      SwapCopy(out, fAddress, n, fLenType);
   else
      std::memset(out, 0, (size_t)n * fLenType);
}

// A user's buffer is not grown and must already have room for n values.
void TLeaf::ReadBasket(const char *in, Int_t n)
{
   if (HasOwnStorage()) ReserveValues(n);
   SwapCopy(fAddress, in, n, fLenType);
}

TString TLeaf::FormatValue(Int_t i) const
{
   return TString::Format("%g", GetValue(i));
}

Bool_t TLeaf::IsKnownType(Char_t code)
{
   // The test for zero is needed because strchr also finds the terminating null of the string.
   return code && std::strchr("OBbSsIiLlFD", code) != nullptr;
}

TLeaf *TLeaf::Create(Char_t code, TBranch *parent, const char *name, const char *title)
{
   TLeaf *leaf = nullptr;
   switch (code) {
   case 'O': leaf = new TLeafO(parent, name, title); break;
   case 'B': case 'b': leaf = new TLeafB(parent, name, title); break;
   case 'S': case 's': leaf = new TLeafS(parent, name, title); break;
   case 'I': case 'i': leaf = new TLeafI(parent, name, title); break;
   case 'L': case 'l': leaf = new TLeafL(parent, name, title); break;
   case 'F': leaf = new TLeafF(parent, name, title); break;
   case 'D': leaf = new TLeafD(parent, name, title); break;
   default: return nullptr;
   }
   // Only b, s, i and l get here in lower case, so 'i' gives a TLeafI marked unsigned. Unknown
   // codes have already returned null.
   if (code >= 'a' && code <= 'z') leaf->SetUnsigned();
   return leaf;
}

void TLeaf::Print(Option_t *) const
{
   std::printf("%s %s/%c len=%d offset=%d\n", ClassName(), GetTitle(), GetTypeCode(), fLen, fOffset);
}

void TLeaf::StreamLeaf(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      b.ReadVersion(&start, &count, TLeaf::Class());
      TNamed::Streamer(b);
      b >> fLen >> fLenType >> fOffset >> fIsRange >> fIsUnsigned;
      TObject *counter = b.ReadObject(TLeaf::Class());
      // A null counter is valid and means a fixed length. An object of another class is reported
      // and the buffer is marked bad through CheckRead(-1).
      fLeafCount = dynamic_cast<TLeaf *>(counter);
      if (counter && !fLeafCount) {
         Error("Streamer", "leaf %s has a count leaf of class %s", GetName(), counter->ClassName());
         b.CheckRead(-1);
      }
      b.CheckByteCount(start, count, TLeaf::Class());
   } else {
      // SetByteCount later fills in the length at cntpos, once the size of the record is known.
      UInt_t cntpos = b.WriteVersion(TLeaf::Class(), kTRUE);
      TNamed::Streamer(b);
      b << fLen << fLenType << fOffset << fIsRange << fIsUnsigned;
      b.WriteObjectAny(fLeafCount, TLeaf::Class());
      b.SetByteCount(cntpos, kTRUE);
   }
}

void TLeaf::Streamer(TBuffer &b)
{
   StreamLeaf(b);
}

void TLeaf::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TLeaf::Class(), parent, "fLen", &fLen);
   insp.Inspect(TLeaf::Class(), parent, "fLenType", &fLenType);
   insp.Inspect(TLeaf::Class(), parent, "fOffset", &fOffset);
   insp.Inspect(TLeaf::Class(), parent, "fIsRange", &fIsRange);
   insp.Inspect(TLeaf::Class(), parent, "fIsUnsigned", &fIsUnsigned);
   insp.Inspect(TLeaf::Class(), parent, "*fLeafCount", &fLeafCount);
   TNamed::ShowMembers(insp, parent);
}
