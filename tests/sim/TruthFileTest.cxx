// The truth file holds what the simulation knew, in the layout TruthFile.h gives.
#include "SimulatedRun.h"

#include "TFile.h"
#include "TH1.h"
#include "TLeaf.h"
#include "TTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using norrik::RunSimulation;

namespace {

// Both runs of the test take their settings from here. The fixed seed has to make them draw the
// same numbers, so that the truth kept in memory tells what the file should hold.
RunSimulation Settings()
{
   RunSimulation sim;
   sim.records = 60;
   // These come on top of the 60 records, which gives the 62 entries expected in the truth tree.
   sim.errorRecords = 2;
   sim.tracks = 3;
   sim.seed = 11;
   sim.physics.deadRate = 0.03;
   sim.physics.noisyRate = 0.03;
   sim.physics.shiftWidth = 0.05;
   sim.physics.rotationWidth = 3;
   sim.physics.efficiency = norrik::PlaneSetting(0.9);
   sim.physics.padEfficiency[{7, 2, 100}] = 0.25;
   return sim;
}

// Leaf name's values in the current entry.
std::vector<double> Values(TTree &tree, const char *name)
{
   // Reads the entry loaded last, so GetEntry has to come first. For a leaf of variable length
   // GetLen follows that entry; for a missing leaf the vector stays empty and the failure below
   // names it.
   TLeaf *leaf = tree.GetLeaf(name);
   std::vector<double> values;
   for (int i = 0; leaf && i < leaf->GetLen(); ++i)
      values.push_back(leaf->GetValue(i));
   EXPECT_TRUE(leaf) << name;
   return values;
}

} // namespace

// Simulates the same settings twice, once into memory and once into a ROOT file, and compares the
// two by exact equality. That holds only while the simulation is reproducible from its seed and
// the file keeps the values in full precision.
TEST(TruthFile, HoldsEveryRecordAndConstantOfTheRun)
{
   simtest::SimulatedRun memory;
   simtest::Simulate(Settings(), memory);

   char folder[] = "/tmp/norrik-truth-XXXXXX";
   // mkdtemp writes the final name over the X's, so folder has to be a writable array and is the
   // real path from here on.
   ASSERT_NE(mkdtemp(folder), nullptr);
   RunSimulation sim = Settings();
   sim.setupFolder = NORRIK_SAMPLE_SETUP;
   sim.outputFile = std::string(folder) + "/run.raw";
   sim.truthFile = std::string(folder) + "/truth.root";
   std::string error;
   ASSERT_TRUE(sim.Run(error)) << error;

   TFile file(sim.truthFile.c_str());
   ASSERT_TRUE(file.IsOpen());
   std::unique_ptr<TTree> run(dynamic_cast<TTree *>(file.Get("run")));
   ASSERT_TRUE(run);
   // GetEntry returns the number of bytes read: 0 if the entry does not exist, -1 on an I/O error.
   ASSERT_GT(run->GetEntry(0), 0);
   // Settings() sets the seed but not the run number, momentum or particle, so those three are
   // checked against the simulation's defaults.
   EXPECT_EQ(run->GetLeaf("run")->GetValue(), 1);
   EXPECT_EQ(run->GetLeaf("seed")->GetValueLong64(), 11);
   EXPECT_EQ(run->GetLeaf("momentum")->GetValue(), 120);
   EXPECT_EQ(run->GetLeaf("particle")->GetValue(), 211);

   const auto &detectors = memory.truth.run.detectors;
   std::unique_ptr<TTree> planes(dynamic_cast<TTree *>(file.Get("planes")));
   ASSERT_TRUE(planes);
   ASSERT_EQ(planes->GetEntries(), Long64_t(detectors.size()));
   for (size_t p = 0; p < detectors.size(); ++p) {
      const norrik::DetectorTruth &d = detectors[p];
      ASSERT_GT(planes->GetEntry(p), 0);
      EXPECT_EQ(planes->GetLeaf("family")->GetValue(), d.family);
      EXPECT_EQ(planes->GetLeaf("detector")->GetValue(), d.detector);
      EXPECT_EQ(planes->GetLeaf("channels")->GetValue(), double(d.pedestal.size()));
      EXPECT_EQ(planes->GetLeaf("chip_channels")->GetValue(), d.chipChannels);
      EXPECT_EQ(planes->GetLeaf("chips")->GetValue(), double(d.commonModeWidth.size()));
      // Needs a leaf of double precision: 0.9 stored as a float would come back as 0.89999998 and
      // fail.
      EXPECT_EQ(planes->GetLeaf("efficiency")->GetValue(), 0.9);
      EXPECT_EQ(planes->GetLeaf("shift_a")->GetValue(), d.offset.shiftA);
      EXPECT_EQ(planes->GetLeaf("shift_b")->GetValue(), d.offset.shiftB);
      EXPECT_EQ(planes->GetLeaf("rotation")->GetValue(), d.offset.rotation);
      // Makes sure the shift was really drawn, so that the comparison above is not just 0 with 0.
      EXPECT_NE(d.offset.shiftA, 0);
      const std::string plane = std::to_string(d.family) + "_" + std::to_string(d.detector);
      for (const char *kind : {"ped_", "noise_", "status_", "padeff_", "cmwidth_"}) {
         std::unique_ptr<TH1> h(dynamic_cast<TH1 *>(file.Get((kind + plane).c_str())));
         ASSERT_TRUE(h) << kind << plane;
         // Detached from the file's directory, the histogram belongs to the unique_ptr alone.
         h->SetDirectory(nullptr);
         const std::string k = kind;
         // The common mode width has one bin per chip, the other four kinds one per channel.
         const size_t n = k == "cmwidth_" ? d.commonModeWidth.size() : d.pedestal.size();
         ASSERT_EQ(h->GetNbinsX(), int(n)) << kind << plane;
         for (size_t i = 0; i < n; ++i) {
            const double expected = k == "ped_"      ? d.pedestal[i]
                                    : k == "noise_"  ? d.noise[i]
                                    : k == "status_" ? d.status[i]
                                    : k == "padeff_" ? d.padEfficiency[i]
                                                     : d.commonModeWidth[i];
            // ROOT's bin 0 is the underflow, so channel i is in bin i + 1. ASSERT_ stops at the
            // first difference instead of reporting one for each channel.
            ASSERT_EQ(h->GetBinContent(int(i) + 1), expected) << kind << plane << " " << i;
         }
      }
   }

   std::unique_ptr<TTree> truth(dynamic_cast<TTree *>(file.Get("truth")));
   ASSERT_TRUE(truth);
   ASSERT_EQ(truth->GetEntries(), 62);
   for (Long64_t e = 0; e < 62; ++e) {
      const norrik::RecordTruth &r = memory.truth.records[e];
      ASSERT_GT(truth->GetEntry(e), 0);
      EXPECT_EQ(truth->GetLeaf("event")->GetValue(), r.event);
      EXPECT_EQ(truth->GetLeaf("type")->GetValue(), r.type);
      // The counts are asserted, not just expected, because the loops below index the leaves'
      // values by them.
      ASSERT_EQ(truth->GetLeaf("ntrack")->GetValue(), double(r.tracks.size()));
      const std::vector<double> x0 = Values(*truth, "track_x0"), ty = Values(*truth, "track_ty");
      for (size_t t = 0; t < r.tracks.size(); ++t) {
         EXPECT_EQ(x0[t], r.tracks[t].x0);
         EXPECT_EQ(ty[t], r.tracks[t].ty);
      }
      ASSERT_EQ(truth->GetLeaf("ncross")->GetValue(), double(r.crossings.size()));
      const auto det = Values(*truth, "cross_detector"), pad = Values(*truth, "cross_pad");
      const auto u = Values(*truth, "cross_u"), z = Values(*truth, "cross_z");
      const auto charge = Values(*truth, "cross_charge"), seen = Values(*truth, "cross_detected");
      const auto first = Values(*truth, "cross_first"), count = Values(*truth, "cross_nshare");
      for (size_t c = 0; c < r.crossings.size(); ++c) {
         const norrik::CrossingTruth &x = r.crossings[c];
         EXPECT_EQ(det[c], x.detector);
         EXPECT_EQ(pad[c], x.pad);
         EXPECT_EQ(u[c], x.u);
         EXPECT_EQ(z[c], x.z);
         EXPECT_EQ(charge[c], x.charge);
         EXPECT_EQ(seen[c], x.detected);
         // A crossing's shares are a run in the record's flat share list: with first 4 and count 2
         // they are entries 4 and 5 of share_channel and share_charge.
         EXPECT_EQ(first[c], x.firstShare);
         EXPECT_EQ(count[c], x.shares);
      }
      const auto channel = Values(*truth, "share_channel"), share = Values(*truth, "share_charge");
      ASSERT_EQ(channel.size(), r.shares.size());
      for (size_t s = 0; s < r.shares.size(); ++s) {
         EXPECT_EQ(channel[s], r.shares[s].channel);
         EXPECT_EQ(share[s], r.shares[s].charge);
      }
      const auto cm = Values(*truth, "cm");
      // Can be compared because MemoryTruth keeps each record whole, its common mode included.
      ASSERT_EQ(cm.size(), r.commonMode.size());
      for (size_t k = 0; k < cm.size(); ++k)
         EXPECT_EQ(cm[k], r.commonMode[k]);
   }
   file.Close();
   std::filesystem::remove_all(folder);
}
