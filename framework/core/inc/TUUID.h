#ifndef ROOT_TUUID
#define ROOT_TUUID

#include "Rtypes.h"

class TBuffer;

// A universally unique identifier (random, version 4), as the framework's files carry it.
class TUUID {
private:
   UInt_t   fTimeLow;               // 60 bit time, lower 32 bits
   UShort_t fTimeMid;               // middle 16 time bits
   UShort_t fTimeHiAndVersion;      // high 12 time bits + 4 version bits
   UChar_t  fClockSeqHiAndReserved; // high bits of clock sequence
   UChar_t  fClockSeqLow;           // low 8 bits of clock sequence
   UChar_t  fNode[6];               // 6 node id bytes

public:
   TUUID(); // a new random identifier
   virtual ~TUUID() {}

   // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"
   const char *AsString() const;
   Bool_t      operator==(const TUUID &u) const;

   // Version word then the 16 bytes: 18 bytes in all.
   void   FillBuffer(TBuffer &b) const;
   void   ReadBuffer(TBuffer &b);
   Int_t  Sizeof() const { return 18; }
};

#endif
