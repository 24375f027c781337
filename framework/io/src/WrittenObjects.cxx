#include "WrittenObjects.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ROOT {
namespace Internal {

namespace {

const Int_t kMinBits = 3;
const Int_t kMaxBits = 30;

// Slots passed before a free one beyond which addresses count as piled up: linear
// probing at half load almost never goes that far with hashed homes.
const Int_t kLongProbe = 64;

Int_t BitsFor(Long64_t slots)
{
   Int_t bits = kMinBits;
   while (bits < kMaxBits && (1LL << bits) < slots) bits++;
   return bits;
}

} // namespace

WrittenObjects::~WrittenObjects()
{
   delete[] fKeys;
   delete[] fValues;
}

inline UInt_t WrittenObjects::Find(ULong64_t key, Int_t &probes) const
{
   const UInt_t mask = (UInt_t)(fSlots - 1);
   UInt_t slot = Home(key);
   probes = 0;
   while (fKeys[slot] && fKeys[slot] != key) {
      slot = (slot + 1) & mask;
      probes++;
   }
   return slot;
}

// Moves the entries into slots slots (a power of two), hashed or not; a pile-up on
// the way redoes it hashed.
void WrittenObjects::Rehash(Long64_t slots, Bool_t hashed)
{
   if (BitsFor(slots) == fBits && hashed == fHashed) return;
   ULong64_t *const oldKeys = fKeys;
   UInt_t *const oldValues = fValues;
   const Int_t oldSlots = fSlots;
   fBits = BitsFor(slots);
   fSlots = 1 << fBits;
   fHashed = hashed;
   fKeys = new ULong64_t[fSlots]();
   fValues = new UInt_t[fSlots];
   Bool_t pileUp = kFALSE;
   for (Int_t i = 0; i < oldSlots; i++) {
      if (!oldKeys[i]) continue;
      Int_t probes;
      const UInt_t slot = Find(oldKeys[i], probes);
      fKeys[slot] = oldKeys[i];
      fValues[slot] = oldValues[i];
      pileUp |= probes > kLongProbe;
   }
   delete[] oldKeys;
   delete[] oldValues;
   if (pileUp && !fHashed) Rehash(fSlots, kTRUE);
}

UInt_t &WrittenObjects::operator()(const void *obj)
{
   if (2LL * (fTally + 1) > fSlots) Rehash(2LL * fSlots, fHashed);
   const ULong64_t key = (ULong64_t)(uintptr_t)obj;
   Int_t probes;
   UInt_t slot = Find(key, probes);
   if (fKeys[slot]) return fValues[slot];
   fKeys[slot] = key;
   fValues[slot] = 0;
   fTally++;
   if (probes > kLongProbe && !fHashed) {
      Rehash(fSlots, kTRUE);
      slot = Find(key, probes);
   }
   return fValues[slot];
}

void WrittenObjects::Reserve(Long64_t entries)
{
   if (2 * entries > fSlots) Rehash(2 * entries, fHashed);
}

void WrittenObjects::Clear()
{
   if (fTally) std::memset(fKeys, 0, (size_t)fSlots * sizeof(ULong64_t));
   fTally = 0;
   fHashed = kFALSE;
}

} // namespace Internal
} // namespace ROOT
