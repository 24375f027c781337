// norrik::AnalysisJob on a simulated six-plane run against its truth: the
// tracks it fits with the resolutions it learns from its own residuals, seen
// through the job's hook for every record's tracks.

#include "Analysis.h"
#include "AnalysisJob.h"
#include "PullMoments.h"
#include "SimulatedBeam.h"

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
// one resolution per plane learnt from the residuals: the staggered planes'
// errors are correlated, -0.08 and -0.11 between neighbours, which widens the
// residuals but not the tracks) and 68% +- 3% within one error (75%: the
// errors differ by cluster class; TrackTruthTest sets the class resolutions
// from the truth).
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
   job.onTracks = [&](long long record, const TKaClusterFinder &, const TKaTrackFinder &finder) {
      PullsOfRecord(run.truth.records[record - 1], finder, pulls[record]);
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
   EXPECT_NEAR(chi2.Mean(), 1.0, 0.1);
}
