// Clusters of simulated runs against the true crossings: positions on strip
// and pad planes, in plane coordinates and in space, and the bad-channel rule.

#include "ChannelRange.h"
#include "SimulatedBeam.h"

#include "TKaCluster.h"
#include "TKaDetCalib.h"
#include "TKaTrackFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <filesystem>

using KaTesting::SimulatedBeam;

namespace {

struct Moments {
   double n = 0, sum = 0, sum2 = 0;
   void Add(double x) { n += 1, sum += x, sum2 += x * x; }
   double Mean() const { return n ? sum / n : 0; }
   double Rms() const { return n > 1 ? std::sqrt(std::max(0.0, sum2 / n - Mean() * Mean())) : 0; }
};

// The cluster of a plane nearest to the crossing's measured coordinate.
const TKaCluster *Nearest(const TKaClusterFinder &f, Int_t plane, double u, double v, double &distance)
{
   const TKaCluster *best = nullptr;
   distance = 1e30;
   for (Int_t i = 0; i < f.GetNClusters(plane); ++i) {
      const TKaCluster *c = f.GetCluster(plane, i);
      const double d = f.IsStripPlane(plane) ? std::fabs(c->GetMeasured() - (f.MeasuresV(plane) ? v : u))
                                             : std::hypot(c->GetU() - u, c->GetV() - v);
      if (d < distance) distance = d, best = c;
   }
   return best;
}

// Every detected strip crossing of the run with its plane's nearest cluster
// within 0.3 mm.
void ForNearestStripClusters(
   SimulatedBeam &beam,
   const std::function<void(const norrik::RecordTruth &, const norrik::CrossingTruth &, Int_t, const TKaCluster &)> &visit)
{
   beam.Reconstruct([&](const norrik::RecordTruth &record) {
      for (const norrik::CrossingTruth &c : record.crossings) {
         const Int_t plane = beam.clusters.FindPlane(c.family, c.detector);
         if (!c.detected || !beam.clusters.IsStripPlane(plane)) continue;
         double d;
         const TKaCluster *cl = Nearest(beam.clusters, plane, c.u, c.v, d);
         if (cl && d <= 0.3) visit(record, c, plane, *cl);
      }
   });
}

} // namespace

// 4000 records of one track: 16000 strip crossings. Residuals of single
// strips spread by pitch/sqrt(12) = 28.9 um, so their mean is known to
// 28.9/sqrt(16000) = 0.23 um: a bias of 1 um shows at 4 standard errors.
TEST(ClusterTruth, StripPositionsAreUnbiasedAndSharedChargeResolvesBetter)
{
   norrik::RunSimulation sim;
   sim.seed = 31;
   SimulatedBeam beam(NORRIK_SAMPLE_SETUP, sim);
   sim.records = 4000;
   sim.seed = 32;
   beam.Signal(sim);
   Moments all, shared, pads;
   long long crossings = 0, found = 0, spaceChecked = 0;
   double worstSpace = 0;
   beam.Reconstruct([&](const norrik::RecordTruth &record) {
      for (const norrik::CrossingTruth &c : record.crossings) {
         if (!c.detected) continue;
         const Int_t plane = beam.clusters.FindPlane(c.family, c.detector);
         ASSERT_GE(plane, 0);
         ++crossings;
         double d;
         const TKaCluster *cl = Nearest(beam.clusters, plane, c.u, c.v, d);
         if (!cl) continue;
         if (beam.clusters.IsStripPlane(plane)) {
            if (d > 0.3) continue;
            ++found;
            const double r = cl->GetMeasured() - (beam.clusters.MeasuresV(plane) ? c.v : c.u);
            all.Add(r);
            // Charge shared by the cloud: the crossing gave the two strips
            // beside it more than the cross-talk alone would.
            if (cl->GetSize() >= 2 && cl->GetEta() > 0.15 && cl->GetEta() < 0.85) shared.Add(r);
         } else {
            if (d > 3) continue;
            ++found;
            pads.Add(d);
         }
         // Space through the placement: the cluster's point lies where the
         // crossing's plane coordinates put it, along the unmeasured axis too
         // for pads.
         if (!beam.clusters.IsStripPlane(plane)) {
            const double ds = std::hypot(cl->GetX() - c.x, cl->GetY() - c.y);
            worstSpace = std::max(worstSpace, std::fabs(ds - d));
            ++spaceChecked;
            EXPECT_NEAR(cl->GetZ(), c.z, 1e-9);
         }
      }
   });
   std::printf("strip residuals: mean %.3f um, rms %.2f um over %.0f clusters; shared charge: rms %.2f um over %.0f; "
               "%lld of %lld crossings found; pads: mean distance %.3f mm; worst space mismatch %.2e mm\n",
               1000 * all.Mean(), 1000 * all.Rms(), all.n, 1000 * shared.Rms(), shared.n, found, crossings,
               pads.Mean(), worstSpace);
   EXPECT_GT(found, 0.99 * crossings);
   EXPECT_LT(std::fabs(all.Mean()), 0.001);
   EXPECT_LT(all.Rms(), 0.1 / std::sqrt(12.0) * 1.05);
   ASSERT_GT(shared.n, 100);
   EXPECT_LT(shared.Rms(), 0.1 / std::sqrt(12.0));
   EXPECT_LT(worstSpace, 1e-9);
   EXPECT_GT(spaceChecked, 0);
}

// With a cloud of 30 um every crossing shares its charge, and the charge-
// weighted centre is pulled towards the strips' centres; the eta table of the
// run's own clusters takes that out. 4000 records: the mean is known to
// 0.2 um, and eta must do better than the centre of charge. The channels clip
// as `analyse` sets them: a clipped strip (3% of the clusters) moves eta by up
// to half a pitch through the table (18-25 um rms, 5-6 um by the centre of
// charge), so clipped clusters keep their centre of charge and stay out of
// the table; with them corrected the rms of eta went from 5.0 to 5.9 um over
// seeds (that of the others 4.2 um on every seed), beyond the centre of
// charge's 5.5 on some.
TEST(ClusterTruth, EtaCorrectionImprovesSharedCharge)
{
   for (std::uint64_t seed : {34, 35, 36, 37}) {
      SCOPED_TRACE(seed);
      norrik::RunSimulation sim;
      sim.seed = 33;
      SimulatedBeam beam(NORRIK_SAMPLE_SETUP, sim);
      beam.clusters.SetClipping(7, norrik::ClippingRaw(7));
      sim.records = 4000;
      sim.seed = seed;
      sim.physics.cloud = norrik::PlaneSetting(0.03);
      beam.Signal(sim);
      long long clippedCorrected = 0;
      auto residuals = [&](Moments &m, long long &corrected) {
         ForNearestStripClusters(beam, [&](const norrik::RecordTruth &, const norrik::CrossingTruth &c, Int_t plane,
                                           const TKaCluster &cl) {
            if (cl.GetSize() < 2) return;
            m.Add(cl.GetMeasured() - (beam.clusters.MeasuresV(plane) ? c.v : c.u));
            corrected += cl.HasFlag(TKaCluster::kEtaCorrected);
            clippedCorrected += cl.HasFlag(TKaCluster::kEtaCorrected) && cl.HasFlag(TKaCluster::kClipped);
         });
      };
      Moments cog, eta;
      long long none = 0, corrected = 0;
      residuals(cog, none);
      EXPECT_EQ(beam.clusters.BuildEta(2000), 4);
      residuals(eta, corrected);
      std::printf("seed %llu, 30 um cloud, clusters of 2 or more strips: centre of charge mean %.3f um rms %.2f um; "
                  "eta mean %.3f um rms %.2f um (%lld of %.0f corrected)\n",
                  (unsigned long long)seed, 1000 * cog.Mean(), 1000 * cog.Rms(), 1000 * eta.Mean(), 1000 * eta.Rms(),
                  corrected, eta.n);
      EXPECT_EQ(none, 0);
      EXPECT_EQ(clippedCorrected, 0);
      EXPECT_GT(corrected, 0.9 * eta.n);
      EXPECT_LT(std::fabs(eta.Mean()), 0.001);
      EXPECT_LT(eta.Rms(), cog.Rms());
   }
}

// The telescope's one-byte channels clip 255 - pedestal - common mode counts
// above zero (about 215): a Landau tail (4% of seeds at a peak of 60) goes
// beyond. A cluster is flagged clipped when a strip of its crossing took a
// true charge beyond that by five noise widths (2 counts each), and not when
// every strip stayed short of it by as much; the flag is off without the
// clipping set, and a flagged cluster is an error class of its own.
TEST(ClusterTruth, ClustersWithAStripBeyondTheRawRangeAreFlaggedClipped)
{
   norrik::RunSimulation sim;
   sim.seed = 35;
   SimulatedBeam beam(NORRIK_SAMPLE_SETUP, sim);
   sim.records = 4000;
   sim.seed = 36;
   sim.physics.cloud = norrik::PlaneSetting(0.03);
   beam.Signal(sim);
   long long clipped = 0, beyond = 0, within = 0, wrong = 0, flaggedWithout = 0;
   auto count = [&](bool clipping) {
      beam.clusters.SetClipping(7, clipping ? 255 : 0);
      EXPECT_EQ(beam.clusters.GetClipping(7), clipping ? 255 : 0);
      ForNearestStripClusters(beam, [&](const norrik::RecordTruth &record, const norrik::CrossingTruth &c, Int_t plane,
                                        const TKaCluster &cl) {
         const bool flagged = cl.HasFlag(TKaCluster::kClipped);
         if (!clipping) {
            flaggedWithout += flagged;
            return;
         }
         // The strip of most true charge beside the clip level of its channel.
         const TKaDetCalib *calib = beam.processor.GetDetCalib(plane);
         double over = -1e30;
         for (int s = c.firstShare; s < c.firstShare + c.shares; ++s) {
            const norrik::ChannelCharge &share = record.shares[s];
            const double level = 255 - beam.processor.GetPedestal(plane, share.channel) -
                                 beam.processor.GetCommonMode(plane, calib->GetChip(share.channel));
            over = std::max(over, share.charge - level);
         }
         clipped += flagged;
         if (over > 10) ++beyond, wrong += !flagged;
         if (over < -10) ++within, wrong += flagged;
         if (flagged) {
            EXPECT_EQ(TKaTrackFinder::ErrorClass(cl), TKaTrackFinder::kErrorClasses - 1);
         }
      });
   };
   count(false);
   count(true);
   std::printf("clipped clusters %lld; crossings beyond the range %lld, within it %lld, flagged otherwise %lld\n",
               clipped, beyond, within, wrong);
   EXPECT_EQ(flaggedWithout, 0);
   EXPECT_GT(beyond, 100);
   EXPECT_GT(within, 10000);
   EXPECT_EQ(wrong, 0);
}
