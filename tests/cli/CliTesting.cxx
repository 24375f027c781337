/*
 * Runs the program at NORRIK_PROGRAM as a child process and gathers what it left behind, so that
 * tests can compare it. Most runs go through Spawn, which forks and hands back the pid; Wait reaps
 * that child and turns its end into one number. Norrik does both and reads the output back from
 * files, whereas StartNorrik and StartNorrikSlowly leave the child running, so their caller has to
 * call Wait once. Ended may be asked before that Wait, not after it. The remaining helpers read,
 * write, list and split files and text.
 */
#include "CliTesting.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace clitest {

namespace {

std::vector<char *> Argv(const std::vector<std::string> &args)
{
   // Static, so the pointer to its characters stays good after the return. The other entries point
   // into args, which must outlive the execv.
   static std::string program = NORRIK_PROGRAM;
   std::vector<char *> argv{program.data()};
   for (const std::string &arg : args)
      argv.push_back(const_cast<char *>(arg.c_str()));
   argv.push_back(nullptr);
   return argv;
}

int Spawn(const std::vector<std::string> &args, const std::string &cwd, const std::string &out,
          const std::string &err, int niceness = 0)
{
   std::vector<char *> argv = Argv(args);
   pid_t pid = fork();
   if (pid == 0) {
      int devnull = open("/dev/null", O_RDONLY);
      dup2(devnull, 0);
      if (!out.empty())
         dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
      if (!err.empty())
         dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
      // The child must not return into the test, so it leaves by _exit, which also skips the exit
      // handlers and buffers copied from the parent. Wait then gives 126, or 127 when execv fails.
      if (!cwd.empty() && chdir(cwd.c_str()) != 0)
         _exit(126);
      if (niceness != 0 && setpriority(PRIO_PROCESS, 0, niceness) != 0)
         _exit(126);
      // As from an interactive shell, whatever started the tests (a background job ignores SIGINT).
      for (int sig = 1; sig < NSIG; ++sig)
         if (sig != SIGKILL && sig != SIGSTOP)
            signal(sig, SIG_DFL);
      execv(argv[0], argv.data());
      _exit(127);
   }
   return pid;
}

} // namespace

int Wait(int pid)
{
   int status = 0;
   waitpid(pid, &status, 0);
   // A child killed by SIGINT (2) gives 130.
   return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool Ended(int pid)
{
   siginfo_t info = {};
   // WNOWAIT leaves the child for Wait to reap. With WNOHANG the call also returns 0 while the
   // child still runs, but si_pid then stays 0, which the comparison tells apart.
   return waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

Outcome Norrik(const std::vector<std::string> &args, const std::string &cwd)
{
   TempFolder capture("cli");
   Outcome outcome;
   // The files are complete only once the child has ended, and capture removes them on return.
   outcome.status = Wait(Spawn(args, cwd, capture.File("out"), capture.File("err")));
   outcome.out = ReadFile(capture.File("out"));
   outcome.err = ReadFile(capture.File("err"));
   return outcome;
}

Outcome NorrikWithStdout(const std::vector<std::string> &args, const std::string &path)
{
   TempFolder capture;
   const std::string err = capture.File("err");
   std::vector<char *> argv = Argv(args);
   pid_t pid = fork();
   if (pid == 0) {
      dup2(open("/dev/null", O_RDONLY), 0);
      dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
      if (path.empty())
         close(1);
      else
         dup2(open(path.c_str(), O_WRONLY), 1);
      execv(argv[0], argv.data());
      _exit(127);
   }
   Outcome outcome;
   outcome.status = Wait(pid);
   outcome.err = ReadFile(err);
   return outcome;
}

int StartNorrik(const std::vector<std::string> &args)
{
   return Spawn(args, "", "/dev/null", "/dev/null");
}

int StartNorrikSlowly(const std::vector<std::string> &args)
{
   return Spawn(args, "", "/dev/null", "/dev/null", 10);
}

std::vector<std::string> Entries(const std::string &folder)
{
   std::vector<std::string> names;
   for (const auto &entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
   // directory_iterator promises no order.
   std::sort(names.begin(), names.end());
   return names;
}

std::string SampleSetup()
{
   return std::string(NORRIK_SOURCE_DIR) + "/data";
}

std::string ReadFile(const std::string &path)
{
   std::ifstream in(path, std::ios::binary);
   std::ostringstream text;
   text << in.rdbuf();
   return text.str();
}

void WriteFile(const std::string &path, const std::string &text)
{
   std::ofstream(path, std::ios::binary) << text;
}

bool Exists(const std::string &path)
{
   return std::filesystem::exists(path);
}

std::vector<std::string> Lines(const std::string &text)
{
   std::vector<std::string> lines;
   std::istringstream in(text);
   for (std::string line; std::getline(in, line);)
      lines.push_back(line);
   return lines;
}

std::vector<std::string> Fields(const std::string &line, char separator)
{
   std::vector<std::string> fields;
   std::istringstream in(line);
   // A space splits on runs of whitespace and gives no empty fields. Other separators keep them:
   // two tabs between a and b give three fields, though a separator at the very end adds none.
   if (separator == ' ') {
      for (std::string field; in >> field;)
         fields.push_back(field);
      return fields;
   }
   for (std::string field; std::getline(in, field, separator);)
      fields.push_back(field);
   return fields;
}

std::string CopySetup(const TempFolder &dir)
{
   std::string copy = dir.File("setup");
   // A second copy into the same dir throws, as copy_file refuses a target that exists.
   std::filesystem::create_directory(copy);
   for (const char *name : {"Sarngeom.dat", "sarnGeometry.dat", "Telegeom.dat", "RK53geom.dat", "RK53.txt",
                            "AllGeometry.dat"})
      std::filesystem::copy_file(SampleSetup() + "/" + name, copy + "/" + name);
   return copy;
}

} // namespace clitest
