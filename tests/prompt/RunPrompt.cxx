// The prompt as the norrik program runs it: inputs over several lines,
// macros given on the command line or on standard input, and the exit status.
#include "Prompt.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct ProgramRun {
   int         status;
   std::string out;
};

// Runs the norrik program with input on its standard input; stderr joins stdout.
ProgramRun RunNorrik(const std::string &args, const std::string &input)
{
   // One input file per test: ctest runs the tests side by side.
   const std::string inputFile = std::string(NORRIK_BINARY_DIR) + "/tests/prompt/input_" +
                                 testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
   std::ofstream(inputFile) << input;
   const std::string command = std::string(NORRIK_PROGRAM) + " prompt " + args + " < " + inputFile + " 2>&1";
   FILE *pipe = popen(command.c_str(), "r");
   EXPECT_NE(pipe, nullptr);
   ProgramRun run{-1, ""};
   if (!pipe) return run;
   std::array<char, 4096> buffer;
   size_t n;
   while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
   const int status = pclose(pipe);
   run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
   return run;
}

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
   const ProgramRun run = RunNorrik("-l", "void twice(int n) {\n  for (int i = 0; i < 2; i++) {\n"
                                   "    printf(\"n=%d\\n\", n);\n  }\n}\ntwice(7);\n"
                                   "void dropped() {\n@\nprintf(\"after abort\\n\");\n.q\n");
   EXPECT_EQ(run.status, 0) << run.out;
   EXPECT_TRUE(Contains(run.out, "n=7\nn=7\n")) << run.out;
   EXPECT_TRUE(Contains(run.out, "after abort\n")) << run.out;
}

TEST(RunPrompt, FailedInputMakesTheExitStatus1)
{
   const ProgramRun run = RunNorrik("-l", "int x = ;\nprintf(\"x\\n\");\n");
   EXPECT_EQ(run.status, 1);
   EXPECT_TRUE(Contains(run.out, "error: expected expression")) << run.out;
   EXPECT_TRUE(Contains(run.out, "x\n")) << run.out;
}

TEST(RunPrompt, MacroFilesAreExecutedThenQuitWithMinusQ)
{
   const std::string first = WriteMacro("first.C", "void first() { printf(\"first ran\\n\"); }\n");
   const std::string second = WriteMacro("second.cxx", "{ printf(\"second ran\\n\"); }\n");
   const ProgramRun run = RunNorrik("-q " + first + " " + second, "printf(\"not read\\n\");\n");
   EXPECT_EQ(run.status, 0) << run.out;
   EXPECT_EQ(run.out, "\nProcessing " + first + "...\nfirst ran\n\nProcessing " + second + "...\nsecond ran\n");
}

TEST(RunPrompt, FailingMacroGivesStatus1AndTheOthersStillRun)
{
   const std::string bad = WriteMacro("bad.C", "void bad() { nothingLikeThis(); }\n");
   const std::string good = WriteMacro("good.C", "void good() { printf(\"good ran\\n\"); }\n");
   const ProgramRun run = RunNorrik("-q " + bad + " " + good, "");
   EXPECT_EQ(run.status, 1);
   EXPECT_TRUE(Contains(run.out, "good ran\n")) << run.out;
}

TEST(RunPrompt, MacroOnStandardInputIsRun)
{
   ProgramRun run = RunNorrik("-", "{\n  TKaEvent event;\n  event.SetRun(12);\n  printf(\"run %d\\n\", event.GetRun());\n}\n");
   EXPECT_EQ(run.status, 0) << run.out;
   EXPECT_EQ(run.out, "run 12\n");
   run = RunNorrik("-", "#include <cstdio>\nint twice(int a) { return 2 * a; }\nprintf(\"%d\\n\", twice(21));\n");
   EXPECT_EQ(run.status, 0) << run.out;
   EXPECT_EQ(run.out, "42\n");
}

TEST(RunPrompt, CommandLineThatIsNotAMacroIsRefused)
{
   const ProgramRun run = RunNorrik("notamacro.txt", "");
   EXPECT_EQ(run.status, 2);
   EXPECT_EQ(run.out, "norrik prompt: 'notamacro.txt' is neither a macro file (.C, .cxx, .cc, .cpp) nor an option\n");
}

TEST(RunPrompt, InputStreamOfTheOptionsIsReadInProcess)
{
   std::istringstream input("printf(\"in process\\n\");\n.q\n");
   norrik::PromptOptions options;
   options.fInput = &input;
   options.fBanner = false;
   testing::internal::CaptureStdout();
   const int status = norrik::RunPrompt(options);
   std::fflush(stdout);
   EXPECT_EQ(testing::internal::GetCapturedStdout(), "in process\n");
   EXPECT_EQ(status, 0);
}
