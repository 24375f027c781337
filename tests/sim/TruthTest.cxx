// The simulated raw values against the simulation's truth.
#include "SimulatedRun.h"

#include "ChannelReadout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using norrik::DetectorTruth;
using norrik::RunSimulation;
using simtest::SimulatedRun;

namespace {

const double kMaximum[] = {4095, 255, 255, 255, 255, 255}; // ADC, then one byte

// The common mode of channel i of plane p in record r.
double CommonMode(const SimulatedRun &run, size_t r, size_t p, int i)
{
   size_t chip = 0;
   for (size_t q = 0; q < p; ++q)
      chip += run.truth.run.detectors[q].commonModeWidth.size();
   return run.truth.records[r].commonMode[chip + i / run.truth.run.detectors[p].chipChannels];
}

class PedestalRun : public testing::Test {
protected:
   static void SetUpTestSuite()
   {
      RunSimulation sim;
      sim.kind = RunSimulation::kPedestalRun;
      sim.records = kRecords;
      sim.seed = 5;
      sim.physics.deadRate = 0.02;
      sim.physics.noisyRate = 0.02;
      run = new SimulatedRun;
      simtest::Simulate(sim, *run);
   }
   static void TearDownTestSuite() { delete run; }
   static constexpr int kRecords = 3000;
   static SimulatedRun *run;
};
SimulatedRun *PedestalRun::run = nullptr;

} // namespace

TEST_F(PedestalRun, EveryChannelHasTheTruePedestalAndSpread)
{
   ASSERT_EQ(run->values.size(), size_t(kRecords));
   ASSERT_EQ(run->truth.records.size(), size_t(kRecords));
   const auto &detectors = run->truth.run.detectors;
   ASSERT_EQ(detectors.size(), 6u);
   int dead = 0, noisy = 0, tested = 0;
   for (size_t p = 0; p < detectors.size(); ++p) {
      const DetectorTruth &d = detectors[p];
      for (size_t i = 0; i < d.pedestal.size(); ++i) {
         double sum = 0, sum2 = 0;
         for (const auto &record : run->values) {
            sum += record[p][i];
            sum2 += double(record[p][i]) * record[p][i];
         }
         const double mean = sum / kRecords, variance = (sum2 - sum * mean) / (kRecords - 1);
         const double cm = d.commonModeWidth[i / d.chipChannels];
         if (d.status[i] == norrik::kDeadChannel) {
            // Flat: a tenth of the noise and no common mode, rounded to counts.
            EXPECT_LT(std::sqrt(variance), 0.5) << p << " " << i;
            EXPECT_NEAR(mean, d.pedestal[i], 0.5) << p << " " << i;
            ++dead;
            continue;
         }
         // Rounding to counts adds 1/12 to the variance (Sheppard); the widths
         // here are all above one count, where that holds to 1e-8.
         const double sigma2 = d.noise[i] * d.noise[i] + cm * cm + 1.0 / 12;
         const double sigma = std::sqrt(sigma2);
         if (d.status[i] == norrik::kNoisyChannel) {
            // Wide: five times the noise, even where the range clamps a tail.
            EXPECT_GT(std::sqrt(variance), 3 * std::hypot(d.noise[i] / 5, cm)) << p << " " << i;
            ++noisy;
         }
         if (d.pedestal[i] - 6 * sigma < 0 || d.pedestal[i] + 6 * sigma > kMaximum[p])
            continue; // clamped at the ends of the range
         // Five standard errors: over 2000 channels a false alarm has a chance of 1e-3.
         EXPECT_NEAR(mean, d.pedestal[i], 5 * sigma / std::sqrt(kRecords)) << p << " " << i;
         EXPECT_NEAR(variance, sigma2, 5 * sigma2 * std::sqrt(2.0 / (kRecords - 1))) << p << " " << i;
         ++tested;
      }
   }
   // 2% of 2142 channels each: 43 +- 6.5
   EXPECT_GT(dead, 20);
   EXPECT_GT(noisy, 20);
   EXPECT_GT(tested, 1900);
}

TEST_F(PedestalRun, ChipsMoveByTheirTrueCommonMode)
{
   const auto &detectors = run->truth.run.detectors;
   for (size_t r = 0; r < 200; ++r)
      for (size_t p = 0; p < detectors.size(); ++p) {
         const DetectorTruth &d = detectors[p];
         for (size_t first = 0; first < d.pedestal.size(); first += d.chipChannels) {
            double sum = 0, noise2 = 0;
            int n = 0;
            for (size_t i = first; i < std::min(d.pedestal.size(), first + d.chipChannels); ++i)
               if (d.status[i] == norrik::kGoodChannel) {
                  sum += run->values[r][p][i] - d.pedestal[i];
                  noise2 += d.noise[i] * d.noise[i] + 1.0 / 12;
                  ++n;
               }
            // The mean of n channels' noise has the error sqrt(sum noise^2) / n; 5 of them.
            EXPECT_NEAR(sum / n, CommonMode(*run, r, p, int(first)), 5 * std::sqrt(noise2) / n)
               << r << " " << p << " " << first;
         }
      }
}

TEST(SignalRun, EveryChannelCarriesTheChargeTheTruthNames)
{
   RunSimulation sim;
   sim.records = 400;
   sim.tracks = 2;
   sim.seed = 9;
   sim.physics.deadRate = 0.01;
   sim.physics.cloud = norrik::PlaneSetting(0.02); // more sharing than by default
   SimulatedRun run;
   simtest::Simulate(sim, run);
   ASSERT_EQ(run.values.size(), 400u);
   const auto &detectors = run.truth.run.detectors;
   long shared = 0, charged = 0;
   for (size_t r = 0; r < run.values.size(); ++r) {
      const norrik::RecordTruth &truth = run.truth.records[r];
      std::vector<std::vector<double>> expected(detectors.size());
      for (size_t p = 0; p < detectors.size(); ++p)
         expected[p].assign(detectors[p].pedestal.size(), 0.0);
      for (const norrik::CrossingTruth &c : truth.crossings) {
         size_t p = 0;
         while (detectors[p].family != c.family || detectors[p].detector != c.detector)
            ++p;
         double total = 0;
         for (int s = c.firstShare; s < c.firstShare + c.shares; ++s) {
            expected[p][truth.shares[s].channel] += truth.shares[s].charge;
            total += truth.shares[s].charge;
         }
         EXPECT_LE(total, c.charge * (1 + 1e-9));
         shared += c.shares > 1;
         charged += c.detected;
      }
      for (size_t p = 0; p < detectors.size(); ++p)
         for (size_t i = 0; i < expected[p].size(); ++i) {
            const DetectorTruth &d = detectors[p];
            const double cm = d.status[i] == norrik::kDeadChannel ? 0 : CommonMode(run, r, p, int(i));
            const double value = d.pedestal[i] + cm + expected[p][i];
            if (value > kMaximum[p] - 6 * d.noise[i] || value < 6 * d.noise[i])
               continue; // at the ends of the range
            // Six noise widths plus the rounding: over 860000 values a false alarm has a chance of 1e-3.
            EXPECT_NEAR(run.values[r][p][i], value, 6 * d.noise[i] + 0.5) << r << " " << p << " " << i;
         }
   }
   EXPECT_GT(charged, 400 * 2 * 4); // most of the 6 planes see both tracks
   EXPECT_GT(shared, 100);
}
