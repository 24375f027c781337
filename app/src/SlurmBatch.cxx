/*
 * Runs a batch plan on Slurm as up to three job arrays: pedestals, signals, merges. Submit picks
 * the steps that are due, has WriteScript make one shell script per stage and SubmitScript queue
 * it behind the stage before. The job dependency only fixes the order; whether a step runs is
 * decided in the script, from the status files its needed steps left. Wait polls until the jobs
 * have left the queue and reads the same files. It relies on the folder, jobs and step pointers
 * that Submit stored, so the plan must outlive it.
 */
#include "SlurmBatch.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace norrik {

namespace {

// The standard output of a shell command line, and its exit status.
int Capture(const std::string &command, std::string &output)
{
   output.clear();
   FILE *pipe = popen(command.c_str(), "r");
   if (!pipe) return -1;
   char buffer[4096];
   size_t n;
   while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
      output.append(buffer, n);
   // This is a wait status, not an exit code (exit 1 arrives as 256), so callers only compare it
   // with 0.
   return pclose(pipe);
}

std::string Trimmed(std::string text)
{
   while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
   return text;
}

} // namespace

// Makes one shell word of any text: a quote inside closes the string, is escaped and opens it
// again, so it's becomes 'it'\''s'. An empty word becomes ''.
std::string ShellQuote(const std::string &word)
{
   std::string quoted = "'";
   for (char c : word)
      quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
   return quoted + "'";
}

// needs[i] lists what steps[i] waits for, so both vectors have the same length. An empty result
// means either no steps or a failure; only error tells them apart.
std::string SlurmBatch::WriteScript(const std::string &name, const std::vector<const BatchStep *> &steps,
                                    const std::vector<std::vector<const BatchStep *>> &needs, std::string &error)
{
   if (steps.empty()) return "";
   const std::string status = fFolder + "/slurm/status";
   std::string text = "#!/bin/sh\n";
   // The #SBATCH lines must come before the first command, where sbatch stops reading them.
   text += "#SBATCH --job-name=norrik-" + name + "\n";
   text += "#SBATCH --output=" + fFolder + "/logs/slurm-" + name + "-%a.out\n";
   // Three steps give 0-2, the same indices as the case labels below.
   text += "#SBATCH --array=0-" + std::to_string(steps.size() - 1) + "\n";
   if (!fOptions.partition.empty()) text += "#SBATCH --partition=" + fOptions.partition + "\n";
   if (!fOptions.time.empty()) text += "#SBATCH --time=" + fOptions.time + "\n";
   if (!fOptions.mem.empty()) text += "#SBATCH --mem=" + fOptions.mem + "\n";
   // step deletes the old status and stamp first, so a task killed midway leaves neither. On
   // success the stamp receives the arguments, one per line; the shift before it drops the
   // program. Stamp and status are written under another name and moved, so no reader sees half a
   // file. needs fails on a missing status file as it does on a nonzero one.
   text += "# Written by norrik batch; resubmit with sbatch. Each step leaves its exit status in\n"
           "# slurm/status/<step> and runs only when the steps it needs left 0 there.\n"
           "cd " + ShellQuote(fFolder) + " || exit 1\n"
           "status=" + ShellQuote(status) + "\n"
           "mkdir -p \"$status\"\n"
           "step() {\n"
           "  tag=$1; log=$2; stamp=$3; shift 3\n"
           "  rm -f \"$status/$tag\" \"$stamp\"\n"
           "  \"$@\" >\"$log\" 2>&1\n"
           "  code=$?\n"
           "  if [ $code = 0 ]; then shift; printf '%s\\n' \"$@\" >\"$stamp.tmp\" && mv \"$stamp.tmp\" \"$stamp\"; fi\n"
           "  echo $code >\"$status/.$tag.$$\" && mv \"$status/.$tag.$$\" \"$status/$tag\"\n"
           "  return $code\n"
           "}\n"
           "needs() {\n"
           "  for tag; do [ \"$(cat \"$status/$tag\" 2>/dev/null)\" = 0 ] || return 1; done\n"
           "}\n";
   std::string program = ShellQuote(fProgram);
   // Builds the command of one array task. When needs succeeds, the shell skips the braces and
   // goes on to step; when it fails, the exit inside them ends the task. Tags go in unquoted and
   // must be plain shell words.
   auto line = [&](size_t i) {
      const BatchStep &step = *steps[i];
      std::string l;
      if (!needs[i].empty()) {
         l += "needs";
         for (const BatchStep *n : needs[i])
            l += " " + n->tag;
         // A step that is held back still leaves status 1, so steps that need it are held back too
         // and Wait counts it as failed.
         l += " || { echo 'not run: what it needs failed' >" + ShellQuote(step.log) + "; echo 1 >\"$status/" +
              step.tag + "\"; exit 1; } && ";
      }
      l += "step " + step.tag + " " + ShellQuote(step.log) + " " + ShellQuote(step.stamp) + " " + program;
      for (const std::string &a : step.args)
         l += " " + ShellQuote(a);
      return l;
   };
   text += "case \"$SLURM_ARRAY_TASK_ID\" in\n";
   for (size_t i = 0; i < steps.size(); ++i)
      text += std::to_string(i) + ") " + line(i) + " ;;\n";
   text += "*) exit 1 ;;\nesac\n";
   const std::string path = fFolder + "/slurm/" + name + ".sh";
   const std::string temp = path + ".tmp";
   {
      // The script is written beside its final name and renamed once flushed, so a failed write
      // leaves an earlier script as it was.
      std::ofstream out(temp);
      out << text;
      if (!out.flush()) {
         error = temp + ": cannot be written";
         return "";
      }
   }
   if (std::rename(temp.c_str(), path.c_str()) != 0) {
      error = path + ": " + std::strerror(errno);
      return "";
   }
   for (const BatchStep *s : steps) {
      // A 0 left by an earlier run would satisfy needs and Wait, so it goes before the job is
      // submitted.
      std::remove((status + "/" + s->tag).c_str());
      fSubmitted.push_back(s);
   }
   return path;
}

bool SlurmBatch::SubmitScript(const std::string &script, const std::string &after, std::string &job,
                              std::string &error)
{
   std::string command = "sbatch --parsable";
   // afterany starts the job however the earlier one ended, so one failed task does not hold back
   // steps that do not need it.
   if (!after.empty()) command += " --dependency=afterany:" + after;
   // With stderr joined in, a refusal by sbatch becomes the error text.
   command += " " + ShellQuote(script) + " 2>&1";
   std::string output;
   int status = Capture(command, output);
   output = Trimmed(output);
   if (status != 0 || output.empty()) {
      error = "sbatch " + script + ": " + (output.empty() ? "cannot be run" : output);
      return false;
   }
   // --parsable prints the id, or id;cluster: 1234;alpha gives 1234, and without a semicolon the
   // whole text is kept.
   job = output.substr(0, output.find(';'));
   fJobs.push_back(job);
   std::printf("batch: submitted %s as job %s\n", script.c_str(), job.c_str());
   return true;
}

// error must be empty on entry, as it is tested after each WriteScript. When a later stage fails,
// jobs already submitted stay queued.
bool SlurmBatch::Submit(const BatchPlan &plan, std::string &error)
{
   fFolder = plan.Folder();
   fJobs.clear();
   fSubmitted.clear();
   // The parent comes first, as mkdir makes one level only.
   for (const char *sub : {"/slurm", "/slurm/status"})
      if (mkdir((fFolder + sub).c_str(), 0777) != 0 && errno != EEXIST) {
         error = fFolder + sub + ": " + std::strerror(errno);
         return false;
      }
   // A step is submitted when it, or a step it needs, is not up to date.
   std::vector<bool> pedestalDue, signalDue;
   // Holds due steps only, so positions here differ from those in the plan; pedestalDue and
   // signalDue keep one entry per plan step, for lookups by plan index.
   std::vector<const BatchStep *> steps;
   std::vector<std::vector<const BatchStep *>> needs;
   for (const BatchStep &s : plan.pedestals) {
      pedestalDue.push_back(!s.UpToDate());
      if (pedestalDue.back()) steps.push_back(&s), needs.push_back({});
   }
   std::string script = WriteScript("pedestals", steps, needs, error);
   if (!error.empty()) return false;
   std::string pedestalJob, signalJob, mergeJob;
   if (!script.empty() && !SubmitScript(script, "", pedestalJob, error)) return false;
   steps.clear();
   needs.clear();
   for (const BatchStep &s : plan.signals) {
      signalDue.push_back(pedestalDue[s.after] || !s.UpToDate());
      if (!signalDue.back()) continue;
      steps.push_back(&s);
      needs.push_back({&plan.pedestals[s.after]});
      // An up-to-date pedestal does not run now, so its status file may be absent and must not be
      // asked for.
      if (!pedestalDue[s.after]) needs.back().clear();
   }
   script = WriteScript("signals", steps, needs, error);
   if (!error.empty()) return false;
   if (!script.empty() && !SubmitScript(script, pedestalJob, signalJob, error)) return false;
   steps.clear();
   needs.clear();
   for (size_t m = 0; m < plan.merges.size(); ++m) {
      std::vector<const BatchStep *> need;
      // A merge is also due when one of its inputs is about to be made again, and it needs only
      // those inputs.
      bool due = !plan.merges[m].UpToDate();
      for (int i : plan.mergeInputs[m])
         if (signalDue[i]) due = true, need.push_back(&plan.signals[i]);
      if (!due) continue;
      steps.push_back(&plan.merges[m]);
      needs.push_back(need);
   }
   script = WriteScript("merge", steps, needs, error);
   if (!error.empty()) return false;
   // The signal job already waits for the pedestal job, so one dependency is enough.
   if (!script.empty() && !SubmitScript(script, signalJob.empty() ? pedestalJob : signalJob, mergeJob, error))
      return false;
   if (fJobs.empty()) std::printf("batch: every step is up to date in %s\n", fFolder.c_str());
   return true;
}

bool SlurmBatch::Wait(std::string &error)
{
   if (fJobs.empty()) return true;
   std::string ids;
   for (const std::string &job : fJobs)
      ids += (ids.empty() ? "" : ",") + job;
   for (;;) {
      std::string output;
      int status = Capture("squeue -h -o %i -j " + ids + " 2>/dev/null", output);
      // squeue refuses job ids it no longer knows once they have all left.
      if (status != 0 || Trimmed(output).empty()) break;
      // Polls every 0.2 seconds.
      struct timespec pause = {0, 200000000};
      nanosleep(&pause, nullptr);
   }
   std::string failed;
   int bad = 0;
   // Leaving the queue says nothing about success, so each step is judged by its status file.
   for (const BatchStep *step : fSubmitted) {
      std::ifstream in(fFolder + "/slurm/status/" + step->tag);
      // Stays -1 when the status file is missing or empty, which is reported as a step that did
      // not end.
      int code = -1;
      if (!(in >> code) || code != 0) {
         ++bad;
         failed += "\n  " + step->name + (code < 0 ? " did not end" : " failed (status " + std::to_string(code) + ")") +
                   ": " + LastLogLine(step->log) + " (log: " + step->log + ")";
      }
   }
   std::printf("batch: %zu tasks ended, %d failed, in %s\n", fSubmitted.size(), bad, fFolder.c_str());
   if (bad == 0) return true;
   error = std::to_string(bad) + " tasks failed:" + failed;
   return false;
}

} // namespace norrik
