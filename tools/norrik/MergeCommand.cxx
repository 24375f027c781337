// norrik merge: histograms of several framework files added into one, as the framework's merge tool does.
#include "Command.h"
#include "FileMerger.h"
#include "Options.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A thin front end: Run turns the arguments into one output name and a list of inputs, FileMerger
// does the merging, and the counts it leaves in Result become the closing line on standard output.
class MergeCommand : public norrik::Command {
public:
   const char *Name() const override { return "merge"; }
   const char *Summary() const override { return "add the histograms of several framework files into one"; }
   int Run(const std::vector<std::string> &args) override
   {
      std::string output;
      std::vector<std::string> inputs;
      norrik::Options options(
         Name(), "OUTPUT INPUT...",
         "Writes to OUTPUT every object of the INPUT files (the newest cycle of each key): the\n"
         "histograms of the same name and class are added, contents, errors and statistics, and\n"
         "objects found in one file only are copied; of other objects in several files the first\n"
         "is kept. Trees of one name are concatenated, in the order of the files, when their\n"
         "branches are the same. Histograms of one name with different binning or class, and\n"
         "trees of one name with other branches, are refused; OUTPUT is then not written. It\n"
         "appears only once complete.\n\n"
         "The files Norrik writes from a set-up carry its identity (key setup_identity: the\n"
         "channels of every detector and the contents of the description files): inputs of\n"
         "different set-ups are refused, naming what differs, and OUTPUT carries the identity.\n"
         "An input without one (an older file, a file of your own) is merged unchecked, with a\n"
         "warning when another input carries one.");
      options.AddArgument("OUTPUT", "framework file to write", &output);
      // Arguments fill the names in the order they are declared, so OUTPUT has to be declared
      // before the open-ended INPUT list. The minimum of 2 below means one output and at least one
      // input; a single input is accepted.
      options.AddArguments("INPUT", "framework files to merge", &inputs);
      options.SetRequiredArguments(2);
      norrik::Options::Outcome outcome = options.Parse(args);
      if (outcome != norrik::Options::kRun) return norrik::Options::ExitStatus(outcome);
      norrik::FileMerger merger;
      norrik::FileMerger::Result result;
      std::string error;
      // Merge reports through its return value and the error text. The counts in result are read
      // only after success, and a failed merge prints nothing on standard output and ends with
      // status 1.
      if (!merger.Merge(output, inputs, result, error)) {
         options.Fail(error);
         return 1;
      }
      // The line is put together from up to three calls, for example "merge: 12 objects of 3 files
      // in all.root (10 histograms added, 2 trees appended)". Without trees the middle part is
      // left out, so the closing bracket has to be printed separately.
      std::printf("merge: %d objects of %d files in %s (%d histograms added", result.objects, result.files,
                  output.c_str(), result.added);
      if (result.trees > 0) std::printf(", %d trees appended", result.trees);
      std::printf(")\n");
      return 0;
   }
};

NORRIK_REGISTER_COMMAND(MergeCommand);

} // namespace
