// norrik simulate: the raw files it writes.
#include "CliTesting.h"
#include "RawBytes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <thread>

using clitest::Norrik;
using clitest::ParseRecords;
using clitest::Record;

namespace {

// Positions in Record::word, not values. They must agree with the positions that ParseRecords
// uses, for instance 7 for the record's size in bytes.
enum { kRun = 1, kEvent = 2, kDate = 3, kTime = 4, kType = 5, kKey1 = 6, kBytes = 7, kNVA1 = 8, kNADC = 11,
       kNTDC = 13, kRK53 = 14, kNMIP = 18, kKey2 = 19 };

class Simulate : public testing::Test {
protected:
   // Runs the command with the options placed after the output path and returns the parsed
   // records. A failure is noted with EXPECT because the fatal ASSERT cannot be used in a function
   // that returns a value. Callers that index the records should therefore check their number
   // first.
   std::vector<Record> Simulated(const std::vector<std::string> &options, const std::string &name = "run.raw")
   {
      std::vector<std::string> args{"simulate", dir.File(name)};
      args.insert(args.end(), options.begin(), options.end());
      clitest::Outcome run = Norrik(args);
      EXPECT_EQ(run.status, 0) << run.err;
      return ParseRecords(clitest::ReadFile(dir.File(name)));
   }
   clitest::TempFolder dir;
};

// Needs at least one record, and each must have the channel. Error records have no adc values, so
// they must not be among them.
double MeanOf(const std::vector<Record> &records, int channel)
{
   double sum = 0;
   for (const Record &r : records)
      sum += r.adc[channel];
   return sum / records.size();
}

} // namespace

TEST_F(Simulate, SameSeedGivesTheSameFileAndAnotherSeedAnother)
{
   Simulated({"--seed", "42", "--records", "20"}, "a.raw");
   Simulated({"--seed", "42", "--records", "20"}, "b.raw");
   Simulated({"--seed", "43", "--records", "20"}, "c.raw");
   std::string a = clitest::ReadFile(dir.File("a.raw"));
   // Without this, two empty files would pass as equal.
   EXPECT_FALSE(a.empty());
   EXPECT_EQ(a, clitest::ReadFile(dir.File("b.raw")));
   std::string c = clitest::ReadFile(dir.File("c.raw"));
   // The seed changes the values but not the layout, so the sizes agree while the bytes differ.
   EXPECT_EQ(a.size(), c.size());
   EXPECT_NE(a, c);
}

TEST_F(Simulate, HeadersCarryRunEventClockTypeAndTheSampleSetUpsCounts)
{
   std::vector<Record> records = Simulated({"--run", "17", "--records", "25", "--type", "pedestal"});
   ASSERT_EQ(records.size(), 25u);
   for (size_t i = 0; i < records.size(); ++i) {
      const Record &r = records[i];
      EXPECT_EQ(r.word[kRun], 17);
      EXPECT_EQ(r.word[kEvent], static_cast<int>(i + 1));
      EXPECT_EQ(r.word[kDate], 19970612);
      // The word reads as HHMMSS, so 90000 is 09:00:00. The last record, i = 24, has 90002. Adding
      // seconds to the number like this holds only within the first minute.
      EXPECT_EQ(r.word[kTime], 90000 + static_cast<int>(i / 10)); // 10 records a second
      EXPECT_EQ(r.word[kType], 2);
      EXPECT_EQ(r.word[kKey1], 1997);
      EXPECT_EQ(r.word[kKey2], 1997);
      // data/: one silicon detector of 128 pads, 4 telescope planes of 256 strips, 990 ring pads
      EXPECT_EQ(r.word[kNADC], 128);
      // Eight blocks of 128 values make the 1024 strips of the four planes.
      EXPECT_EQ(r.word[kNVA1], 8);
      EXPECT_EQ(r.word[kRK53], 990);
      EXPECT_EQ(r.word[kNTDC], 12);
      EXPECT_EQ(r.word[kNMIP], 0);
      // The record's whole size, header included: 2374 bytes.
      EXPECT_EQ(r.word[kBytes], 80 + 2 * 128 + 2 * 12 + 8 * 128 + 990);
   }
}

TEST_F(Simulate, ClockRollsOverIntoTheNextYear)
{
   // At one record a second, the second record falls on midnight of New Year.
   std::vector<Record> records = Simulated({"--date", "19971231", "--time", "235959", "--rate", "1", "--records", "2"});
   ASSERT_EQ(records.size(), 2u);
   EXPECT_EQ(records[0].word[kDate], 19971231);
   EXPECT_EQ(records[0].word[kTime], 235959);
   EXPECT_EQ(records[1].word[kDate], 19980101);
   EXPECT_EQ(records[1].word[kTime], 0);
}

TEST_F(Simulate, ErrorRecordsAreSpreadOverTheRunAndNumberedInLine)
{
   std::vector<Record> records = Simulated({"--records", "10", "--error-records", "3"});
   // Error records come on top of the number asked for: 10 + 3 = 13. They take event numbers in
   // the same sequence as the others.
   ASSERT_EQ(records.size(), 13u);
   int errors = 0;
   for (size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].word[kEvent], static_cast<int>(i + 1));
      if (records[i].word[kType] == 4) {
         ++errors;
         EXPECT_TRUE(records[i].adc.empty());
      } else {
         EXPECT_EQ(records[i].word[kType], 1);
      }
   }
   EXPECT_EQ(errors, 3);
   // Being spread over the run also means that it neither begins nor ends with one.
   EXPECT_NE(records.front().word[kType], 4);
   EXPECT_NE(records.back().word[kType], 4);
}

TEST_F(Simulate, ChannelPedestalsAreTheSameInEveryRun)
{
   std::vector<Record> one = Simulated({"--type", "pedestal", "--records", "200", "--seed", "1"}, "one.raw");
   std::vector<Record> two = Simulated({"--type", "pedestal", "--records", "200", "--seed", "2"}, "two.raw");
   ASSERT_EQ(one.size(), 200u);
   ASSERT_EQ(two.size(), 200u);
   double spread = 0;
   for (int channel = 0; channel < 128; ++channel) {
      // The mean of 200 records with noise 3 is uncertain by 3 / sqrt(200) = 0.21, and the
      // difference of two such means by 0.30. The limit of 1.5 is thus five times the expected
      // scatter.
      EXPECT_NEAR(MeanOf(one, channel), MeanOf(two, channel), 1.5) << channel; // noise 3, 200 records
      spread += std::fabs(MeanOf(one, channel) - MeanOf(one, 0));
   }
   // Channel 0 adds nothing to the sum, as it is compared with itself, hence the division by the
   // other 127.
   EXPECT_GT(spread / 127, 5.0); // but every channel has a level of its own
}

TEST_F(Simulate, ValuesAreClampedToTheirFormats)
{
   // A thousand tracks a record pile up far beyond every range.
   std::vector<Record> records = Simulated({"--tracks", "1000", "--records", "3"});
   ASSERT_EQ(records.size(), 3u);
   int adcMax = 0, va1Max = 0, rk53Max = 0;
   for (const Record &r : records) {
      EXPECT_EQ(r.word[kNMIP], 1000);
      for (int v : r.adc)
         adcMax = std::max(adcMax, v);
      for (int v : r.va1)
         va1Max = std::max(va1Max, v);
      for (int v : r.rk53)
         rk53Max = std::max(rk53Max, v);
   }
   // An adc value fills two bytes in the file, so 4095 is a limit that the simulator applies
   // itself. The other two kinds have one byte each, and 255 shows that the top of their range is
   // reached. Exact equality asks for both: nothing above the limit, and something at it.
   EXPECT_EQ(adcMax, 4095);
   EXPECT_EQ(va1Max, 255);
   EXPECT_EQ(rk53Max, 255);
}

TEST_F(Simulate, OutputInAMissingFolderFailsWithoutLeavingAFile)
{
   clitest::Outcome run = Norrik({"simulate", dir.File("no/such/run.raw"), "--records", "2"});
   EXPECT_EQ(run.status, 1);
   EXPECT_EQ(clitest::Lines(run.err).size(), 1u) << run.err;
   // Only the beginning is compared, since the reason after the path is left open. The line before
   // makes sure that there is just one line.
   EXPECT_EQ(run.err.rfind("norrik simulate: " + dir.File("no/such/run.raw") + ": ", 0), 0u) << run.err;
   // The missing folders must not have been created on the way either.
   EXPECT_TRUE(dir.Entries().empty());
}

TEST_F(Simulate, InterruptedRunLeavesNothingBehind)
{
   // The second round also writes a truth file, so two unfinished outputs have to be removed.
   for (const std::vector<std::string> &more : {std::vector<std::string>{}, {"--truth", dir.File("big.root")}}) {
      std::vector<std::string> args{"simulate", dir.File("big.raw"), "--records", "100000000"};
      args.insert(args.end(), more.begin(), more.end());
      int pid = clitest::StartNorrik(args);
      bool started = false;
      for (int i = 0; i < 3000 && !started; ++i) {
         for (const std::string &name : dir.Entries())
            started = started || name.rfind(".norrik-", 0) == 0;
         if (!started)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200)); // well into the records
      kill(pid, SIGTERM);
      int status = clitest::Wait(pid);
      // Checked after the wait, because a failing ASSERT leaves the test and would otherwise leave
      // the child process running.
      ASSERT_TRUE(started) << "the simulation never started writing";
      EXPECT_EQ(status, 128 + SIGTERM);
      EXPECT_TRUE(dir.Entries().empty()) << more.size();
   }
}

TEST_F(Simulate, EveryPhysicsSettingGivesTheSameFileForTheSameSeed)
{
   // A setting can hold a general value and exceptions after commas: "0.01,rk53=0.02" is 0.01 with
   // 0.02 for one family, and "sarn:1=0.01" names a single plane.
   const std::vector<std::string> options{
      "--records", "30", "--tracks", "4", "--particle", "electron", "--momentum", "3", "--thickness",
      "0.01,rk53=0.02", "--cloud", "0.008", "--cross-talk", "tele=0.1,sarn:1=0.01", "--common-mode", "2",
      "--dead-rate", "0.05", "--noisy", "7:2:17,12:1:5", "--efficiency", "0.9,tele:3=0.5", "--pad-efficiency",
      "5:1:40=0.2", "--shift-width", "0.1", "--rotation-width", "5", "--spot", "3", "--divergence", "1"};
   std::vector<Record> a = Simulated(options, "a.raw");
   Simulated(options, "b.raw");
   EXPECT_EQ(a.size(), 30u);
   EXPECT_EQ(clitest::ReadFile(dir.File("a.raw")), clitest::ReadFile(dir.File("b.raw")));
   std::vector<std::string> other = options;
   // The general seed stays as it was. The offsets are drawn from the two widths above, which must
   // not be zero if another misalignment seed is to change the file.
   other.insert(other.end(), {"--misalignment-seed", "2"});
   Simulated(other, "c.raw");
   EXPECT_NE(clitest::ReadFile(dir.File("a.raw")), clitest::ReadFile(dir.File("c.raw")));
}

TEST_F(Simulate, HelpGivesEveryPhysicsSettingWithItsUnit)
{
   clitest::Outcome run = Norrik({"simulate", "--help"});
   EXPECT_EQ(run.status, 0);
   // Each text is looked for by itself anywhere in the help, so the order of the options is free.
   for (const char *text :
        {"--particle pion|electron|muon|proton", "--momentum X  ", "in GeV", "--spot X ", "width in mm",
         "--divergence X", "in mrad", "--thickness SETTING", "radiation lengths", "--cloud SETTING",
         "--cross-talk SETTING", "--noise-spread X", "--common-mode SETTING", "in counts", "--dead LIST",
         "--noisy LIST", "--dead-rate X", "--noisy-rate X", "--noisy-factor X", "--efficiency SETTING",
         "--pad-efficiency LIST", "--misalignment FILE", "--shift-width X", "--rotation-width X",
         "--misalignment-seed N", "--truth FILE"})
      EXPECT_NE(run.out.find(text), std::string::npos) << text;
}

TEST_F(Simulate, NonsensicalSettingsAreRefusedBeforeAnythingIsWritten)
{
   const std::string missing = dir.File("none.txt"), bad = dir.File("bad.txt"), ghost = dir.File("ghost.txt");
   const std::string geometry = clitest::SampleSetup() + "/AllGeometry.dat";
   clitest::WriteFile(bad, "tele 1 0.1\n");
   clitest::WriteFile(ghost, "tele 1 0 0 0\ntele 9 0.1 0 0\n");
   struct Case {
      std::vector<std::string> options;
      int status;
      std::string message;
   };
   // Status 2 stands for settings that are wrong in themselves, such as rates that add up to 0.7 +
   // 0.7 = 1.4. Status 1 stands for those that fail against the set-up or the file system: plane 5
   // of a family with four, or channel 256 where the strips end at 255. Family names and numbers
   // are interchangeable, so 7:1:3 and tele:1:3 are one channel.
   const std::vector<Case> cases = {
      {{"--cloud", "-0.001"}, 2, "charge cloud width (mm) -0.001 is outside 0 to 10"},
      {{"--efficiency", "tele=1.5"}, 2, "efficiency 1.5 is outside 0 to 1"},
      {{"--pad-efficiency", "5:1:3=-1"}, 2, "pad efficiency -1 is outside 0 to 1"},
      {{"--common-mode", "-1"}, 2, "common mode (counts) -1 is outside 0 to 1000"},
      {{"--spot", "-2"}, 2, "beam spot (mm) -2 is outside 0 to 1000"},
      {{"--momentum", "0"}, 2, "momentum (GeV) 0 is outside 0.001 to 100000"},
      {{"--cross-talk", "0.6"}, 2, "cross-talk fraction 0.6 is outside 0 to 0.3"},
      {{"--dead-rate", "0.7", "--noisy-rate", "0.7"}, 2, "dead plus noisy rate 1.4 is outside 0 to 1"},
      {{"--thickness", "pixel=0.1"}, 2, "--thickness: 'pixel' names no family (sarn, tele, rk53 or 5, 7, 12) or plane"},
      {{"--dead", "7:1"}, 2, "--dead: '7:1' is not FAMILY:DETECTOR:CHANNEL"},
      {{"--dead", "7:1:3", "--noisy", "tele:1:3"}, 2, "channel 7:1:3 is listed both dead and noisy"},
      {{"--misalignment", bad, "--shift-width", "1"}, 2,
       "give a misalignment file or widths to draw offsets from, not both"},
      {{"--efficiency", "tele:5=0.5"}, 1, "the set-up has no plane 7:5"},
      {{"--dead", "7:1:256"}, 1, "the set-up has no channel 7:1:256"},
      {{"--misalignment", missing}, 1, missing + ": cannot be read"},
      {{"--misalignment", bad}, 1, bad + ":1: expected FAMILY DETECTOR SHIFT_A SHIFT_B ROTATION (mm, mm, mrad)"},
      {{"--misalignment", ghost}, 1, ghost + ":2: the set-up has no plane 7 9"},
      {{"--truth", dir.File("no/such/truth.root")}, 1, dir.File("no/such/truth.root") + ": No such file or directory"},
      {{"--truth", dir.File("run.raw")}, 1, dir.File("run.raw") + ": is the raw file too; choose another truth file"},
      {{"--truth", geometry}, 1, geometry + ": is the input " + geometry + "; choose another output"},
   };
   for (const Case &c : cases) {
      std::vector<std::string> args{"simulate", dir.File("run.raw"), "--records", "2"};
      args.insert(args.end(), c.options.begin(), c.options.end());
      clitest::Outcome run = Norrik(args);
      EXPECT_EQ(run.status, c.status) << c.message;
      // The whole error output is compared, so a second message would fail the test as well.
      EXPECT_EQ(run.err, "norrik simulate: " + c.message + "\n");
      EXPECT_FALSE(clitest::Exists(dir.File("run.raw"))) << c.message;
   }
   // After all the cases the folder holds just the two files written above, with no raw file,
   // truth file or staging folder.
   EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"bad.txt", "ghost.txt"}));
}
