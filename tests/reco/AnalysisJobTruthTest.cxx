// norrik::AnalysisJob on a simulated six-plane run against its truth: the
// resolutions it learns per plane and cluster class from its own residuals
// give track pulls and a chi-square as the truth demands.

#include "AnalysisJob.h"
#include "Analysis.h"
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

struct Moments {
   double n = 0, sum = 0, sum2 = 0, within = 0;
   void Add(double pull)
   {
      n += 1, sum += pull, sum2 += pull * pull;
      within += std::fabs(pull) < 1;
   }
   double Mean() const { return n ? sum / n : 0; }
   double Width() const { return n > 1 ? std::sqrt(std::max(0.0, sum2 / n - Mean() * Mean())) : 0; }
   double Within() const { return n ? within / n : 0; }
};

// A pedestal run calibrated by the pedestal job and a signal run with its
// truth kept, both on the set-up, in a scratch folder.
struct CalibratedRun {
   KaTesting::ScratchFolder folder{"analysisjob"};
   KaTesting::KeptTruth truth;
   std::string signal, calibration;

   CalibratedRun(const std::string &setup, norrik::RunSimulation sim)
   {
      std::string error;
      norrik::RunSimulation ped = sim;
      ped.setupFolder = setup;
      ped.kind = norrik::RunSimulation::kPedestalRun;
      ped.records = 500;
      ped.seed = sim.seed + 1000;
      ped.outputFile = folder.File("ped.raw");
      KaTesting::KeptTruth pedTruth;
      ped.truth = &pedTruth;
      EXPECT_TRUE(ped.Run(error)) << error;
      norrik::PedestalJob job;
      job.rawFile = ped.outputFile;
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

} // namespace

TEST(AnalysisJobTruth, ResolutionsPerClassFromTheRunGivePullsOfWidthOne)
{
   const std::string setup = std::string(NORRIK_SAMPLE_SETUP) + "/six-plane";
   norrik::RunSimulation sim;
   sim.records = 18000;
   sim.seed = 42;
   sim.physics.cloud = norrik::PlaneSetting(0.03);
   sim.physics.spot = 4;
   sim.physics.spotGiven = true;
   CalibratedRun run(setup, sim);

   norrik::AnalysisJob job;
   job.rawFile = run.signal;
   job.setupFolder = setup;
   job.calibrationFile = run.calibration;
   job.outputFile = run.folder.File("analysis.root");
   // Pulls per record, kept until the record the resolutions were last set at is known.
   std::map<long long, std::vector<std::array<double, 5>>> pulls;
   std::vector<std::vector<Moments>> trueRes(8, std::vector<Moments>(TKaTrackFinder::kErrorClasses));
   job.onTracks = [&](long long record, const TKaClusterFinder &clusters, const TKaTrackFinder &finder) {
      const norrik::RecordTruth &truth = run.truth.records[record - 1];
      if (record > 5000)
      for (const norrik::CrossingTruth &c : truth.crossings) {
         const Int_t k = clusters.FindPlane(c.family, c.detector);
         if (!c.detected || !clusters.IsStripPlane(k)) continue;
         const double t = clusters.MeasuresV(k) ? c.v : c.u;
         for (Int_t i = 0; i < clusters.GetNClusters(k); ++i) {
            const TKaCluster *cluster = clusters.GetCluster(k, i);
            const double r = cluster->GetMeasured() - t;
            if (std::fabs(r) < 0.2) trueRes[k][TKaTrackFinder::ErrorClass(*cluster)].Add(r*1000);
         }
      }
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
            std::array<double, 5> p;
            for (int k = 0; k < 4; ++k) p[k] = (track.GetParameter(k) - trueParameter[k]) / track.GetError(k);
            p[4] = track.GetNdf() > 0 ? track.GetChi2Ndf() : -1;
            pulls[record].push_back(p);
            break;
         }
      }
   };
   std::string error;
   testing::internal::CaptureStdout();
   const bool ok = job.Run(error);
   testing::internal::GetCapturedStdout();
   ASSERT_TRUE(ok) << error;
   job.Report(stdout);
   for (int k = 0; k < 8; ++k) { std::printf("plane %d:", k); for (int e = 0; e < 11; ++e) std::printf(" %.1f,%+.1f/%.1f(%.0f)", trueRes[k][e].Width(), trueRes[k][e].Mean(), job.planes[k].classResolution.empty() ? 0 : 1000*job.planes[k].classResolution[e], trueRes[k][e].n); std::printf("\n"); }
   //ASSERT_GT(job.classResolutionsFrom, 0);
   Moments par[4], chi2;
   for (auto it = pulls.upper_bound(std::max(job.classResolutionsFrom, job.resolutionsFrom)); it != pulls.end(); ++it)
      for (const auto &p : it->second) {
         for (int k = 0; k < 4; ++k) par[k].Add(p[k]);
         if (p[4] >= 0) chi2.Add(p[4]);
      }
   static const char *names[4] = {"x0", "tx", "y0", "ty"};
   for (int k = 0; k < 4; ++k)
      std::printf("%s: pull mean %.3f width %.3f within 1: %.1f%% of %.0f\n", names[k], par[k].Mean(), par[k].Width(),
                  100 * par[k].Within(), par[k].n);
   std::printf("chi2/ndf mean %.3f over %.0f\n", chi2.Mean(), chi2.n);
   for (const Moments &m : par) {
      ASSERT_GT(m.n, 2500);
      EXPECT_NEAR(m.Width(), 1.0, 0.05);
      EXPECT_NEAR(m.Within(), 0.68, 0.03);
      EXPECT_NEAR(m.Mean(), 0.0, 4 / std::sqrt(m.n));
   }
   EXPECT_NEAR(chi2.Mean(), 1.0, 0.1);
}
