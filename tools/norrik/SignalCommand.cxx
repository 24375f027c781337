// norrik signal: the hit table of a signal run.
#include "Analysis.h"
#include "Command.h"
#include "CommonOptions.h"
#include "RawScanner.h"
#include "SetupFolder.h"

#include <map>
#include <string>
#include <vector>

namespace {

// One SignalJob is filled from the options and then used in one of two ways: a single raw file
// runs it directly, and several go through RunEach, which copies it for each file. Checks of how
// options combine stand between Parse and the first job, so a wrong command line ends with status
// 2 before any raw file is opened here.
class SignalCommand : public norrik::Command {
public:
   const char *Name() const override { return "signal"; }
   const char *Summary() const override { return "extract the hits of a signal run into a table"; }
   int Run(const std::vector<std::string> &args) override
   {
      norrik::SignalJob job;
      job.setupFolder = norrik::SetupFolder::Default();
      norrik::Options options(
         Name(), "RAWFILE...",
         "Builds the geometry of the set-up, reads the pedestal files of every family, then\n"
         "runs FillData on every signal record of RAWFILE and writes one line per hit:\n"
         "  run event family detector channel pad value x y z   (tab-separated, one header line)\n"
         "value is raw minus pedestal; x y z the centre of the pad in space. The table goes to\n"
         "the file of --hits, which appears only when complete; with --hits - it goes to\n"
         "standard output and the library's messages to standard error. Each record header is\n"
         "checked as the reader comes to it: a damaged record ends the run with its message and\n"
         "no table file (with --hits - the lines before it are out already, and the message\n"
         "says so), unless --keep-going. With --calibration the pedestals come from the\n"
         "calibration, the common mode of every readout chip is taken out and a hit is a good\n"
         "channel above --sn-cut noise widths; value is then the corrected signal.\n"
         "With --tree the hits go to a framework file as the tree \"hits\": one entry per signal\n"
         "record, branches run, event, nhits and the arrays family, detector, channel, pad, value,\n"
         "x, y, z of nhits elements; then the table is written only when --hits is given too.\n"
         "Several raw files (a shell glob: run*.raw) are analysed one after another with the same\n"
         "options, each into the table of its own run, Hits_Run<run>.txt; --hits and --tree then\n"
         "cannot be given, and two files of the same run are refused before any is read. A file\n"
         "that fails is told and the others go on; the exit status is 1 if any failed.");
      std::vector<std::string> rawFiles;
      options.AddArguments("RAWFILE", "raw event files of signal runs (several: one table each)", &rawFiles);
      options.SetRequiredArguments(1);
      norrik::AddSetupOption(options, &job.setupFolder);
      norrik::AddPedestalOptions(options, &job.pedestalFolder, &job.pedestalRun);
      options.AddString("hits", "FILE", "hit table file, - for standard output (default: Hits_Run<run>.txt)",
                        &job.hitFile);
      options.AddString("tree", "FILE", "framework file for the tree \"hits\" (no table unless --hits is given)",
                        &job.treeFile);
      norrik::AddCutOption(options, &job.cut);
      norrik::AddCalibrationOptions(options, &job.calibrationFile, &job.snCut);
      norrik::AddKeepGoingOption(options, &job.keepGoing);
      norrik::Options::Outcome outcome = options.Parse(args);
      if (outcome != norrik::Options::kRun)
         return norrik::Options::ExitStatus(outcome);
      // An empty name in the job stands for the default table, so an option given with an empty
      // value would look like one left out. Given tells the two apart.
      if (job.hitFile.empty() && options.Given("hits")) {
         options.Fail("--hits needs a file name or -");
         return 2;
      }
      if (job.treeFile.empty() && options.Given("tree")) {
         options.Fail("--tree needs a file name");
         return 2;
      }
      // At least one raw file is required by the options, so front() has something to return once
      // Parse has let the run go on.
      job.rawFile = rawFiles.front();
      // With --hits - the table itself takes standard output, so the job is handed stderr instead;
      // otherwise its messages would land among the tab-separated lines.
      if (rawFiles.size() == 1)
         return norrik::RunJob(options, job, job.hitFile == "-" ? stderr : stdout);
      // One file name cannot serve several runs, as each job would write to the same place. This
      // covers --hits - as well.
      if (options.Given("hits") || options.Given("tree")) {
         options.Fail("--hits and --tree take one raw file; several are written to Hits_Run<run>.txt each");
         return 2;
      }
      return RunEach(options, job, rawFiles);
   }

private:
   // One job per raw file, each with its own run's table.
   static int RunEach(const norrik::Options &options, const norrik::SignalJob &settings,
                      const std::vector<std::string> &rawFiles)
   {
      // Maps each run number to the first file that has it. The whole list is gone through before
      // any job starts, so a clash is found while no table has yet been written.
      std::map<long long, std::string> fileOfRun;
      for (const std::string &raw : rawFiles) {
         norrik::RawScanner scanner;
         norrik::RawHeader header;
         std::string error;
         // A file that cannot be opened or gives no first header has no run number to compare, so
         // it takes no part in this check.
         if (!scanner.Open(raw, error) || !scanner.Next(header, error))
            continue; // its own job tells why
         // The run number of the first record stands for the whole file; later records are not
         // looked at here.
         const long long run = header[KaRawRecord::kRun];
         // emplace leaves an existing entry as it is, so on a clash earlier points to the file
         // named first. If a.raw and b.raw both hold run 7, the message names a.raw, then b.raw,
         // and the table Hits_Run7.txt. The same file given twice is caught in this way too.
         const auto [earlier, isNew] = fileOfRun.emplace(run, raw);
         if (!isNew) {
            options.Fail(earlier->second + " and " + raw + " are both run " + std::to_string(run) +
                         ": their tables would both be Hits_Run" + std::to_string(run) + ".txt");
            return 1;
         }
      }
      int status = 0;
      for (const std::string &raw : rawFiles) {
         // A fresh copy for each file, so that every job starts from the options as parsed and
         // nothing carries over from the one before.
         norrik::SignalJob job = settings;
         job.rawFile = raw;
         // A failure is noted and the loop goes on. The status is never set back to 0, so three
         // files of which only the first fails still end with 1.
         if (norrik::RunJob(options, job, stdout) != 0)
            status = 1;
      }
      return status;
   }
};

NORRIK_REGISTER_COMMAND(SignalCommand);

} // namespace
