// norrik runs: the check of a run list and what a batch of it would do.
#include "Batch.h"
#include "Command.h"
#include "Options.h"
#include "RunList.h"

#include <cstdio>

namespace {

// Every type other than kPedestal is shown as "signal", so a new type of run would need its own
// case here.
const char *TypeName(norrik::ListedRun::Type type)
{
   return type == norrik::ListedRun::kPedestal ? "pedestal" : "signal";
}

// Run gets both the checked list and the plan from one call to PlanCampaign, then prints the runs
// followed by the steps. It starts none of the steps itself.
class RunsCommand : public norrik::Command {
public:
   const char *Name() const override { return "runs"; }
   const char *Summary() const override { return "check a run list and print what a batch of it would do"; }
   int Run(const std::vector<std::string> &args) override
   {
      std::string listFile, output = "batch";
      norrik::Options options(
         Name(), "LIST",
         "Reads the run list LIST: '#' starts a comment, and each line is one run,\n"
         "  RAWFILE pedestal [SETTING]\n"
         "  RAWFILE signal SETTING [PEDESTAL-RAWFILE]\n"
         "or, once, 'setup DIR' for the description files. Relative paths are taken from the\n"
         "folder of LIST; a setting is letters, digits and . + - _. A signal run without a\n"
         "named pedestal run takes the pedestal run of the highest run number below its own.\n"
         "Checks that every file is there with readable headers, that no run is listed twice,\n"
         "that every signal run has its pedestal run, of the same set-up (the same sections\n"
         "in the records) as every run of the list, and that the output folder can be\n"
         "written; a fault is told with the line of LIST. Then prints the runs and the\n"
         "commands of 'norrik batch LIST --output DIR', each marked 'to do' or 'up to date'.");
      options.AddArgument("LIST", "run list", &listFile);
      options.SetRequiredArguments(1);
      options.AddString("output", "DIR", "output folder of the batch (default: batch)", &output);
      norrik::Options::Outcome outcome = options.Parse(args);
      if (outcome != norrik::Options::kRun) return norrik::Options::ExitStatus(outcome);
      norrik::RunList list;
      norrik::BatchPlan plan;
      std::string error;
      // Nothing has been printed before this point, so a faulty list gives its error alone,
      // without half a table.
      if (!norrik::PlanCampaign(listFile, output, false, list, plan, error)) {
         options.Fail(error);
         return 1;
      }
      std::printf("runs: %zu runs in %s, settings:", list.Runs().size(), list.Name().c_str());
      for (const std::string &setting : list.Settings())
         std::printf(" %s", setting.c_str());
      std::printf("\n");
      for (const norrik::ListedRun &run : list.Runs()) {
         // A run without a setting shows "-", which keeps the column filled and the file name in
         // its place.
         std::printf("  line %-4d run %-6d %-8s %-10s %s", run.line, run.run, TypeName(run.type),
                     run.setting.empty() ? "-" : run.setting.c_str(), run.rawFile.c_str());
         // The pedestal field is an index into Runs(), not a run number: with a value of 0 and run
         // 12 at the head of the list, this prints "(pedestal run 12)". It is looked up for signal
         // runs only. The index holds for this list in its present order.
         if (run.type == norrik::ListedRun::kSignal) std::printf("  (pedestal run %d)", list.Runs()[run.pedestal].run);
         std::printf("\n");
      }
      std::printf("would do, in %s:\n", plan.Folder().c_str());
      // Pedestals come first because the signal steps need them, and the merges last. The three
      // vectors are reached through pointers, so no stage is copied.
      for (const auto *stage : {&plan.pedestals, &plan.signals, &plan.merges})
         for (const norrik::BatchStep &step : *stage) {
            // A step that is up to date is still listed with its full command, so the plan shows
            // the whole batch and not just what is left.
            std::printf("  %-10s %s: norrik", step.UpToDate() ? "up to date" : "to do", step.name.c_str());
            for (const std::string &a : step.args)
               std::printf(" %s", a.c_str());
            std::printf("\n");
         }
      // The status tells only that the list is in order; it is 0 even when steps remain to be
      // done.
      return 0;
   }
};

NORRIK_REGISTER_COMMAND(RunsCommand);

} // namespace
