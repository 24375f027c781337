// The block normal draws against the single ones: the same numbers in the
// same order from the same engine state, the tails (drawn by rejection from
// further engine calls) included.
#include "SimRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(SimRandomGauss, BlockDrawsWhatSingleDrawsDraw)
{
   const int n = 200000; // a multiple of five, with about a hundred tail values
   for (std::uint64_t seed : {1ULL, 2ULL, 77ULL}) {
      norrik::SimRandom block(seed), single(seed);
      std::vector<float> values(n);
      block.Gauss(values.data(), n);
      int tails = 0;
      for (int i = 0; i < n; ++i) {
         const float expected = static_cast<float>(single.Gauss());
         ASSERT_EQ(values[i], expected) << "seed " << seed << ", draw " << i;
         tails += std::fabs(expected) > 3.4;
      }
      EXPECT_GT(tails, 20) << "seed " << seed;
      // Both engines stand at the same place afterwards.
      EXPECT_EQ(block.Next(), single.Next()) << "seed " << seed;
   }
}

} // namespace
