#ifndef ROOT_TExMap
#define ROOT_TExMap

#include "TObject.h"

// A hash map of (key, value) pairs of 64-bit integers, which may hold object pointers,
// with the hash given by the caller. Open addressing: the whole map is one array, so
// adding, finding and removing cost about the same at any size, and emptying the map
// with Delete keeps its room. GetValue gives 0 for a key that is not in the map.
class TExMap : public TObject {
   friend class TExMapIter;

private:
   struct Assoc_t {
      ULong64_t fHash; // hash of the key; 0 marks a free slot
      Long64_t  fKey;
      Long64_t  fValue;
   };

   Assoc_t *fTable; //! the slots, a power of two of them
   Int_t    fSize;  // number of slots
   Int_t    fTally; // number of slots in use

   static ULong64_t StoredHash(ULong64_t hash) { return hash | 1; }
   static Assoc_t  *NewTable(Int_t slots);
   static void      DeleteTable(Assoc_t *table, Int_t slots);
   UInt_t           HomeSlot(ULong64_t stored) const;
   UInt_t           FindSlot(ULong64_t stored, Long64_t key) const;
   void             Grow();

public:
   TExMap(Int_t mapSize = 100);
   TExMap(const TExMap &map);
   TExMap &operator=(const TExMap &map);
   virtual ~TExMap();

   // Adds key with value; a key already in the map is refused with a message.
   void      Add(ULong64_t hash, Long64_t key, Long64_t value);
   void      Add(Long64_t key, Long64_t value) { Add((ULong64_t)key, key, value); }
   Int_t     Capacity() const { return fSize; }
   void      Delete(Option_t *opt = "");
   void      Expand(Int_t newsize);
   Int_t     GetSize() const { return fTally; }
   Long64_t  GetValue(ULong64_t hash, Long64_t key) const;
   Long64_t  GetValue(Long64_t key) const { return GetValue((ULong64_t)key, key); }
   // Whether key is in the map; its value goes to value.
   Bool_t    Find(ULong64_t hash, Long64_t key, Long64_t &value) const;
   void      Remove(ULong64_t hash, Long64_t key);
   void      Remove(Long64_t key) { Remove((ULong64_t)key, key); }
   // The value of key, added as 0 if the key is not in the map yet.
   Long64_t &operator()(ULong64_t hash, Long64_t key);
   Long64_t &operator()(Long64_t key) { return operator()((ULong64_t)key, key); }

   ClassDef(TExMap, 3) // Map with external hash
};

// Walks the entries of a map in slot order; the map must not change meanwhile.
class TExMapIter {
private:
   const TExMap *fMap;
   Int_t         fCursor;

public:
   TExMapIter(const TExMap *map) : fMap(map), fCursor(0) {}

   const TExMap *GetCollection() const { return fMap; }
   // The next entry (its hash with the lowest bit set); false after the last.
   Bool_t        Next(ULong64_t &hash, Long64_t &key, Long64_t &value);
   Bool_t        Next(Long64_t &key, Long64_t &value);
   void          Reset() { fCursor = 0; }
};

#endif
