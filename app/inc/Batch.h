#ifndef NORRIK_BATCH_H
#define NORRIK_BATCH_H

#include "RunList.h"

#include <string>
#include <vector>

namespace norrik {

// One norrik command of a campaign: its arguments, the files it reads and the files it
// writes, each of which the command gives its final name only when complete.
struct BatchStep {
   std::string name;               // "pedestal run 1", "signal run 3", "merge 100V"
   std::string tag;                // the same as a file name: "pedestal-1"
   std::vector<std::string> args;  // after the program name
   std::vector<std::string> inputs;
   std::vector<std::string> outputs;
   std::string log;
   std::string stamp; // the arguments of the last run that succeeded, one a line
   int after = -1; // for a signal run: its pedestal step; merges come after every signal step

   // Every output present and newer than every input, as a build tool judges, and made by
   // the same command (a run list naming another pedestal run makes the run due again).
   bool UpToDate() const;
   // The stamp's text for this step's arguments; WriteStamp records a success.
   std::string StampText() const;
   void WriteStamp() const;
};

// What a run list asks for, in an output folder:
//   pedestals/Ped_Det<family>_Run<run>   the pedestal files and Calib_Run<run>.root
//   runs/Run<run>.root, Run<run>.png     'norrik analyse' of each signal run: histograms, trees, report
//   Setting_<setting>.root               a setting's runs merged: histograms added, trees one after another
//   logs/<step>.log                      what each command said
class BatchPlan {
public:
   // The steps of a checked list; with create, makes the output folder and its subfolders.
   // False when the folder cannot be written.
   bool Build(const RunList &list, const std::string &outputFolder, bool create, std::string &error);

   std::vector<BatchStep> pedestals;
   std::vector<BatchStep> signals; // after: index into pedestals
   std::vector<BatchStep> merges;  // after every signal step of their setting
   std::vector<std::vector<int>> mergeInputs; // per merge, indices into signals

   const std::string &Folder() const { return fFolder; }

private:
   std::string fFolder;
};

// Reads and checks a run list and plans its steps in the output folder (made with create).
bool PlanCampaign(const std::string &listFile, const std::string &outputFolder, bool create, RunList &list,
                  BatchPlan &plan, std::string &error);

// The path of the running program, for the commands of the steps.
std::string ThisProgram();

// Runs the steps of a plan on this machine, `jobs` at a time, one process each: a signal run
// as soon as its pedestal run is done, a setting's merge as soon as its signal runs are, in
// the order pedestal runs, signal runs, merges where several could start; a step whose
// outputs are up to date is passed over, a failing step is told with its message and stops
// only what depends on it. A line on standard error tells done, running and failed as they change. Ended by
// SIGINT, SIGTERM or SIGHUP, it ends its commands (which leave nothing under a final
// name) and then itself.
class LocalBatch {
public:
   LocalBatch(std::string program, int jobs) : fProgram(std::move(program)), fJobs(jobs) {}
   // False when a step failed.
   bool Run(BatchPlan &plan);

   int Done() const { return fDone; }
   int Skipped() const { return fSkipped; }
   int Failed() const { return fFailed; }

private:
   void Tell(int running) const;

   std::string fProgram;
   int fJobs;
   int fTotal = 0, fDone = 0, fSkipped = 0, fFailed = 0;
};

// The last line a failed command wrote to its log.
std::string LastLogLine(const std::string &log);

} // namespace norrik

#endif
