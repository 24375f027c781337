// The calibration pass's kernels in every variant the machine runs: the
// integer row sums exact (deviations beyond the 32-bit bound included), the
// clipped spreads of many channels as KaRobust::ClippedFrom gives them one
// by one, and the same bits from every variant.

#include "KaCalibKernels.h"
#include "KaFastPaths.h"
#include "KaRobust.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// Runs check once per variant this machine runs, the variant in use restored after.
template <class Check>
void ForEachVariant(Check &&check)
{
   const KaFastPaths::Variant used = KaFastPaths::Current().fVariant;
   for (KaFastPaths::Variant variant : KaFastPaths::Runnable()) {
      ASSERT_TRUE(KaFastPaths::Use(variant));
      SCOPED_TRACE(KaFastPaths::Name(variant));
      check();
   }
   KaFastPaths::Use(used);
}

} // namespace

TEST(CalibrationKernels, RowSumsAreExactInEveryVariant)
{
   // Chip sizes around the vector widths, odd and even record counts up to
   // the most a call takes, deviations within the 32-bit bound and beyond
   // it (a group summed again in 64 bits).
   const struct {
      int channels, records, deviation;
   } cases[] = {{5, 3, 10},      {16, 32, 50},    {30, 31, 4095},  {64, 64, 4095},
                {100, 7, 16000}, {128, 32, 9000}, {33, 1, 200},    {990 % 64, 2, 4096}};
   std::mt19937 random(7);
   for (const auto &c : cases) {
      SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.records << " rows, deviations to "
                                      << c.deviation);
      std::uniform_int_distribution<int> base(c.deviation, 32767 - c.deviation), deviation(-c.deviation, c.deviation),
         sum(-KaCalibKernels::kMaxDeviation, KaCalibKernels::kMaxDeviation);
      std::vector<Short_t> bases(c.channels), s(c.records);
      std::vector<std::vector<Short_t>> values(c.records, std::vector<Short_t>(c.channels));
      for (auto &b : bases) b = Short_t(base(random));
      for (int r = 0; r < c.records; ++r) {
         s[r] = Short_t(sum(random));
         for (int i = 0; i < c.channels; ++i) values[r][i] = Short_t(bases[i] + deviation(random));
      }
      // Every channel's largest deviation in one row at least.
      for (int i = 0; i < c.channels; ++i) values[i % c.records][i] = Short_t(bases[i] + (i % 2 ? 1 : -1) * c.deviation);
      std::vector<const Short_t *> rows;
      for (const auto &row : values) rows.push_back(row.data());
      // The sums are added to what is there.
      std::vector<Long64_t> x1(c.channels, 5), x2(c.channels, 7), xs(c.channels, -3);
      for (int i = 0; i < c.channels; ++i)
         for (int r = 0; r < c.records; ++r) {
            const Long64_t x = Long64_t(values[r][i]) - bases[i];
            x1[i] += x;
            x2[i] += x * x;
            xs[i] += x * s[r];
         }
      ForEachVariant([&] {
         std::vector<Long64_t> a1(c.channels, 5), a2(c.channels, 7), as(c.channels, -3);
         KaCalibKernels::SumRows(rows.data(), s.data(), c.records, bases.data(), c.channels, a1.data(), a2.data(),
                                 as.data());
         EXPECT_EQ(a1, x1);
         EXPECT_EQ(a2, x2);
         EXPECT_EQ(as, xs);
      });
   }
}

TEST(CalibrationKernels, ClippedColumnsAreClippedFromOfEveryChannel)
{
   // Channels beyond a multiple of the vector widths; values missing (NaN),
   // far outliers, and channels with one value or none, whose clipping stops
   // at once.
   const int kChannels = 21, kRecords = 150, kStride = 24;
   const double cut = 5, floor = 0.5;
   std::mt19937 random(11);
   std::normal_distribution<float> noise(0, 1);
   const float none = std::numeric_limits<float>::quiet_NaN();
   std::vector<float> values(size_t(kStride) * kRecords, none);
   std::vector<double> start(kChannels), width(kChannels);
   for (int i = 0; i < kChannels; ++i) {
      start[i] = 0.3 * (i % 5) - 0.6;
      width[i] = 0.5 + 0.25 * (i % 7);
      for (int r = 0; r < kRecords; ++r) {
         float v = float(width[i]) * noise(random) + 0.1f * (i % 3);
         if ((r + i) % 17 == 0) v = none;
         if ((r * 7 + i) % 41 == 0) v = 40.f * float(width[i]);
         values[size_t(r) * kStride + i] = v;
      }
   }
   for (int r = 0; r < kRecords; ++r) {
      values[size_t(r) * kStride + 19] = r == 3 ? 1.f : none;
      values[size_t(r) * kStride + 20] = none;
   }
   std::vector<double> firstMean, firstSigma;
   ForEachVariant([&] {
      std::vector<double> mean = start, sigma = width;
      std::vector<Long64_t> count(kChannels, -1);
      KaCalibKernels::ClippedColumns(values.data(), kRecords, kStride, kChannels, cut, floor, mean.data(),
                                     sigma.data(), count.data());
      for (int i = 0; i < kChannels; ++i) {
         SCOPED_TRACE(testing::Message() << "channel " << i);
         std::vector<float> column;
         for (int r = 0; r < kRecords; ++r)
            if (!std::isnan(values[size_t(r) * kStride + i])) column.push_back(values[size_t(r) * kStride + i]);
         const KaRobust::Estimate e = KaRobust::ClippedFrom(column, start[i], width[i], cut, floor);
         EXPECT_EQ(count[i], Long64_t(e.n));
         // The same sums in another order.
         EXPECT_NEAR(mean[i], e.mean, 1e-12 * std::max(1.0, std::fabs(e.mean)));
         EXPECT_NEAR(sigma[i], e.sigma, 1e-12 * e.sigma);
      }
      EXPECT_EQ(count[19], 0);
      EXPECT_EQ(count[20], 0);
      if (firstMean.empty()) {
         firstMean = mean;
         firstSigma = sigma;
      } else {
         EXPECT_EQ(mean, firstMean);
         EXPECT_EQ(sigma, firstSigma);
      }
   });
}

// Median against the middle of the sorted values: sizes about the
// selection's last step (16) and its largest (512), values drawn from few
// (ties everywhere, every value the same) or many, in order and reversed.
TEST(CalibrationKernels, MedianIsTheMiddleOfTheSortedValues)
{
   const struct {
      const char *what;
      size_t n;
      int distinct; // values drawn from this many, 0 for continuous ones
      int order;    // 0 random, 1 increasing, -1 decreasing
   } cases[] = {
      {"sixteen", 16, 0, 0},          {"seventeen", 17, 0, 0},        {"eighteen, few values", 18, 3, 0},
      {"a chip's 128", 128, 0, 0},    {"129 with ties", 129, 7, 0},   {"every value the same", 200, 1, 0},
      {"two values", 64, 2, 0},       {"increasing", 101, 0, 1},      {"decreasing", 100, 0, -1},
      {"the largest selected", 512, 0, 0}, {"beyond it", 513, 40, 0},   {"far beyond it", 2000, 0, 0},
   };
   std::mt19937 random(5);
   for (const auto &c : cases) {
      SCOPED_TRACE(c.what);
      std::uniform_int_distribution<int> pick(0, std::max(c.distinct - 1, 0));
      std::normal_distribution<float> spread(3, 0.4f);
      std::vector<float> values;
      for (size_t i = 0; i < c.n; ++i) values.push_back(c.distinct ? 0.5f * float(pick(random)) + 1 : spread(random));
      if (c.order) std::sort(values.begin(), values.end());
      if (c.order < 0) std::reverse(values.begin(), values.end());
      std::vector<float> sorted = values;
      std::sort(sorted.begin(), sorted.end());
      const size_t mid = c.n / 2;
      const double expected = c.n % 2 ? sorted[mid] : (double(sorted[mid]) + sorted[mid - 1]) / 2;
      EXPECT_EQ(KaRobust::Median(values), expected);
   }
   std::vector<float> none;
   EXPECT_EQ(KaRobust::Median(none), 0);
}

// The first estimate's robust start from values counted per whole number:
// the median and the median deviation exactly as Median gives them on the
// values listed, the clipped estimate as ClippedFrom's from that start.
TEST(CalibrationKernels, CountedMediansAreThoseOfTheValuesListed)
{
   const struct {
      const char *what;
      std::vector<int> values;
   } cases[] = {
      {"one value", {7}},
      {"two values a count apart (half-count median)", {3, 4}},
      {"odd number, the median a value of its own", {5, 1, 9, 5, 2}},
      {"even number, the deviations' median between two", {10, 12, 12, 13, 20, 21}},
      {"every value the same", {4, 4, 4, 4}},
      {"gaps in the counts and a far outlier", {100, 101, 101, 103, 99, 98, 104, 101, 3000}},
      {"the median at the lowest value", {0, 0, 0, 1, 50}},
      {"the median at the highest value", {9, 60, 60, 60, 60}},
   };
   std::mt19937 random(11);
   std::vector<int> gauss;
   std::normal_distribution<double> noise(500, 3.7);
   for (int i = 0; i < 200; ++i) gauss.push_back(int(std::lround(noise(random))));
   gauss[17] = 900; // a charge
   std::vector<std::pair<const char *, std::vector<int>>> all;
   for (const auto &c : cases) all.emplace_back(c.what, c.values);
   all.emplace_back("200 values of a Gaussian and a charge", gauss);
   for (const auto &c : all) {
      SCOPED_TRACE(c.first);
      const auto range = std::minmax_element(c.second.begin(), c.second.end());
      const int lowest = *range.first;
      std::vector<int> counts(size_t(*range.second - lowest) + 1, 0);
      std::vector<float> listed;
      for (int v : c.second) {
         ++counts[size_t(v - lowest)];
         listed.push_back(float(v));
      }
      const size_t n = listed.size();
      std::vector<float> sorted = listed;
      const double median = KaRobust::Median(sorted);
      std::vector<float> deviations;
      for (float v : listed) deviations.push_back(std::fabs(v - float(median)));
      const double deviation = KaRobust::Median(deviations);
      EXPECT_EQ(KaRobust::MedianOfCounts(counts.data(), counts.size(), lowest, n), median);
      EXPECT_EQ(KaRobust::MedianDeviationOfCounts(counts.data(), counts.size(), lowest, n, median), deviation);
      const double cut = 3, floor = 0.5;
      const KaRobust::Estimate counted =
         KaRobust::ClippedOfCounts(counts.data(), counts.size(), lowest, n, cut, floor);
      const KaRobust::Estimate each = KaRobust::ClippedFrom(listed, median, 1.4826 * deviation, cut, floor);
      EXPECT_EQ(counted.n, each.n);
      EXPECT_NEAR(counted.mean, each.mean, 1e-9 * std::max(1.0, std::fabs(each.mean)));
      EXPECT_NEAR(counted.sigma, each.sigma, 1e-9 * std::max(1.0, each.sigma));
   }
}
