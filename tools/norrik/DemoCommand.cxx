// norrik demo: the whole chain on a simulated pedestal and signal run.
#include "Analysis.h"
#include "Command.h"
#include "CommonOptions.h"
#include "RunSimulator.h"
#include "SetupFolder.h"
#include "StandardOutput.h"
#include "StdoutDiversion.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder for the demo's files: the one given, else a new temporary one.
class DemoFolder {
public:
   // The error_code overload of remove_all reports failure without a filesystem exception, which
   // must not leave a destructor. A folder that cannot be removed entirely is left without a
   // message.
   ~DemoFolder()
   {
      if (fRemove) {
         std::error_code ignored;
         std::filesystem::remove_all(fPath, ignored);
      }
   }
   // With a given folder, keep is not looked at and fRemove stays false, so the destructor never
   // deletes a folder the user named. On failure error is filled and fRemove is also still false.
   bool Make(const std::string &given, bool keep, std::string &error)
   {
      if (!given.empty()) {
         fPath = given;
         // mkdir makes only the last part of the path, so a missing parent is an error. EEXIST is
         // accepted to allow a second demo in the same folder, but it is also what a plain file of
         // that name gives, hence the stat that follows.
         if (mkdir(fPath.c_str(), 0777) != 0 && errno != EEXIST) {
            error = fPath + ": " + std::strerror(errno);
            return false;
         }
         struct stat info;
         if (stat(fPath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            error = fPath + ": not a folder";
            return false;
         }
         return true;
      }
      const char *tmp = std::getenv("TMPDIR");
      // A TMPDIR that is unset or empty falls back to /tmp. mkdtemp needs the six X at the end and
      // overwrites them in place, so after the call pattern holds the real path.
      std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/norrik-demo-XXXXXX";
      if (!mkdtemp(pattern.data())) {
         error = pattern + ": " + std::strerror(errno);
         return false;
      }
      fPath = pattern;
      fRemove = !keep;
      return true;
   }
   std::string File(const std::string &name) const { return fPath + "/" + name; }
   const std::string &Path() const { return fPath; }
   // Tells that the folder is going to be removed, not that it is gone: removal happens in the
   // destructor.
   bool Removed() const { return fRemove; }

private:
   std::string fPath;
   bool fRemove = false;
};

// Runs one step with the library's messages sent to the log; false with the
// step's error on standard error.
template <class Job>
bool Step(int number, Job &job, int log)
{
   std::string error;
   bool ok;
   {
      // The inner block ends the diversion before anything is printed, so that the report and the
      // failure line below are not written while it is active.
      norrik::StdoutDiversion quiet(log);
      ok = job.Run(error);
   }
   if (!ok) {
      std::printf("%d. failed\n", number);
      // Standard output is flushed first so that the failed line comes before the message on
      // standard error when both go to the same place.
      norrik::FlushStandardOutput();
      std::fprintf(stderr, "norrik demo: %s\n", error.c_str());
      return false;
   }
   char *text = nullptr;
   size_t size = 0;
   // The buffer and its size are reliable only after fclose, and the buffer then belongs to the
   // caller, hence the free below. If the stream cannot be opened, text stays null and size 0, and
   // the step prints no report.
   if (FILE *report = open_memstream(&text, &size)) {
      job.Report(report);
      std::fclose(report);
   }
   std::string lines(text ? text : "", size);
   std::free(text);
   std::string indent = std::to_string(number) + ". ";
   // The number stands before the first line only; later lines get as many blanks. For step 4
   // reporting "ab\ncd", the first pass takes characters 0 to 2 and prints "4. ab" with its
   // newline, the second starts at 3, finds no newline and prints "   cd" up to the end.
   for (size_t start = 0; start < lines.size();) {
      size_t end = lines.find('\n', start);
      end = end == std::string::npos ? lines.size() : end + 1;
      std::printf("%s%s", indent.c_str(), lines.substr(start, end - start).c_str());
      indent.assign(indent.size(), ' ');
      start = end;
   }
   return true;
}

void ShowHead(const std::string &file, int lines)
{
   // A file that cannot be opened, or that has fewer lines, simply gives less output and no error.
   std::ifstream in(file);
   std::string line;
   for (int i = 0; i < lines && std::getline(in, line); ++i)
      std::printf("   | %s\n", line.c_str());
}

// Run prepares the folder and the log, and RunChain then passes five jobs through Step, linked by
// the files they leave in the folder.
class DemoCommand : public norrik::Command {
public:
   const char *Name() const override { return "demo"; }
   // Each step keeps the library's messages in the demo's log.
   bool SeparatesLibraryMessages() const override { return false; }
   const char *Summary() const override { return "simulate a pedestal and a signal run and analyse them"; }
   int Run(const std::vector<std::string> &args) override
   {
      std::string dir, setup = norrik::SetupFolder::Default();
      bool keep = false;
      long long pedestalRecords = 200, signalRecords = 500;
      std::uint64_t seed = 1;
      norrik::Options options(Name(), "",
                              "Simulates a pedestal run (run 1) and a signal run (run 2) of the set-up, then runs\n"
                              "the chain on them: pedestal files from run 1, the hit table of run 2 with those\n"
                              "pedestals, and the summary of run 2. Works in --dir, or in a temporary folder that\n"
                              "is removed at the end unless --keep is given. The library's own messages go to\n"
                              "library.log in that folder.");
      options.AddString("dir", "DIR", "folder for the demo's files (made if missing; kept)", &dir);
      options.AddFlag("keep", "keep the temporary folder", &keep);
      norrik::AddSetupOption(options, &setup);
      options.AddInt("pedestal-records", "records of the pedestal run (default: 200)", 1, 10000000,
                     &pedestalRecords);
      options.AddInt("signal-records", "records of the signal run (default: 500)", 1, 10000000, &signalRecords);
      options.AddUInt64("seed", "seed of the pedestal run; the signal run takes seed + 1 (default: 1)", &seed);
      norrik::Options::Outcome outcome = options.Parse(args);
      if (outcome != norrik::Options::kRun)
         return norrik::Options::ExitStatus(outcome);

      // The folder object lives until Run returns, so a temporary folder is removed on every
      // return below, after a failed step too, unless --keep was given.
      DemoFolder folder;
      std::string error;
      if (!folder.Make(dir, keep, error)) {
         options.Fail(error);
         return 1;
      }
      const std::string logFile = folder.File("library.log");
      // O_TRUNC starts the log afresh when --dir names a folder used before. The one descriptor is
      // shared by all steps and closed after the chain, before the folder is removed.
      int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (log < 0) {
         options.Fail(logFile + ": " + std::strerror(errno));
         return 1;
      }
      std::printf("Norrik demo in %s, set-up %s\n", folder.Path().c_str(), setup.c_str());
      bool ok = RunChain(folder, setup, pedestalRecords, signalRecords, seed, log);
      close(log);
      if (folder.Removed())
         std::printf("The temporary folder is removed; keep the files with --keep or --dir DIR.\n");
      else
         std::printf("The files are in %s; the library's own messages in %s.\n", folder.Path().c_str(),
                     logFile.c_str());
      return ok ? 0 : 1;
   }

private:
   static bool RunChain(const DemoFolder &folder, const std::string &setup, long long pedestalRecords,
                        long long signalRecords, std::uint64_t seed, int log)
   {
      norrik::RunSimulation pedestalRun;
      pedestalRun.setupFolder = setup;
      pedestalRun.outputFile = folder.File("run1_pedestal.raw");
      pedestalRun.kind = norrik::RunSimulation::kPedestalRun;
      pedestalRun.records = pedestalRecords;
      pedestalRun.run = 1;
      pedestalRun.seed = seed;

      // The copy carries over the set-up folder; file, kind, records, run and seed must each be
      // set again, or the signal run would overwrite the pedestal run's file.
      norrik::RunSimulation signalRun = pedestalRun;
      signalRun.outputFile = folder.File("run2_signal.raw");
      signalRun.kind = norrik::RunSimulation::kSignalRun;
      signalRun.records = signalRecords;
      signalRun.run = 2;
      // With the default seed 1 the runs use 1 and 2. The type is unsigned, so the largest seed
      // wraps to 0.
      signalRun.seed = seed + 1;
      signalRun.time = 100000;

      norrik::PedestalJob pedestals;
      pedestals.rawFile = pedestalRun.outputFile;
      pedestals.setupFolder = setup;
      pedestals.outputFolder = folder.Path();

      norrik::SignalJob hits;
      hits.rawFile = signalRun.outputFile;
      hits.setupFolder = setup;
      hits.pedestalFolder = folder.Path();
      // Must equal pedestalRun.run, as must the same field of the summary, since the pedestals are
      // made from that run.
      hits.pedestalRun = 1;
      hits.hitFile = folder.File("Hits_Run2.txt");

      norrik::SummaryJob summary;
      summary.rawFile = signalRun.outputFile;
      summary.setupFolder = setup;
      summary.pedestalFolder = folder.Path();
      summary.pedestalRun = 1;

      // The short-circuit keeps the order and stops at the first failure: both raw files are
      // simulated, then pedestals are made from run 1, then run 2 is analysed with them.
      if (!Step(1, pedestalRun, log) || !Step(2, signalRun, log) || !Step(3, pedestals, log) ||
          !Step(4, hits, log))
         return false;
      std::printf("   The first lines of %s:\n", hits.hitFile.c_str());
      ShowHead(hits.hitFile, 6);
      // The summary takes the raw file of run 2 and the pedestals as its input, not the hit table
      // from step 4.
      if (!Step(5, summary, log))
         return false;
      norrik::FlushStandardOutput();
      return true;
   }
};

NORRIK_REGISTER_COMMAND(DemoCommand);

} // namespace
