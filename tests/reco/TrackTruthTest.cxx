// Tracks of simulated runs against the true tracks: pulls of the fitted
// parameters, chi-square, several tracks per record, predictions at planes
// left out of the fit, records without a track.

#include "PullMoments.h"
#include "SimulatedBeam.h"

#include "TKaCluster.h"
#include "TKaTrack.h"
#include "TKaTrackFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using KaTesting::SimulatedBeam;

namespace {

using Moments = KaTesting::PullMoments;

// The resolution of each error class of clusters, as the spread of its
// clusters about the true crossings over the pitch, pooled over the planes
// (one pass over the run); set on every telescope plane as that over its pitch.
void ResolutionsFromTruth(SimulatedBeam &beam)
{
   std::vector<Moments> res(TKaTrackFinder::kErrorClasses);
   beam.Reconstruct([&](const norrik::RecordTruth &record) {
      for (const norrik::CrossingTruth &c : record.crossings) {
         const Int_t k = beam.clusters.FindPlane(c.family, c.detector);
         if (!c.detected || !beam.clusters.IsStripPlane(k)) continue;
         const double truth = beam.clusters.MeasuresV(k) ? c.v : c.u;
         const double pitch = beam.clusters.GetPitch(k);
         for (Int_t i = 0; i < beam.clusters.GetNClusters(k); ++i) {
            const TKaCluster *cluster = beam.clusters.GetCluster(k, i);
            const double r = cluster->GetMeasured() - truth;
            if (std::fabs(r) < 0.2) res[TKaTrackFinder::ErrorClass(*cluster)].Add(r / pitch);
         }
      }
   });
   for (Int_t k = 0; k < beam.clusters.GetNPlanes(); ++k) {
      if (!beam.clusters.IsStripPlane(k)) continue;
      for (Int_t e = 0; e < TKaTrackFinder::kErrorClasses; ++e)
         if (res[e].n > 50) beam.tracks.SetResolution(k, e, beam.clusters.GetPitch(k) * std::sqrt(res[e].sum2 / res[e].n));
   }
}

struct Pulls {
   Moments par[4];
   Moments chi2ndf;
   long long truths = 0, matched = 0, tracks = 0;
};

// The pulls of the tracks matched to true tracks (their x and y at z = 0
// within 0.3 mm).
Pulls MeasurePulls(SimulatedBeam &beam)
{
   Pulls p;
   beam.Reconstruct([&](const norrik::RecordTruth &record) {
      p.tracks += beam.tracks.GetNTracks();
      for (size_t t = 0; t < record.tracks.size(); ++t) {
         const norrik::TrackTruth &truth = record.tracks[t];
         // Only tracks seen by every telescope plane.
         int seen = 0, planes = 0;
         for (const norrik::CrossingTruth &c : record.crossings)
            if (c.track == int(t) && c.family == 7) ++planes, seen += c.detected;
         if (seen < planes || planes == 0) continue;
         ++p.truths;
         const double x0 = truth.x0 - truth.tx * truth.z0, y0 = truth.y0 - truth.ty * truth.z0;
         const double trueParameter[4] = {x0, truth.tx, y0, truth.ty};
         for (Int_t i = 0; i < beam.tracks.GetNTracks(); ++i) {
            const TKaTrack *track = beam.tracks.GetTrack(i);
            if (std::hypot(track->GetX0() - x0, track->GetY0() - y0) > 0.3) continue;
            ++p.matched;
            for (int k = 0; k < 4; ++k)
               p.par[k].Add((track->GetParameter(k) - trueParameter[k]) / track->GetError(k));
            if (track->GetNdf() > 0) p.chi2ndf.Add(track->GetChi2Ndf());
            break;
         }
      }
   });
   return p;
}

void Report(const char *what, const Pulls &p)
{
   static const char *names[4] = {"x0", "tx", "y0", "ty"};
   std::printf("%s: %lld of %lld true tracks matched (%lld tracks found);", what, p.matched, p.truths, p.tracks);
   for (int k = 0; k < 4; ++k)
      std::printf(" %s pull mean %.3f width %.3f within 1: %.1f%%;", names[k], p.par[k].Mean(), p.par[k].Width(),
                  100 * p.par[k].Within());
   std::printf(" chi2/ndf mean %.3f over %.0f\n", p.chi2ndf.Mean(), p.chi2ndf.n);
}

} // namespace

// 3000 tracks: a pull width is known to 1/sqrt(2 * 3000) = 1.3%, so the
// 5% allowed is 3.9 standard errors; the fraction within one error to
// sqrt(0.68 * 0.32 / 3000) = 0.85%, the 3% allowed 3.5 of them. On the six
// planes chi2/ndf (ndf 2) has a spread of 1 per track, its mean one of
// 1/sqrt(3000) = 0.018: the 0.1 allowed is 5.5 standard errors.
TEST(TrackTruth, PullsOnBothSetupsAndChiSquareOnSixPlanes)
{
   for (const std::string &setup : {std::string(NORRIK_SAMPLE_SETUP), std::string(NORRIK_SAMPLE_SETUP) + "/six-plane"}) {
      SCOPED_TRACE(setup);
      norrik::RunSimulation sim;
      sim.seed = 41;
      SimulatedBeam beam(setup, sim);
      sim.records = 3000;
      sim.seed = 42;
      // Charge shared between strips on every crossing: the errors then come
      // from the noise, not from a digitisation that repeats from plane to plane.
      sim.physics.cloud = norrik::PlaneSetting(0.03);
      // The beam spot within the telescope's 25.6 mm.
      sim.physics.spot = 4;
      sim.physics.spotGiven = true;
      beam.Signal(sim);
      ResolutionsFromTruth(beam);
      const Pulls p = MeasurePulls(beam);
      Report(setup.c_str(), p);
      EXPECT_GT(p.matched, 0.99 * p.truths);
      for (const Moments &m : p.par) {
         EXPECT_NEAR(m.Width(), 1.0, 0.05);
         EXPECT_NEAR(m.Within(), 0.68, 0.03);
         EXPECT_NEAR(m.Mean(), 0.0, 4 / std::sqrt(m.n));
      }
      if (setup != NORRIK_SAMPLE_SETUP) {
         ASSERT_GT(p.chi2ndf.n, 1000);
         EXPECT_NEAR(p.chi2ndf.Mean(), 1.0, 0.1);
      }
   }
}
