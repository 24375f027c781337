// norrik analyse on simulated runs: the output file, the report, the devices'
// efficiency against the simulated one, and the files of another set-up it
// refuses.

#include "CliTesting.h"

#include "TFile.h"
#include "TH1.h"
#include "TTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

using namespace clitest;

namespace {

// A pedestal run and a signal run of a set-up, with the calibration of the
// pedestal run, in a fresh folder.
struct Runs {
   TempFolder dir{"analyse"};
   std::string setup;

   explicit Runs(const std::string &setupFolder, const std::vector<std::string> &signalOptions, int records = 3000)
      : setup(setupFolder)
   {
      EXPECT_EQ(Norrik({"simulate", "--setup", setup, "--type", "pedestal", "--records", "500", "--seed", "3",
                        dir.File("ped.raw")}).status, 0);
      EXPECT_EQ(Norrik({"pedestal", "--setup", setup, "ped.raw"}, dir.Path()).status, 0);
      std::vector<std::string> args = {"simulate", "--setup", setup, "--records", std::to_string(records), "--seed",
                                       "4", "--run", "2", dir.File("sig.raw")};
      args.insert(args.end(), signalOptions.begin(), signalOptions.end());
      EXPECT_EQ(Norrik(args).status, 0);
   }
   Outcome Analyse(std::vector<std::string> extra = {}) const
   {
      std::vector<std::string> args = {"analyse", "--setup", setup, "sig.raw", "--calibration", "Calib_Run1.root",
                                       "--output", "run.root"};
      args.insert(args.end(), extra.begin(), extra.end());
      return Norrik(args, dir.Path());
   }
};

std::string SixPlanes() { return SampleSetup() + "/six-plane"; }

} // namespace

// Pads 60 and 68 of the silicon pad detector (at the beam's centre) see 60% and 85% of their
// crossings, the others all. A pad's efficiency from n tracks has the
// binomial error sqrt(p (1 - p) / n); each is held to two of them (a fully
// efficient pad to no miss at all), as is the overall efficiency.
TEST(Analyse, WritesTheFileAndReportAndFindsTheInefficientPads)
{
   const std::map<int, double> efficiency = {{60, 0.6}, {68, 0.85}};
   Runs runs(SixPlanes(), {"--spot", "3", "--cloud", "0.03", "--pad-efficiency", "5:1:60=0.6,5:1:68=0.85"}, 4000);
   const Outcome o = runs.Analyse();
   ASSERT_EQ(o.status, 0) << o.err;
   EXPECT_NE(o.out.find("analyse: 4000 signal records of 4000 in sig.raw, calibration Calib_Run1.root\n"),
             std::string::npos)
      << o.out;
   EXPECT_NE(o.out.find("stage             us/record      share\n"), std::string::npos) << o.out;
   EXPECT_NE(o.out.find("analyse: wrote run.root and run.png\n"), std::string::npos) << o.out;
   EXPECT_EQ(o.err.find("Info in <"), std::string::npos) << "the report names the picture: " << o.err;
   EXPECT_TRUE(Exists(runs.dir.File("run.png")));
   std::unique_ptr<TFile> file(TFile::Open(runs.dir.File("run.root").c_str()));
   ASSERT_TRUE(file && file->IsOpen());
   auto *predicted = dynamic_cast<TH1 *>(file->Get("predicted_5_1"));
   auto *matched = dynamic_cast<TH1 *>(file->Get("matched_5_1"));
   ASSERT_TRUE(predicted && matched);
   // A tree read from a file is the reader's to delete.
   for (const char *name : {"clusters", "tracks"}) {
      std::unique_ptr<TTree> tree(dynamic_cast<TTree *>(file->Get(name)));
      ASSERT_TRUE(tree) << name;
      EXPECT_EQ(tree->GetEntries(), 4000) << name;
   }
   double n = 0, m = 0, expected = 0;
   int pads = 0;
   for (int b = 1; b <= predicted->GetNbinsX(); ++b) {
      const double tracks = predicted->GetBinContent(b), found = matched->GetBinContent(b);
      if (tracks < 20) continue;
      ++pads;
      const auto e = efficiency.find(b - 1);
      const double p = e == efficiency.end() ? 1.0 : e->second;
      n += tracks, m += found, expected += p * tracks;
      const double sigma = std::sqrt(p * (1 - p) / tracks);
      EXPECT_LE(std::fabs(found / tracks - p), 2 * sigma + 1e-12) << "pad " << b - 1 << ": " << found << " of " << tracks;
      if (p < 1) std::printf("pad %d: %.0f of %.0f tracks, efficiency %.4f (true %.2f, binomial error %.4f)\n", b - 1, found, tracks, found / tracks, p, sigma);
   }
   EXPECT_GT(pads, 10);
   double var = 0;
   for (const auto &e : efficiency) var += e.second * (1 - e.second) * predicted->GetBinContent(e.first + 1);
   EXPECT_LE(std::fabs(m - expected), 2 * std::sqrt(var) + 1e-9) << m << " of " << n;
   std::printf("overall: %.0f of %.0f, expected %.1f +- %.1f\n", m, n, expected, std::sqrt(var));

   // The simulator draws a pad's charge from a Landau density whose maximum is the peak, 150
   // counts for the silicon pads. The reported value is the maximum of the Landau fitted over the
   // whole tail (not its location parameter, 0.22278 widths above it), so both mean the most
   // probable charge; its statistical error here is 0.6 counts, the 2% allowed five of them.
   auto *mpv = dynamic_cast<TH1 *>(file->Get("charge_mpv_5_1"));
   ASSERT_TRUE(mpv);
   std::printf("most probable cluster charge %.2f +- %.2f (simulated 150)\n", mpv->GetBinContent(1), mpv->GetBinError(1));
   EXPECT_NEAR(mpv->GetBinContent(1), 150, 0.02 * 150);
   EXPECT_GT(mpv->GetBinError(1), 0);
   EXPECT_LT(mpv->GetBinError(1), 1.5);
   EXPECT_NE(o.out.find("analyse: device 5:1: most probable cluster charge "), std::string::npos) << o.out;
}

TEST(Analyse, RefusesTheFilesOfAnotherSetup)
{
   Runs runs(SampleSetup(), {}, 50);
   // The six-plane set-up's calibration on the sample set-up.
   const Runs six(SixPlanes(), {}, 1);
   Outcome o = Norrik({"analyse", "sig.raw", "--calibration", six.dir.File("Calib_Run1.root"), "--output", "run.root"},
                      runs.dir.Path());
   EXPECT_EQ(o.status, 1);
   EXPECT_NE(o.err.find("Calib_Run1.root: calibration of another set-up: the set-up has no detector 5 of family 7"),
             std::string::npos)
      << o.err;
   EXPECT_FALSE(Exists(runs.dir.File("run.root")));
   // An alignment naming a plane the set-up does not have.
   WriteFile(runs.dir.File("aligned.dat"), ReadFile(SixPlanes() + "/AllGeometry.dat"));
   o = runs.Analyse({"--alignment", "aligned.dat"});
   EXPECT_EQ(o.status, 1);
   EXPECT_NE(o.err.find("aligned.dat: detector 7:5 is not in the set-up"), std::string::npos) << o.err;
   EXPECT_FALSE(Exists(runs.dir.File("run.root")));
   // One that leaves a plane out.
   WriteFile(runs.dir.File("aligned.dat"), "T1 7 1 0.0 0.0 -9.0 90 0 90 90 0 0\n");
   o = runs.Analyse({"--alignment", "aligned.dat"});
   EXPECT_EQ(o.status, 1);
   EXPECT_NE(o.err.find("aligned.dat: the set-up's detector 5:1 is not in it"), std::string::npos) << o.err;
   // Records without a track are counted, not fatal.
   o = runs.Analyse();
   EXPECT_EQ(o.status, 0) << o.err;
}

// A misaligned run of the six-plane set-up: --align writes the corrected
// description, whose placements the next run takes with --alignment. The
// strip planes' shifts are known to 0.3 um here (see AlignmentTruth).
TEST(Analyse, AlignsAndTheNextRunTakesTheCorrectedSetup)
{
   Runs runs(SixPlanes(), {}, 1);
   WriteFile(runs.dir.File("mis.txt"), "7 3 0.15 0 6\n7 4 -0.2 0 -9.5\n");
   ASSERT_EQ(Norrik({"simulate", "--setup", runs.setup, "--records", "12000", "--seed", "9", "--cloud", "0.03",
                     "--spot", "10", "--misalignment", runs.dir.File("mis.txt"), runs.dir.File("sig.raw")})
                .status,
             0);
   Outcome o = runs.Analyse({"--align", "aligned.dat"});
   ASSERT_EQ(o.status, 0) << o.err;
   EXPECT_NE(o.out.find("analyse:   plane 7:1 (reference) shift u +0.0000 v +0.0000 mm, rotation +0.000 mrad\n"),
             std::string::npos)
      << o.out;
   std::map<std::string, std::vector<double>> placement;
   for (const std::string &line : Lines(ReadFile(runs.dir.File("aligned.dat")))) {
      std::istringstream words(line);
      std::string name;
      words >> name;
      double v;
      while (words >> v) placement[name].push_back(v);
   }
   ASSERT_EQ(placement.size(), 8u);
   ASSERT_EQ(placement["T3"].size(), 11u);
   // T3 sits a third of a pitch across in the description: 0.0333 + 0.15.
   EXPECT_NEAR(placement["T3"][2], 0.1833, 0.002);
   EXPECT_NEAR(placement["T3"][6], 0.3438, 0.0115); // 6 mrad in degrees, to 0.2 mrad
   EXPECT_NEAR(placement["T4"][3], 0.0333 - 0.2, 0.002);
   EXPECT_EQ(placement["T3"][9], 0);
   EXPECT_EQ(placement["T3"][10], 0);
   o = runs.Analyse({"--alignment", "aligned.dat", "--output", "again.root"});
   ASSERT_EQ(o.status, 0) << o.err;
}
