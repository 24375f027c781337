#ifndef NORRIK_CLITESTING_H
#define NORRIK_CLITESTING_H

// Runs the norrik program in a child process and keeps what it wrote.

#include "ScratchFolder.h"

#include <string>
#include <vector>

namespace clitest {

struct Outcome {
   int status = -1; // exit status, or 128 + signal number
   std::string out;
   std::string err;
};

// norrik with args, in folder cwd (empty: the test's own).
Outcome Norrik(const std::vector<std::string> &args, const std::string &cwd = "");

// norrik with its standard output on the file or device at path, or closed
// when path is empty; what it wrote on standard error is kept.
Outcome NorrikWithStdout(const std::vector<std::string> &args, const std::string &path);

// Starts norrik without waiting; returns the child's pid.
int StartNorrik(const std::vector<std::string> &args);
// The same at a low scheduling priority (nice 10), for tests that signal a
// command while it works: on a loaded machine the command then runs about ten
// times slower than the test, which, waking at its own priority, still comes
// in time for the step it waits for.
int StartNorrikSlowly(const std::vector<std::string> &args);
// Waits for a child started with StartNorrik; its exit status or 128 + signal.
int Wait(int pid);
// Whether such a child has ended, leaving it to Wait.
bool Ended(int pid);

// Names of the entries of a folder, sorted.
std::vector<std::string> Entries(const std::string &folder);

// A fresh empty folder, removed with everything in it when the object goes.
using TempFolder = KaTesting::ScratchFolder;

std::string SampleSetup();
std::string ReadFile(const std::string &path);
void WriteFile(const std::string &path, const std::string &text);
bool Exists(const std::string &path);
std::vector<std::string> Lines(const std::string &text);
std::vector<std::string> Fields(const std::string &line, char separator = '\t');
// A copy of the sample set-up in dir/setup, returned.
std::string CopySetup(const TempFolder &dir);

} // namespace clitest

#endif
