// The prompt as the norrik program runs it: inputs over several lines,
// macros given on the command line or on standard input, and the exit status.
#include "Prompt.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Drives the built program from outside and checks its exit status and what it prints. Most tests
// write their macros into the build tree, hand the input over as a file through a shell command
// and compare what comes back. Two fork the child themselves, on pipes or on a pseudo-terminal,
// because they must time their keys or signals against what the child has already printed. One
// test calls norrik::RunPrompt inside this process, and one installs the program and runs that
// copy. A ProgramRun's status is -1 unless the child ended by exiting.
struct ProgramRun {
   int         status;
   std::string out;
};

// Runs the norrik program with input on its standard input; stderr joins stdout
// unless the arguments redirect it.
ProgramRun RunProgram(const std::string &args, const std::string &input, const char *errors = "2>&1")
{
   // One input file per test: ctest runs the tests side by side.
   const std::string inputFile = std::string(NORRIK_BINARY_DIR) + "/tests/prompt/input_" +
                                 testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
   // The temporary stream is destroyed at the end of this statement, which flushes and closes the
   // file before the shell opens it.
   std::ofstream(inputFile) << input;
   // The shell parses this text, so callers must quote brackets and quotes in args. Redirections
   // apply from left to right: with "2>&1 >/dev/null" stderr joins the pipe first and stdout is
   // then dropped, so only the messages are captured.
   const std::string command = std::string(NORRIK_PROGRAM) + " " + args + " < " + inputFile + " " + errors;
   FILE *pipe = popen(command.c_str(), "r");
   EXPECT_NE(pipe, nullptr);
   ProgramRun run{-1, ""};
   // The failure is already recorded; the -1 left in place matches no status that a test expects.
   if (!pipe) return run;
   std::array<char, 4096> buffer;
   size_t n;
   while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
   // pclose waits for the command and returns a wait status, not an exit code: on Linux, exit code
   // 1 arrives as 256 and has to be unpacked.
   const int status = pclose(pipe);
   run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
   return run;
}

// Goes through the prompt subcommand with stderr merged into stdout, so expected texts hold the
// error messages in the place where they were written.
ProgramRun RunNorrik(const std::string &args, const std::string &input)
{
   return RunProgram("prompt " + args, input);
}

// Replaces any earlier file of that name. The folder is shared by tests that may run side by side,
// so each test needs file names of its own; the base name also matters, since it is the function
// that gets called.
std::string WriteMacro(const std::string &name, const std::string &text)
{
   const std::string path = std::string(NORRIK_BINARY_DIR) + "/tests/prompt/" + name;
   std::ofstream(path) << text;
   return path;
}

bool Contains(const std::string &text, const std::string &part)
{
   return text.find(part) != std::string::npos;
}

} // namespace

TEST(RunPrompt, LinesWithOpenBracketsGoOnUntilTheyClose)
{
   // The definition of twice is run as one input once its last bracket closes on the fifth line.
   // The body of dropped is left open, and the line holding only @ abandons it, so the printf
   // after it runs as a fresh input and the status stays 0.
   const ProgramRun run = RunNorrik("-l", "void twice(int n) {\n  for (int i = 0; i < 2; i++) {\n"
                                   "    printf(\"n=%d\\n\", n);\n  }\n}\ntwice(7);\n"
                                   "void dropped() {\n@\nprintf(\"after abort\\n\");\n.q\n");
   EXPECT_EQ(run.status, 0) << run.out;
   EXPECT_TRUE(Contains(run.out, "n=7\nn=7\n")) << run.out;
   EXPECT_TRUE(Contains(run.out, "after abort\n")) << run.out;
}

TEST(RunPrompt, FailedInputMakesTheExitStatus1)
{
   // The second line compiles and runs, yet the status is still 1: a failure is remembered to the
   // end and not overwritten by a later success.
   const ProgramRun run = RunNorrik("-l", "int x = ;\nprintf(\"x\\n\");\n");
   EXPECT_EQ(run.status, 1);
   EXPECT_TRUE(Contains(run.out, "error: expected expression")) << run.out;
   EXPECT_TRUE(Contains(run.out, "x\n")) << run.out;
}

TEST(RunPrompt, MacroFilesAreExecutedThenQuitWithMinusQ)
{
   // The two files cover both macro forms: a function named after its file, and a bare block.
   const std::string first = WriteMacro("first.C", "void first() { printf(\"first ran\\n\"); }\n");
   const std::string second = WriteMacro("second.cxx", "{ printf(\"second ran\\n\"); }\n");
   const ProgramRun run = RunNorrik("-q " + first + " " + second, "printf(\"not read\\n\");\n");
   EXPECT_EQ(run.status, 0) << run.out;
   // Comparing the whole output also shows that the text on standard input was not executed.
   EXPECT_EQ(run.out, "\nProcessing " + first + "...\nfirst ran\n\nProcessing " + second + "...\nsecond ran\n");
}

TEST(RunPrompt, FailingMacroGivesStatus1AndTheOthersStillRun)
{
   // The failing macro is given first, so that "good ran" can only appear if the run went on after
   // the failure.
   const std::string bad = WriteMacro("bad.C", "void bad() { nothingLikeThis(); }\n");
   const std::string good = WriteMacro("good.C", "void good() { printf(\"good ran\\n\"); }\n");
   const ProgramRun run = RunNorrik("-q " + bad + " " + good, "");
   EXPECT_EQ(run.status, 1);
   EXPECT_TRUE(Contains(run.out, "good ran\n")) << run.out;
}

TEST(RunPrompt, CommandLineThatIsNotAMacroIsRefused)
{
   const ProgramRun run = RunNorrik("notamacro.txt", "");
   // A refused command line gives 2, which keeps it apart from the 1 of an input that failed.
   EXPECT_EQ(run.status, 2);
   EXPECT_EQ(run.out, "norrik prompt: 'notamacro.txt' is neither a macro file (.C, .cxx, .cc, .cpp) nor an option\n");
}

TEST(RunPrompt, InputStreamOfTheOptionsIsReadInProcess)
{
   std::istringstream input("printf(\"in process\\n\");\n.q\n");
   norrik::PromptOptions options;
   // The options hold only a pointer, so the stream has to outlive the RunPrompt call.
   options.fInput = &input;
   options.fBanner = false;
   testing::internal::CaptureStdout();
   const int status = norrik::RunPrompt(options);
   std::fflush(stdout);
   EXPECT_EQ(testing::internal::GetCapturedStdout(), "in process\n");
   EXPECT_EQ(status, 0);
}

TEST(RunPrompt, CommandLineHabitsOfTheFrameworksProgram)
{
   const std::string macro = WriteMacro("habits.C", "int habits(int n, const char *s)\n"
                                                   "{ printf(\"%d %s\\n\", n, s); return n * 2; }\n");
   // No subcommand is given here: options and macro go straight to the program. The single quotes
   // keep the shell from interpreting the brackets and double quotes of the macro's arguments.
   ProgramRun run = RunProgram("-l -b -q '" + macro + "(3,\"x\")'", "", "2>/dev/null");
   EXPECT_EQ(run.status, 0);
   // The macro prints its arguments, and its return value 3 * 2 = 6 is then shown like that of a
   // typed expression.
   EXPECT_EQ(run.out, "\nProcessing " + macro + "(3,\"x\")...\n3 x\n(int) 6\n");

   const std::string misnamed = WriteMacro("notcalled.C", "void somethingElse() { }\n");
   // Only stderr is kept here, so the "Processing" line does not mix with the message under test.
   run = RunProgram("-l -b -q " + misnamed, "", "2>&1 >/dev/null");
   EXPECT_EQ(run.status, 1);
   EXPECT_EQ(run.out, "Error in <.x>: " + misnamed +
                         " declares no function notcalled() to call (.L loads a file without calling)\n");
}

TEST(RunPrompt, StandardInputIsReadAsTypedLinesWithMetaCommands)
{
   const std::string macro = WriteMacro("fromstdin.C", "void fromstdin() { printf(\"macro ran\\n\"); }\n");
   // Stderr is dropped for these cases, so out is the exact standard output. The third mixes a
   // meta-command with lines lacking semicolons and shows that nothing after .q runs; the last
   // shows that a failed .x gives status 1 while the next line still runs.
   const struct {
      std::string args, input;
      int         status;
      std::string out;
   } cases[] = {
      {"-", "{\n  TKaEvent event;\n  event.SetRun(12);\n  printf(\"run %d\\n\", event.GetRun());\n}\n", 0, "run 12\n"},
      {"-", "#include <cstdio>\nint twice(int a) { return 2 * a; }\nprintf(\"%d\\n\", twice(21));\n", 0, "42\n"},
      {"-", ".x " + macro + "\nint typed = 4\ntyped * 2\n.q\nprintf(\"not reached\\n\");\n", 0, "macro ran\n(int) 8\n"},
      {"-l", ".x nosuchfile.C\nprintf(\"goes on\\n\");\n", 1, "goes on\n"},
   };
   for (const auto &c : cases) {
      const ProgramRun run = RunProgram(c.args, c.input, "2>/dev/null");
      EXPECT_EQ(run.status, c.status) << c.input;
      EXPECT_EQ(run.out, c.out) << c.input;
   }
}

TEST(RunPrompt, UnbalancedInputIsAnErrorAtTheEnd)
{
   // The first line runs at once. The other two stay pending with one curly bracket open, the
   // round ones being balanced, so the count is 1 and the printf inside the body never runs.
   const ProgramRun run = RunNorrik("-l", "printf(\"before\\n\");\nvoid unclosed() {\n  printf(\"x\");\n");
   EXPECT_EQ(run.status, 1);
   EXPECT_EQ(run.out, "before\nError in <norrik>: input: the input ends with 1 bracket still open\n");
}

// 100,000 terms compile on the session's stack; beyond it, the compiler's crash
// comes back to the prompt.
TEST(RunPrompt, DeepExpressionCompilesOrComesBackToThePrompt)
{
   // Builds "1+1+...+1", whose value equals the number of terms: sum(3) is "1+1+1". Addition
   // groups to the left, so the expression tree is about as deep as there are terms.
   auto sum = [](int terms) {
      std::string text = "1";
      for (int i = 1; i < terms; i++) text += "+1";
      return text;
   };
   ProgramRun run = RunNorrik("-l", "int deep = " + sum(100000) + ";\ndeep\n");
   // The messages are cut to 500 characters because the input line alone has about 200,000.
   EXPECT_EQ(run.status, 0) << run.out.substr(0, 500);
   EXPECT_EQ(run.out, "(int) 100000\n");
   // What the compiler held when it crashed is abandoned: a leak checker would report it.
   const char *sanitizer = std::getenv("ASAN_OPTIONS");
   const std::string options = sanitizer ? sanitizer : "";
   // Sanitizer options are separated by colons, so "a=1" becomes "a=1:detect_leaks=0". The child
   // started by popen inherits the changed environment.
   setenv("ASAN_OPTIONS", (options + (options.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
   run = RunNorrik("-l", "int deeper = " + sum(600000) + ";\nprintf(\"alive\\n\");\n");
   if (sanitizer)
      setenv("ASAN_OPTIONS", sanitizer, 1);
   else
      unsetenv("ASAN_OPTIONS");
   // The printf after the crash succeeds, but the crashed input still counts as a failure.
   EXPECT_EQ(run.status, 1);
   EXPECT_EQ(run.out, " *** Break *** segmentation violation in the compiler: later inputs may fail\nalive\n");
}

// Leaves the raw pclose value in status, which is 0 only when the command exited with 0. If the
// pipe cannot be opened, status keeps the value the caller gave it.
std::string CommandOutput(const std::string &command, int &status)
{
   FILE *pipe = popen(command.c_str(), "r");
   std::string out;
   if (!pipe) return out;
   char buffer[4096];
   for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
   status = pclose(pipe);
   return out;
}

// The listing of the commands, and every command other than the prompt (each
// taken from that listing), load no part of the interpreter.
TEST(RunPrompt, ListingTheCommandsLoadsNoPartOfTheInterpreter)
{
   int status = -1;
   const std::string listing = CommandOutput(std::string(NORRIK_PROGRAM) + " --help", status);
   ASSERT_EQ(status, 0);
   std::vector<std::string> arguments = {"--help"};
   std::istringstream lines(listing.substr(listing.find("Commands:")));
   // The list ends at the first blank line. Of each line indented by two spaces the first word is
   // the command, so "  name  text" gives "name --help".
   for (std::string line; std::getline(lines, line) && line != "";) {
      std::string name;
      if (line.compare(0, 2, "  ") == 0 && std::istringstream(line) >> name && name != "prompt")
         arguments.push_back(name + " --help");
   }
   // Guards the parsing above: if it found no names, the loop would check only the plain --help
   // and pass.
   EXPECT_GT(arguments.size(), 10u) << listing;
   for (const std::string &argument : arguments) {
      // The dynamic loader names every library it opens.
      const std::string traced =
         CommandOutput("LD_DEBUG=libs " + std::string(NORRIK_PROGRAM) + " " + argument + " 2>&1 >/dev/null", status);
      EXPECT_EQ(status, 0) << argument;
      // Shows that the trace was really captured; without it the three checks below would also
      // pass on an empty text.
      EXPECT_TRUE(Contains(traced, "libNorrik")) << argument << traced.substr(0, 2000);
      EXPECT_FALSE(Contains(traced, "clang")) << argument << traced.substr(0, 2000);
      EXPECT_FALSE(Contains(traced, "libLLVM")) << argument << traced.substr(0, 2000);
      EXPECT_FALSE(Contains(traced, "norrik-prompt")) << argument << traced.substr(0, 2000);
   }
}

// Runs the prompt on a pipe, sends Ctrl-C once the line has printed "looping",
// then gives it one more line and .q.
ProgramRun InterruptedRun(const std::string &line)
{
   // Stays at -1 if a pipe or the fork fails, which the callers' status checks then report.
   ProgramRun run{-1, ""};
   int toChild[2], fromChild[2];
   if (pipe(toChild) != 0 || pipe(fromChild) != 0) return run;
   const pid_t child = fork();
   if (child < 0) return run;
   if (child == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      dup2(fromChild[1], 2);
      // The child must not keep the writing end of its own input, or it would never see that input
      // end.
      close(toChild[1]);
      close(fromChild[0]);
      execl(NORRIK_PROGRAM, NORRIK_PROGRAM, "-l", (char *)nullptr);
      // Reached only when execl fails; _exit leaves without running the exit handlers or flushing
      // the buffers copied from the parent.
      _exit(127);
   }
   close(toChild[0]);
   // While the parent held this end open, its own reading loop below could never reach end of
   // file.
   close(fromChild[1]);
   const std::string input = line + "\n";
   char buffer[4096];
   if (write(toChild[1], input.data(), input.size()) == (ssize_t)input.size()) {
      // The text may arrive in pieces, so reading goes on until the whole word is there; this
      // proves that the line is running before it is interrupted.
      for (ssize_t n; !Contains(run.out, "looping\n") && (n = read(fromChild[0], buffer, sizeof buffer)) > 0;)
         run.out.append(buffer, n);
      // Meant for the loop, not for the printf before it.
      usleep(200000);
      kill(child, SIGINT);
      const std::string after = "printf(\"after\\n\");\n.q\n";
      if (write(toChild[1], after.data(), after.size()) != (ssize_t)after.size()) run.out += "(not written)";
   }
   close(toChild[1]);
   // Everything is read before waitpid: a child blocked on a full pipe would never exit.
   for (ssize_t n; (n = read(fromChild[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, n);
   close(fromChild[0]);
   int status = 0;
   waitpid(child, &status, 0);
   run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
   return run;
}

TEST(RunPrompt, InterruptStopsTheRunningLineAndTheSessionGoesOn)
{
   // The explicit fflush is needed because the child's standard output is a pipe, where printf's
   // text would otherwise wait in the buffer and "looping" would not be seen.
   ProgramRun run = InterruptedRun("printf(\"looping\\n\"); fflush(stdout); while (true) {}");
   EXPECT_EQ(run.status, 1);
   EXPECT_EQ(run.out, "looping\n *** Break *** keyboard interrupt\nafter\n");
   // Stopped inside printf, which leaves no lock of standard output taken.
   run = InterruptedRun("printf(\"looping\\n\"); fflush(stdout); while (true) printf(\"x\");");
   EXPECT_EQ(run.status, 1);
   EXPECT_TRUE(Contains(run.out, " *** Break *** keyboard interrupt\n")) << run.out.substr(0, 200);
   // How many x get printed depends on timing, so only the last six characters, the length of
   // "after\n", are compared.
   EXPECT_EQ(run.out.substr(run.out.size() - 6), "after\n") << run.out.substr(0, 200);
}

// The installed prompt takes its headers, precompiled, from its own place, and
// still finds them (parsed at start-up) once the installed tree has moved.
TEST(RunPrompt, InstalledPromptFindsTheInstalledHeaders)
{
   const std::string prefix = std::string(NORRIK_BINARY_DIR) + "/tests/prompt/installed";
   const std::string moved = prefix + "-moved";
   // Both trees are removed first: a leftover header file would satisfy the check below, and
   // renaming onto a folder with files in it fails.
   ASSERT_EQ(std::system(("rm -rf '" + prefix + "' '" + moved + "' && '" + NORRIK_CMAKE_COMMAND + "' --install '" +
                          NORRIK_BINARY_DIR + "' --prefix '" + prefix + "' > /dev/null")
                            .c_str()),
             0);
   // Precompiled again at install: a failure there would leave the installed prompt parsing at every start.
   EXPECT_TRUE(std::ifstream(prefix + "/include/norrik/NorrikPromptHeaders.pch").good());
   const std::string input = ".class TList\nstd::to_string(5)\nstd::stoi(\"6\")\n";
   // The order matters: the second round renames the tree that the first one used.
   for (const std::string &place : {prefix, moved}) {
      if (place == moved) {
         ASSERT_EQ(std::rename(prefix.c_str(), moved.c_str()), 0);
      }
      std::ofstream(place + "/input.txt") << input;
      FILE *pipe = popen(("'" + place + "/bin/norrik' -l < '" + place + "/input.txt' 2>&1").c_str(), "r");
      ASSERT_NE(pipe, nullptr);
      std::string out;
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
      EXPECT_EQ(pclose(pipe), 0) << out;
      // The path reported has to follow the tree, so a location fixed at install time would fail
      // in the second round.
      EXPECT_TRUE(Contains(out, "declared in " + place + "/include/norrik/TList.h:")) << out;
      EXPECT_TRUE(Contains(out, "(std::string) \"5\"\n")) << out;
      EXPECT_TRUE(Contains(out, "(int) 6\n")) << out;
      for (const char *tree : {"/framework/", "/inc/T"}) EXPECT_FALSE(Contains(out, NORRIK_SOURCE_DIR + std::string(tree))) << out;
   }
   std::system(("rm -rf '" + moved + "'").c_str());
}

// On a terminal: the history is on disk as soon as a line is entered, and Ctrl-C
// at the prompt drops the line being typed without ending the session.
TEST(RunPrompt, TerminalKeepsHistoryAndCtrlCClearsTheLine)
{
   // A fresh home folder starts the history empty and keeps the test away from the user's own
   // file.
   const std::string home = std::string(NORRIK_BINARY_DIR) + "/tests/prompt/home";
   std::system(("rm -rf '" + home + "' && mkdir -p '" + home + "'").c_str());
   int terminal = -1;
   const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
   ASSERT_GE(child, 0);
   if (child == 0) {
      setenv("HOME", home.c_str(), 1);
      setenv("TERM", "dumb", 1);
      execl(NORRIK_PROGRAM, NORRIK_PROGRAM, "-l", (char *)nullptr);
      _exit(127);
   }
   std::string screen;
   // Searches everything received so far, not only new text, so each awaited text must be one that
   // has not appeared before. Gives up after 30 seconds of silence, or when the terminal closes.
   auto waitFor = [&](const std::string &text) {
      while (screen.find(text) == std::string::npos) {
         pollfd ready{terminal, POLLIN, 0};
         if (poll(&ready, 1, 30000) <= 0) return false;
         char buffer[512];
         const ssize_t n = read(terminal, buffer, sizeof buffer);
         if (n <= 0) return false;
         screen.append(buffer, n);
      }
      return true;
   };
   auto type = [&](const std::string &keys) { return write(terminal, keys.data(), keys.size()) == (ssize_t)keys.size(); };
   ASSERT_TRUE(waitFor("norrik [0] ")) << screen;
   // Enter sends a carriage return. The typed line is echoed, so the test waits for 42, which
   // appears in the result but not in "6 * 7".
   ASSERT_TRUE(type("printf(\"%d\\n\", 6 * 7);\r"));
   ASSERT_TRUE(waitFor("42")) << screen;
   ASSERT_TRUE(waitFor("norrik [1] ")) << screen;
   // Read while the child is still running, so the entry cannot have been written only on leaving.
   std::ifstream history(home + "/.norrik_history");
   const std::string saved((std::istreambuf_iterator<char>(history)), std::istreambuf_iterator<char>());
   EXPECT_TRUE(Contains(saved, "printf(\"%d\\n\", 6 * 7);")) << saved;

   ASSERT_TRUE(type("this would not compile"));
   ASSERT_TRUE(waitFor("compile")) << screen;
   ASSERT_TRUE(type("\x03"));
   // The number goes up although the dropped line was not run.
   ASSERT_TRUE(waitFor("norrik [2] ")) << screen;
   ASSERT_TRUE(type("printf(\"%d\\n\", 7 * 8);\r"));
   ASSERT_TRUE(waitFor("56")) << screen;
   ASSERT_TRUE(type(".q\r"));
   int status = 0;
   // The terminal stays open until the child has ended; closing it earlier would hang up on the
   // child.
   waitpid(child, &status, 0);
   close(terminal);
   EXPECT_TRUE(WIFEXITED(status)) << screen;
   EXPECT_EQ(WEXITSTATUS(status), 0) << screen;
   // The dropped line is not valid C++, so any attempt to compile it would have left an error on
   // the screen.
   EXPECT_FALSE(Contains(screen, "error")) << screen;
}
