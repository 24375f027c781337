// norrik::AnalysisJob on a simulated six-plane run against its truth: the
// tracks it fits with the resolutions it learns from its own residuals, seen
// through the job's hook for every record's tracks.

#include "Analysis.h"
#include "AnalysisJob.h"
#include "PullMoments.h"
#include "SimulatedBeam.h"

#include "TFile.h"
#include "TH1.h"
#include "TKaCluster.h"
#include "TKaClusterFinder.h"
#include "TKaTrack.h"
#include "TKaTrackFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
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
// coordinates, error classes, S/N and errors against the true crossings.
struct KeptTrack {
   std::vector<double> measured, error, sn;
   std::vector<int> errorClass; // -1: no cluster on the plane
};

bool KeepTrack(const norrik::RecordTruth &truth, const TKaClusterFinder &clusters, const TKaTrackFinder &finder,
               const TKaTrack &track, KeptTrack &kept)
{
   const int n = finder.GetNPlanes();
   kept.measured.assign(n, 0), kept.error.assign(n, 0), kept.sn.assign(n, 0), kept.errorClass.assign(n, -1);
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
      kept.measured[k] = cluster.GetMeasured(), kept.error[k] = nearest, kept.sn[k] = cluster.GetSN();
      kept.errorClass[k] = TKaTrackFinder::ErrorClass(cluster);
   }
   return true;
}

// Per error class (pooled over the planes) the spread of the clusters about
// the truth beside the learnt errors' root mean square, and the correlation
// of the errors of every two planes.
void ShowLearntAgainstTrueErrors(const TKaTrackFinder &finder, const std::vector<KeptTrack> &kept)
{
   const int n = finder.GetNPlanes(), classes = TKaTrackFinder::kErrorClasses;
   std::vector<Moments> spread(classes), learnt(classes);
   for (const KeptTrack &t : kept)
      for (int k = 0; k < n; ++k) {
         const int c = t.errorClass[k];
         if (c < 0) continue;
         spread[c].Add(t.error[k]);
         learnt[c].Add(std::sqrt(std::pow(finder.GetResolution(k, c), 2) + finder.GetNoiseTerm(k, c) / std::pow(t.sn[k], 2)));
      }
   std::fprintf(stderr, "class: spread about the truth / learnt error (um, rms):");
   for (int c = 0; c < classes; ++c)
      if (spread[c].n > 0)
         std::fprintf(stderr, " %d: %.1f/%.1f", c, 1000 * std::sqrt(spread[c].sum2 / spread[c].n),
                      1000 * std::sqrt(learnt[c].sum2 / learnt[c].n));
   std::fprintf(stderr, "\ncorrelation of the planes' errors:\n");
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

// What the job reports.
std::string ReportOf(const norrik::AnalysisJob &job)
{
   char *text = nullptr;
   size_t size = 0;
   FILE *report = open_memstream(&text, &size);
   job.Report(report);
   std::fclose(report);
   const std::string reported(text, size);
   std::free(text);
   return reported;
}

} // namespace

// 60000 records: the eta table is made again after 20000, the resolutions
// learnt again after that (one per class of clusters and a term that goes
// with 1 / (S/N)^2, from 10000 tracks), and the ~30000 tracks of the records
// after them count. A pull width is known to 1/sqrt(2 * 30000) = 0.4%, the
// 5% allowed is 12 of that; the share within one error to
// sqrt(0.68 * 0.32 / 30000) = 0.27%, the 3% allowed 11 of that; chi2/ndf
// (ndf 2) has a spread of 1 per track, its mean one of 0.006, the 0.1 allowed
// 17 of that. Over seeds 42-51: widths 0.981-1.037, within one error
// 66.3-69.5%, chi2/ndf 0.984-1.025 (the spread from seed to seed is the
// learnt resolutions' more than the pulls'; clipped clusters keep their
// centre of charge, 5 um from the truth, where eta put them 20 um off and
// made the tails).
// Shown, not held: the pull means are set less by the tracks (1/sqrt(n) =
// 0.006) than by the eta table, whose statistical error moves a plane's
// positions by pitch sqrt(F (1 - F) / N) at a point F of the table (0.4 um at
// F = 0.5 from 16000 clusters, 0.1-0.2 of the evenly shared clusters' 2-4 um):
// means up to 0.18.
// The kept measurements' unbiased residuals are held equal to the tracks'
// own, and a kept measurement moved moves a residual by its mix (the
// learner's inputs). The written chi-square histogram holds the tracks fitted
// with the learnt resolutions alone, as the report says.
TEST(AnalysisJobTruth, PullsAndChiSquareOfTheTracksWithTheLearntResolutionsOnSixPlanes)
{
   const std::string setup = std::string(NORRIK_SAMPLE_SETUP) + "/six-plane";
   norrik::RunSimulation sim;
   sim.records = 60000;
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
   std::vector<int> withChi2(sim.records + 1, 0); // tracks with a degree of freedom, by record
   double worstResidual = 0, worstMix = 0; // of kept measurements against the track's own
   job.onTracks = [&](long long record, const TKaClusterFinder &clusters, const TKaTrackFinder &finder) {
      const norrik::RecordTruth &truth = run.truth.records[record - 1];
      PullsOfRecord(truth, finder, pulls[record]);
      for (int t = 0; t < finder.GetNTracks(); ++t) withChi2[record] += finder.GetTrack(t)->GetNdf() > 0;
      if (record <= norrik::AnalysisJob::kEtaRebuildRecords) return;
      for (int t = 0; t < finder.GetNTracks(); ++t) {
         KeptTrack track;
         if (!KeepTrack(truth, clusters, finder, *finder.GetTrack(t), track)) continue;
         std::vector<double> error(finder.GetNPlanes(), 0);
         for (int k = 0; k < finder.GetNPlanes(); ++k)
            if (track.errorClass[k] >= 0) error[k] = finder.GetError(k, *clusters.GetCluster(k, finder.GetTrack(t)->GetCluster(k)));
         std::vector<double> mix(finder.GetNPlanes());
         for (int k = 0; k < finder.GetNPlanes(); ++k) {
            double r, e, keptR, keptE;
            if (!finder.UnbiasedResidual(*finder.GetTrack(t), k, r, e)) continue;
            if (!finder.UnbiasedResidual(track.measured.data(), error.data(), k, keptR, keptE)) worstResidual = 1;
            worstResidual = std::max({worstResidual, std::fabs(keptR - r), std::fabs(keptE - e)});
            if (!finder.ResidualMix(*finder.GetTrack(t), k, mix.data())) worstMix = 1;
            for (int j = 0; j < finder.GetNPlanes(); ++j) {
               if (track.errorClass[j] < 0 || j == k) continue;
               std::vector<double> moved = track.measured;
               moved[j] += 0.01;
               double movedR, movedE;
               if (!finder.UnbiasedResidual(moved.data(), error.data(), k, movedR, movedE)) worstMix = 1;
               worstMix = std::max(worstMix, std::fabs(keptR - movedR - 0.01 * mix[j]));
            }
         }
         kept.push_back(track);
      }
      if (record == sim.records) ShowLearntAgainstTrueErrors(finder, kept);
   };
   std::string error;
   testing::internal::CaptureStdout(); // the library's messages
   const bool ok = job.Run(error);
   testing::internal::GetCapturedStdout();
   ASSERT_TRUE(ok) << error;
   EXPECT_EQ(job.etaRebuiltPlanes, 6);
   ASSERT_GT(job.resolutionsFrom, norrik::AnalysisJob::kEtaRebuildRecords);
   // Learnt by class, and said so: one pitch, every class common enough for its own.
   ASSERT_EQ(job.classResolutions.size(), 1u);
   EXPECT_DOUBLE_EQ(job.classResolutions[0].pitch, 0.1);
   ASSERT_EQ(job.classResolutions[0].rms.size(), size_t(TKaTrackFinder::kErrorClasses));
   for (double rms : job.classResolutions[0].rms) EXPECT_GT(rms, 0);
   const std::string reported = ReportOf(job);
   EXPECT_NE(reported.find("analyse: cluster errors by class on the 0.100 mm pitch (1 strip; 2 strips, then 3 or more, "
                           "by charge shared from none to even; clipped): "),
             std::string::npos)
      << reported;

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
   // The written chi-square: the tracks fitted with the learnt resolutions alone.
   std::unique_ptr<TFile> file(TFile::Open(job.outputFile.c_str()));
   ASSERT_TRUE(file && file->IsOpen());
   auto *written = dynamic_cast<TH1 *>(file->Get("chi2ndf"));
   ASSERT_TRUE(written);
   long long after = 0;
   for (long long r = job.resolutionsFrom + 1; r <= sim.records; ++r) after += withChi2[r];
   EXPECT_EQ(written->GetEntries(), double(after));
   EXPECT_NEAR(written->GetMean(), 1.0, 0.1);
   EXPECT_NE(reported.find("analyse: track chi-square and residual histograms from record " +
                           std::to_string(job.resolutionsFrom + 1) + " on, with those resolutions\n"),
             std::string::npos);
   ASSERT_GT(chi2.n, 25000);
   EXPECT_GT(kept.size(), 30000u);
   EXPECT_LT(worstResidual, 1e-9); // mm
   EXPECT_LT(worstMix, 1e-9);      // mm
   for (const Moments &m : par) {
      EXPECT_NEAR(m.Width(), 1.0, 0.05);
      EXPECT_NEAR(m.Within(), 0.68, 0.03);
   }
   EXPECT_NEAR(chi2.Mean(), 1.0, 0.1);
}

// Runs that end where an eta table would be made: a table is made only when a
// record follows it, and the report names the table only then. On the run of
// 20000 records the first table is the cumulative eta distribution of the
// first 5000 records' clusters without a clipped strip (a clipped seed pulls
// eta towards even sharing: with them in, the others' positions in each half
// of eta lay 0.25 um further out, about 1.0 um instead of 0.75 from the
// truth, on every plane and seed), and its positions (records 5001-20000,
// ~13000 eta-corrected clusters on a plane) hold against the truth: the mean
// residual of a plane is set by the table's statistics, pitch / sqrt(12 N)
// over the N clusters it was made from (0.44 um from ~4300) and the
// clusters' own spread over sqrt(n) (0.05 um); 4 of that is allowed on every
// plane. Over seeds 42-51 the means are -0.75 to 0.87 um, rms 0.36 um. The
// rebuilt table is checked against its clusters likewise.
TEST(AnalysisJobTruth, EtaTablesAreMadeWhenARecordFollowsAndTheFirstHoldsAgainstTheTruth)
{
   using Job = norrik::AnalysisJob;
   struct Case {
      long long records;
      int etaPlanes, rebuiltPlanes;
   };
   const Case cases[] = {
      {Job::kEtaRecords, 0, 0},
      {Job::kEtaRebuildRecords, 6, 0},
      {Job::kEtaRebuildRecords + 1, 6, 6},
   };
   const std::string setup = std::string(NORRIK_SAMPLE_SETUP) + "/six-plane";
   for (const Case &c : cases) {
      SCOPED_TRACE(c.records);
      norrik::RunSimulation sim;
      sim.records = c.records;
      sim.seed = 42;
      sim.physics.cloud = norrik::PlaneSetting(0.03);
      CalibratedRun run(setup, sim);
      Job job;
      job.rawFile = run.signal;
      job.setupFolder = setup;
      job.calibrationFile = run.calibration;
      job.outputFile = run.folder.File("analysis.root");
      const int planes = 16;
      std::vector<Moments> firstTable(planes);
      std::vector<double> tableEntries(planes, 0), firstEntries(planes, 0), pitch(planes, 0);
      long long corrected = 0;
      std::vector<std::vector<double>> etaCounts(planes, std::vector<double>(TKaClusterFinder::kEtaBins, 0));
      int tablesChecked = 0;
      double worstTable = 0; // a table against the cumulative eta distribution of the unclipped clusters before it
      job.onTracks = [&](long long record, const TKaClusterFinder &clusters, const TKaTrackFinder &) {
         if (record == Job::kEtaRecords + 1 || record == Job::kEtaRebuildRecords + 1)
            for (int k = 0; k < clusters.GetNPlanes(); ++k) {
               if (!clusters.HasEta(k)) continue;
               ++tablesChecked;
               if (record == Job::kEtaRecords + 1) firstEntries[k] = tableEntries[k];
               double below = 0;
               for (int bin = 0; bin < TKaClusterFinder::kEtaBins; ++bin)
                  for (double within : {0.0, 0.5}) {
                     const double eta = (bin + within) / TKaClusterFinder::kEtaBins;
                     const double cumulative = (below + within * etaCounts[k][bin]) / tableEntries[k];
                     worstTable = std::max(worstTable, std::fabs(clusters.GetEtaPosition(k, eta) - cumulative) *
                                                          tableEntries[k]);
                     if (within > 0) below += etaCounts[k][bin];
                  }
               worstTable = std::max(worstTable, std::fabs(clusters.GetEtaPosition(k, 1.0) - 1) * tableEntries[k]);
            }
         for (int k = 0; k < clusters.GetNPlanes(); ++k)
            for (int i = 0; i < clusters.GetNClusters(k); ++i) {
               const TKaCluster &cl = *clusters.GetCluster(k, i);
               if (cl.GetEta() >= 0 && !cl.HasFlag(TKaCluster::kClipped)) {
                  tableEntries[k] += 1;
                  etaCounts[k][std::min(TKaClusterFinder::kEtaBins - 1, int(cl.GetEta() * TKaClusterFinder::kEtaBins))] += 1;
               }
               corrected += cl.HasFlag(TKaCluster::kEtaCorrected);
            }
         if (record <= Job::kEtaRecords || record > Job::kEtaRebuildRecords) return;
         for (const norrik::CrossingTruth &x : run.truth.records[record - 1].crossings) {
            const int k = clusters.FindPlane(x.family, x.detector);
            if (!x.detected || !clusters.IsStripPlane(k)) continue;
            pitch[k] = clusters.GetPitch(k);
            const double truePosition = clusters.MeasuresV(k) ? x.v : x.u;
            const TKaCluster *nearest = nullptr;
            for (int i = 0; i < clusters.GetNClusters(k); ++i) {
               const TKaCluster *cl = clusters.GetCluster(k, i);
               if (!nearest || std::fabs(cl->GetMeasured() - truePosition) < std::fabs(nearest->GetMeasured() - truePosition))
                  nearest = cl;
            }
            if (nearest && nearest->HasFlag(TKaCluster::kEtaCorrected) &&
                std::fabs(nearest->GetMeasured() - truePosition) < 0.2)
               firstTable[k].Add(nearest->GetMeasured() - truePosition);
         }
      };
      std::string error;
      testing::internal::CaptureStdout();
      const bool ok = job.Run(error);
      testing::internal::GetCapturedStdout();
      ASSERT_TRUE(ok) << error;
      EXPECT_EQ(job.etaPlanes, c.etaPlanes);
      EXPECT_EQ(job.etaRebuiltPlanes, c.rebuiltPlanes);
      EXPECT_EQ(corrected > 0, c.etaPlanes > 0);
      EXPECT_EQ(tablesChecked, c.etaPlanes + c.rebuiltPlanes);
      // a few clusters' share of a table: a float eta on a bin edge moves a cluster to the next bin
      EXPECT_LT(worstTable, 3) << "clusters of the tables (clipped ones stay out)";
      const std::string reported = ReportOf(job);
      const bool first = reported.find("analyse: strip positions by eta from record 5001 on, on 6 planes\n") !=
                         std::string::npos;
      const bool again = reported.find("analyse: eta table made again from 20000 records, from record 20001 on, "
                                       "on 6 planes\n") != std::string::npos;
      EXPECT_EQ(first, c.etaPlanes > 0) << reported;
      EXPECT_EQ(again, c.rebuiltPlanes > 0) << reported;
      if (c.records != Job::kEtaRebuildRecords) continue;
      int held = 0;
      for (int k = 0; k < planes; ++k) {
         const Moments &m = firstTable[k];
         if (m.n == 0) continue;
         ++held;
         const double table = pitch[k] / std::sqrt(12 * firstEntries[k]), own = m.Width() / std::sqrt(m.n);
         const double allowed = 4 * std::hypot(table, own);
         std::printf("plane %d: first eta table, mean residual to the truth %.2f um over %.0f clusters, allowed "
                     "%.2f um (table of %.0f clusters)\n",
                     k, 1000 * m.Mean(), m.n, 1000 * allowed, firstEntries[k]);
         EXPECT_GT(m.n, 10000);
         EXPECT_LT(std::fabs(m.Mean()), allowed) << "plane " << k;
      }
      EXPECT_EQ(held, 6);
   }
}
