// norrik::AnalysisJob on a simulated six-plane run against its truth: the
// tracks it fits with the resolutions it learns from its own residuals, seen
// through the job's hook for every record's tracks.

#include "Analysis.h"
#include "AnalysisJob.h"
#include "PullMoments.h"
#include "SimulatedBeam.h"

#include "TKaCluster.h"
#include "TKaClusterFinder.h"
#include "TKaTrack.h"
#include "TKaTrackFinder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using Moments = KaTesting::PullMoments;

// A pedestal run calibrated by the pedestal job and a signal run with its
// truth kept, both on the set-up, in a scratch folder.
struct CalibratedRun {
   KaTesting::ScratchFolder folder{"analysisjob"};
   KaTesting::KeptTruth truth;
   std::string signal, calibration;

   CalibratedRun(const std::string &setup, norrik::RunSimulation sim)
   {
      std::string error;
      norrik::RunSimulation pedestal = sim;
      pedestal.setupFolder = setup;
      pedestal.kind = norrik::RunSimulation::kPedestalRun;
      pedestal.records = 500;
      pedestal.seed = sim.seed + 1000;
      pedestal.outputFile = folder.File("ped.raw");
      KaTesting::KeptTruth pedestalTruth;
      pedestal.truth = &pedestalTruth;
      EXPECT_TRUE(pedestal.Run(error)) << error;
      norrik::PedestalJob job;
      job.rawFile = pedestal.outputFile;
      job.setupFolder = setup;
      job.outputFolder = folder.Path();
      EXPECT_TRUE(job.Run(error)) << error;
      calibration = job.calibrationFile;
      sim.setupFolder = setup;
      sim.kind = norrik::RunSimulation::kSignalRun;
      sim.run = 2;
      sim.outputFile = signal = folder.File("sig.raw");
      sim.truth = &truth;
      EXPECT_TRUE(sim.Run(error)) << error;
   }
};

// The pulls of the fitted track parameters (x0, tx, y0, ty) and chi-square per
// degree of freedom of a track matched to a true track seen by every telescope
// plane (x and y at z = 0 within 0.3 mm).
using TrackPulls = std::array<double, 5>;

void PullsOfRecord(const norrik::RecordTruth &truth, const TKaTrackFinder &finder, std::vector<TrackPulls> &pulls)
{
   for (size_t t = 0; t < truth.tracks.size(); ++t) {
      int seen = 0, planes = 0;
      for (const norrik::CrossingTruth &c : truth.crossings)
         if (c.track == int(t) && c.family == 7) ++planes, seen += c.detected;
      if (seen < planes || planes == 0) continue;
      const norrik::TrackTruth &tt = truth.tracks[t];
      const double x0 = tt.x0 - tt.tx * tt.z0, y0 = tt.y0 - tt.ty * tt.z0;
      const double trueParameter[4] = {x0, tt.tx, y0, tt.ty};
      for (int i = 0; i < finder.GetNTracks(); ++i) {
         const TKaTrack &track = *finder.GetTrack(i);
         if (std::hypot(track.GetX0() - x0, track.GetY0() - y0) > 0.3) continue;
         TrackPulls p;
         for (int k = 0; k < 4; ++k) p[k] = (track.GetParameter(k) - trueParameter[k]) / track.GetError(k);
         p[4] = track.GetNdf() > 0 ? track.GetChi2Ndf() : -1;
         pulls.push_back(p);
         break;
      }
   }
}


// A track through every telescope plane kept with its clusters' measured
// coordinates, error classes and errors against the true crossings.
struct KeptTrack {
   std::vector<double> measured, error;
   std::vector<int> errorClass; // -1: no cluster on the plane
};

bool KeepTrack(const norrik::RecordTruth &truth, const TKaClusterFinder &clusters, const TKaTrackFinder &finder,
               const TKaTrack &track, KeptTrack &kept)
{
   const int n = finder.GetNPlanes();
   kept.measured.assign(n, 0), kept.error.assign(n, 0), kept.errorClass.assign(n, -1);
   for (int k = 0; k < n; ++k) {
      if (!finder.IsTelescope(k)) continue;
      if (track.GetCluster(k) < 0) return false;
      const TKaCluster &cluster = *clusters.GetCluster(k, track.GetCluster(k));
      double nearest = 1e9;
      for (const norrik::CrossingTruth &c : truth.crossings)
         if (c.detected && clusters.FindPlane(c.family, c.detector) == k) {
            const double r = cluster.GetMeasured() - (clusters.MeasuresV(k) ? c.v : c.u);
            if (std::fabs(r) < std::fabs(nearest)) nearest = r;
         }
      if (std::fabs(nearest) > 0.2) return false;
      kept.measured[k] = cluster.GetMeasured(), kept.error[k] = nearest;
      kept.errorClass[k] = TKaTrackFinder::ErrorClass(cluster);
   }
   return true;
}

// With each class's spread about the truth (pooled over the planes) as its
// resolution: the width of the unbiased residuals' pulls per plane and class,
// and the correlation of the errors of every two planes.
void ShowResidualsOfTheTrueResolutions(const TKaTrackFinder &finder, const std::vector<KeptTrack> &kept)
{
   const int n = finder.GetNPlanes(), classes = TKaTrackFinder::kErrorClasses;
   std::vector<Moments> spread(classes);
   for (const KeptTrack &t : kept)
      for (int k = 0; k < n; ++k)
         if (t.errorClass[k] >= 0) spread[t.errorClass[k]].Add(t.error[k]);
   std::fprintf(stderr, "class spread about the truth (um):");
   for (int c = 0; c < classes; ++c) std::fprintf(stderr, " %d: %.1f", c, 1000 * std::sqrt(spread[c].sum2 / std::max(spread[c].n, 1.0)));
   Moments all;
   for (const Moments &m : spread) all.n += m.n, all.sum2 += m.sum2;
   std::fprintf(stderr, "; all %.1f\nunbiased residual pull width by class with those:\n", 1000 * std::sqrt(all.sum2 / all.n));
   std::vector<double> sigma(n);
   for (int k = 0; k < n; ++k) {
      if (!finder.IsTelescope(k)) continue;
      std::vector<Moments> pull(classes);
      for (const KeptTrack &t : kept) {
         for (int j = 0; j < n; ++j)
            sigma[j] = t.errorClass[j] >= 0 ? std::sqrt(spread[t.errorClass[j]].sum2 / spread[t.errorClass[j]].n) : 0;
         double r, e;
         if (finder.UnbiasedResidual(t.measured.data(), sigma.data(), k, r, e))
            pull[t.errorClass[k]].Add(r / std::hypot(sigma[k], e));
      }
      std::fprintf(stderr, "plane %d (learnt %.1f um):", k, 1000 * finder.GetResolution(k));
      for (int c = 0; c < classes; ++c)
         if (pull[c].n > 0) std::fprintf(stderr, " %d: %.3f", c, pull[c].Width());
      std::fprintf(stderr, "\n");
   }
   std::fprintf(stderr, "correlation of the planes' errors:\n");
   for (int a = 0; a < n; ++a) {
      if (!finder.IsTelescope(a)) continue;
      for (int b = 0; b < n; ++b) {
         if (!finder.IsTelescope(b)) continue;
         double ab = 0, aa = 0, bb = 0;
         for (const KeptTrack &t : kept) ab += t.error[a] * t.error[b], aa += t.error[a] * t.error[a], bb += t.error[b] * t.error[b];
         std::fprintf(stderr, " %6.3f", ab / std::sqrt(aa * bb));
      }
      std::fprintf(stderr, "\n");
   }
}

} // namespace

// 30000 records: the eta table is made again after 20000, the resolutions
// learnt again after that, and the tracks of the ~7000 records after them
// count. chi2/ndf (ndf 2) has a spread of 1 per track, its mean one of 0.013:
// the 0.1 allowed is 7.7 of them (0.946-1.035 over seeds 42-45).
// Shown, not held: the pull means are set less by the tracks (1/sqrt(n) =
// 0.011) than by the eta table, whose statistical error moves a plane's
// positions by pitch sqrt(F (1 - F) / N) at a point F of the table (0.4 um at
// F = 0.5 from 16000 clusters, 0.08 of the 4.9 um resolution): means 0.005 to
// 0.098 over seeds 42-45, 0.197 and -0.127 in y with the table of the first
// 5000 records alone. Not met yet: pull widths 1.0 +- 0.05 (0.92-0.98 with the
// one resolution per plane learnt from the residuals) and 68% +- 3% within one
// error (75%: the errors differ by cluster class; TrackTruthTest sets the
// class resolutions from the truth). The residuals cannot give the class
// resolutions on this set-up: a projection's three planes give one residual
// per track, and the errors of the two planes 2 cm apart are correlated
// (-0.08 and -0.11, shown), by class: with the truth's class resolutions the
// residual pulls of evenly shared clusters are 0.88-0.95 wide on those
// planes, of single strips and uneven sharing 1.01-1.09, so resolutions that
// make every class's residual pulls 1 move the classes apart from the truth
// (the evenly shared to about half of it) and the tracks' pulls to 1.2-1.4.
// The kept measurements' unbiased residuals (the learner's input) are held
// equal to the tracks' own.
TEST(AnalysisJobTruth, ChiSquareOfTheTracksIsOneOnSixPlanes)
{
   const std::string setup = std::string(NORRIK_SAMPLE_SETUP) + "/six-plane";
   norrik::RunSimulation sim;
   sim.records = 30000;
   sim.seed = 42;
   // Charge shared between strips on every crossing, the beam within the telescope.
   sim.physics.cloud = norrik::PlaneSetting(0.03);
   sim.physics.spot = 4;
   sim.physics.spotGiven = true;
   CalibratedRun run(setup, sim);

   norrik::AnalysisJob job;
   job.rawFile = run.signal;
   job.setupFolder = setup;
   job.calibrationFile = run.calibration;
   job.outputFile = run.folder.File("analysis.root");
   std::map<long long, std::vector<TrackPulls>> pulls; // by record, until the last learnt is known
   std::vector<KeptTrack> kept;
   double worstResidual = 0; // of kept measurements against the track's own
   job.onTracks = [&](long long record, const TKaClusterFinder &clusters, const TKaTrackFinder &finder) {
      const norrik::RecordTruth &truth = run.truth.records[record - 1];
      PullsOfRecord(truth, finder, pulls[record]);
      if (record <= norrik::AnalysisJob::kEtaRebuildRecords) return;
      for (int t = 0; t < finder.GetNTracks(); ++t) {
         KeptTrack track;
         if (!KeepTrack(truth, clusters, finder, *finder.GetTrack(t), track)) continue;
         std::vector<double> error(finder.GetNPlanes(), 0);
         for (int k = 0; k < finder.GetNPlanes(); ++k)
            if (track.errorClass[k] >= 0) error[k] = finder.GetError(k, *clusters.GetCluster(k, finder.GetTrack(t)->GetCluster(k)));
         for (int k = 0; k < finder.GetNPlanes(); ++k) {
            double r, e, keptR, keptE;
            if (!finder.UnbiasedResidual(*finder.GetTrack(t), k, r, e)) continue;
            if (!finder.UnbiasedResidual(track.measured.data(), error.data(), k, keptR, keptE)) worstResidual = 1;
            worstResidual = std::max({worstResidual, std::fabs(keptR - r), std::fabs(keptE - e)});
         }
         kept.push_back(track);
      }
      if (record == sim.records) ShowResidualsOfTheTrueResolutions(finder, kept);
   };
   std::string error;
   testing::internal::CaptureStdout(); // the library's messages
   const bool ok = job.Run(error);
   testing::internal::GetCapturedStdout();
   ASSERT_TRUE(ok) << error;
   EXPECT_EQ(job.etaRebuiltPlanes, 6);
   ASSERT_GT(job.resolutionsFrom, norrik::AnalysisJob::kEtaRebuildRecords);

   Moments par[4], chi2;
   for (auto it = pulls.upper_bound(job.resolutionsFrom); it != pulls.end(); ++it)
      for (const TrackPulls &p : it->second) {
         for (int k = 0; k < 4; ++k) par[k].Add(p[k]);
         if (p[4] >= 0) chi2.Add(p[4]);
      }
   static const char *names[4] = {"x0", "tx", "y0", "ty"};
   for (int k = 0; k < 4; ++k)
      std::printf("%s: pull mean %.3f width %.3f within 1: %.1f%% of %.0f\n", names[k], par[k].Mean(),
                  par[k].Width(), 100 * par[k].Within(), par[k].n);
   std::printf("chi2/ndf mean %.3f over %.0f\n", chi2.Mean(), chi2.n);
   ASSERT_GT(chi2.n, 6000);
   EXPECT_GT(kept.size(), 9000u);
   EXPECT_LT(worstResidual, 1e-9); // mm
   EXPECT_NEAR(chi2.Mean(), 1.0, 0.1);
}
