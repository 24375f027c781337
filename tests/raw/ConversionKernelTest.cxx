// The byte conversions of raw sections into values, in every variant that
// this build has and this machine runs, against a plain loop: any length,
// any alignment, every byte value.

#include "KaFastPaths.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using KaFastPaths::Variant;

// Runs the widening and pair-joining kernels of each runnable variant on random bytes and checks
// every result against a plain calculation, one value at a time. The fixture looks up the kernels
// for its parameter, and the suite takes its parameters from KaFastPaths::Runnable(). A separate
// test switches the variant in use to the portable one and back.
class ConversionKernel : public testing::TestWithParam<Variant> {
protected:
   const KaFastPaths::Kernels &kernels = KaFastPaths::Of(GetParam());
};

std::vector<UChar_t> RandomBytes(size_t n, std::mt19937 &random)
{
   std::uniform_int_distribution<int> byte(0, 255);
   std::vector<UChar_t> bytes(n);
   for (UChar_t &b : bytes) b = UChar_t(byte(random));
   return bytes;
}

TEST_P(ConversionKernel, WidenKeepsEachByteAsItsValue)
{
   ASSERT_EQ(kernels.fVariant, GetParam());
   // A fixed seed makes a failure repeatable.
   std::mt19937 random(7);
   // Lengths on both sides of 64 and 128 exercise whole blocks as well as remainders.
   for (Int_t n : {0, 1, 63, 64, 65, 127, 128, 129, 200, 1000}) {
      // Starting one or two bytes into the buffer varies the alignment of the source.
      for (int offset = 0; offset < 3; offset++) {
         const std::vector<UChar_t> bytes = RandomBytes(n + offset, random);
         // The extra last element keeps -7 unless the kernel writes beyond n values.
         std::vector<Short_t> out(n + 1, Short_t(-7));
         kernels.fWiden(bytes.data() + offset, out.data(), n);
         for (Int_t i = 0; i < n; i++) ASSERT_EQ(out[i], Short_t(bytes[offset + i])) << "n " << n << " value " << i;
         EXPECT_EQ(out[n], -7) << "written past " << n << " values";
      }
   }
}

TEST_P(ConversionKernel, JoinPairsReadsBigEndianSixteenBitPatterns)
{
   std::mt19937 random(11);
   for (Int_t n : {0, 1, 63, 64, 65, 127, 128, 129, 200, 1000}) {
      for (int offset = 0; offset < 3; offset++) {
         std::vector<UChar_t> bytes = RandomBytes(2 * n + offset, random);
         // Both planted patterns together take two pairs.
         if (n >= 2) {
            bytes[offset] = 0xFF, bytes[offset + 1] = 0xFF;     // -1
            bytes[offset + 2] = 0x80, bytes[offset + 3] = 0x00; // -32768
         }
         std::vector<Short_t> out(n + 1, Short_t(-7));
         kernels.fJoinPairs(bytes.data() + offset, out.data(), n);
         for (Int_t i = 0; i < n; i++) {
            // The first byte is the high one: 0x80, 0x00 gives 0x8000, which is -32768 as Short_t.
            const UShort_t pattern = UShort_t(bytes[offset + 2 * i] << 8 | bytes[offset + 2 * i + 1]);
            ASSERT_EQ(UShort_t(out[i]), pattern) << "n " << n << " value " << i;
         }
         EXPECT_EQ(out[n], -7) << "written past " << n << " values";
      }
   }
}

INSTANTIATE_TEST_SUITE_P(Variants, ConversionKernel, testing::ValuesIn(KaFastPaths::Runnable()),
                         [](const testing::TestParamInfo<Variant> &info) {
                            return std::string(KaFastPaths::Name(info.param));
                         });

} // namespace

// The reader uses the variant in use, and the portable one runs everywhere.
TEST(FastPaths, PortableVariantRunsAndCanBeChosen)
{
   const Variant best = KaFastPaths::Current().fVariant;
   EXPECT_EQ(KaFastPaths::Runnable().front(), KaFastPaths::kPortable);
   ASSERT_TRUE(KaFastPaths::Use(KaFastPaths::kPortable));
   EXPECT_EQ(KaFastPaths::Current().fVariant, KaFastPaths::kPortable);
   // Restores the earlier choice, which would otherwise stay portable after this test.
   EXPECT_TRUE(KaFastPaths::Use(best));
   EXPECT_EQ(KaFastPaths::Runnable().back(), best) << "the library uses the best variant it has";
}
