#ifndef NORRIK_SLURMBATCH_H
#define NORRIK_SLURMBATCH_H

#include "Batch.h"

#include <string>
#include <vector>

namespace norrik {

struct SlurmOptions {
   std::string partition, time, mem;
};

// The steps of a plan as Slurm jobs, submitted with sbatch: the pedestal steps as one job
// array, the signal steps as a second array after it, the merges (one task per setting) as a
// third array after that.
// The scripts are written to slurm/ in the output folder, the only place the nodes share;
// each task writes its exit status to slurm/status/<step> when it ends, and a task whose
// prerequisite failed does not run. Steps up to date are not submitted.
class SlurmBatch {
public:
   SlurmBatch(std::string program, SlurmOptions options) : fProgram(std::move(program)), fOptions(std::move(options)) {}

   bool Submit(const BatchPlan &plan, std::string &error);
   // Waits until the submitted jobs have left the queue; false, with the failed tasks and
   // their logs in error, when a task failed or never ran.
   bool Wait(std::string &error);

   const std::vector<std::string> &Jobs() const { return fJobs; }

private:
   // Writes the script of one stage, a job array of a task per step; empty when every step
   // is up to date.
   std::string WriteScript(const std::string &name, const std::vector<const BatchStep *> &steps,
                           const std::vector<std::vector<const BatchStep *>> &needs, std::string &error);
   bool SubmitScript(const std::string &script, const std::string &after, std::string &job, std::string &error);

   std::string fProgram;
   SlurmOptions fOptions;
   std::string fFolder;
   std::vector<std::string> fJobs;
   std::vector<const BatchStep *> fSubmitted;
};

// A word for the shell: in single quotes.
std::string ShellQuote(const std::string &word);

} // namespace norrik

#endif
