#ifndef ROOT_TDatime
#define ROOT_TDatime

#include "Rtypes.h"

class TBuffer;

// A date and time packed into 32 bits, as stored in the framework's files:
// (year-1995)<<26 | month<<22 | day<<17 | hour<<12 | minute<<6 | second.
class TDatime {
private:
   UInt_t fDatime; // date and time packed

public:
   TDatime();
   TDatime(UInt_t packed) : fDatime(packed) {}
   TDatime(Int_t year, Int_t month, Int_t day, Int_t hour, Int_t min, Int_t sec);
   virtual ~TDatime() {}

   UInt_t      Get() const { return fDatime; }
   Int_t       GetDate() const; // YYYYMMDD
   Int_t       GetTime() const; // HHMMSS
   Int_t       GetYear() const { return (Int_t)(fDatime >> 26) + 1995; }
   Int_t       GetMonth() const { return (Int_t)(fDatime >> 22) & 0xF; }
   Int_t       GetDay() const { return (Int_t)(fDatime >> 17) & 0x1F; }
   Int_t       GetHour() const { return (Int_t)(fDatime >> 12) & 0x1F; }
   Int_t       GetMinute() const { return (Int_t)(fDatime >> 6) & 0x3F; }
   Int_t       GetSecond() const { return (Int_t)fDatime & 0x3F; }
   // "YYYY-MM-DD HH:MM:SS"
   const char *AsSQLString() const;

   void   Set(); // now, local time
   void   Set(UInt_t packed) { fDatime = packed; }
   void   Set(Int_t year, Int_t month, Int_t day, Int_t hour, Int_t min, Int_t sec);

   void   FillBuffer(TBuffer &b) const;
   void   ReadBuffer(TBuffer &b);
   Int_t  Sizeof() const { return 4; }
};

#endif
