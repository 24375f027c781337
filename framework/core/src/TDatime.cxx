/*
 * Packs a local date and time, to the second, into one 32-bit number, which is also what goes into
 * a buffer.
 */
#include "TDatime.h"

#include "TBuffer.h"

#include <cstdio>
#include <ctime>

TDatime::TDatime() : fDatime(0)
{
   Set();
}

TDatime::TDatime(Int_t year, Int_t month, Int_t day, Int_t hour, Int_t min, Int_t sec) : fDatime(0)
{
   Set(year, month, day, hour, min, sec);
}

void TDatime::Set()
{
   std::time_t now = std::time(nullptr);
   std::tm local {};
   localtime_r(&now, &local);
   // The tm structure counts years from 1900 and months from 0.
   Set(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

void TDatime::Set(Int_t year, Int_t month, Int_t day, Int_t hour, Int_t min, Int_t sec)
{
   if (year < 1995) year = 1995;
   // The year takes the top six bits, covering 1995 to 2058, so packed values sort by time.
   // 1996-02-03 04:05:06 stores 1, 2, 3, 4, 5 and 6 in turn.
   fDatime = ((UInt_t)(year - 1995) << 26) | ((UInt_t)(month & 0xF) << 22) | ((UInt_t)(day & 0x1F) << 17) |
             ((UInt_t)(hour & 0x1F) << 12) | ((UInt_t)(min & 0x3F) << 6) | (UInt_t)(sec & 0x3F);
}

Int_t TDatime::GetDate() const
{
   return 10000 * GetYear() + 100 * GetMonth() + GetDay();
}

Int_t TDatime::GetTime() const
{
   return 10000 * GetHour() + 100 * GetMinute() + GetSecond();
}

// The next call on the same thread overwrites the returned text.
const char *TDatime::AsSQLString() const
{
   static thread_local char text[32];
   std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", GetYear(), GetMonth(), GetDay(), GetHour(),
                 GetMinute(), GetSecond());
   return text;
}

void TDatime::FillBuffer(TBuffer &b) const
{
   b << fDatime;
}

void TDatime::ReadBuffer(TBuffer &b)
{
   b >> fDatime;
}
