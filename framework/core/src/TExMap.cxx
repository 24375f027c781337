#include "TExMap.h"

#include "TBuffer.h"
#include "TMemberInspector.h"

#include <algorithm>
#include <cstring>

ClassImp(TExMap)

namespace {

const Int_t kMaxSlots = 1 << 30;

// The smallest power of two of at least n slots (8 at least), within kMaxSlots.
Int_t PowerOfTwoSlots(Long64_t n)
{
   Int_t slots = 8;
   while (slots < kMaxSlots && slots < n) slots *= 2;
   return slots;
}

// Slots for n entries, kept at most half full.
Int_t SlotsFor(Long64_t n)
{
   return PowerOfTwoSlots(2 * n);
}

// Tables given back by maps of this thread, one of each size up to kMaxKeptSlots, for
// the next map that grows to that size: maps made and dropped one after the other
// (an object buffer's) then reuse memory instead of having the allocator return it
// to the system and fault it in again.
const Int_t kMaxKeptSlots = 1 << 16;

// Set when this thread's spare tables are gone: maps destroyed later (thread-local or
// static ones) free their tables directly.
thread_local bool tSparesGone = false;

class SpareTables {
public:
   ~SpareTables()
   {
      tSparesGone = true;
      for (void *table : fTables) ::operator delete(table);
   }
   // Zeroed room for slots entries of entrySize bytes.
   void *Take(Int_t slots, size_t entrySize)
   {
      const size_t bytes = (size_t)slots * entrySize;
      void *&spare = fTables[Class(slots)];
      void *table = slots <= kMaxKeptSlots && spare ? spare : ::operator new(bytes);
      if (table == spare) spare = nullptr;
      return std::memset(table, 0, bytes);
   }
   void Give(void *table, Int_t slots)
   {
      if (!table) return;
      if (slots <= kMaxKeptSlots && !fTables[Class(slots)]) {
         fTables[Class(slots)] = table;
         return;
      }
      ::operator delete(table);
   }

private:
   static Int_t Class(Int_t slots) { return slots <= kMaxKeptSlots ? 31 - __builtin_clz((unsigned)slots) : 0; }
   void *fTables[32] = {};
};

SpareTables &Spares()
{
   thread_local SpareTables spares;
   return spares;
}

} // namespace

TExMap::Assoc_t *TExMap::NewTable(Int_t slots)
{
   if (!slots) return nullptr;
   const size_t bytes = (size_t)slots * sizeof(Assoc_t);
   void *table = tSparesGone ? std::memset(::operator new(bytes), 0, bytes) : Spares().Take(slots, sizeof(Assoc_t));
   return static_cast<Assoc_t *>(table);
}

void TExMap::DeleteTable(Assoc_t *table, Int_t slots)
{
   if (tSparesGone)
      ::operator delete(table);
   else
      Spares().Give(table, slots);
}

// A map made empty takes no memory until its first entry.
TExMap::TExMap(Int_t mapSize) : fTable(nullptr), fSize(0), fTally(0)
{
   if (mapSize > 0) Expand(SlotsFor(mapSize));
}

TExMap::TExMap(const TExMap &map) : TObject(map), fTable(nullptr), fSize(map.fSize), fTally(map.fTally)
{
   fTable = NewTable(fSize);
   std::copy(map.fTable, map.fTable + fSize, fTable);
}

TExMap &TExMap::operator=(const TExMap &map)
{
   if (this != &map) {
      Assoc_t *table = NewTable(map.fSize);
      std::copy(map.fTable, map.fTable + map.fSize, table);
      DeleteTable(fTable, fSize);
      TObject::operator=(map);
      fTable = table;
      fSize = map.fSize;
      fTally = map.fTally;
   }
   return *this;
}

TExMap::~TExMap()
{
   DeleteTable(fTable, fSize);
}

// Fibonacci hashing spreads hashes that differ only in their low or high bits.
UInt_t TExMap::HomeSlot(ULong64_t stored) const
{
   return (UInt_t)((stored * 0x9E3779B97F4A7C15ULL) >> 32) & (UInt_t)(fSize - 1);
}

// The slot that holds key, or the free slot where it would go.
UInt_t TExMap::FindSlot(ULong64_t stored, Long64_t key) const
{
   const UInt_t mask = (UInt_t)(fSize - 1);
   UInt_t slot = HomeSlot(stored);
   while (fTable[slot].fHash && (fTable[slot].fHash != stored || fTable[slot].fKey != key)) slot = (slot + 1) & mask;
   return slot;
}

// Room for one more entry.
void TExMap::Grow()
{
   if (2LL * (fTally + 1) > (Long64_t)fSize) Expand(std::max<Long64_t>(2LL * fSize, 8));
}

// At least newsize slots; the map never shrinks.
void TExMap::Expand(Int_t newsize)
{
   const Int_t slots = PowerOfTwoSlots(newsize);
   if (slots <= fSize) return;
   Assoc_t *old = fTable;
   const Int_t oldSize = fSize;
   fTable = NewTable(slots);
   fSize = slots;
   for (Int_t i = 0; i < oldSize; i++)
      if (old[i].fHash) fTable[FindSlot(old[i].fHash, old[i].fKey)] = old[i];
   DeleteTable(old, oldSize);
}

void TExMap::Add(ULong64_t hash, Long64_t key, Long64_t value)
{
   Grow();
   const ULong64_t stored = StoredHash(hash);
   const UInt_t slot = FindSlot(stored, key);
   if (fTable[slot].fHash) {
      Error("Add", "key %lld is not unique", key);
      return;
   }
   fTable[slot] = {stored, key, value};
   fTally++;
}

Long64_t &TExMap::operator()(ULong64_t hash, Long64_t key)
{
   Grow();
   const ULong64_t stored = StoredHash(hash);
   const UInt_t slot = FindSlot(stored, key);
   if (!fTable[slot].fHash) {
      fTable[slot] = {stored, key, 0};
      fTally++;
   }
   return fTable[slot].fValue;
}

Bool_t TExMap::Find(ULong64_t hash, Long64_t key, Long64_t &value) const
{
   value = 0;
   if (!fTally) return kFALSE;
   const Assoc_t &a = fTable[FindSlot(StoredHash(hash), key)];
   if (!a.fHash) return kFALSE;
   value = a.fValue;
   return kTRUE;
}

Long64_t TExMap::GetValue(ULong64_t hash, Long64_t key) const
{
   Long64_t value = 0;
   return Find(hash, key, value) ? value : 0;
}

// Backward-shift deletion: the entries after the freed slot that would no longer be
// found from their home slot move up, so no slot is ever marked as deleted.
void TExMap::Remove(ULong64_t hash, Long64_t key)
{
   if (!fTally) return;
   const UInt_t mask = (UInt_t)(fSize - 1);
   UInt_t hole = FindSlot(StoredHash(hash), key);
   if (!fTable[hole].fHash) return;
   fTable[hole].fHash = 0;
   fTally--;
   for (UInt_t next = (hole + 1) & mask; fTable[next].fHash; next = (next + 1) & mask) {
      const UInt_t home = HomeSlot(fTable[next].fHash);
      // The entry may stay if its home lies cyclically in (hole, next].
      const Bool_t stays = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
      if (stays) continue;
      fTable[hole] = fTable[next];
      fTable[next].fHash = 0;
      hole = next;
   }
}

void TExMap::Delete(Option_t *)
{
   if (fTally) std::fill(fTable, fTable + fSize, Assoc_t());
   fTally = 0;
}

Bool_t TExMapIter::Next(ULong64_t &hash, Long64_t &key, Long64_t &value)
{
   for (; fCursor < fMap->fSize; fCursor++) {
      const TExMap::Assoc_t &a = fMap->fTable[fCursor];
      if (!a.fHash) continue;
      hash = a.fHash;
      key = a.fKey;
      value = a.fValue;
      fCursor++;
      return kTRUE;
   }
   return kFALSE;
}

Bool_t TExMapIter::Next(Long64_t &key, Long64_t &value)
{
   ULong64_t hash;
   return Next(hash, key, value);
}

// The entries are bookkeeping of the running process (object addresses): they are not
// written, and a map read back is empty.
void TExMap::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      b.ReadVersion(&start, &count, TExMap::Class());
      TObject::Streamer(b);
      Delete();
      b.CheckByteCount(start, count, TExMap::Class());
   } else {
      UInt_t cntpos = b.WriteVersion(TExMap::Class(), kTRUE);
      TObject::Streamer(b);
      b.SetByteCount(cntpos, kTRUE);
   }
}

void TExMap::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TExMap::Class(), parent, "fSize", &fSize);
   insp.Inspect(TExMap::Class(), parent, "fTally", &fTally);
   TObject::ShowMembers(insp, parent);
}
