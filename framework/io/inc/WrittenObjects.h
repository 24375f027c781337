#ifndef ROOT_WrittenObjects
#define ROOT_WrittenObjects

#include "RtypesCore.h"

#include <cstdint>

namespace ROOT {
namespace Internal {

// The map values of the objects an object buffer has written, by address. Open
// addressing, at most half full, with the addresses and the values in arrays of their
// own. An object's home slot follows its address in 16-byte steps, within windows of
// as many steps as there are slots that each start at a hashed slot: objects allocated
// one after the other get neighbouring slots, so that writing them in that order walks
// the table forwards as it walks their memory. Addresses that pile up all the same
// (a long probe) turn the map to home slots hashed from the whole address.
class WrittenObjects {
public:
   WrittenObjects() = default;
   WrittenObjects(const WrittenObjects &) = delete;
   WrittenObjects &operator=(const WrittenObjects &) = delete;
   ~WrittenObjects();

   // The value of obj (not null), added as 0 if obj is not in the map yet.
   UInt_t &operator()(const void *obj);
   Int_t   GetSize() const { return fTally; }
   Int_t   Capacity() const { return fSlots; }
   // Whether home slots are hashed from the whole address.
   Bool_t  IsHashed() const { return fHashed; }
   // Room for entries without growing.
   void    Reserve(Long64_t entries);
   // Forgets every entry, keeping the room.
   void    Clear();
   // Starts fetching the slot where the entry of obj is or goes.
   void    Prefetch(const void *obj) const
   {
      if (!fSlots) return;
      const UInt_t slot = Home((ULong64_t)(uintptr_t)obj);
      __builtin_prefetch(fKeys + slot);
      __builtin_prefetch(fValues + slot, 1);
   }

private:
   ULong64_t *fKeys = nullptr;   // addresses, 0 for a free slot
   UInt_t    *fValues = nullptr; // valid where the address is not 0
   Int_t      fSlots = 0;        // a power of two, or 0
   Int_t      fBits = 0;         // log2 of fSlots
   Int_t      fTally = 0;
   Bool_t     fHashed = kFALSE;

   static constexpr ULong64_t kGolden = 0x9E3779B97F4A7C15ULL;

   UInt_t Home(ULong64_t key) const
   {
      const ULong64_t step = key >> 4;
      if (fHashed) return (UInt_t)((step * kGolden) >> (64 - fBits));
      const ULong64_t windowStart = ((step >> fBits) * kGolden) >> (64 - fBits);
      return (UInt_t)(step + windowStart) & (UInt_t)(fSlots - 1);
   }
   // The slot of key, or the free slot where it goes; probes counts the slots passed.
   inline UInt_t Find(ULong64_t key, Int_t &probes) const;
   void   Rehash(Long64_t slots, Bool_t hashed);
};

} // namespace Internal
} // namespace ROOT

#endif
