// Several raw files on one command line, for every command that reads raw
// files: outputs named per run, reports one after another, a file that fails
// told while the others go on, and the refusals made before anything is read.
#include "CliTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using clitest::Norrik;

namespace {

// Inputs, by the names the command lines use: pedestal runs 1 and 2, signal
// runs 3 and 4, a second file of run 3, and a file that is no raw file.
const std::vector<std::string> kInputs = {"p1.raw", "p2.raw", "a.raw", "b.raw", "c.raw", "bad.raw"};

// The raw files and the pedestals of run 1 are made once in inputs; every test works on its own
// copy in work, so files it adds or overwrites do not reach the other tests.
class SeveralRawFiles : public testing::Test {
protected:
   static void SetUpTestSuite()
   {
      inputs = new clitest::TempFolder;
      // The argument list ends in --records, so more must begin with the number of records: {"6",
      // "--run", "3"} gives --records 6 --run 3.
      const auto make = [](const std::string &name, const std::vector<std::string> &more) {
         std::vector<std::string> args = {"simulate", inputs->File(name), "--records"};
         args.insert(args.end(), more.begin(), more.end());
         ASSERT_EQ(Norrik(args).status, 0) << name;
      };
      make("p1.raw", {"100", "--type", "pedestal", "--run", "1"});
      make("p2.raw", {"100", "--type", "pedestal", "--run", "2", "--seed", "5"});
      make("a.raw", {"6", "--run", "3"});
      make("b.raw", {"4", "--run", "4", "--seed", "7"});
      make("c.raw", {"3", "--run", "3", "--seed", "8"});
      inputs->Write("bad.raw", std::string(100, 'x'));
      // Without --out-dir the files land in the working folder, here inputs, from where SetUp
      // copies them along with the raw files.
      ASSERT_EQ(Norrik({"pedestal", "p1.raw"}, inputs->Path()).status, 0);
   }
   static void TearDownTestSuite() { delete inputs; }

   // A folder holding the inputs and the pedestal files of run 1, where a case runs.
   void SetUp() override
   {
      for (const auto &entry : std::filesystem::directory_iterator(inputs->Path()))
         std::filesystem::copy(entry.path(), work.File(entry.path().filename().string()));
      // Taken after the copying, so that Made reports only what a command adds.
      before = work.Entries();
   }
   // What the run added to the folder.
   std::vector<std::string> Made() const
   {
      // The binary search needs before in ascending order, and the result keeps the order of
      // Entries. Expected lists must be written in that order too: Ped_Det12 comes before
      // Ped_Det5, since names compare by character and not by number. A file that was there before
      // and is overwritten does not show.
      std::vector<std::string> made;
      for (const std::string &name : work.Entries())
         if (!std::binary_search(before.begin(), before.end(), name)) made.push_back(name);
      return made;
   }
   // Commands run inside work, so the cases can use bare names, and messages repeat them without a
   // folder that changes from run to run.
   clitest::Outcome Run(const std::vector<std::string> &args) const { return Norrik(args, work.Path()); }

   static clitest::TempFolder *inputs;
   clitest::TempFolder work;
   std::vector<std::string> before;
};

clitest::TempFolder *SeveralRawFiles::inputs = nullptr;

// The tail of the message, to be put after "norrik" and the command. bad.raw is 100 times the
// letter x, byte 0x78, so any four bytes read as a 32-bit integer give 0x78787878, which is
// 2021161080, in either byte order.
const std::string kBadRaw =
   ": bad.raw: record 1 at byte 0 has no valid header (keys 2021161080 and 2021161080 instead of 1997)\n";

} // namespace

// Runs each command line in the same starting folder and compares the status, the messages and the
// names of the new files.
TEST_F(SeveralRawFiles, EachCommandsRule)
{
   // made lists the files that must be new afterwards, so an empty list also states that a refused
   // command wrote nothing.
   struct Case {
      std::vector<std::string> args;
      int status;
      std::string err;
      std::vector<std::string> made;
   };
   const std::string ped[] = {"--pedestal-dir", ".", "--pedestal-run", "1"};
   // Takes the arguments by value and appends the options at the end, where they cannot come
   // between the raw files of a list.
   const auto withPedestals = [&](std::vector<std::string> args) {
      args.insert(args.end(), std::begin(ped), std::end(ped));
      return args;
   };
   // Status 2 stands for a command line whose arguments do not go together, 1 for trouble with the
   // files themselves. A missing or bad file in the middle costs only its own output: a.raw and
   // b.raw still give runs 3 and 4. Two files of one run, or one file named twice, stop the
   // command with nothing made, even when the second naming is ./p1.raw or comes from a pattern.
   // For draw the run goes before the extension, h.png becoming h_Run3.png, or at the end when
   // there is none.
   const std::vector<Case> cases = {
      // headers and summary: reports only
      {{"headers", "a.raw", "b.raw"}, 0, "", {}},
      {{"headers", "a.raw", "missing.raw", "b.raw"}, 1, "norrik headers: missing.raw: No such file or directory\n", {}},
      {{"headers", "z*.raw", "a.raw"}, 1, "norrik headers: z*.raw: no file matches this pattern\n", {}},
      {{"headers", "b.raw", "a.raw", "--first", "5"}, 1, "norrik headers: there is no record 5: b.raw has 4 records\n",
       {}},
      {withPedestals({"summary", "a.raw", "bad.raw", "b.raw"}), 1, "norrik summary" + kBadRaw, {}},
      // pedestal: the files of each run
      {{"pedestal", "p2.raw", "a.raw", "--out-dir", "."}, 1, "norrik pedestal: a.raw: holds no pedestal records\n",
       {"Calib_Run2.root", "Ped_Det12_Run2", "Ped_Det5_Run2", "Ped_Det7_Run2"}},
      {{"pedestal", "p1.raw", "p2.raw", "--run", "5"}, 2,
       "norrik pedestal: --run and --plots take one raw file; several are named after each run\n", {}},
      {{"pedestal", "p1.raw", "p2.raw", "--plots", "."}, 2,
       "norrik pedestal: --run and --plots take one raw file; several are named after each run\n", {}},
      {{"pedestal", "p2.raw", "p1.raw", "./p1.raw"}, 1, "norrik pedestal: p1.raw and ./p1.raw are the same file\n", {}},
      // write: Events_Run<run>.root each
      {{"write", "a.raw", "bad.raw", "b.raw"}, 1, "norrik write" + kBadRaw, {"Events_Run3.root", "Events_Run4.root"}},
      {{"write", "a.raw", "b.raw", "events.root"}, 2,
       "norrik write: OUTPUT takes one raw file; several are written to Events_Run<run>.root each\n", {}},
      {{"write", "a.raw", "c.raw"}, 1,
       "norrik write: a.raw and c.raw are both run 3: their event files would both be Events_Run3.root\n", {}},
      {{"write", "a.raw", "events"}, 0, "", {"events"}},
      // draw: OUTPUT named after each run
      {withPedestals({"draw", "h.png", "--raw", "a.raw", "missing.raw", "b.raw", "--size", "64"}), 1,
       "norrik draw: missing.raw: No such file or directory\n", {"h_Run3.png", "h_Run4.png"}},
      {withPedestals({"draw", "pictures/h", "--raw", "[ab].raw", "--size", "64"}), 1,
       "norrik draw: pictures/h_Run3: No such file or directory\n"
       "norrik draw: pictures/h_Run4: No such file or directory\n",
       {}},
      {{"draw", "h.png", "a.raw"}, 2, "norrik draw: raw files are drawn with --raw: a.raw needs it\n", {}},
      {{"draw", "h.png", "--raw", "c.raw", "a.raw"}, 1,
       "norrik draw: c.raw and a.raw are both run 3: their pictures would both be h_Run3.png\n", {}},
      // analyse: Analysis_Run<run>.root and .png each
      {{"analyse", "a.raw", "missing.raw", "b.raw", "--calibration", "Calib_Run1.root"}, 1,
       "norrik analyse: missing.raw: No such file or directory\n",
       {"Analysis_Run3.png", "Analysis_Run3.root", "Analysis_Run4.png", "Analysis_Run4.root"}},
      {{"analyse", "a.raw", "b.raw", "--calibration", "Calib_Run1.root", "--report", "r.png"}, 2,
       "norrik analyse: --output, --report and --align take one raw file; several are written to "
       "Analysis_Run<run>.root each\n",
       {}},
      {{"analyse", "[abc].raw", "--calibration", "Calib_Run1.root"}, 1,
       "norrik analyse: a.raw and c.raw are both run 3: their outputs would both be Analysis_Run3.root\n", {}},
      // signal: Hits_Run<run>.txt each
      {withPedestals({"signal", "bad.raw", "[ab].raw"}), 1, "norrik signal" + kBadRaw,
       {"Hits_Run3.txt", "Hits_Run4.txt"}},
      {withPedestals({"signal", "a.raw", "*.raw"}), 1, "norrik signal: a.raw and a.raw are the same file\n", {}},
   };
   for (const Case &c : cases) {
      std::string line;
      for (const std::string &arg : c.args) line += arg + " ";
      const clitest::Outcome run = Run(c.args);
      EXPECT_EQ(run.status, c.status) << line << run.err;
      std::string err; // the framework's "Info in <TCanvas::Print>" lines left out
      // Dropping these lines lets the rest be compared exactly, including the order of the
      // messages.
      for (const std::string &text : clitest::Lines(run.err))
         if (text.rfind("Info in <", 0) != 0) err += text + "\n";
      EXPECT_EQ(err, c.err) << line;
      EXPECT_EQ(Made(), c.made) << line;
      // Leaves the folder as SetUp made it. Otherwise a file made by one case would still count as
      // new in the next.
      for (const std::string &made : Made()) std::filesystem::remove(work.File(made));
   }
}

// The output for several files must be the outputs of single runs joined together, so nothing in a
// report may depend on the files before it.
TEST_F(SeveralRawFiles, ReportsFollowOneAnotherAsEachAlone)
{
   struct Case {
      std::vector<std::string> several;
      std::string separator; // before each file's report; {file} names it
   };
   // The raw files must stand straight after the command and before the first option, since the
   // loop below cuts them out by position. The second case starts at record 3, which both files
   // have, with six and four records.
   const std::vector<Case> cases = {
      {{"headers", "a.raw", "b.raw", "--count", "2"}, "==> {file} <==\n"},
      {{"headers", "[ab].raw", "--full", "--first", "3"}, "==> {file} <==\n"},
      {{"summary", "a.raw", "b.raw", "--pedestal-dir", ".", "--pedestal-run", "1"}, ""},
   };
   for (const Case &c : cases) {
      const clitest::Outcome together = Run(c.several);
      ASSERT_EQ(together.status, 0) << c.several[0] << together.err;
      std::string expected;
      for (const std::string file : {"a.raw", "b.raw"}) {
         std::vector<std::string> alone = c.several;
         // Everything from the second argument up to the first one starting with -- is replaced by
         // one file: headers a.raw b.raw --count 2 becomes headers a.raw --count 2. A pattern such
         // as [ab].raw is replaced in the same way.
         alone.erase(alone.begin() + 1, std::find_if(alone.begin() + 1, alone.end(),
                                                     [](const std::string &a) { return a.rfind("--", 0) == 0; }));
         alone.insert(alone.begin() + 1, file);
         const clitest::Outcome one = Run(alone);
         ASSERT_EQ(one.status, 0) << one.err;
         // One empty line stands between two reports, none before the first or after the last.
         if (!expected.empty()) expected += "\n";
         std::string separator = c.separator;
         // The heading is added here because a command given a single file prints none; {file} is
         // six characters long. The summary case has an empty separator and is left as it is.
         if (const size_t at = separator.find("{file}"); at != std::string::npos) separator.replace(at, 6, file);
         expected += separator + one.out;
      }
      EXPECT_EQ(together.out, expected) << c.several[0];
   }
}

// Checks the contents, where the cases above check only names: a file written in a run over
// several inputs must match the one written for its input alone.
TEST_F(SeveralRawFiles, OutputsEqualThoseOfEachFileAlone)
{
   // Comes first because it makes the pedestal files of run 2, which the write commands below ask
   // for.
   ASSERT_EQ(Run({"pedestal", "p1.raw", "p2.raw", "--out-dir", "."}).status, 0);
   ASSERT_EQ(Run({"write", "a.raw", "b.raw", "--pedestal-dir", ".", "--pedestal-run", "2"}).status, 0);
   // Pedestal files have the same names in both ways of running, so the single runs need a folder
   // of their own.
   std::filesystem::create_directory(work.File("alone"));
   for (const std::string run : {"1", "2"}) {
      ASSERT_EQ(Run({"pedestal", "p" + run + ".raw", "--out-dir", "alone"}).status, 0);
      for (const std::string family : {"5", "7", "12"}) {
         const std::string file = "Ped_Det" + family + "_Run" + run;
         // The pedestal files are compared byte for byte. The event files further down are
         // compared by their keys and one event instead, as ROOT files also store their own name
         // and times of writing.
         EXPECT_EQ(clitest::ReadFile(work.File(file)), clitest::ReadFile(work.File("alone/" + file))) << file;
      }
   }
   // The keys of the event files, after the line naming the file.
   const auto keys = [&](const std::string &file) {
      const std::string listing = Run({"ls", file}).out;
      // With no KEY: in the listing, find gives npos; the minimum turns that into the length, so
      // substr returns an empty text instead of throwing.
      return listing.substr(std::min(listing.size(), listing.find("KEY:")));
   };
   // The first pair is spelled out because the element type of a braced list cannot be deduced
   // from nested braces.
   for (const auto &[raw, run] : {std::pair<std::string, std::string>{"a.raw", "3"}, {"b.raw", "4"}}) {
      // alone/e.root is written anew for each raw file, so both comparisons must come before the
      // next round.
      ASSERT_EQ(Run({"write", raw, "alone/e.root", "--pedestal-dir", ".", "--pedestal-run", "2"}).status, 0);
      EXPECT_EQ(keys("Events_Run" + run + ".root"), keys("alone/e.root")) << raw;
      // Equal keys show only that the same objects are there; printing one event compares contents
      // as well. Both raw files have enough records for a second event.
      EXPECT_EQ(Run({"read", "Events_Run" + run + ".root", "event_2"}).out, Run({"read", "alone/e.root", "event_2"}).out)
         << raw;
   }
}
