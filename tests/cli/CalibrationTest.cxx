// norrik pedestal writes the calibration; signal and summary select hits by
// signal-to-noise with it, and refuse the calibration of another set-up.

#include "CliTesting.h"

#include "TKaCalibration.h"
#include "TKaDetCalib.h"

#include <gtest/gtest.h>

#include <filesystem>

using clitest::Norrik;

namespace {

// Both runs and the calibration are made once and shared through static members, since gtest
// builds a new fixture object for each test. Tests that write files put them into a local
// TempFolder, so none depends on another's output.
class Calibration : public testing::Test {
protected:
   static void SetUpTestSuite()
   {
      // The folder comes first because Ped(), Sig() and Calib() build their paths from it. An
      // ASSERT that fails leaves this function early; pedestal then stays null, which the delete
      // in TearDownTestSuite accepts.
      dir = new clitest::TempFolder;
      // 300 records clear the minimum of 100 that the noise estimate needs. No --run is given, so
      // the run number is the default 1, on which the file name in Calib() relies.
      ASSERT_EQ(Norrik({"simulate", Ped(), "--type", "pedestal", "--records", "300", "--seed", "3"}).status, 0);
      ASSERT_EQ(Norrik({"simulate", Sig(), "--records", "100", "--run", "2", "--seed", "4"}).status, 0);
      pedestal = new clitest::Outcome(Norrik({"pedestal", Ped(), "--out-dir", dir->Path()}));
   }
   static void TearDownTestSuite()
   {
      delete pedestal;
      delete dir;
   }
   static std::string Ped() { return dir->File("ped.raw"); }
   static std::string Sig() { return dir->File("sig.raw"); }
   static std::string Calib() { return dir->File("Calib_Run1.root"); }

   static clitest::TempFolder *dir;
   static clitest::Outcome *pedestal;
};

clitest::TempFolder *Calibration::dir = nullptr;
clitest::Outcome *Calibration::pedestal = nullptr;

} // namespace

TEST_F(Calibration, PedestalWritesTheFileAndATablePerDetector)
{
   ASSERT_EQ(pedestal->status, 0) << pedestal->err;
   EXPECT_TRUE(clitest::Exists(Calib()));
   const std::vector<std::string> lines = clitest::Lines(pedestal->out);
   // table points at the report's line about the file, so table[1] is the heading and table[2] to
   // table[7] are the six detectors: 1 + 1 + 6 = 8 lines up to the end. The length is asserted
   // because the loop below indexes that far.
   auto table = std::find(lines.begin(), lines.end(), "pedestal: wrote the calibration " + Calib());
   ASSERT_NE(table, lines.end()) << pedestal->out;
   ASSERT_EQ(lines.end() - table, 8);
   EXPECT_EQ(table[1], "family detector channels   pedestal    noise raw-noise cm-spread  dead noisy");
   const int families[] = {5, 7, 7, 7, 7, 12}, channels[] = {128, 256, 256, 256, 256, 990};
   for (int d = 0; d < 6; ++d) {
      int family = 0, detector = 0, n = 0, dead = -1, noisy = -1;
      double ped = 0, noise = 0, raw = 0, cm = -1;
      // Nine conversions prove that each column holds a number; detector, ped, cm, dead and noisy
      // are read for that alone and not compared.
      ASSERT_EQ(std::sscanf(table[2 + d].c_str(), "%d %d %d %lf %lf %lf %lf %d %d", &family, &detector, &n, &ped, &noise,
                            &raw, &cm, &dead, &noisy),
                9)
         << table[2 + d];
      EXPECT_EQ(family, families[d]);
      EXPECT_EQ(n, channels[d]);
      EXPECT_GT(noise, 0);
      // The raw width still contains the common mode, so it should not be smaller than the noise
      // without it: widths of 3 and 1.5 together give about 3.35.
      EXPECT_GE(raw, noise);
   }
}

TEST_F(Calibration, TooShortARunGetsNoCalibration)
{
   clitest::TempFolder here;
   const std::string ped = here.File("short.raw");
   ASSERT_EQ(Norrik({"simulate", ped, "--type", "pedestal", "--records", "20"}).status, 0);
   clitest::Outcome run = Norrik({"pedestal", ped, "--out-dir", here.Path()});
   // Too few records is no failure of the command: it exits with 0, explains itself on standard
   // error and still writes the pedestal files, leaving out just the calibration.
   EXPECT_EQ(run.status, 0);
   EXPECT_NE(run.err.find("pedestal: no calibration: a pedestal run of 20 records is too short to estimate the "
                          "noise: 100 records at least\n"),
             std::string::npos)
      << run.err;
   EXPECT_FALSE(clitest::Exists(here.File("Calib_Run1.root")));
   EXPECT_TRUE(clitest::Exists(here.File("Ped_Det7_Run1")));
}

TEST_F(Calibration, SignalAndSummarySelectHitsBySN)
{
   clitest::TempFolder here;
   const std::string hits = here.File("hits.txt");
   clitest::Outcome run = Norrik({"signal", Sig(), "--calibration", Calib(), "--hits", hits});
   ASSERT_EQ(run.status, 0) << run.err;
   EXPECT_NE(run.out.find("signal: 100 signal records of 100 in " + Sig() + ", calibration " + Calib() +
                          ", hits above S/N 5\n"),
             std::string::npos)
      << run.out;
   const std::vector<std::string> lines = clitest::Lines(clitest::ReadFile(hits));
   ASSERT_GT(lines.size(), 100u);
   EXPECT_EQ(lines[0], "run\tevent\tfamily\tdetector\tchannel\tpad\tvalue\tx\ty\tz");
   // One track per record leaves a charge far above 5 noise widths on every plane it crosses.
   clitest::Outcome summary = Norrik({"summary", Sig(), "--calibration", Calib()});
   ASSERT_EQ(summary.status, 0) << summary.err;
   EXPECT_NE(summary.out.find("Signal records analysed for hits: 100\n"), std::string::npos);
   // A cut no value reaches selects nothing; cuts per family and plane.
   clitest::Outcome none = Norrik({"signal", Sig(), "--calibration", Calib(), "--sn-cut", "1e6", "--hits", hits});
   ASSERT_EQ(none.status, 0) << none.err;
   // The one line left is the heading. The path is the one used above, so this also shows that the
   // earlier rows were replaced, not appended to.
   EXPECT_EQ(clitest::Lines(clitest::ReadFile(hits)).size(), 1u);
   // The bare number is the cut for detectors without an entry of their own; tele:2=5 overrides it
   // for detector 2 of family 7, so all rows must carry 7:2.
   clitest::Outcome some =
      Norrik({"signal", Sig(), "--calibration", Calib(), "--sn-cut", "1e6,tele:2=5", "--hits", hits});
   ASSERT_EQ(some.status, 0) << some.err;
   const std::vector<std::string> rows = clitest::Lines(clitest::ReadFile(hits));
   ASSERT_GT(rows.size(), 50u);
   for (size_t r = 1; r < rows.size(); ++r) {
      const std::vector<std::string> f = clitest::Fields(rows[r]);
      EXPECT_EQ(f[2] + ":" + f[3], "7:2") << rows[r];
   }
   // A valid first part does not save the list: in 5,tele:9=4 the 5 is fine, but detector 9 does
   // not exist, and the whole text is refused. 0 is the limit itself, which is excluded.
   struct Bad {
      const char *cuts, *message;
   } bad[] = {{"5,tele:9=4", "--sn-cut: 5,tele:9=4: the set-up has no detector 9 of family 7"},
              {"0", "--sn-cut: 0: every cut must be above 0"}};
   for (const Bad &b : bad) {
      clitest::Outcome run = Norrik({"signal", Sig(), "--calibration", Calib(), "--sn-cut", b.cuts, "--hits", hits});
      EXPECT_EQ(run.status, 1) << b.cuts;
      EXPECT_EQ(run.err, std::string("norrik signal: ") + b.message + "\n");
   }
}

TEST_F(Calibration, CalibrationOfAnotherSetupIsRefused)
{
   clitest::TempFolder here;
   const std::string other = here.File("other.root");
   TKaCalibration calibration(1);
   calibration.AddDetCalib(new TKaDetCalib(5, 1, 64, 0));
   TString why;
   ASSERT_TRUE(calibration.WriteFile(other.c_str(), why)) << why;
   const std::string out = here.File("out");
   for (const char *command : {"signal", "summary"}) {
      clitest::Outcome run = Norrik({command, Sig(), "--calibration", other, "--hits", here.File("h.txt")});
      if (std::string(command) == "summary") run = Norrik({command, Sig(), "--calibration", other});
      EXPECT_EQ(run.status, 1) << command;
      EXPECT_EQ(run.err, std::string("norrik ") + command + ": " + other +
                            ": calibration of another set-up: detector 1 of family 5 has 128 channels in the set-up "
                            "and 64 in the calibration\n");
   }
   EXPECT_FALSE(clitest::Exists(here.File("h.txt")));
   clitest::Outcome notCalib = Norrik({"signal", Sig(), "--calibration", Ped(), "--hits", here.File("h.txt")});
   EXPECT_EQ(notCalib.status, 1);
   EXPECT_NE(notCalib.err.find(Ped() + ": not a calibration file"), std::string::npos) << notCalib.err;
}

TEST_F(Calibration, PicturesOfEveryDetector)
{
   clitest::TempFolder here;
   const std::string plots = here.File("plots");
   std::filesystem::create_directory(plots);
   clitest::Outcome run = Norrik({"pedestal", Ped(), "--out-dir", here.Path(), "--plots", plots, "--pdf"});
   ASSERT_EQ(run.status, 0) << run.err;
   // 6 detectors x 3 pictures x 2 formats = 36, as --pdf adds a second file to each png.
   EXPECT_NE(run.out.find("pedestal: wrote 36 pictures of the calibration to " + plots + "\n"), std::string::npos)
      << run.out;
   for (const char *det : {"Fam5Det1", "Fam7Det1", "Fam7Det4", "Fam12Det1"})
      for (const char *what : {"_channels", "_noise", "_commonmode"}) {
         const std::string png = clitest::ReadFile(plots + "/" + det + what + ".png");
         // The first bytes identify the format. The escape \x89 ends before P, which is no hex
         // digit. An empty file fails the comparison too, since substr from 0 is valid on an empty
         // string.
         EXPECT_EQ(png.substr(0, 4), "\x89PNG") << det << what;
         EXPECT_EQ(clitest::ReadFile(plots + "/" + det + what + ".pdf").substr(0, 5), "%PDF-") << det << what;
      }
   clitest::Outcome missing = Norrik({"pedestal", Ped(), "--out-dir", here.Path(), "--plots", here.File("none")});
   EXPECT_EQ(missing.status, 1);
   EXPECT_EQ(missing.err, "norrik pedestal: " + here.File("none") + ": not a folder\n");
}
