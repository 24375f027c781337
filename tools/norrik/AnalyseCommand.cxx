// norrik analyse: clusters, tracks and the devices under test of a signal run.
#include "AnalysisJob.h"
#include "Command.h"
#include "CommonOptions.h"
#include "RawFileList.h"
#include "SetupFolder.h"

namespace {

// Turns a command line into one norrik::AnalysisJob and a list of raw files. Run registers the
// options, refuses combinations that cannot work and then hands both to RunJobs; no record is read
// in this class itself.
class AnalyseCommand : public norrik::Command {
public:
   const char *Name() const override { return "analyse"; }
   const char *Summary() const override { return "reconstruct clusters and tracks of a signal run and measure the devices"; }
   int Run(const std::vector<std::string> &args) override
   {
      norrik::AnalysisJob job;
      // The default is in place before AddSetupOption registers the field, so a command line
      // without that option still names a folder.
      job.setupFolder = norrik::SetupFolder::Default();
      norrik::Options options(
         Name(), "RAWFILE...",
         "Runs calibration, clusters, tracks and the devices under test over every signal record\n"
         "of RAWFILE in one pass. Clusters: seeds at 5 and neighbours at 3 noise widths. Tracks:\n"
         "straight lines through the telescope's strip planes. Devices: every other plane, a\n"
         "track matched to its nearest cluster within --window mm. Writes every histogram into\n"
         "--output (default Analysis_Run<run>.root) and a picture of the first figures to check\n"
         "(--report, default beside the output as .png). Records where no track can be fitted\n"
         "are counted by reason. Ends with the time per record of each stage.\n"
            "Several raw files, signal runs of the same set-up and calibration, are analysed one\n"
            "after another, each into the files of its own run (Analysis_Run<run>.root and .png);\n"
            "--output, --report and --align then cannot be given, and two files of the same run\n"
            "are refused before any is read.\n" +
            std::string(norrik::RawFileList::kHelp));
      // The options write through pointers into this list and into job, so both have to exist
      // until Parse has returned.
      std::vector<std::string> rawFiles;
      options.AddArguments("RAWFILE", "raw event files of signal runs (several: the files of each run)", &rawFiles);
      options.SetRequiredArguments(1);
      norrik::AddSetupOption(options, &job.setupFolder);
      options.AddString("calibration", "FILE", "calibration file of a pedestal run of the set-up (Calib_Run<run>.root)",
                        &job.calibrationFile);
      options.AddString("alignment", "FILE", "corrected set-up description (AllGeometry.dat) with the planes' placements",
                        &job.alignmentFile);
      options.AddString("align", "FILE",
                        "align the planes on the run's tracks and write the corrected set-up description to FILE",
                        &job.alignOutput);
      options.AddString("output", "FILE", "output file of histograms (default: Analysis_Run<run>.root)", &job.outputFile);
      options.AddString("report", "FILE", "report picture (default: the output's name with .png)", &job.reportFile);
      options.AddFlag("pdf", "the report also as PDF", &job.pdf);
      norrik::AddKeepGoingOption(options, &job.keepGoing);
      norrik::Options::Outcome outcome = options.Parse(args);
      if (outcome != norrik::Options::kRun) return norrik::Options::ExitStatus(outcome);
      // Tested by its content rather than with Given, so an explicitly empty name is refused like
      // a missing option. Status 2 marks a wrong command line, as in the draw command.
      if (job.calibrationFile.empty()) {
         options.Fail("--calibration is needed (the calibration file of a pedestal run, 'norrik pedestal')");
         return 2;
      }
      const norrik::RawFileList files(rawFiles);
      // The flag is true when an option names a single output: "--output x.root" with two raw
      // files would leave both runs one name. A nonzero result is the exit status and ends the
      // command before RunJobs starts.
      if (const int refused = files.RefuseSharedOutputs(
             options, options.Given("output") || options.Given("report") || options.Given("align"),
             "--output, --report and --align take one raw file; several are written to Analysis_Run<run>.root each",
             "their outputs would both be Analysis_Run<run>.root"))
         return refused;
      // The job carries the settings common to the raw files and no raw file name of its own; the
      // names travel in files.
      return norrik::RunJobs(options, files, norrik::RawFileList::kBlankLine, job, stdout);
   }
};

// Registration happens during static initialisation, in no fixed order between files.
// CommandRegistry::Add copes with that by building its list on first use and inserting by name.
NORRIK_REGISTER_COMMAND(AnalyseCommand);

} // namespace
