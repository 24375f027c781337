// The beam's scattering and the sharing of charge, against their formulas.
#include "SimulatedRun.h"

#include <gtest/gtest.h>

#include <cmath>

using norrik::RunSimulation;
using simtest::SimulatedRun;

TEST(Physics, KinksAtThePlanesFollowTheHighlandFormula)
{
   RunSimulation sim;
   sim.records = 2000;
   sim.seed = 21;
   sim.physics.particle = "electron";
   sim.physics.momentum = 1;
   sim.physics.thickness = norrik::PlaneSetting(0.01);
   SimulatedRun run;
   simtest::Simulate(sim, run);
   // 13.6 MeV / (beta c p) sqrt(x) (1 + 0.038 ln(x / beta^2)), beta = 1 to 1e-7.
   const double theta0 = 0.0136 * std::sqrt(0.01) * (1 + 0.038 * std::log(0.01));
   double sum2 = 0;
   long n = 0;
   for (const norrik::RecordTruth &r : run.truth.records) {
      ASSERT_EQ(r.crossings.size(), 6u); // every plane, upstream to downstream
      for (size_t k = 1; k + 1 < r.crossings.size(); ++k) {
         const auto &a = r.crossings[k - 1], &b = r.crossings[k], &c = r.crossings[k + 1];
         ASSERT_LT(a.z, b.z);
         ASSERT_LT(b.z, c.z);
         for (double kink : {(c.x - b.x) / (c.z - b.z) - (b.x - a.x) / (b.z - a.z),
                             (c.y - b.y) / (c.z - b.z) - (b.y - a.y) / (b.z - a.z)}) {
            sum2 += kink * kink;
            ++n;
         }
      }
   }
   // The rms of n Gaussian numbers has a relative error of 1 / sqrt(2n) = 0.6 %; five of them.
   EXPECT_NEAR(std::sqrt(sum2 / n) / theta0, 1, 5 / std::sqrt(2.0 * n));
}

TEST(Physics, ChargeCloudSharesBetweenStripsOnlyNearTheirEdges)
{
   RunSimulation sim;
   sim.records = 3000;
   sim.seed = 22;
   sim.physics.crossTalk = norrik::PlaneSetting(0);
   SimulatedRun run;
   simtest::Simulate(sim, run);
   // A cloud of width 5 um gives the second strip more than a tenth of the charge when the
   // particle passes within 1.2816 widths of the edge between them: on 100 um strips a
   // fraction 2 * 1.2816 * 5 / 100 = 0.128 of the crossings.
   long crossings = 0, two = 0, more = 0;
   for (const norrik::RecordTruth &r : run.truth.records)
      for (const norrik::CrossingTruth &c : r.crossings) {
         if (c.family != 7 || c.pad < 1 || c.pad > 254)
            continue;
         int above = 0;
         for (int s = c.firstShare; s < c.firstShare + c.shares; ++s)
            above += r.shares[s].charge > 0.1 * c.charge;
         ++crossings;
         two += above == 2;
         more += above > 2;
      }
   ASSERT_GT(crossings, 10000);
   const double expected = 2 * 1.2816 * 0.005 / 0.1;
   // Binomial error of the fraction, five of them.
   EXPECT_NEAR(double(two) / crossings, expected, 5 * std::sqrt(expected * (1 - expected) / crossings));
   EXPECT_EQ(more, 0);
}
