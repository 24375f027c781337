// norrik signal: the hit table of a signal run.
#include "Analysis.h"
#include "Command.h"
#include "CommonOptions.h"
#include "RawFileList.h"
#include "SetupFolder.h"

#include <string>
#include <vector>

namespace {

// Run collects the options in a SignalJob, rejects those that cannot work, and passes job and raw
// files to RunJobs. Bad option values end with status 2, before any raw file is analysed.
class SignalCommand : public norrik::Command {
public:
   const char *Name() const override { return "signal"; }
   const char *Summary() const override { return "extract the hits of a signal run into a table"; }
   int Run(const std::vector<std::string> &args) override
   {
      norrik::SignalJob job;
      // Pointers to the job's fields go to the options below, so the defaults must be in place
      // before Parse and the job must outlive it.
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
         "cannot be given, and two files of the same run are refused before any is read.\n" +
            std::string(norrik::RawFileList::kHelp));
      std::vector<std::string> rawFiles;
      options.AddArguments("RAWFILE", "raw event files of signal runs (several: one table each)", &rawFiles);
      options.SetRequiredArguments(1);
      norrik::AddSetupOption(options, &job.setupFolder);
      // Both sources of pedestals, files here and a calibration further down, can be set on the
      // same job; this command does not choose between them.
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
      // An empty hitFile also stands for "not given", which leads to the default name
      // Hits_Run<run>.txt. Given tells the two apart, so that --hits "", as from an unset shell
      // variable, is refused instead of quietly writing to the default file.
      if (job.hitFile.empty() && options.Given("hits")) {
         options.Fail("--hits needs a file name or -");
         return 2;
      }
      // The same test for the tree: an empty name would pass for no tree at all, and the user
      // would get a table in its place.
      if (job.treeFile.empty() && options.Given("tree")) {
         options.Fail("--tree needs a file name");
         return 2;
      }
      const norrik::RawFileList files(rawFiles);
      // With several files, one name from --hits or --tree would be used for each of them in turn,
      // so either option is refused. This covers --hits - as well. Without them the names come
      // from the run numbers, and two files of run 12 would both claim Hits_Run12.txt. The
      // non-zero result is returned as the exit status.
      if (const int refused = files.RefuseSharedOutputs(
             options, options.Given("hits") || options.Given("tree"),
             "--hits and --tree take one raw file; several are written to Hits_Run<run>.txt each",
             "their tables would both be Hits_Run<run>.txt"))
         return refused;
      // When the table itself goes to standard output, the job is given standard error as its
      // stream, so that no other text lands between the tab-separated lines and a program reading
      // the table sees hits alone.
      return norrik::RunJobs(options, files, norrik::RawFileList::kTogether, job,
                             job.hitFile == "-" ? stderr : stdout);
   }
};

NORRIK_REGISTER_COMMAND(SignalCommand);

} // namespace
