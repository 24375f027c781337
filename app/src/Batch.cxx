/*
 * Turns a campaign's run list into commands and runs them as child processes, several at a time.
 * The plan is built first, and its steps then run in the order of need: pedestal runs, the signal
 * runs that read their calibration, and a merge for each setting. A step that ends well leaves a
 * stamp with its arguments, and a later batch skips it while the stamp matches and the outputs are
 * newer than the inputs. Signals stay blocked while the loop works and are let in when it waits,
 * so a stop sets a flag that the loop reads next.
 */
#include "Batch.h"

#include "PathNames.h"
#include "PedestalFiles.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace norrik {

namespace {

// A folder that does not exist yet can be written when its nearest existing parent can.
bool CheckWritable(std::string path, std::string &error)
{
   const std::string folder = path;
   struct stat st;
   // For /data/new/out with only /data there, the loop steps up to /data, and that folder is the
   // one tested.
   while (stat(path.c_str(), &st) != 0) {
      path = PathParent(path);
      if (path.empty())
         path = ".";
   }
   if (!S_ISDIR(st.st_mode) || access(path.c_str(), W_OK | X_OK) != 0) {
      error = "output folder " + folder + ": cannot be written";
      return false;
   }
   return true;
}

// Makes path and its missing parents from the top down: /data/out/runs tries /data, /data/out and
// then the whole path, because substr with npos takes all of it.
bool MakeFolder(const std::string &path, std::string &error)
{
   for (size_t slash = 1; slash != std::string::npos;) {
      slash = path.find('/', slash + 1);
      std::string part = path.substr(0, slash);
      // A part that exists already is no failure; EEXIST also comes for a plain file, which the
      // stat below sorts out.
      if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
         error = "output folder " + path + ": " + part + ": " + std::strerror(errno);
         return false;
      }
   }
   struct stat st;
   if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      error = "output folder " + path + ": not a folder";
      return false;
   }
   if (access(path.c_str(), W_OK | X_OK) != 0) {
      error = "output folder " + path + ": cannot be written";
      return false;
   }
   return true;
}

// Gives -1 when stat fails, which UpToDate counts as older than its starting value 0: a missing
// output makes the step run, a missing input is passed over.
long long ModifiedNs(const std::string &path)
{
   struct stat st;
   if (stat(path.c_str(), &st) != 0) return -1;
   return (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

volatile sig_atomic_t gStopSignal = 0;
sigset_t gChildMask; // the signal mask the commands start with

void NoteStop(int signal)
{
   gStopSignal = signal;
}

// Does nothing, but has to be installed: a SIGCHLD left at its default action is ignored and would
// not end sigsuspend.
void NoteChild(int) {}

// Catches the signals that end a batch, and notes the end of a command, for as long as it
// lives. They are blocked but while Wait waits, so that none comes between a look and a wait.
class StopSignals {
   struct sigaction fOld[4];
   sigset_t fOldMask;
   sigset_t fWaitMask;
   static constexpr int kSignals[4] = {SIGINT, SIGTERM, SIGHUP, SIGCHLD};

public:
   StopSignals()
   {
      gStopSignal = 0;
      sigset_t caught;
      sigemptyset(&caught);
      for (int i = 0; i < 4; ++i) {
         struct sigaction act = {};
         act.sa_handler = kSignals[i] == SIGCHLD ? NoteChild : NoteStop;
         sigemptyset(&act.sa_mask);
         sigaction(kSignals[i], &act, &fOld[i]);
         sigaddset(&caught, kSignals[i]);
      }
      // Blocked only after the handlers are in place. The old mask goes to the commands, and with
      // these four signals taken out it becomes the mask for waiting, so they get through even if
      // the caller had them blocked.
      sigprocmask(SIG_BLOCK, &caught, &fOldMask);
      gChildMask = fOldMask;
      fWaitMask = fOldMask;
      for (int signal : kSignals)
         sigdelset(&fWaitMask, signal);
   }
   ~StopSignals()
   {
      // Handlers go back before the mask, so a signal still pending reaches the caller's handler
      // and not NoteStop.
      for (int i = 0; i < 4; ++i)
         sigaction(kSignals[i], &fOld[i], nullptr);
      sigprocmask(SIG_SETMASK, &fOldMask, nullptr);
   }
   // Until a command ends or a stop signal comes.
   void Wait() const { sigsuspend(&fWaitMask); }
   // Lets a stop signal end the process as it would have without the batch.
   void Unblock() const { sigprocmask(SIG_SETMASK, &fOldMask, nullptr); }
};

// Starts one command with its input from /dev/null and its output and errors in the step's log,
// emptied first. Returns the child's pid, or -1 when fork fails; a program that cannot be started
// shows only later, as status 127.
pid_t Start(const std::string &program, const BatchStep &step)
{
   std::vector<char *> argv;
   argv.push_back(const_cast<char *>(program.c_str()));
   for (const std::string &a : step.args)
      argv.push_back(const_cast<char *>(a.c_str()));
   argv.push_back(nullptr);
   int log = open(step.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
   // The stop signals are blocked (StopSignals) across fork: one sent to the child before it
   // resets its handlers stays pending and ends it once it unblocks them.
   pid_t pid = fork();
   if (pid == 0) {
      int null = open("/dev/null", O_RDONLY);
      if (null >= 0) dup2(null, 0);
      if (log >= 0) {
         dup2(log, 1);
         dup2(log, 2);
      }
      signal(SIGINT, SIG_DFL);
      signal(SIGTERM, SIG_DFL);
      signal(SIGHUP, SIG_DFL);
      signal(SIGCHLD, SIG_DFL);
      // Unblocked only once the default actions are back, or a pending stop would run NoteStop in
      // the child and be lost.
      sigprocmask(SIG_SETMASK, &gChildMask, nullptr);
      execv(program.c_str(), argv.data());
      // Goes to the log as its last line, which Run then quotes; _exit leaves the stdio buffers
      // copied from the parent unflushed.
      std::fprintf(stderr, "norrik batch: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
      _exit(127);
   }
   if (log >= 0) close(log);
   return pid;
}

std::string StatusText(int status)
{
   if (WIFEXITED(status)) return "status " + std::to_string(WEXITSTATUS(status));
   if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
   return "status ?";
}

} // namespace

std::string BatchStep::StampText() const
{
   std::string text;
   for (const std::string &a : args)
      text += a + "\n";
   return text;
}

void BatchStep::WriteStamp() const
{
   // The stamp appears under its name only when complete: the text goes to a temporary file, the
   // inner scope closes it, and rename puts it in place in one step. If writing fails the rename
   // is left out, and the step runs again next time.
   const std::string temp = stamp + ".tmp";
   {
      std::ofstream out(temp);
      out << StampText();
      if (!out.flush()) return;
   }
   std::rename(temp.c_str(), stamp.c_str());
}

// True when the last successful run used the same arguments and each output is strictly newer than
// the newest input. Equal times count as stale: inputs at 5 and 9 need outputs later than 9. A
// step without outputs is never up to date.
bool BatchStep::UpToDate() const
{
   std::ifstream recorded(stamp);
   std::string text((std::istreambuf_iterator<char>(recorded)), std::istreambuf_iterator<char>());
   if (!recorded || text != StampText()) return false;
   long long newestInput = 0;
   for (const std::string &input : inputs)
      newestInput = std::max(newestInput, ModifiedNs(input));
   for (const std::string &output : outputs)
      if (ModifiedNs(output) <= newestInput) return false;
   return !outputs.empty();
}

bool PlanCampaign(const std::string &listFile, const std::string &outputFolder, bool create, RunList &list,
                  BatchPlan &plan, std::string &error)
{
   return list.Read(listFile, error) && list.Check(error) && plan.Build(list, outputFolder, create, error);
}

std::string ThisProgram()
{
   char path[4096];
   ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
   if (n <= 0) return "norrik";
   path[n] = '\0';
   return path;
}

// Fills the plan from the list, replacing an earlier one. With create false the folders are only
// tested and nothing is made on disk.
bool BatchPlan::Build(const RunList &list, const std::string &outputFolder, bool create, std::string &error)
{
   pedestals.clear();
   signals.clear();
   merges.clear();
   mergeInputs.clear();
   fFolder = outputFolder;
   while (fFolder.size() > 1 && fFolder.back() == '/')
      fFolder.pop_back();
   // Commands run in the output folder under Slurm: every path they get is absolute.
   if (!fFolder.empty() && fFolder[0] != '/') {
      char here[4096];
      if (getcwd(here, sizeof here)) fFolder = std::string(here) + "/" + fFolder;
   }
   for (const char *sub : {"", "/pedestals", "/runs", "/logs"})
      if (!CheckWritable(fFolder + sub, error) || (create && !MakeFolder(fFolder + sub, error))) return false;
   // realpath returns memory from malloc, freed here, or null for a path it cannot resolve, which
   // is then kept as given.
   auto absolute = [](const std::string &path) {
      char *real = realpath(path.c_str(), nullptr);
      std::string result = real ? real : path;
      std::free(real);
      return result;
   };
   std::vector<std::string> setup;
   if (!list.SetupFolder().empty()) setup = {"--setup", absolute(list.SetupFolder())};
   const std::string pedestalFolder = fFolder + "/pedestals";
   std::map<int, int> pedestalStep; // list index -> step
   const std::vector<ListedRun> &runs = list.Runs();
   // Pedestal steps come first, so that pedestalStep is complete when the signal runs look up
   // theirs. Run 12 becomes step pedestal-12 and writes Calib_Run12.root, the very path its signal
   // runs name as input.
   for (size_t i = 0; i < runs.size(); ++i) {
      if (runs[i].type != ListedRun::kPedestal) continue;
      BatchStep step;
      std::string run = std::to_string(runs[i].run);
      step.name = "pedestal run " + run;
      step.tag = "pedestal-" + run;
      step.args = {"pedestal", absolute(runs[i].rawFile), "--out-dir", pedestalFolder};
      step.args.insert(step.args.end(), setup.begin(), setup.end());
      step.inputs = {runs[i].rawFile};
      for (int family : kFamilyIDs)
         step.outputs.push_back(PedestalFile(pedestalFolder, family, runs[i].run));
      step.outputs.push_back(pedestalFolder + "/Calib_Run" + run + ".root");
      step.log = fFolder + "/logs/" + step.tag + ".log";
      step.stamp = fFolder + "/logs/" + step.tag + ".args";
      pedestalStep[(int)i] = (int)pedestals.size();
      pedestals.push_back(step);
   }
   for (const std::string &setting : list.Settings()) {
      BatchStep merge;
      merge.name = "merge " + setting;
      merge.tag = "merge-" + setting;
      merge.outputs = {fFolder + "/Setting_" + setting + ".root"};
      merge.args = {"merge", merge.outputs[0]};
      merge.log = fFolder + "/logs/" + merge.tag + ".log";
      merge.stamp = fFolder + "/logs/" + merge.tag + ".args";
      std::vector<int> inputs;
      for (const ListedRun &r : runs) {
         if (r.type != ListedRun::kSignal || r.setting != setting) continue;
         // r.pedestal is an index into runs, not a run number, and must point at a pedestal run.
         const ListedRun &pedestal = runs[r.pedestal];
         BatchStep step;
         std::string run = std::to_string(r.run);
         step.name = "signal run " + run;
         step.tag = "signal-" + run;
         step.outputs = {fFolder + "/runs/Run" + run + ".root"};
         const std::string calibration = pedestalFolder + "/Calib_Run" + std::to_string(pedestal.run) + ".root";
         step.args = {"analyse", absolute(r.rawFile), "--calibration", calibration, "--output", step.outputs[0],
                      "--report", fFolder + "/runs/Run" + run + ".png"};
         step.args.insert(step.args.end(), setup.begin(), setup.end());
         step.after = pedestalStep[r.pedestal];
         step.inputs = {r.rawFile, calibration};
         step.log = fFolder + "/logs/" + step.tag + ".log";
         step.stamp = fFolder + "/logs/" + step.tag + ".args";
         inputs.push_back((int)signals.size());
         merge.args.push_back(step.outputs[0]);
         merge.inputs.push_back(step.outputs[0]);
         signals.push_back(step);
      }
      mergeInputs.push_back(inputs);
      merges.push_back(merge);
   }
   return true;
}

std::string LastLogLine(const std::string &log)
{
   std::ifstream in(log);
   std::string line, last;
   while (std::getline(in, line))
      if (!line.empty()) last = line;
   return last;
}

void LocalBatch::Tell(int running) const
{
   std::fprintf(stderr, "batch: %d of %d done, %d running, %d failed\n", fDone + fSkipped, fTotal, running, fFailed);
}

bool LocalBatch::Run(BatchPlan &plan)
{
   StopSignals catching;
   // Every step in the order it may start, with the steps it needs: a signal run its pedestal
   // run, a merge the signal runs of its setting. A step starts as soon as what it needs is done.
   struct Node {
      BatchStep *step;
      std::vector<size_t> needs;
      enum State { kWaiting, kRunning, kOk, kFailed } state = kWaiting;
   };
   std::vector<Node> nodes;
   for (BatchStep &step : plan.pedestals)
      nodes.push_back({&step, {}});
   // Pedestals lead the node list, so step.after is already a node index, while indexes into
   // signals need this offset: with 3 pedestals, signal 2 is node 5.
   const size_t firstSignal = nodes.size();
   for (BatchStep &step : plan.signals)
      nodes.push_back({&step, {static_cast<size_t>(step.after)}});
   for (size_t m = 0; m < plan.merges.size(); ++m) {
      Node merge{&plan.merges[m], {}};
      for (int i : plan.mergeInputs[m])
         merge.needs.push_back(firstSignal + i);
      nodes.push_back(merge);
   }
   fTotal = (int)nodes.size();
   fDone = fSkipped = fFailed = 0;
   std::map<pid_t, size_t> running;
   for (;;) {
      // Start what can start, in order, until the jobs are taken.
      for (bool changed = true; changed && !gStopSignal;) {
         // A step skipped or failed here can settle others at once, so passes repeat until one
         // changes nothing.
         changed = false;
         for (size_t i = 0; i < nodes.size() && !gStopSignal && (int)running.size() < fJobs; ++i) {
            Node &node = nodes[i];
            if (node.state != Node::kWaiting) continue;
            bool failed = false, ready = true;
            for (size_t need : node.needs) {
               failed = failed || nodes[need].state == Node::kFailed;
               ready = ready && nodes[need].state == Node::kOk;
            }
            BatchStep &step = *node.step;
            // One failed need is enough, even while others still run; the failure passes from a
            // pedestal run to its signal runs and their merge.
            if (failed) {
               node.state = Node::kFailed;
               ++fFailed;
               std::fprintf(stderr, "batch: %s not done: what it needs failed\n", step.name.c_str());
               Tell((int)running.size());
               changed = true;
               continue;
            }
            if (!ready) continue;
            changed = true;
            if (step.UpToDate()) {
               node.state = Node::kOk;
               ++fSkipped;
               continue;
            }
            // Removed before the start, so that a command broken off midway leaves no stamp to
            // vouch for its outputs.
            std::remove(step.stamp.c_str());
            pid_t pid = Start(fProgram, step);
            if (pid < 0) {
               node.state = Node::kFailed;
               ++fFailed;
               std::fprintf(stderr, "batch: %s failed: cannot start: %s\n", step.name.c_str(), std::strerror(errno));
               continue;
            }
            node.state = Node::kRunning;
            running[pid] = i;
            Tell((int)running.size());
         }
      }
      if (gStopSignal || running.empty()) break;
      int status = 0;
      // Polls without blocking. A child that ends after this look leaves SIGCHLD pending, which
      // ends Wait at once; several ends may merge into one signal, but each is reaped as the loop
      // polls again before it waits.
      pid_t pid = waitpid(-1, &status, WNOHANG);
      if (pid <= 0) {
         catching.Wait();
         continue;
      }
      auto found = running.find(pid);
      if (found == running.end()) continue;
      Node &node = nodes[found->second];
      running.erase(found);
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
         node.state = Node::kOk;
         node.step->WriteStamp();
         ++fDone;
      } else {
         node.state = Node::kFailed;
         ++fFailed;
         std::fprintf(stderr, "batch: %s failed (%s): %s (log: %s)\n", node.step->name.c_str(),
                      StatusText(status).c_str(), LastLogLine(node.step->log).c_str(), node.step->log.c_str());
      }
      Tell((int)running.size());
   }
   if (!gStopSignal) return fFailed == 0;
   // The pids cannot have been reused, as none of these children has been waited for yet.
   for (const auto &[pid, index] : running)
      kill(pid, SIGTERM);
   // A command that ended before the signal reached it finished its outputs: it counts as done.
   for (const auto &[pid, index] : running) {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) nodes[index].step->WriteStamp();
   }
   const int stop = gStopSignal;
   std::fprintf(stderr, "batch: stopped by %s; the next call redoes what is missing\n", strsignal(stop));
   // Default action first, then unblock, then raise: the process dies by the signal itself, and
   // whoever started it sees that.
   signal(stop, SIG_DFL);
   catching.Unblock();
   raise(stop);
   return false;
}

} // namespace norrik
