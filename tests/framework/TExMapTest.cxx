/*
 * Exercises a hash map from integer keys to integer values in which the caller may supply the hash
 * separately from the key. Random use is compared step by step with std::map, then duplicates,
 * emptying and copying are checked on small cases. Lookups of absent keys give 0.
 */
#include "TExMap.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace {

// The map's entries as an ordered map, read through its iterator.
std::map<Long64_t, Long64_t> Entries(const TExMap &m)
{
   std::map<Long64_t, Long64_t> entries;
   TExMapIter it(&m);
   Long64_t key, value;
   while (it.Next(key, value)) entries[key] = value;
   return entries;
}

} // namespace

// Adds, lookups and removals checked against std::map, with hashes that collide on
// purpose (a few distinct hashes for many keys) so that removals shift whole clusters.
TEST(TExMap, AgreesWithAnOrderedMapUnderRandomUse)
{
   // The first round crowds the keys into a few hashes; in the second each key has its own.
   for (int distinctHashes : {3, 1 << 20}) {
      SCOPED_TRACE("distinct hashes: " + std::to_string(distinctHashes));
      std::mt19937_64 random(7);
      TExMap m(0);
      std::map<Long64_t, Long64_t> reference;
      // The remainder keeps the key's sign, so with 3 it runs from -2 to 2, and the negative ones
      // become very large unsigned hashes.
      auto hashOf = [&](Long64_t key) { return (ULong64_t)(key % distinctHashes); };
      for (int step = 0; step < 20000; step++) {
         const Long64_t key = (Long64_t)(random() % 3000) - 1500;
         switch (random() % 3) {
         case 0:
            m(hashOf(key), key) = step;
            reference[key] = step;
            break;
         case 1:
            m.Remove(hashOf(key), key);
            reference.erase(key);
            break;
         default: {
            // A value never stored, which shows that Find overwrites it with 0 when the key is
            // absent.
            Long64_t value = -7;
            const bool present = reference.count(key);
            ASSERT_EQ(m.Find(hashOf(key), key, value), present) << "key " << key;
            EXPECT_EQ(value, present ? reference[key] : 0);
            EXPECT_EQ(m.GetValue(hashOf(key), key), present ? reference[key] : 0);
         }
         }
         ASSERT_EQ(m.GetSize(), (Int_t)reference.size());
      }
      EXPECT_EQ(Entries(m), reference);
      // At most half the slots are in use, which leaves free ones to end a search.
      EXPECT_LE(2 * m.GetSize(), m.Capacity());
   }
}

TEST(TExMap, RefusesADuplicateKeyAndKeepsItsRoomWhenEmptied)
{
   TExMap m;
   m.Add(5, 50);
   testing::internal::CaptureStderr();
   m.Add(5, 51);
   EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error in <TExMap::Add>: key 5 is not unique\n");
   EXPECT_EQ(m.GetValue(5), 50);
   // The low 12 bits of these hashes are all 0, so taking the slot from the low bits alone would
   // pile the keys together.
   for (Long64_t k = 0; k < 1000; k++) m(k * 4096, k) = k + 1; // keys differ only in high bits of the hash
   const Int_t capacity = m.Capacity();
   EXPECT_EQ(m.GetValue(999 * 4096, 999), 1000);
   m.Delete();
   EXPECT_EQ(m.GetSize(), 0);
   EXPECT_EQ(m.Capacity(), capacity);
   EXPECT_TRUE(Entries(m).empty());
   EXPECT_EQ(m.GetValue(5), 0);
}

TEST(TExMap, CopiesAreIndependent)
{
   TExMap a(0);
   a.Add(1, 10);
   TExMap b(a), c;
   c = a;
   // Each map is changed after copying, so shared storage would show up in the others.
   a.Remove(1);
   b(2) = 20;
   EXPECT_EQ(a.GetSize(), 0);
   EXPECT_EQ(Entries(b), (std::map<Long64_t, Long64_t>{{1, 10}, {2, 20}}));
   EXPECT_EQ(Entries(c), (std::map<Long64_t, Long64_t>{{1, 10}}));
}
