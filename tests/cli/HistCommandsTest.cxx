// norrik merge, draw --file and ls/read on files of histograms.
#include "CliTesting.h"

#include "TFile.h"
#include "TH1.h"
#include "TH2.h"
#include "TNamed.h"

#include <gtest/gtest.h>

#include <memory>

using clitest::Norrik;

namespace {

// Gives each test a folder of its own and two helpers: one writes a ROOT file with the histograms
// of a run, the other reads a histogram back so that it outlives its file.
class HistCommands : public testing::Test {
protected:
   clitest::TempFolder dir;

   // A run's histograms: a noise spectrum of nbins, a hit map, and a note.
   std::string Run(const char *name, int seed, int nbins = 20, bool extra = false)
   {
      std::string path = dir.File(name);
      TFile file(path.c_str(), "RECREATE");
      // A histogram made while the file is the current directory is attached to it. The file
      // therefore writes it in Write() and deletes it when it closes, which is why these pointers
      // are not freed here.
      auto *noise = new TH1F("noise_T1", "noise;ADC;channels", nbins, -5, 5);
      auto *map = new TH2F("hitmap", "hits;x;y", 4, 0, 4, 3, 0, 3);
      for (int i = 0; i < 100; i++) {
         // 37 and 100 share no factor, so the 100 fills take each step from 0 to 99 once. The
         // values run from -4.9 to 4.7723 and stay inside the axis.
         noise->Fill(-4.9 + 0.0977 * ((i * 37 + seed * 11) % 100));
         map->Fill((i + seed) % 4 + 0.5, (i * 7 + seed) % 3 + 0.5, 1 + seed);
      }
      if (extra) new TH1D("only_here", "only in one run", 5, 0, 5);
      file.Write();
      // A TNamed does not join the current directory by itself, so file.Write() would leave it
      // out. It has to be written on its own.
      TNamed("note", ("run " + std::to_string(seed)).c_str()).Write();
      return path;
   }

   std::unique_ptr<TH1> Read(const std::string &path, const char *name)
   {
      // With this off, the histogram read is not attached to the file and survives its closing. It
      // is switched on again below because Run() relies on histograms joining their file. A
      // missing key, or one that is no histogram, gives a null pointer.
      TH1::AddDirectory(kFALSE);
      TFile file(path.c_str());
      std::unique_ptr<TH1> h(dynamic_cast<TH1 *>(file.Get(name)));
      TH1::AddDirectory(kTRUE);
      return h;
   }
};

TEST_F(HistCommands, MergeAddsHistogramsAndKeepsTheirStatistics)
{
   std::string a = Run("a.root", 1), b = Run("b.root", 2, 20, true), out = dir.File("all.root");
   clitest::Outcome r = Norrik({"merge", out, a, b});
   ASSERT_EQ(r.status, 0) << r.err;
   // The four objects are noise_T1, hitmap, note and only_here. The first two are in both files
   // and are added.
   EXPECT_EQ(r.out, "merge: 4 objects of 2 files in " + out + " (2 histograms added)\n");
   EXPECT_EQ(r.err, "merge: note is in " + a + " and " + b + ": the object of " + a +
                       " is kept (only histograms are added)\n");
   auto ha = Read(a, "noise_T1"), hb = Read(b, "noise_T1"), hm = Read(out, "noise_T1");
   ASSERT_TRUE(ha && hb && hm);
   EXPECT_EQ(hm->GetEntries(), 200);
   // Bins 0 and 21 are the underflow and overflow of the 20 bins, so they are compared too.
   for (int bin = 0; bin <= 21; bin++) EXPECT_EQ(hm->GetBinContent(bin), ha->GetBinContent(bin) + hb->GetBinContent(bin));
   // The merged mean is the entries-weighted mean of the runs' exact means, not one from bin centres.
   EXPECT_DOUBLE_EQ(hm->GetMean(), 0.5 * (ha->GetMean() + hb->GetMean()));
   auto map = Read(out, "hitmap");
   // The count includes the border bins: (4 + 2) * (3 + 2) = 30.
   EXPECT_EQ(map->GetSumw2N(), 30); // weights other than 1: errors from the sums of squares
   // Each run fills the map 100 times with weight 1 + seed, which is 2 and then 3, giving 500.
   EXPECT_DOUBLE_EQ(map->Integral(), 100 * 2 + 100 * 3);
   EXPECT_NE(Read(out, "only_here"), nullptr);
   clitest::Outcome ls = Norrik({"ls", out});
   EXPECT_NE(ls.out.find("KEY: TH1F\tnoise_T1;1\tnoise"), std::string::npos) << ls.out;
   clitest::Outcome read = Norrik({"read", out, "noise_T1"});
   EXPECT_EQ(read.out, "noise_T1;1\tTH1F\tnoise: 20 bins on [-5, 5), 200 entries, mean " +
                          std::string(Form("%g", hm->GetMean())) + ", std dev " + Form("%g", hm->GetStdDev()) + "\n");
}

TEST_F(HistCommands, MergeRefusesDifferentBinningAndLeavesNoOutput)
{
   // The same axis range with 20 bins in one run and 40 in the other.
   std::string a = Run("a.root", 1), b = Run("b.root", 2, 40), out = dir.File("all.root");
   clitest::Outcome r = Norrik({"merge", out, a, b});
   EXPECT_EQ(r.status, 1);
   EXPECT_EQ(r.err, "norrik merge: histogram noise_T1 has different binning in " + a + " and " + b + "\n");
   EXPECT_FALSE(clitest::Exists(out));
   // The folder holds just the two inputs, so the failed merge has left no temporary file either.
   EXPECT_EQ(clitest::Entries(dir.Path()), (std::vector<std::string>{"a.root", "b.root"}));
   clitest::Outcome same = Norrik({"merge", a, a, b});
   EXPECT_EQ(same.status, 1);
   EXPECT_EQ(same.err, "norrik merge: the output " + a + " is also an input\n");
   EXPECT_EQ(Norrik({"merge", out}).status, 2);
   clitest::Outcome missing = Norrik({"merge", out, a, dir.File("none.root")});
   EXPECT_EQ(missing.status, 1);
   EXPECT_NE(missing.err.find("norrik merge: cannot read " + dir.File("none.root")), std::string::npos);
}

TEST_F(HistCommands, DrawPaintsAHistogramOfAFile)
{
   std::string a = Run("a.root", 1);
   for (const char *name : {"noise_T1", "hitmap"}) {
      std::string picture = dir.File(std::string(name) + ".png");
      clitest::Outcome r = Norrik({"draw", picture, "--file", a, "--object", name});
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "Info in <TCanvas::Print>: png file " + picture + " has been created\n");
      EXPECT_GT(clitest::ReadFile(picture).size(), 5000u);
   }
   clitest::Outcome missing = Norrik({"draw", dir.File("x.png"), "--file", a, "--object", "nothing"});
   EXPECT_EQ(missing.status, 1);
   EXPECT_EQ(missing.err, "norrik draw: " + a + " has no key nothing\n");
   clitest::Outcome note = Norrik({"draw", dir.File("x.png"), "--file", a, "--object", "note"});
   EXPECT_EQ(note.status, 1);
   EXPECT_EQ(note.err, "norrik draw: note of " + a + " is a TNamed, not a histogram\n");
   // Without --object the command line itself is incomplete, which gives status 2 instead of 1.
   EXPECT_EQ(Norrik({"draw", dir.File("x.png"), "--file", a}).status, 2);
   EXPECT_FALSE(clitest::Exists(dir.File("x.png")));
}

} // namespace
