/*
 * Makes, prints, compares and streams random UUIDs. The constructor draws 128 bits from a
 * generator seeded by the random device and spreads them over the fields; FillBuffer and
 * ReadBuffer must keep the same field order.
 */
#include "TUUID.h"

#include "TBuffer.h"

#include <cstdio>
#include <cstring>
#include <random>

TUUID::TUUID()
{
   std::random_device device;
   std::mt19937_64 engine(((UInt_t)device() * 0x100000000ULL) ^ device());
   ULong64_t a = engine(), b = engine();
   fTimeLow = (UInt_t)a;
   fTimeMid = (UShort_t)(a >> 32);
   // The top four bits are fixed to 4, the version for random UUIDs: 0xABCD becomes 0x4BCD.
   fTimeHiAndVersion = (UShort_t)(((a >> 48) & 0x0FFF) | 0x4000);
   // The top two bits are fixed to binary 10, the standard variant: 0xFF becomes 0xBF.
   fClockSeqHiAndReserved = (UChar_t)((b & 0x3F) | 0x80);
   fClockSeqLow = (UChar_t)(b >> 8);
   for (int i = 0; i < 6; i++) fNode[i] = (UChar_t)(b >> (16 + 8 * i));
}

const char *TUUID::AsString() const
{
   // Holds 36 characters and the terminator. The next call in the same thread overwrites it, so
   // copy the text to keep it.
   static thread_local char text[40];
   std::snprintf(text, sizeof(text), "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", fTimeLow, fTimeMid,
                 fTimeHiAndVersion, fClockSeqHiAndReserved, fClockSeqLow, fNode[0], fNode[1], fNode[2], fNode[3],
                 fNode[4], fNode[5]);
   return text;
}

Bool_t TUUID::operator==(const TUUID &u) const
{
   return fTimeLow == u.fTimeLow && fTimeMid == u.fTimeMid && fTimeHiAndVersion == u.fTimeHiAndVersion &&
          fClockSeqHiAndReserved == u.fClockSeqHiAndReserved && fClockSeqLow == u.fClockSeqLow &&
          std::memcmp(fNode, u.fNode, sizeof(fNode)) == 0;
}

void TUUID::FillBuffer(TBuffer &b) const
{
   b << (Version_t)1;
   b << fTimeLow << fTimeMid << fTimeHiAndVersion << fClockSeqHiAndReserved << fClockSeqLow;
   for (UChar_t n : fNode) b << n;
}

void TUUID::ReadBuffer(TBuffer &b)
{
   Version_t version = 0;
   b >> version;
   b >> fTimeLow >> fTimeMid >> fTimeHiAndVersion >> fClockSeqHiAndReserved >> fClockSeqLow;
   for (UChar_t &n : fNode) b >> n;
}
