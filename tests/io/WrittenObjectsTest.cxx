// The written-object map of the object buffer: lookup-or-add by address, against a
// reference map, for address patterns from allocation order to addresses that pile up.

#include "WrittenObjects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <unordered_map>
#include <vector>

using ROOT::Internal::WrittenObjects;

namespace {

const void *Address(ULong64_t a)
{
   return reinterpret_cast<const void *>((uintptr_t)a);
}

// What becomes of the address-ordered home slots.
enum class Homes { kOrdered, kHashed, kEither };

struct AddressPattern {
   const char *name;
   std::function<std::vector<ULong64_t>()> addresses; // distinct, not 0
   Homes       homes;
};

// n objects of size bytes each, one after the other from start.
std::vector<ULong64_t> Run(ULong64_t start, Long64_t n, ULong64_t size)
{
   std::vector<ULong64_t> a;
   for (Long64_t i = 0; i < n; i++) a.push_back(start + (ULong64_t)i * size);
   return a;
}

std::vector<ULong64_t> Streams(std::initializer_list<ULong64_t> starts, Long64_t n, ULong64_t size)
{
   std::vector<ULong64_t> a;
   for (Long64_t i = 0; i < n; i++)
      for (ULong64_t start : starts) a.push_back(start + (ULong64_t)i * size);
   return a;
}

std::vector<ULong64_t> Scattered(Long64_t n)
{
   std::mt19937_64 random(11);
   std::unordered_map<ULong64_t, bool> seen;
   std::vector<ULong64_t> a;
   while ((Long64_t)a.size() < n) {
      const ULong64_t x = (random() | 16) & ~15ULL & 0x7FFFFFFFFFF0ULL;
      if (!seen[x]) a.push_back(x);
      seen[x] = true;
   }
   return a;
}

const AddressPattern kPatterns[] = {
   {"16-byte objects back to back", [] { return Run(0x55a0c0000010, 40000, 16); }, Homes::kOrdered},
   {"objects of 200 bytes", [] { return Run(0x55a0c0000010, 40000, 200); }, Homes::kOrdered},
   {"four interleaved streams", [] { return Streams({0x55a0c0000010, 0x55a0c0a00000, 0x55a0c3000040, 0x7f3a10000000}, 10000, 944); }, Homes::kOrdered},
   {"one object per page, far apart", [] { return Run(0x7f0000001000, 30000, 1 << 12); }, Homes::kOrdered},
   // Runs in windows of their own overlap where their windows start.
   {"runs a mebibyte apart", [] {
       std::vector<ULong64_t> a;
       for (ULong64_t r = 0; r < 64; r++)
          for (ULong64_t x : Run(0x55a0c0000010 + (r << 20), 500, 32)) a.push_back(x);
       return a;
    }, Homes::kEither},
   {"scattered", [] { return Scattered(40000); }, Homes::kOrdered},
   // Keys closer than 16 bytes share home slots: a long probe turns the map hashed.
   {"addresses a byte apart", [] { return Run(0x55a0c0000001, 20000, 1); }, Homes::kHashed},
};

class WrittenObjectsPatterns : public ::testing::TestWithParam<AddressPattern> {};

} // namespace

// Each address is added, looked up again at random moments, and given a value that
// later lookups must see; the map agrees with a reference map throughout, through its
// growth, and after Clear with room kept.
TEST_P(WrittenObjectsPatterns, AgreesWithAReferenceMap)
{
   const std::vector<ULong64_t> addresses = GetParam().addresses();
   WrittenObjects map;
   for (int round = 0; round < 2; round++) {
      SCOPED_TRACE(round ? "after Clear" : "from empty");
      std::unordered_map<ULong64_t, UInt_t> reference;
      std::mt19937 random(3);
      for (size_t i = 0; i < addresses.size(); i++) {
         UInt_t &value = map(Address(addresses[i]));
         ASSERT_EQ(value, 0u) << "new address " << std::hex << addresses[i];
         value = (UInt_t)(i + 2);
         reference[addresses[i]] = (UInt_t)(i + 2);
         const ULong64_t again = addresses[random() % (i + 1)];
         ASSERT_EQ(map(Address(again)), reference[again]) << "address " << std::hex << again;
         ASSERT_EQ(map.GetSize(), (Int_t)reference.size());
      }
      for (const auto &entry : reference) ASSERT_EQ(map(Address(entry.first)), entry.second);
      EXPECT_EQ(map.GetSize(), (Int_t)addresses.size());
      EXPECT_LE(2 * map.GetSize(), map.Capacity());
      if (GetParam().homes != Homes::kEither) {
         EXPECT_EQ(map.IsHashed(), GetParam().homes == Homes::kHashed);
      }
      const Int_t room = map.Capacity();
      map.Clear();
      EXPECT_EQ(map.GetSize(), 0);
      EXPECT_EQ(map.Capacity(), room);
      EXPECT_FALSE(map.IsHashed());
   }
}

INSTANTIATE_TEST_SUITE_P(AddressPatterns, WrittenObjectsPatterns, ::testing::ValuesIn(kPatterns));

// Reserve makes room at once: adding as many entries then never moves them, so a value
// reference stays valid.
TEST(WrittenObjects, ReserveKeepsValueReferencesValid)
{
   WrittenObjects map;
   map.Reserve(5000);
   const Int_t room = map.Capacity();
   EXPECT_GE(room, 10000);
   UInt_t &first = map(Address(0x1000));
   first = 7;
   for (ULong64_t i = 1; i < 5000; i++) map(Address(0x1000 + 48 * i)) = (UInt_t)i;
   EXPECT_EQ(map.Capacity(), room);
   EXPECT_EQ(first, 7u);
   map.Reserve(10);
   EXPECT_EQ(map.Capacity(), room);
}
