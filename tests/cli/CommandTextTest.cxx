// What the command tells its user: the list of commands, the help texts, the
// library's messages kept apart from the report, and records that are not there.
#include "CliTesting.h"
#include "LibraryMessages.h"

#include "TKaTestData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

using clitest::Norrik;

namespace {

// Takes the command names from the program's own help, so tests built on it cover a new command
// without being changed. A line such as "  demo   some text" matches as a whole and gives "demo";
// an option line fails because a dash is not in [a-z].
std::set<std::string> ListedCommands()
{
   std::set<std::string> names;
   const std::string help = Norrik({"--help"}).out;
   std::smatch m;
   for (const std::string &line : clitest::Lines(help))
      if (std::regex_match(line, m, std::regex("  ([a-z]+) +.+")))
         names.insert(m[1]);
   return names;
}

// Shares one set of files between its tests, because making them takes three runs of the program:
// run 3 with 20 records, pedestal run 1 with 30 records, and the pedestal tables made from it.
// Tests must leave this folder as it is and write to one of their own.
class SmallRun : public testing::Test {
protected:
   static void SetUpTestSuite()
   {
      // The folder must come first, since Raw() and the commands below take their paths from it.
      dir = new clitest::TempFolder;
      ASSERT_EQ(Norrik({"simulate", Raw(), "--records", "20", "--run", "3"}).status, 0);
      ASSERT_EQ(Norrik({"simulate", dir->File("ped.raw"), "--type", "pedestal", "--records", "30", "--run", "1"})
                   .status,
                0);
      ASSERT_EQ(Norrik({"pedestal", dir->File("ped.raw"), "--out-dir", dir->Path()}).status, 0);
   }
   // family -> hits of the summary's table
   static std::map<int, long long> HitsByFamily(const std::string &out)
   {
      std::map<int, long long> hits;
      std::smatch m;
      for (const std::string &line : clitest::Lines(out))
         if (std::regex_match(line, m, std::regex(" +([0-9]+) +[0-9]+ +[0-9]+ +([0-9]+) .*")))
            hits[std::stoi(m[1])] += std::stoll(m[2]);
      return hits;
   }
   // Deleting the object also removes the folder and its files.
   static void TearDownTestSuite() { delete dir; }
   static std::string Raw() { return dir->File("run.raw"); }
   static clitest::TempFolder *dir;
};

clitest::TempFolder *SmallRun::dir = nullptr;

} // namespace

TEST(CommandText, EveryCommandTheReadmeNamesIsListed)
{
   std::ifstream readme(std::string(NORRIK_SOURCE_DIR) + "/README.md");
   std::stringstream text;
   text << readme.rdbuf();
   const std::set<std::string> listed = ListedCommands();
   ASSERT_TRUE(listed.count("write")) << "every registered command is listed";
   std::regex named("\n    norrik ([a-z]+) ");
   int seen = 0;
   // The regex iterator keeps pointers into this string, so it needs a named string that lives
   // through the loop; a temporary from text.str() would be gone.
   const std::string body = text.str();
   for (auto it = std::sregex_iterator(body.begin(), body.end(), named); it != std::sregex_iterator(); ++it, ++seen)
      EXPECT_TRUE(listed.count((*it)[1])) << (*it)[1];
   // Without this the test would pass on a README whose layout no longer matches the pattern, as
   // the loop would then check nothing.
   EXPECT_GT(seen, 5);
}

TEST(CommandText, HelpLinesFitAndLineUp)
{
   for (const std::string &name : ListedCommands()) {
      if (name == "prompt")
         continue;
      const clitest::Outcome run = Norrik({name, "--help"});
      ASSERT_EQ(run.status, 0) << name;
      // Every help text starts in the column of "show this text", continuation lines included.
      const size_t column = run.out.find("show this text") - run.out.rfind("\n  --help ") - 1;
      bool inOptions = false;
      for (const std::string &line : clitest::Lines(run.out)) {
         // Stays true once the heading is met, so the usage and description above it are not held
         // to the column.
         inOptions = inOptions || line == "Options:";
         if (!inOptions || line == "Options:")
            continue;
         EXPECT_LE(line.size(), 79u) << name << ": " << line;
         // "--name VALUE" alone, wider than the column
         const size_t gap = line.find(' ', 4);
         const bool longName = line.rfind("  --", 0) == 0 && line.size() >= column &&
                               (gap == std::string::npos || line.find(' ', gap + 1) == std::string::npos);
         if (longName)
            continue; // its help begins on the next line
         // Must stop the test, not just note a failure, because the next checks index the line at
         // the column.
         ASSERT_GT(line.size(), column) << name << ": " << line;
         EXPECT_EQ(line[column - 1], ' ') << name << ": " << line;
         EXPECT_NE(line[column], ' ') << name << ": " << line;
         // A continuation line may have nothing but blanks left of the column.
         if (line.rfind("  --", 0) != 0) {
            EXPECT_EQ(line.find_first_not_of(' '), column) << name << ": " << line;
         }
      }
      EXPECT_EQ(run.out.find("4611686018427387904"), std::string::npos) << name;
      EXPECT_EQ(run.out.find("2147483647"), std::string::npos) << name;
   }
}

TEST_F(SmallRun, LibraryMessagesStayOffTheReport)
{
   const clitest::Outcome plain = Norrik({"summary", Raw()});
   // --quiet stands before the file and --verbose after it, so this also checks that options are
   // taken on either side of the argument.
   const clitest::Outcome quiet = Norrik({"summary", "--quiet", Raw()});
   const clitest::Outcome verbose = Norrik({"summary", Raw(), "--verbose"});
   for (const clitest::Outcome *run : {&plain, &quiet, &verbose}) {
      EXPECT_EQ(run->status, 0) << run->err;
      EXPECT_EQ(run->out.rfind("Summary of " + Raw() + "\n", 0), 0u) << run->out;
      EXPECT_EQ(run->out, plain.out);
   }
   EXPECT_EQ(plain.err, "");
   EXPECT_EQ(quiet.err, "");
   // The spelling is that of the library's own messages and has to be matched as it is; correcting
   // it here would break the test.
   EXPECT_EQ(verbose.err.rfind("File openend sucessfully\nAbout to ReadFile\nanalysing line # 1\n", 0), 0u)
      << verbose.err;
   EXPECT_NE(verbose.err.find("Constructing TKaTestData with name" + Raw() + "\nLast Event\n"), std::string::npos)
      << verbose.err;
}

TEST_F(SmallRun, RecordPastTheEndIsNamed)
{
   // Records count from 1 and the run has 20, so 21 is the first one missing and 20 the last one
   // accepted.
   const clitest::Outcome run = Norrik({"headers", Raw(), "--first", "21"});
   EXPECT_EQ(run.status, 1);
   EXPECT_EQ(run.out, "");
   EXPECT_EQ(run.err, "norrik headers: there is no record 21: " + Raw() + " has 20 records\n");
   const clitest::Outcome last = Norrik({"headers", Raw(), "--first", "20"});
   EXPECT_EQ(last.status, 0);
   EXPECT_EQ(clitest::Lines(last.out).size(), 2u) << last.out;
}

// Runs the library inside the test process, not in a child, so the chosen destination stays in
// force for later tests; it is put back to std::cout before the local stream goes.
TEST(LibraryMessages, GoWhereTheProgramSays)
{
   std::ostringstream kept;
   norrik::SendLibraryMessages(&kept);
   char missingPath[] = "/nonexistent/run.raw", otherPath[] = "/nonexistent/other.raw";
   { TKaTestData missing(missingPath); }
   // A null pointer drops the messages, which is why the text compared below has nothing of the
   // second object. Each object lives in a block of its own, so it is gone before the destination
   // changes.
   norrik::SendLibraryMessages(nullptr);
   { TKaTestData dropped(otherPath); }
   norrik::SendLibraryMessages(&std::cout);
   EXPECT_EQ(kept.str(), "Constructing TKaTestData with name/nonexistent/run.raw\nOpen failed\n");
   // Dropping messages must not leave std::cout in a failed state, or later output would vanish.
   EXPECT_TRUE(std::cout.good());
}

// An entry F:X sets the cut of family F and leaves the others at their default, while a bare
// number sets it for all. So 7:4 may change family 7 alone, and 7:4,12:4 must agree with 4 on
// families 7 and 12 but not touch 5.
TEST_F(SmallRun, CutsPerFamily)
{
   const clitest::Outcome own = Norrik({"summary", Raw(), "--pedestal-dir", dir->Path()});
   const clitest::Outcome looser = Norrik({"summary", Raw(), "--pedestal-dir", dir->Path(), "--cut", "7:4"});
   const clitest::Outcome both = Norrik({"summary", Raw(), "--pedestal-dir", dir->Path(), "--cut", "7:4,12:4"});
   const clitest::Outcome all = Norrik({"summary", Raw(), "--pedestal-dir", dir->Path(), "--cut", "4"});
   for (const clitest::Outcome *run : {&own, &looser, &both, &all})
      ASSERT_EQ(run->status, 0) << run->err;
   const auto ownHits = HitsByFamily(own.out), looserHits = HitsByFamily(looser.out);
   ASSERT_EQ(ownHits.size(), 3u) << own.out;
   // A strict comparison: it relies on the simulated run having hits in family 7 that pass a cut
   // of 4 but not the default.
   EXPECT_GT(looserHits.at(7), ownHits.at(7));
   EXPECT_EQ(looserHits.at(5), ownHits.at(5));
   EXPECT_EQ(looserHits.at(12), ownHits.at(12));
   const auto bothHits = HitsByFamily(both.out), allHits = HitsByFamily(all.out);
   EXPECT_EQ(bothHits.at(7), allHits.at(7));
   EXPECT_EQ(bothHits.at(12), allHits.at(12));
   EXPECT_EQ(bothHits.at(5), ownHits.at(5));
   // In order: no value, no family, a family given twice, a negative cut, no number, an empty last
   // entry, and a value that parses as a floating-point number but is of no use as a cut.
   for (const char *bad : {"7:", ":5", "7:5,7:6", "7:-1", "x", "7:5,", "7:nan"}) {
      const clitest::Outcome run = Norrik({"summary", Raw(), "--cut", bad});
      EXPECT_EQ(run.status, 2) << bad;
      EXPECT_EQ(run.err, std::string("norrik summary: invalid value '") + bad +
                            "' for --cut X|F:X,... (see 'norrik summary --help')\n");
   }
}

TEST_F(SmallRun, SummaryWithoutPedestalsSaysWhy)
{
   const clitest::Outcome run = Norrik({"summary", Raw()});
   ASSERT_EQ(run.status, 0) << run.err;
   // Without pedestals the row is still printed, with 0 hits and dashes in the last two columns,
   // so a reader can tell "not searched" from a measured zero.
   EXPECT_NE(run.out.find("     5        1      128          0       0.000          -        -\n"), std::string::npos)
      << run.out;
   EXPECT_NE(run.out.find("No pedestals: " + Raw() +
                          " has no pedestal records and neither --pedestal-dir nor --calibration was\n"
                          "given, so no record was searched for hits and the pedestal and noise columns are "
                          "empty.\n"),
             std::string::npos)
      << run.out;
   const clitest::Outcome with = Norrik({"summary", Raw(), "--pedestal-dir", dir->Path()});
   EXPECT_EQ(with.out.find("No pedestals"), std::string::npos);
}

TEST_F(SmallRun, SeveralRawFilesOneTableEach)
{
   clitest::TempFolder work;
   const std::string other = work.File("other.raw"), same = work.File("same.raw");
   ASSERT_EQ(Norrik({"simulate", other, "--records", "10", "--run", "4", "--seed", "9"}).status, 0);
   ASSERT_EQ(Norrik({"simulate", same, "--records", "5", "--run", "3"}).status, 0);
   // The tables are named after the run number and go to the current folder, so the command runs
   // in the work folder to keep the shared one unchanged.
   const clitest::Outcome run = Norrik({"signal", Raw(), other, "--pedestal-dir", dir->Path()}, work.Path());
   ASSERT_EQ(run.status, 0) << run.err;
   EXPECT_EQ(work.Entries(), (std::vector<std::string>{"Hits_Run3.txt", "Hits_Run4.txt", "other.raw", "same.raw"}));
   for (const auto &[raw, table] : {std::pair<std::string, std::string>{Raw(), "Hits_Run3.txt"}, {other, "Hits_Run4.txt"}}) {
      // Each table must equal, byte for byte, the one made from its file alone, which shows that
      // nothing carries over from one raw file to the next.
      const clitest::Outcome alone =
         Norrik({"signal", raw, "--pedestal-dir", dir->Path(), "--hits", work.File("alone.txt")});
      ASSERT_EQ(alone.status, 0) << alone.err;
      EXPECT_EQ(clitest::ReadFile(work.File(table)), clitest::ReadFile(work.File("alone.txt"))) << table;
   }

   // Both files are run 3, so the second table would overwrite the first; the command has to
   // refuse.
   const clitest::Outcome clash = Norrik({"signal", Raw(), same, "--pedestal-dir", dir->Path()}, work.Path());
   EXPECT_EQ(clash.status, 1);
   EXPECT_EQ(clash.err, "norrik signal: " + Raw() + " and " + same +
                           " are both run 3: their tables would both be Hits_Run3.txt\n");
   // A missing file makes the whole command end with 1, yet the table of the other file is still
   // written.
   const clitest::Outcome missing =
      Norrik({"signal", work.File("none.raw"), other, "--pedestal-dir", dir->Path()}, work.Path());
   EXPECT_EQ(missing.status, 1);
   EXPECT_EQ(missing.err, "norrik signal: " + work.File("none.raw") + ": No such file or directory\n");
   EXPECT_NE(missing.out.find("signal: wrote "), std::string::npos) << "the others go on";
   // One --hits name cannot serve two tables, so this counts as a wrong command line and gives 2.
   const clitest::Outcome named = Norrik({"signal", Raw(), other, "--hits", "h.txt"}, work.Path());
   EXPECT_EQ(named.status, 2);
   EXPECT_EQ(named.err,
             "norrik signal: --hits and --tree take one raw file; several are written to Hits_Run<run>.txt each\n");
}
