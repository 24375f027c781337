#ifndef NORRIK_TBasket
#define NORRIK_TBasket

#include "RtypesCore.h"

#include <algorithm>
#include <vector>

class TFile;

// The buffer of one basket: its record header room, the entries back to back, and for
// variable-size entries the table of where each entry starts, counted from the record start.
// Filled entry by entry and written as a record, or read back from a record and checked.
class TBasket {
public:
   enum { kHeaderBytes = 19, kVersion = 3 };

   std::vector<char>  fBuffer;      // record: key header and basket header, then the entries
   std::vector<Int_t> fEntryOffset; // start of each entry in fBuffer (variable-size entries)
   Int_t              fKeylen = 0;  // bytes before the first entry
   Int_t              fLength = 0;  // end of the entries in fBuffer
   Int_t              fNevBuf = 0;  // entries held
   Int_t              fLastEntryBytes = 0; // size of the entry added last

   explicit TBasket(Int_t keylen, Int_t capacity);

   // Room for n more bytes of the current entry; where to put them.
   char *Grow(Int_t n)
   {
      if ((size_t)fLength + n > fBuffer.size()) fBuffer.resize(std::max<size_t>(2 * fBuffer.size(), (size_t)fLength + n));
      char *at = fBuffer.data() + fLength;
      fLength += n;
      return at;
   }
   void  StartEntry(Bool_t variable)
   {
      if (variable) fEntryOffset.push_back(fLength);
      fEntryStart = fLength;
   }
   void  EndEntry()
   {
      fLastEntryBytes = fLength - fEntryStart;
      fNevBuf++;
   }
   void  Reset();

   // Where entry i starts and how many bytes it takes, for a basket read from a record.
   const char *EntryStart(Int_t i, Int_t fixedSize) const
   {
      return fBuffer.data() + (fixedSize > 0 ? fKeylen + (Long64_t)i * fixedSize : fEntryOffset[i]);
   }
   Int_t EntryBytes(Int_t i, Int_t fixedSize) const
   {
      if (fixedSize > 0) return fixedSize;
      return (i + 1 < fNevBuf ? fEntryOffset[i + 1] : fLength) - fEntryOffset[i];
   }

private:
   Int_t fEntryStart = 0;
};

#endif
