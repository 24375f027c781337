// Run lists, norrik runs and norrik batch on this machine.
#include "CliTesting.h"
#include "RunList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using clitest::Norrik;

namespace {

// One raw record of a set-up with only two ADC values, unlike the sample set-up.
std::string OtherSetupRecord(int run, int type)
{
   // The header is 20 words of four bytes each; those not set below stay zero, which is why the
   // set-up comparison further down reports zero for the other device counts.
   std::int32_t words[20] = {};
   words[1] = run;
   words[2] = 1;
   words[5] = type;
   words[6] = words[19] = 1997;
   words[11] = 2; // ADC values
   words[7] = 80 + 4;
   std::string bytes;
   // Writes each word with its most significant byte first, whatever the byte order of the
   // machine. The cast to unsigned makes the shift bring in zeros from the left.
   for (std::int32_t w : words)
      for (int shift = 24; shift >= 0; shift -= 8)
         bytes += char((std::uint32_t)w >> shift & 0xff);
   // Four zero bytes for the two ADC values. With the 80 bytes of the header they make up the 84
   // bytes announced in words[7]; the two must be changed together.
   return bytes + std::string(4, '\0');
}

// Simulates the raw files once for the whole suite, since every test reads the same ones, while
// each test writes its list and its outputs to a folder of its own. A test must therefore leave
// the contents of the shared files as they are.
class Campaign : public testing::Test {
protected:
   static void SetUpTestSuite()
   {
      shared = new clitest::TempFolder("campaign");
      // An ASSERT leaves just the function it stands in, here the lambda, so after a failed
      // simulation the next file is still tried and each failure is told with its file name.
      auto simulate = [](const std::string &name, std::vector<std::string> options) {
         std::vector<std::string> args{"simulate", shared->File(name)};
         args.insert(args.end(), options.begin(), options.end());
         ASSERT_EQ(Norrik(args).status, 0) << name;
      };
      // The run numbers matter to the tests below: pedestal run 1 comes before all signal runs,
      // pedestal run 5 before run 6 alone. The record counts matter too, as 30 signal records
      // become 30 tree entries in the outputs.
      simulate("ped1.raw", {"--type", "pedestal", "--run", "1", "--records", "120"});
      simulate("ped5.raw", {"--type", "pedestal", "--run", "5", "--records", "100", "--seed", "5"});
      simulate("s2.raw", {"--run", "2", "--records", "30", "--seed", "2"});
      simulate("s3.raw", {"--run", "3", "--records", "30", "--seed", "3"});
      simulate("s4.raw", {"--run", "4", "--records", "30", "--seed", "4", "--momentum", "60"});
      simulate("s6.raw", {"--run", "6", "--records", "30", "--seed", "6"});
      // Run 7 with type 2, which a run list accepts as a pedestal run, so that the difference in
      // set-up is what gets it refused.
      clitest::WriteFile(shared->File("other.raw"), OtherSetupRecord(7, 2));
   }
   static void TearDownTestSuite()
   {
      delete shared;
      shared = nullptr;
   }
   // A list in the test's folder naming the shared runs.
   std::string List(const std::string &text)
   {
      std::string path = dir.File("runs.txt");
      clitest::WriteFile(path, "setup " + clitest::SampleSetup() + "\n" + text);
      return path;
   }
   std::string Raw(const std::string &name) const { return shared->File(name); }
   // The line of "norrik ls" that tells the entries of the tree of the records' tracks.
   std::string TreeLine(const std::string &file)
   {
      // Cuts the line from "TREE" up to its first comma, which ends the entry count: "  TREE:
      // tracks;1\t30 entries, branches: ..." gives "TREE: tracks;1\t30 entries".
      for (const std::string &line : clitest::Lines(Norrik({"ls", file}).out))
         if (line.find("TREE: tracks;1") != std::string::npos) return line.substr(line.find("TREE"), line.find(',') - line.find("TREE"));
      // A file without the tree gives an empty text, so the caller's comparison fails instead of
      // the helper.
      return "";
   }

   // Static, because the test framework builds a new fixture object for each test: this folder
   // outlives them, while dir below is new every time.
   static clitest::TempFolder *shared;
   clitest::TempFolder dir{"batch"};
};

clitest::TempFolder *Campaign::shared = nullptr;

} // namespace

TEST_F(Campaign, RunListRefusalsNameTheLine)
{
   // A list that must be refused and the message expected for it. Names in angle brackets stand
   // for paths known only at run time and are filled in on both sides; P, S2 and S3 are short
   // forms used in the list alone.
   struct Case {
      const char *list;
      const char *error; // after "runs.txt:"
   };
   const Case cases[] = {
      {"P pedestal\nnothing.raw signal A\n", "3: <dir>/nothing.raw: no such file"},
      {"P pedestal\nS2 signal A\n# again\nS2 signal B\n", "5: <S2> is listed twice (first on line 3)"},
      {"P pedestal\nS2 signal A\n<ped5> pedestal\n<ped5> signal A\n", "5: <ped5>: no signal records"},
      {"P pedestal\n<other> pedestal\nS2 signal A <other>\n",
       "4: pedestal run 7 (line 3) is of another set-up: N VA1 0, N ADC 2, N TDC 0, Bytes RK53 0, N FADC 0 against "
       "N VA1 8, N ADC 128, N TDC 12, Bytes RK53 990, N FADC 0"},
      {"S2 signal A\n", "2: no pedestal run before run 2"},
      {"P pedestal\nS2 signal A S3\n", "3: pedestal run <S3> is not a pedestal run of the list"},
      {"P pedestal\nS2 pedestals A\n", "3: expected 'RAWFILE pedestal [SETTING]' or 'RAWFILE signal SETTING [PEDESTAL-RAWFILE]'"},
      {"P pedestal\nS2 signal\n", "3: a signal run needs a setting"},
      {"P pedestal\nS2 signal 100/V\n", "3: setting '100/V' may hold only letters, digits and . + - _"},
      {"P pedestal\nS2 signal A P extra\n", "3: unexpected 'extra'"},
      {"setup elsewhere\nP pedestal\n", "2: a second set-up (the first on line 1)"},
   };
   for (const Case &c : cases) {
      std::string text = c.list, error = c.error;
      auto replace = [](std::string &s, const std::string &from, const std::string &to) {
         // Past each replacement: a path put in may hold the text looked for.
         for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
            s.replace(at, from.size(), to);
      };
      // The bracketed names go first and in both texts, so that the expected message holds the
      // very path that the list names.
      for (std::string *s : {&text, &error}) {
         replace(*s, "<ped5>", Raw("ped5.raw"));
         replace(*s, "<other>", Raw("other.raw"));
         replace(*s, "<S3>", Raw("s3.raw"));
         replace(*s, "<S2>", Raw("s2.raw"));
         replace(*s, "<dir>", dir.Path());
      }
      // The short forms are put into the list and not into the message, where the words must stay
      // as written. A P not followed by " pedestal" is left alone, as in the case with 'extra',
      // which is refused for its surplus word.
      replace(text, "P pedestal", Raw("ped1.raw") + " pedestal");
      replace(text, "S2 ", Raw("s2.raw") + " ");
      replace(text, "S3", Raw("s3.raw"));
      norrik::RunList list;
      std::string problem;
      std::string path = List(text);
      // Check runs when Read has succeeded, so problem holds the message of whichever of the two
      // refused the list first.
      bool ok = list.Read(path, problem) && list.Check(problem);
      EXPECT_FALSE(ok) << c.list;
      EXPECT_EQ(problem, path + ":" + error) << c.list;
   }
   // The same run number from two files.
   clitest::WriteFile(dir.File("copy.raw"), clitest::ReadFile(Raw("s2.raw")));
   norrik::RunList list;
   std::string problem, path = List(Raw("ped1.raw") + " pedestal\n" + Raw("s2.raw") + " signal A\n" +
                                    dir.File("copy.raw") + " signal A\n");
   EXPECT_FALSE(list.Read(path, problem) && list.Check(problem));
   EXPECT_EQ(problem, path + ":4: run 2 is listed twice (first on line 3, " + Raw("s2.raw") + ")");
   // Nothing to do at all.
   path = List("# only comments\n\n");
   // The list object is the one used just before: runs from an earlier Read must not count towards
   // the new list. The set-up line that List adds is no run either.
   EXPECT_FALSE(list.Read(path, problem));
   EXPECT_EQ(problem, path + ": no runs");
}

TEST_F(Campaign, NearestPedestalRunBeforeAndRelativePaths)
{
   clitest::WriteFile(dir.File("ped1.raw"), clitest::ReadFile(Raw("ped1.raw")));
   clitest::WriteFile(dir.File("ped5.raw"), clitest::ReadFile(Raw("ped5.raw")));
   std::istringstream text("s6.raw signal A   # after both pedestal runs\n"
                           "ped5.raw pedestal\n"
                           "ped1.raw pedestal\n"
                           "s2.raw signal A\n"
                           "s3.raw signal B ped5.raw\n");
   norrik::RunList list;
   std::string error;
   // Parse reads from a stream, so the name for messages and the folder that relative paths start
   // from are passed to it separately. The text has no set-up line and is accepted without one.
   ASSERT_TRUE(list.Parse(text, "list", shared->Path(), error)) << error;
   ASSERT_TRUE(list.Check(error)) << error;
   const std::vector<norrik::ListedRun> &runs = list.Runs();
   EXPECT_EQ(runs[0].rawFile, shared->Path() + "/s6.raw");
   // The pedestal member is an index into the same vector, not a run number. Runs 1 and 5 both
   // precede run 6, and the nearer one wins although the list gives it after the signal run.
   EXPECT_EQ(runs[runs[0].pedestal].run, 5);
   // For run 2 the candidate is run 1, since run 5 comes later. Run 3 in the next check gets run 5
   // all the same, because its line names that file.
   EXPECT_EQ(runs[runs[3].pedestal].run, 1);
   EXPECT_EQ(runs[runs[4].pedestal].run, 5);
   // Setting A is used by two runs but listed once.
   EXPECT_EQ(list.Settings(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(Campaign, OutputFolderThatCannotBeWrittenIsRefusedFirst)
{
   std::string list = List(Raw("ped1.raw") + " pedestal\n" + Raw("s2.raw") + " signal A\n");
   // A folder cannot be made below a regular file, whatever rights the user has, so the refusal
   // does not depend on who runs the test.
   clitest::WriteFile(dir.File("plain"), "x");
   for (const char *command : {"runs", "batch"}) {
      clitest::Outcome r = Norrik({command, list, "--output", dir.File("plain/out")});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, std::string("norrik ") + command + ": output folder " + dir.File("plain/out") +
                          ": cannot be written\n");
   }
   // The refusal comes before any work: neither command leaves a file or a folder behind.
   EXPECT_EQ(clitest::Entries(dir.Path()), (std::vector<std::string>{"plain", "runs.txt"}));
}

TEST_F(Campaign, BatchRunsEveryStepMergesPerSettingAndResumes)
{
   std::string list = List(Raw("ped1.raw") + " pedestal\n" + Raw("s2.raw") + " signal 120GeV\n" + Raw("s3.raw") +
                           " signal 120GeV\n" + Raw("s4.raw") + " signal 60GeV\n");
   std::string out = dir.File("out");
   // The plan must show the full command of a step that is still to do, including the calibration
   // file that the pedestal step is going to write.
   clitest::Outcome plan = Norrik({"runs", list, "--output", out});
   ASSERT_EQ(plan.status, 0) << plan.err;
   EXPECT_NE(plan.out.find("  to do      signal run 3: norrik analyse " + Raw("s3.raw") + " --calibration " + out +
                           "/pedestals/Calib_Run1.root --output " + out + "/runs/Run3.root --report " + out +
                           "/runs/Run3.png"),
             std::string::npos)
      << plan.out;
   EXPECT_FALSE(clitest::Exists(out)) << "norrik runs makes nothing";

   clitest::Outcome first = Norrik({"batch", list, "--jobs", "3", "--output", out});
   ASSERT_EQ(first.status, 0) << first.err;
   // Six steps: one pedestal run, three analyses and one merge for each of the two settings.
   EXPECT_EQ(first.out, "batch: 6 done, 0 up to date, 0 failed, in " + out + "\n");
   EXPECT_NE(first.err.find("batch: 6 of 6 done, 0 running, 0 failed\n"), std::string::npos) << first.err;
   // Runs 2 and 3 share this setting, 30 records each, hence 60 entries; the other setting has run
   // 4 alone.
   EXPECT_EQ(TreeLine(out + "/Setting_120GeV.root"), "TREE: tracks;1\t60 entries");
   EXPECT_EQ(TreeLine(out + "/Setting_60GeV.root"), "TREE: tracks;1\t30 entries");
   EXPECT_EQ(TreeLine(out + "/runs/Run3.root"), "TREE: tracks;1\t30 entries");

   clitest::Outcome again = Norrik({"batch", list, "--output", out});
   EXPECT_EQ(again.status, 0);
   EXPECT_EQ(again.out, "batch: 0 done, 6 up to date, 0 failed, in " + out + "\n");

   // An output gone, and an input newer than its output: exactly those steps and their merges again.
   ASSERT_EQ(unlink((out + "/runs/Run4.root").c_str()), 0);
   // Lets the clock move past the times of the outputs, so that the new time of s3.raw is later
   // than theirs even where file times are coarse.
   std::this_thread::sleep_for(std::chrono::milliseconds(20));
   std::string copy = dir.File("s3.raw");
   // Without given times, utimensat sets the file's times to now and leaves its contents alone, so
   // the other tests still read the same records.
   ASSERT_EQ(utimensat(AT_FDCWD, Raw("s3.raw").c_str(), nullptr, 0), 0);
   clitest::Outcome redo = Norrik({"batch", list, "--output", out});
   EXPECT_EQ(redo.status, 0) << redo.err;
   // Done again are the analyses of runs 3 and 4 and both merges; the pedestal step and run 2 stay
   // as they are.
   EXPECT_EQ(redo.out, "batch: 4 done, 2 up to date, 0 failed, in " + out + "\n");
   EXPECT_EQ(TreeLine(out + "/Setting_60GeV.root"), "TREE: tracks;1\t30 entries");

   // Another pedestal run named for a run: that run and its merge are due, whatever the times say.
   List(Raw("ped1.raw") + " pedestal\n" + Raw("ped5.raw") + " pedestal\n" + Raw("s2.raw") + " signal 120GeV\n" +
        Raw("s3.raw") + " signal 120GeV\n" + Raw("s4.raw") + " signal 60GeV " + Raw("ped5.raw") + "\n");
   // There are seven steps now. The new pedestal run 5, the analysis of run 4 with it and the
   // 60GeV merge are done; pedestal run 1, runs 2 and 3 and their merge are kept.
   clitest::Outcome other = Norrik({"batch", list, "--output", out});
   EXPECT_EQ(other.status, 0) << other.err;
   EXPECT_EQ(other.out, "batch: 3 done, 4 up to date, 0 failed, in " + out + "\n");
   // And back to the nearest before, whose files are older than the run's output.
   List(Raw("ped1.raw") + " pedestal\n" + Raw("ped5.raw") + " pedestal\n" + Raw("s2.raw") + " signal 120GeV\n" +
        Raw("s3.raw") + " signal 120GeV\n" + Raw("s4.raw") + " signal 60GeV\n");
   // Run 5 lies after run 4, so run 4 falls back to pedestal run 1. File times would not show
   // this; the changed command of the analysis does. It and its merge are done, the other five
   // steps kept.
   clitest::Outcome back = Norrik({"batch", list, "--output", out});
   EXPECT_EQ(back.status, 0) << back.err;
   EXPECT_EQ(back.out, "batch: 2 done, 5 up to date, 0 failed, in " + out + "\n");
}

TEST_F(Campaign, FailingRunIsToldAndStopsOnlyItsMerge)
{
   // A signal run whose last record is cut off: its header check passes, its analysis fails.
   std::string damaged = clitest::ReadFile(Raw("s3.raw"));
   // Records of the sample set-up are longer than 100 bytes, so the cut falls inside the last one
   // and the earlier records stay whole.
   clitest::WriteFile(dir.File("cut.raw"), damaged.substr(0, damaged.size() - 100));
   std::string list = List(Raw("ped1.raw") + " pedestal\n" + Raw("s2.raw") + " signal A\n" + dir.File("cut.raw") +
                           " signal A\n" + Raw("s4.raw") + " signal B\n");
   std::string out = dir.File("out");
   clitest::Outcome r = Norrik({"batch", list, "--jobs", "2", "--output", out});
   EXPECT_EQ(r.status, 1);
   // The merge of A counts as failed although it never started. The four done are the pedestal
   // run, runs 2 and 4 and the merge of B, which does not depend on run 3.
   EXPECT_EQ(r.out, "batch: 4 done, 0 up to date, 2 failed, in " + out + "\n");
   std::string told = "batch: signal run 3 failed (status 1): norrik analyse: ";
   size_t at = r.err.find(told);
   ASSERT_NE(at, std::string::npos) << r.err;
   // The search starts at the failure message, so the log named must follow it.
   EXPECT_NE(r.err.find("(log: " + out + "/logs/signal-3.log)\n", at), std::string::npos) << r.err;
   EXPECT_NE(r.err.find("batch: merge A not done: what it needs failed\n"), std::string::npos) << r.err;
   EXPECT_FALSE(clitest::Exists(out + "/runs/Run3.root"));
   EXPECT_FALSE(clitest::Exists(out + "/Setting_A.root"));
   EXPECT_EQ(TreeLine(out + "/Setting_B.root"), "TREE: tracks;1\t30 entries");
}

TEST_F(Campaign, SettingIsMergedAsSoonAsItsRunsAreDone)
{
   std::string big = dir.File("big10.raw");
   // With 40000 records against 30, this analysis is expected to be still at work when both runs
   // of setting B and their merge have ended. Three jobs let all the analyses run side by side.
   ASSERT_EQ(Norrik({"simulate", big, "--run", "10", "--records", "40000", "--seed", "10"}).status, 0);
   std::string list = List(Raw("ped1.raw") + " pedestal\n" + big + " signal A\n" + Raw("s2.raw") + " signal B\n" +
                           Raw("s3.raw") + " signal B\n");
   std::string out = dir.File("out");
   clitest::Outcome r = Norrik({"batch", list, "--jobs", "3", "--output", out});
   ASSERT_EQ(r.status, 0) << r.err;
   // Each step's record of its command is written when it ends.
   auto ended = [&](const std::string &step) {
      struct stat st;
      EXPECT_EQ(stat((out + "/logs/" + step + ".args").c_str(), &st), 0) << step;
      // Joins seconds and nanoseconds in one 64-bit number, because the steps of B can end within
      // the same second.
      return st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
   };
   // Fails if merging waits for all analyses to end; the next check holds the other side, that a
   // setting's merge waits for its own runs.
   EXPECT_LT(ended("merge-B"), ended("signal-10"));
   EXPECT_LT(ended("signal-10"), ended("merge-A"));
}

TEST_F(Campaign, KilledBatchLeavesOnlyCompleteOutputsAndResumes)
{
   std::string list = List(Raw("ped1.raw") + " pedestal\n");
   std::string text = clitest::ReadFile(list);
   for (int run = 10; run < 14; ++run) {
      std::string raw = dir.File("big" + std::to_string(run) + ".raw");
      ASSERT_EQ(Norrik({"simulate", raw, "--run", std::to_string(run), "--records", "10000", "--seed",
                        std::to_string(run)})
                   .status,
                0);
      text += raw + " signal A\n";
   }
   // Written directly, since the text already begins with the set-up line and List would put a
   // second one before it, which is refused.
   clitest::WriteFile(list, text);
   std::string out = dir.File("out");
   // The kill comes once an analysis is writing (its staging folder is in runs/), or when the
   // batch has ended by itself; the batch runs at a lower priority, so that its commands are
   // still at work when the test, at its own, comes to send the signal.
   int pid = clitest::StartNorrikSlowly({"batch", list, "--jobs", "2", "--output", out});
   // Waits for at most 15000 turns of 2 ms, about 30 seconds, and stops early when a staging
   // folder shows up or the batch has ended.
   bool writing = false;
   for (int i = 0; i < 15000 && !writing && !clitest::Ended(pid); ++i) {
      // The batch makes this folder itself, so it may not be there during the first turns.
      if (std::filesystem::is_directory(out + "/runs"))
         for (const std::string &name : clitest::Entries(out + "/runs"))
            writing = writing || name.rfind(".norrik-", 0) == 0;
      if (!writing)
         std::this_thread::sleep_for(std::chrono::milliseconds(2));
   }
   kill(pid, SIGTERM);
   int status = clitest::Wait(pid);
   // A batch stopped by the signal reports 128 plus the signal's number, one that finished before
   // the signal reports 0. Either can happen, so the checks below hold for both.
   EXPECT_TRUE(status == 128 + SIGTERM || status == 0) << status;
   ASSERT_TRUE(std::filesystem::is_directory(out + "/runs"));
   // What carries a final name is complete; nothing else is left behind.
   for (const std::string &name : clitest::Entries(out + "/runs")) {
      EXPECT_EQ(name.find(".norrik-"), std::string::npos) << name;
      EXPECT_EQ(TreeLine(out + "/runs/" + name), "TREE: tracks;1\t10000 entries") << name;
   }
   // The merge needs all four analyses and comes last, so a batch that was stopped must not have
   // its output.
   EXPECT_FALSE(clitest::Exists(out + "/Setting_A.root") && status != 0);
   // Exactly what is missing is done again: the steps that did not finish (no record of their
   // command in logs/), and no others.
   int missing = 6;
   // Starts from the six steps (one pedestal run, four analyses, one merge) and takes off one for
   // each name ending in ".args". The length test comes first to keep compare within the name.
   for (const std::string &name : clitest::Entries(out + "/logs"))
      missing -= name.size() > 5 && name.compare(name.size() - 5, 5, ".args") == 0;
   clitest::Outcome resumed = Norrik({"batch", list, "--output", out});
   EXPECT_EQ(resumed.status, 0) << resumed.err;
   // A batch that had ended by itself leaves nothing missing, and the line must then read 0 done
   // and 6 up to date.
   EXPECT_EQ(resumed.out, "batch: " + std::to_string(missing) + " done, " + std::to_string(6 - missing) +
                             " up to date, 0 failed, in " + out + "\n");
   EXPECT_EQ(TreeLine(out + "/Setting_A.root"), "TREE: tracks;1\t40000 entries");
}
