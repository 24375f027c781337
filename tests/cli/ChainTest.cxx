// The analysis chain on simulated runs: pedestal files, hit table, summary.
#include "CliTesting.h"

#include <gtest/gtest.h>

#include "TFile.h"
#include "TLeaf.h"
#include "TTree.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

using clitest::Norrik;

namespace {

// One pedestal run (run 1) and one signal run (run 2) of the sample set-up,
// with the pedestal files of run 1, made once for all tests of the suite.
class Chain : public testing::Test {
protected:
   // The folder must come first, because Ped() and Sig() build their paths from it. The pedestal
   // step then reads the raw file made just before it.
   static void SetUpTestSuite()
   {
      dir = new clitest::TempFolder;
      ASSERT_EQ(Norrik({"simulate", Ped(), "--type", "pedestal", "--records", "100", "--run", "1"}).status, 0);
      // Gives 152 records in all, 150 of signal and 2 of error; the counts in the tests below rest
      // on these numbers.
      ASSERT_EQ(Norrik({"simulate", Sig(), "--records", "150", "--run", "2", "--seed", "7", "--error-records", "2"})
                   .status,
                0);
      // The outcome is kept rather than checked here, so that the first test can look at the
      // status and the report without running the command again.
      pedestal = new clitest::Outcome(Norrik({"pedestal", Ped(), "--out-dir", dir->Path()}));
   }
   static void TearDownTestSuite()
   {
      delete pedestal;
      delete dir;
   }
   static std::string Ped() { return dir->File("ped.raw"); }
   static std::string Sig() { return dir->File("sig.raw"); }

   // Shared by the suite, and it must hold the pedestal files of run 1 alone, since one test
   // relies on their being the only ones there. Tests put their own outputs in work, which is new
   // for each test.
   static clitest::TempFolder *dir;
   static clitest::Outcome *pedestal;
   clitest::TempFolder work;
};

clitest::TempFolder *Chain::dir = nullptr;
clitest::Outcome *Chain::pedestal = nullptr;

// The hit table's rows, each split into its ten fields.
std::vector<std::vector<std::string>> HitRows(const std::string &table)
{
   // An empty table is reported as a failure and gives no rows. EXPECT is used because ASSERT
   // cannot stand in a function that returns a value.
   std::vector<std::string> lines = clitest::Lines(table);
   EXPECT_FALSE(lines.empty());
   if (lines.empty())
      return {};
   EXPECT_EQ(lines[0], "run\tevent\tfamily\tdetector\tchannel\tpad\tvalue\tx\ty\tz");
   std::vector<std::vector<std::string>> rows;
   // Starts after the title line. A row with a wrong number of fields is reported but still
   // returned, so the rows keep the count and the order of the table.
   for (size_t i = 1; i < lines.size(); ++i) {
      rows.push_back(clitest::Fields(lines[i]));
      EXPECT_EQ(rows.back().size(), 10u) << lines[i];
   }
   return rows;
}

} // namespace

TEST_F(Chain, PedestalRunWritesOneFilePerFamilyNamedAfterTheRun)
{
   EXPECT_EQ(pedestal->status, 0) << pedestal->err;
   EXPECT_NE(pedestal->out.find("pedestal: 100 pedestal records of 100 in " + Ped() + " (AddPed)\n"),
             std::string::npos);
   for (const char *name : {"Ped_Det5_Run1", "Ped_Det7_Run1", "Ped_Det12_Run1"})
      EXPECT_NE(pedestal->out.find("pedestal: wrote " + dir->File(name) + "\n"), std::string::npos) << name;
   // count line + one line per channel: 128 silicon pads; 4 x 256 strips; 990 ring pads
   EXPECT_EQ(clitest::Lines(clitest::ReadFile(dir->File("Ped_Det5_Run1"))).size(), 1u + 128);
   // Family 7 has four detectors in one file, each with its own count line: 4 x 257 = 1028 lines.
   EXPECT_EQ(clitest::Lines(clitest::ReadFile(dir->File("Ped_Det7_Run1"))).size(), 4u * (1 + 256));
   EXPECT_EQ(clitest::Lines(clitest::ReadFile(dir->File("Ped_Det12_Run1"))).size(), 1u + 990);
   std::vector<std::string> first = clitest::Lines(clitest::ReadFile(dir->File("Ped_Det5_Run1")));
   // The count line gives the number of records used, 100, as the default method counts each
   // record once.
   EXPECT_EQ(first[0], "100");
   // The second field of the first channel's line is its level. A single channel may lie well away
   // from the mean near 500 that the summary shows, hence the wide range.
   double level = std::atof(clitest::Fields(first[1], ' ').at(1).c_str());
   EXPECT_GT(level, 300);
   EXPECT_LT(level, 700);
}

TEST_F(Chain, PedestalMethodAndRunOptionsAreApplied)
{
   // The run number given here replaces the 1 in the records, as the file names below show. The
   // output goes to work, so the shared folder keeps its single pedestal run.
   clitest::Outcome run = Norrik({"pedestal", Ped(), "--out-dir", work.Path(), "--method", "calc", "--run", "9"});
   ASSERT_EQ(run.status, 0) << run.err;
   EXPECT_NE(run.out.find("(CalcPed)"), std::string::npos);
   // Compares the whole folder, so a surplus file fails too. The names are expected in character
   // order, which puts Det12 before Det5.
   EXPECT_EQ(work.Entries(),
             (std::vector<std::string>{"Calib_Run9.root", "Ped_Det12_Run9", "Ped_Det5_Run9", "Ped_Det7_Run9"}));
   // CalcPed counts two per record
   EXPECT_EQ(clitest::Lines(clitest::ReadFile(work.File("Ped_Det5_Run9")))[0], "200");
}

TEST_F(Chain, SignalRunWritesOneRowPerHitWithThePadsPlace)
{
   std::string table = work.File("hits.txt");
   clitest::Outcome run = Norrik({"signal", Sig(), "--pedestal-dir", dir->Path(), "--hits", table});
   ASSERT_EQ(run.status, 0) << run.err;
   std::vector<std::vector<std::string>> rows = HitRows(clitest::ReadFile(table));
   // The two error records count as read but not as signal. The pedestal run was not named, so the
   // 1 comes from the files found in the folder.
   EXPECT_NE(run.out.find("signal: 150 signal records of 152 in " + Sig() + ", pedestals of run 1\n"),
             std::string::npos);
   EXPECT_NE(run.out.find("signal: wrote " + std::to_string(rows.size()) + " hits to " + table + "\n"),
             std::string::npos);

   std::map<std::string, int> perPlane;
   // The z of each plane, keyed by family and detector and written as in the table. Comparing
   // texts also holds the table to four decimals.
   const std::map<std::string, std::string> planeZ = {{"5 1", "-4.0000"}, {"7 1", "-9.0000"}, {"7 2", "-8.0000"},
                                                      {"7 3", "8.0000"},  {"7 4", "9.0000"},  {"12 1", "0.0000"}};
   for (const auto &row : rows) {
      EXPECT_EQ(row[0], "2");
      std::string plane = row[2] + " " + row[3];
      // Stops at an unknown plane, because at() on the next line would throw for it.
      ASSERT_EQ(planeZ.count(plane), 1u) << plane;
      EXPECT_EQ(row[9], planeZ.at(plane)) << plane;
      EXPECT_GT(std::atof(row[6].c_str()), 10.0); // above the default cut
      int channel = std::atoi(row[4].c_str()), pad = std::atoi(row[5].c_str());
      EXPECT_EQ(pad, channel); // the sample set-up numbers pads from 0
      ++perPlane[plane];
   }
   // One track a record: about one hit per silicon record, and noise hits: noise 3
   // and common mode 1.5 put the cut of 10 at 3 sigma, 0.0014 of 128 pads in 150
   // records = 28 +- 5.
   EXPECT_GE(perPlane["5 1"], 120);
   // The 150 tracks and about 28 noise hits add up to some 178; the limits leave room for tracks
   // that miss and for chance.
   EXPECT_LE(perPlane["5 1"], 215);
   // The strips and the ring pads get lower limits alone. A plane without a hit reads as 0 from
   // the map and fails them.
   EXPECT_GE(perPlane["7 1"], 100);
   EXPECT_GT(perPlane["12 1"], 0);
}

TEST_F(Chain, TreeHoldsTheRowsOfTheHitTableRecordByRecord)
{
   std::string table = work.File("hits.txt"), treeFile = work.File("hits.root");
   // Both outputs come from one run of the command, so table and tree must hold the same hits in
   // the same order.
   clitest::Outcome run =
      Norrik({"signal", Sig(), "--pedestal-dir", dir->Path(), "--hits", table, "--tree", treeFile});
   ASSERT_EQ(run.status, 0) << run.err;
   std::vector<std::vector<std::string>> rows = HitRows(clitest::ReadFile(table));
   EXPECT_NE(run.out.find("signal: wrote tree hits of 150 entries (" + std::to_string(rows.size()) + " hits) to " +
                          treeFile + "\n"),
             std::string::npos)
      << run.out;
   TFile file(treeFile.c_str());
   // The tree belongs to the open file, which would delete it on closing. Declared after the file,
   // the pointer is destroyed first, and the tree then takes itself off the file's list.
   std::unique_ptr<TTree> tree(dynamic_cast<TTree *>(file.Get("hits")));
   ASSERT_TRUE(tree);
   ASSERT_EQ(tree->GetEntries(), 150); // one entry per signal record, the two error records left out
   // In the order of the table's fields, so that one index serves for both the branch name and the
   // field of a row.
   const char *columns[] = {"run", "event", "family", "detector", "channel", "pad", "value", "x", "y", "z"};
   // Counts through the table across all entries; it is not reset from one record to the next.
   size_t row = 0;
   for (Long64_t e = 0; e < tree->GetEntries(); e++) {
      // GetEntry returns the number of bytes read: 0 or less means that there is no such entry or
      // that reading failed.
      ASSERT_GT(tree->GetEntry(e), 0);
      Int_t nhits = (Int_t)tree->GetLeaf("nhits")->GetValue();
      for (Int_t h = 0; h < nhits; h++, row++) {
         // Ends the test before the table is read past its last row, should the tree hold more
         // hits.
         ASSERT_LT(row, rows.size());
         for (int c = 0; c < 10; c++) {
            TLeaf *leaf = tree->GetLeaf(columns[c]);
            // Run and event are single values of the entry and are read at index 0; the other
            // eight columns are arrays of nhits values, read at the hit's index.
            double value = leaf->GetValue(c < 2 ? 0 : h);
            // The table rounds to 4 decimals; the tree holds floats (7 significant digits).
            double written = std::atof(rows[row][c].c_str());
            // Rounding to four decimals shifts a value by up to 0.00005, and the second term
            // allows for the float: a value of 150 may differ by about 0.0002.
            EXPECT_NEAR(value, written, 5.1e-5 + 1e-6 * std::abs(written)) << columns[c] << " of row " << row;
         }
      }
   }
   // The loop compares only rows that the tree has; this shows that no row of the table is left
   // over.
   EXPECT_EQ(row, rows.size());

   clitest::Outcome ls = Norrik({"ls", treeFile});
   EXPECT_NE(ls.out.find("  KEY: TTree\thits;1\thits of the signal records\n"), std::string::npos) << ls.out;
   EXPECT_NE(ls.out.find("  TREE: hits;1\t150 entries, branches: run/I, event/I, nhits/I, family[nhits]/I, "
                         "detector[nhits]/I, channel[nhits]/I, pad[nhits]/I, value[nhits]/F, x[nhits]/F, y[nhits]/F, "
                         "z[nhits]/F\n"),
             std::string::npos)
      << ls.out;
   clitest::Outcome read = Norrik({"read", treeFile});
   EXPECT_EQ(read.status, 0) << read.err;
   // The set-up's identity first, then the tree.
   EXPECT_EQ(read.out.find("setup_identity;1\tTNamed\tplanes 5:1=128 7:1=256 "), 0u) << read.out;
   EXPECT_NE(read.out.find("\nhits;1\tTTree\ttree hits: 150 entries, branches: run/I, event/I, nhits/I,"),
             std::string::npos)
      << read.out;
}

TEST_F(Chain, TreeAloneWritesNoTable)
{
   // The relative name is taken from the working folder. Asking for a tree alone switches off the
   // table that is written by default, so t.root must be the sole entry.
   clitest::Outcome run = Norrik({"signal", Sig(), "--pedestal-dir", dir->Path(), "--tree", "t.root"}, work.Path());
   ASSERT_EQ(run.status, 0) << run.err;
   EXPECT_EQ(work.Entries(), std::vector<std::string>{"t.root"});
   EXPECT_EQ(run.out.find("hits to"), std::string::npos) << run.out;
   // Unlike the table, which may go to a device, a tree is refused here by name.
   clitest::Outcome device = Norrik({"signal", Sig(), "--pedestal-dir", dir->Path(), "--tree", "/dev/null"});
   EXPECT_NE(device.status, 0);
   EXPECT_NE(device.err.find("/dev/null: a tree is written to a regular file only"), std::string::npos) << device.err;
   // Read beforehand, so that the last check can show that the refusal came before the input was
   // touched.
   const std::string raw = clitest::ReadFile(Sig());
   clitest::Outcome input = Norrik({"signal", Sig(), "--pedestal-dir", dir->Path(), "--tree", Sig()});
   EXPECT_NE(input.status, 0);
   EXPECT_NE(input.err.find(Sig() + ": is the input " + Sig() + "; choose another output"), std::string::npos)
      << input.err;
   EXPECT_EQ(clitest::ReadFile(Sig()), raw);
}

TEST_F(Chain, HigherCutGivesFewerHits)
{
   std::string low = work.File("low.txt"), high = work.File("high.txt");
   // Same records and same pedestals for both runs, so the cut is the one thing that can change
   // the number of rows.
   ASSERT_EQ(Norrik({"signal", Sig(), "--pedestal-dir", dir->Path(), "--hits", low, "--cut", "5"}).status, 0);
   ASSERT_EQ(Norrik({"signal", Sig(), "--pedestal-dir", dir->Path(), "--hits", high, "--cut", "100"}).status, 0);
   std::vector<std::vector<std::string>> lowRows = HitRows(clitest::ReadFile(low));
   std::vector<std::vector<std::string>> highRows = HitRows(clitest::ReadFile(high));
   EXPECT_LT(highRows.size(), lowRows.size());
   // The cut itself is excluded: a value must lie above it to be a hit.
   for (const auto &row : highRows)
      EXPECT_GT(std::atof(row[6].c_str()), 100.0);
}

TEST_F(Chain, DefaultHitFileIsNamedAfterTheRunInTheWorkingFolder)
{
   // No output is named, so the table takes its name from the run number in the records, 2, and
   // lands in the working folder, not beside the raw file.
   clitest::Outcome run = Norrik({"signal", Sig(), "--pedestal-dir", dir->Path()}, work.Path());
   ASSERT_EQ(run.status, 0) << run.err;
   EXPECT_EQ(work.Entries(), std::vector<std::string>{"Hits_Run2.txt"});
}

TEST_F(Chain, HitTableOnStdoutHoldsNothingElse)
{
   std::string file = work.File("hits.txt");
   ASSERT_EQ(Norrik({"signal", Sig(), "--pedestal-dir", dir->Path(), "--hits", file}).status, 0);
   clitest::Outcome run = Norrik({"signal", Sig(), "--pedestal-dir", dir->Path(), "--hits", "-", "--verbose"});
   ASSERT_EQ(run.status, 0) << run.err;
   // Compares with the table written to a file, byte for byte, so a single line of report on
   // standard output would fail.
   EXPECT_EQ(run.out, clitest::ReadFile(file));
   // the library's chatter (--verbose) and the report went to standard error
   EXPECT_NE(run.err.find("Last Event\n"), std::string::npos);
   EXPECT_NE(run.err.find("signal: wrote "), std::string::npos);
}

TEST_F(Chain, PedestalRunIsFoundWhenItIsTheOnlyOne)
{
   // No pedestal folder is given, so the files are looked for in the working folder, here the
   // shared one. The table goes to work to leave that folder unchanged.
   clitest::Outcome run = Norrik({"signal", Sig(), "--hits", work.File("h.txt")}, dir->Path());
   EXPECT_EQ(run.status, 0) << run.err;
}

TEST_F(Chain, SummaryCountsRecordsByTypeAndDescribesEveryDetector)
{
   clitest::Outcome run = Norrik({"summary", Sig(), "--pedestal-dir", dir->Path()});
   ASSERT_EQ(run.status, 0) << run.err;
   // Drops whatever was printed before the summary, so that the line numbers below count from its
   // title.
   std::string out = run.out.substr(run.out.find("Summary of " + Sig()));
   std::vector<std::string> lines = clitest::Lines(out);
   // Eight lines of title, counts and column heads, then one line for each of the six detectors.
   ASSERT_EQ(lines.size(), 8u + 6) << out;
   EXPECT_EQ(lines[1], "Records read: 152");
   EXPECT_EQ(clitest::Fields(lines[2], ' '), (std::vector<std::string>{"signal", "150"}));
   EXPECT_EQ(clitest::Fields(lines[3], ' '), (std::vector<std::string>{"pedestal", "0"}));
   EXPECT_EQ(clitest::Fields(lines[5], ' '), (std::vector<std::string>{"error", "2"}));
   // Less than the 152 records read, since the two error records are not searched for hits.
   EXPECT_EQ(lines[6], "Signal records analysed for hits: 150");
   // What the simulator puts in: the noise and the common mode of each family
   const double noise[] = {std::hypot(3.0, 1.5), std::hypot(2.0, 1.0), std::hypot(2.0, 1.0),
                           std::hypot(2.0, 1.0), std::hypot(2.0, 1.0), std::hypot(1.5, 0.75)};
   // The lines come in the order of the noise values: the silicon pads, the four strip planes, the
   // ring pads.
   for (int d = 0; d < 6; ++d) {
      std::vector<std::string> f = clitest::Fields(lines[8 + d], ' ');
      ASSERT_EQ(f.size(), 7u) << lines[8 + d];
      // Noise and common mode are independent and add in quadrature: for the silicon pads the root
      // of 9 + 2.25, about 3.35, with 2.24 for the strips and 1.68 for the ring pads.
      EXPECT_NEAR(std::atof(f[6].c_str()), noise[d], 0.3) << lines[8 + d];
   }
}

TEST_F(Chain, SummaryOfAPedestalRunTakesPedestalsFromItsRecords)
{
   // No pedestal folder is given and none is needed, because the levels are worked out from the
   // pedestal records of the file itself.
   clitest::Outcome run = Norrik({"summary", Ped()});
   ASSERT_EQ(run.status, 0) << run.err;
   std::vector<std::string> lines = clitest::Lines(run.out.substr(run.out.find("Summary of ")));
   ASSERT_EQ(lines.size(), 14u);
   EXPECT_EQ(clitest::Fields(lines[3], ' '), (std::vector<std::string>{"pedestal", "100"}));
   // The run has no signal records, yet the detector lines are still filled, from the pedestals.
   EXPECT_EQ(lines[6], "Signal records analysed for hits: 0");
   std::vector<std::string> silicon = clitest::Fields(lines[8], ' ');
   // The fields used here are the family first, the number of channels third, the mean level sixth
   // and the noise last.
   EXPECT_EQ(silicon[0], "5");
   EXPECT_EQ(silicon[2], "128");
   EXPECT_NEAR(std::atof(silicon[5].c_str()), 500, 20);
   EXPECT_NEAR(std::atof(silicon[6].c_str()), std::hypot(3.0, 1.5), 0.3);
}

TEST_F(Chain, HeadersShowOneRowPerRecord)
{
   clitest::Outcome run = Norrik({"headers", Sig()});
   ASSERT_EQ(run.status, 0) << run.err;
   std::vector<std::string> lines = clitest::Lines(run.out);
   // One title line and a row for each record; the error records are shown as well.
   ASSERT_EQ(lines.size(), 1u + 152);
   std::vector<std::string> first = clitest::Fields(lines[1], ' ');
   EXPECT_EQ(first[0], "1");   // record
   EXPECT_EQ(first[1], "0");   // offset
   EXPECT_EQ(first[3], "2");   // run
   EXPECT_EQ(first[4], "1");   // event
   EXPECT_EQ(first[7], "1");   // data type
   EXPECT_EQ(first[8], "2374"); // bytes

   // Records are counted from 1, so this picks the second. It starts at byte 2374, the length of
   // the first, as records follow each other without a gap.
   clitest::Outcome full = Norrik({"headers", Sig(), "--first", "2", "--count", "1", "--full"});
   ASSERT_EQ(full.status, 0);
   std::vector<std::string> block = clitest::Lines(full.out);
   ASSERT_EQ(block.size(), 22u);
   EXPECT_EQ(block[0], "Record 2 at byte 2374");
   EXPECT_EQ(block[3], "Event     :2");
   EXPECT_EQ(block[20], "Key       :1997");
}

TEST_F(Chain, DeviceAsOutputIsWrittenInPlace)
{
   clitest::Outcome run = Norrik({"signal", Sig(), "--pedestal-dir", dir->Path(), "--hits", "/dev/null"});
   EXPECT_EQ(run.status, 0) << run.err;
   // Putting a finished file in place of the output would turn the device into a regular file, and
   // this check would fail.
   EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// Pads whose texts are too long for a channel's cache line (a detector placed
// far away) are kept apart: their lines hold the same hits, in the same order,
// as with the sample set-up, and only the coordinates differ.
TEST_F(Chain, LongPadTextsGiveTheSameLines)
{
   const std::string setup = clitest::CopySetup(work);
   const std::string geometry = setup + "/AllGeometry.dat";
   std::string placements = clitest::ReadFile(geometry);
   const std::string near = "SI1 5 1 0.0 0.0 -4.0 ", far = "SI1 5 1 -123456789.0 987654321.0 -4.0 ";
   // Makes sure that the placement is there to be replaced, since replace with a position that was
   // not found would throw.
   ASSERT_NE(placements.find(near), std::string::npos);
   placements.replace(placements.find(near), near.size(), far);
   clitest::WriteFile(geometry, placements);

   const std::string sample = work.File("sample.txt"), moved = work.File("moved.txt");
   ASSERT_EQ(Norrik({"signal", Sig(), "--pedestal-dir", dir->Path(), "--hits", sample}).status, 0);
   // The same raw file and pedestals with the moved detector: the readings do not depend on the
   // place, so the hits must be those of the first run.
   clitest::Outcome run = Norrik({"signal", Sig(), "--setup", setup, "--pedestal-dir", dir->Path(), "--hits", moved});
   ASSERT_EQ(run.status, 0) << run.err;
   const auto near_rows = HitRows(clitest::ReadFile(sample)), far_rows = HitRows(clitest::ReadFile(moved));
   ASSERT_EQ(far_rows.size(), near_rows.size());
   int silicon = 0;
   for (size_t i = 0; i < near_rows.size(); ++i) {
      const auto &a = near_rows[i], &b = far_rows[i];
      ASSERT_EQ(b.size(), 10u);
      // The first seven fields, from the run to the value, must be the same texts.
      EXPECT_TRUE(std::equal(a.begin(), a.begin() + 7, b.begin())) << i;
      // Only family 5 was moved, so the rows of the other planes must agree in every field,
      // coordinates included.
      if (a[2] != "5") {
         EXPECT_EQ(a, b) << i;
         continue;
      }
      ++silicon;
      // Exact comparison works because a double holds about 16 digits, enough for the nine before
      // the point and the four after it. A coordinate cut short in the text would show here.
      EXPECT_EQ(std::atof(b[7].c_str()), std::atof(a[7].c_str()) - 123456789.0) << b[7];
      EXPECT_EQ(std::atof(b[8].c_str()), std::atof(a[8].c_str()) + 987654321.0) << b[8];
      EXPECT_EQ(b[9], a[9]);
   }
   // Guards against a comparison that passes because hardly any hit lies on the moved detector.
   EXPECT_GT(silicon, 100);
}
