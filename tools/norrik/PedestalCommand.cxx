// norrik pedestal: the pedestal files of a pedestal run.
#include "Analysis.h"
#include "Command.h"
#include "CommonOptions.h"
#include "RawFileList.h"
#include "SetupFolder.h"

namespace {

// Run does no analysis itself: it fills a PedestalJob from the options, checks that several raw
// files can share those options, and hands job and files to RunJobs, whose result is the exit
// status.
class PedestalCommand : public norrik::Command {
public:
   const char *Name() const override { return "pedestal"; }
   const char *Summary() const override { return "compute pedestals from a pedestal run and write the pedestal files"; }
   int Run(const std::vector<std::string> &args) override
   {
      norrik::PedestalJob job;
      // Set ahead of the options, which are bound to the job's fields by pointer: what a field
      // holds before Parse is the value used when its option is not given. The same goes for
      // method below.
      job.setupFolder = norrik::SetupFolder::Default();
      std::string method = "add";
      norrik::Options options(Name(), "RAWFILE...",
                              "Builds the geometry of the set-up, reads RAWFILE and accumulates the pedestals of\n"
                              "every channel over its pedestal records (AddPed, or CalcPed with --method calc),\n"
                              "then writes one pedestal file per family, Ped_Det<family>_Run<run>, named after\n"
                              "the run of the records. Files appear only when complete.\n"
                              "In the same pass it calibrates every channel: pedestal, raw noise, noise after\n"
                              "common-mode correction per readout chip, common-mode spread per chip, dead and\n"
                              "noisy channels; the calibration file Calib_Run<run>.root is written beside the\n"
                              "pedestal files and summed up per detector. A run of fewer than 100 pedestal\n"
                              "records gets no calibration (said on standard error).\n"
                              "Several raw files, one pedestal run each, give the files of each run in turn;\n"
                              "two files of the same run are refused before any is read, and --run and\n"
                              "--plots (named per detector) take one raw file.\n" +
                                 std::string(norrik::RawFileList::kHelp));
      std::vector<std::string> rawFiles;
      options.AddArguments("RAWFILE", "raw event files of pedestal runs", &rawFiles);
      options.SetRequiredArguments(1);
      norrik::AddSetupOption(options, &job.setupFolder);
      norrik::AddKeepGoingOption(options, &job.keepGoing);
      options.AddString("out-dir", "DIR", "folder for the pedestal files (default: .)", &job.outputFolder);
      options.AddChoice("method", {"add", "calc"}, "running mean (AddPed) or weighted update (CalcPed)", &method);
      options.AddString("plots", "DIR",
                        "pictures of the calibration per detector into DIR (PNG): pedestal and noise per\n"
                        "channel, noise distribution, common mode per chip",
                        &job.plotsFolder);
      options.AddFlag("pdf", "with --plots, the pictures also as PDF", &job.pdf);
      // The upper bound is the largest 32-bit signed integer, so a number given here fits an int.
      options.AddInt("run", "run number in the file names (default: the records' run)", 0, 2147483647, &job.run);
      norrik::Options::Outcome outcome = options.Parse(args);
      if (outcome != norrik::Options::kRun)
         return norrik::Options::ExitStatus(outcome);
      // Has to wait for Parse, which fills method. The choice list admits just "add" and "calc",
      // so anything but "calc" is the running mean, and the default "add" gives false.
      job.weighted = method == "calc";
      const norrik::RawFileList files(rawFiles);
      // A non-zero result is itself the exit status; zero lets the run go on. The second argument
      // says that an option good for one raw file was given: with --run 7 and two files, both
      // would be written as Ped_Det<family>_Run7. The last text serves the other clash, two files
      // whose records carry the same run. The check stands before RunJobs so that a clash costs no
      // reading and leaves no output.
      if (const int refused = files.RefuseSharedOutputs(
             options, options.Given("run") || options.Given("plots"),
             "--run and --plots take one raw file; several are named after each run",
             "their files would both be Ped_Det<family>_Run<run> and Calib_Run<run>.root"))
         return refused;
      // One job serves for all the files, so whatever was set in it above applies to each of them
      // alike.
      return norrik::RunJobs(options, files, norrik::RawFileList::kTogether, job, stdout);
   }
};

NORRIK_REGISTER_COMMAND(PedestalCommand);

} // namespace
