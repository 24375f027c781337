// norrik summary: what a raw file holds, per data type and per detector.
#include "Analysis.h"
#include "Command.h"
#include "CommonOptions.h"
#include "RawFileList.h"
#include "SetupFolder.h"

namespace {

// Run gathers the options in a SummaryJob and lets RunJobs apply it to each raw file in turn. The
// job names no output file; the report goes to the stream passed along, standard output.
class SummaryCommand : public norrik::Command {
public:
   const char *Name() const override { return "summary"; }
   const char *Summary() const override { return "records by data type, hits, pedestal and noise per detector"; }
   int Run(const std::vector<std::string> &args) override
   {
      norrik::SummaryJob job;
      job.setupFolder = norrik::SetupFolder::Default();
      norrik::Options options(
         Name(), "RAWFILE...",
         "Reads RAWFILE on the geometry of the set-up and reports the records by data type and,\n"
         "per detector, the hits found on signal records, the mean pedestal and the noise.\n"
         "Pedestals come from the pedestal files of --pedestal-dir, else from the file's own\n"
         "pedestal records (AddPed); signal records before any pedestal is known are not\n"
         "searched for hits. Noise is the mean over channels of the RMS of the raw values on\n"
         "pedestal records, or, without those, of raw minus pedestal on signal records where\n"
         "the channel has no hit; '-' when neither is there. With --calibration, hits are\n"
         "selected by signal-to-noise after common-mode correction, and pedestal and noise are\n"
         "the calibration's means over good channels (noise corrected for the common mode).\n"
            "Several raw files get one report each, in turn, each under its \"Summary of FILE\".\n" +
            std::string(norrik::RawFileList::kHelp));
      std::vector<std::string> rawFiles;
      options.AddArguments("RAWFILE", "raw event files", &rawFiles);
      options.SetRequiredArguments(1);
      norrik::AddSetupOption(options, &job.setupFolder);
      // The folder and the run number are separate options, and either may come without the other;
      // the case of a run number alone is settled after Parse.
      norrik::AddPedestalOptions(options, &job.pedestalFolder, &job.pedestalRun);
      norrik::AddCutOption(options, &job.cut);
      norrik::AddCalibrationOptions(options, &job.calibrationFile, &job.snCut);
      norrik::AddKeepGoingOption(options, &job.keepGoing);
      norrik::Options::Outcome outcome = options.Parse(args);
      if (outcome != norrik::Options::kRun)
         return norrik::Options::ExitStatus(outcome);
      // An empty folder means that pedestals come from the raw file's own records, and a run
      // number would then have nothing to select from. So --pedestal-run 12 alone looks for the
      // files of run 12 in the current folder, while a folder that was given is kept.
      if (job.pedestalFolder.empty() && options.Given("pedestal-run"))
         job.pedestalFolder = ".";
      // No check for shared outputs is needed ahead of this call: reports are printed one after
      // another, so two files of the same run do not compete for a file name.
      return norrik::RunJobs(options, norrik::RawFileList(rawFiles), norrik::RawFileList::kBlankLine, job, stdout);
   }
};

NORRIK_REGISTER_COMMAND(SummaryCommand);

} // namespace
