// norrik batch: every run of a run list analysed, here or on a Slurm cluster, and merged per setting.
#include "Batch.h"
#include "Command.h"
#include "Options.h"
#include "RunList.h"
#include "SlurmBatch.h"

#include <cstdio>
#include <unistd.h>

namespace {

// Options are parsed into local variables, PlanCampaign turns the run list into a BatchPlan, and
// that one plan goes either to SlurmBatch or to LocalBatch. Status 2 is returned here for a
// missing --output, and status 1 when planning, submitting, waiting or a local step fails.
class BatchCommand : public norrik::Command {
public:
   const char *Name() const override { return "batch"; }
   const char *Summary() const override { return "analyse every run of a run list and merge them per setting"; }
   int Run(const std::vector<std::string> &args) override
   {
      std::string listFile, output;
      // sysconf returns -1 when the number of cores cannot be told; one command at a time is then
      // the default.
      long long jobs = sysconf(_SC_NPROCESSORS_ONLN) > 0 ? sysconf(_SC_NPROCESSORS_ONLN) : 1;
      bool slurm = false, wait = false;
      norrik::SlurmOptions slurmOptions;
      norrik::Options options(
         Name(), "LIST",
         "Checks the run list LIST as 'norrik runs' does, then in the folder of --output runs\n"
         "'norrik pedestal' on every pedestal run (files in pedestals/), then 'norrik analyse'\n"
         "on every signal run with its pedestal run's calibration (runs/Run<run>.root and .png),\n"
         "then 'norrik merge' per setting (Setting_<setting>.root: the runs' histograms added,\n"
         "their trees one after another; a pedestal run needs 100 records for a calibration). What\n"
         "each command says goes to logs/<step>.log. A step whose outputs are newer than its\n"
         "inputs is passed over, so that a second call does only what is missing; a failing\n"
         "step is told with its message and stops only the steps that need it. Every output\n"
         "appears under its name only when complete, also when the batch is killed.\n"
         "With --slurm the same steps go to a Slurm cluster with sbatch: the pedestal runs as\n"
         "one job array, the signal runs as a second depending on it, the merges as a job\n"
         "depending on that; the job scripts are written to slurm/ in the output folder,\n"
         "which every node must see. --wait waits for the merge and tells the failed tasks.\n"
         "Exit status 1 when a step failed.");
      options.AddArgument("LIST", "run list", &listFile);
      options.SetRequiredArguments(1);
      options.AddString("output", "DIR", "output folder (needed)", &output);
      // The range 1 to 1024 lies well within an int, which matters because jobs is a long long
      // that is cast to int for LocalBatch.
      options.AddInt("jobs", "commands run at a time (default: the cores of the machine)", 1, 1024, &jobs);
      options.AddFlag("slurm", "submit to a Slurm cluster instead of running here", &slurm);
      options.AddString("partition", "P", "with --slurm, the partition (default: the cluster's)",
                        &slurmOptions.partition);
      options.AddString("time", "T", "with --slurm, the time limit of each task (default: the partition's)",
                        &slurmOptions.time);
      options.AddString("mem", "M", "with --slurm, the memory of each task (default: the partition's)",
                        &slurmOptions.mem);
      options.AddFlag("wait", "with --slurm, wait for the merge and tell the failed tasks", &wait);
      norrik::Options::Outcome outcome = options.Parse(args);
      if (outcome != norrik::Options::kRun) return norrik::Options::ExitStatus(outcome);
      // SetRequiredArguments(1) covers LIST alone, as --output is added as an option, so its
      // absence has to be tested by hand. An output given as an empty string ends here too.
      if (output.empty()) {
         options.Fail("--output DIR is needed");
         return 2;
      }
      norrik::RunList list;
      norrik::BatchPlan plan;
      std::string error;
      // Planning comes before the choice between cluster and local run, so a plan that fails stops
      // both in the same way, before anything is submitted or started.
      if (!norrik::PlanCampaign(listFile, output, true, list, plan, error)) {
         options.Fail(error);
         return 1;
      }
      if (slurm) {
         norrik::SlurmBatch batch(norrik::ThisProgram(), slurmOptions);
         // The order of the tests matters: Wait is called only after Submit has succeeded, and
         // only with --wait. Without --wait, status 0 says that the submission succeeded, not that
         // the steps did. The value of --jobs plays no part on this path.
         if (!batch.Submit(plan, error) || (wait && !batch.Wait(error))) {
            options.Fail(error);
            return 1;
         }
         return 0;
      }
      norrik::LocalBatch batch(norrik::ThisProgram(), (int)jobs);
      bool ok = batch.Run(plan);
      // The counts are printed whether or not a step failed; the exit status comes from the result
      // of Run.
      std::printf("batch: %d done, %d up to date, %d failed, in %s\n", batch.Done(), batch.Skipped(), batch.Failed(),
                  plan.Folder().c_str());
      return ok ? 0 : 1;
   }
};

NORRIK_REGISTER_COMMAND(BatchCommand);

} // namespace
