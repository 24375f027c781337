// The command line itself: help texts, unknown commands and options, exit codes.
#include "CliTesting.h"

#include <gtest/gtest.h>

#include <fstream>

using clitest::Norrik;

TEST(CommandLine, HelpListsEveryCommandOnStdout)
{
   clitest::Outcome run = Norrik({"--help"});
   EXPECT_EQ(run.status, 0);
   EXPECT_EQ(run.err, "");
   // The line break and two spaces before the name and the space after it tie the match to an
   // entry at the start of a line, so a name inside a sentence or a longer word does not count.
   for (const char *name : {"demo", "headers", "pedestal", "signal", "simulate", "summary"})
      EXPECT_NE(run.out.find(std::string("\n  ") + name + " "), std::string::npos) << name;
}

TEST(CommandLine, NoCommandOpensThePrompt)
{
   // Standard input is empty here, so the prompt greets and ends at once.
   clitest::Outcome run = Norrik({});
   EXPECT_EQ(run.status, 0);
   // With position 0, rfind can match only at the very start, so this tests for a prefix and lets
   // more text follow the greeting.
   EXPECT_EQ(run.out.rfind("norrik: C++ prompt", 0), 0u) << run.out;
   EXPECT_EQ(run.err, "");
}

// Two more ways into the prompt: options alone, and a macro file followed by "-". Standard input
// is /dev/null in both, so the prompt meets its end instead of waiting for typing.
TEST(CommandLine, MacroFilesAndStandardInputGoToThePrompt)
{
   clitest::TempFolder folder;
   std::string macro = folder.File("count.C");
   {
      // The inner block ends the stream's life, which flushes and closes the file before the child
      // opens it.
      std::ofstream out(macro);
      out << "void count(int n) { printf(\"families %d\\n\", n); }\n";
   }
   // As with the framework's program, the prompt's options alone open the prompt.
   clitest::Outcome run = Norrik({"-l", "-b", "-q"});
   EXPECT_EQ(run.status, 0) << run.err;
   // Unlike the run without arguments, this one must not greet.
   EXPECT_EQ(run.out, "");
   // The argument is the macro's path followed by (3), so count runs with n = 3 and prints
   // "families 3".
   run = Norrik({macro + "(3)", "-"});
   EXPECT_EQ(run.status, 0) << run.err;
   EXPECT_NE(run.out.find("families 3\n"), std::string::npos) << run.out;
}

TEST(CommandLine, UnknownCommandIsOneLineOnStderr)
{
   clitest::Outcome run = Norrik({"frobnicate"});
   // Status 2 stands for a command line that is refused; a command that fails while writing its
   // output gives 1, as the test of standard output below expects.
   EXPECT_EQ(run.status, 2);
   EXPECT_EQ(run.out, "");
   EXPECT_EQ(run.err, "norrik: unknown command 'frobnicate' (see 'norrik --help')\n");
}

TEST(CommandLine, EveryCommandHasHelp)
{
   for (const char *name : {"demo", "headers", "pedestal", "signal", "simulate", "summary"}) {
      clitest::Outcome run = Norrik({name, "--help"});
      EXPECT_EQ(run.status, 0) << name;
      EXPECT_EQ(run.out.rfind(std::string("Usage: norrik ") + name + " ", 0), 0u) << name;
      EXPECT_NE(run.out.find("--help"), std::string::npos) << name;
      EXPECT_EQ(run.err, "") << name;
   }
}

// One command line to be refused. The name becomes the test's suffix, so it must be unique and
// hold only letters, digits or underscores; error is the whole of standard error, final newline
// included.
struct BadLine {
   const char *name;
   std::vector<std::string> args;
   std::string error;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BadLine's namespace;
// without it a case would be shown as raw bytes.
void PrintTo(const BadLine &c, std::ostream *os) { *os << c.name; }

class BadCommandLine : public testing::TestWithParam<BadLine> {};

TEST_P(BadCommandLine, GivesOneLineAndStatusTwo)
{
   clitest::Outcome run = Norrik(GetParam().args);
   EXPECT_EQ(run.status, 2);
   EXPECT_EQ(run.out, "");
   // Comparing the whole text also proves that no second line or usage text follows the message.
   EXPECT_EQ(run.err, GetParam().error);
}

// Dates and times are checked as calendar values, not just as digits: 19970230 is 30 February and
// 126000 has minute 60. Their messages carry no pointer to the help, unlike the others. The value
// 12x must be refused whole rather than read as 12. The test creates no x.raw, so for signal and
// pedestal the complaint has to be about the option and not about a file that cannot be opened.
INSTANTIATE_TEST_SUITE_P(
   Cases, BadCommandLine,
   testing::Values(
      BadLine{"MissingArgument", {"headers"}, "norrik headers: missing argument RAWFILE (see 'norrik headers --help')\n"},
      BadLine{"ExtraArgument", {"simulate", "a", "b"}, "norrik simulate: unexpected argument 'b' (see 'norrik simulate --help')\n"},
      BadLine{"UnknownOption", {"signal", "x.raw", "--bogus"}, "norrik signal: unknown option '--bogus' (see 'norrik signal --help')\n"},
      BadLine{"OptionWithoutValue", {"simulate", "x.raw", "--records"},
              "norrik simulate: option --records needs a value N (see 'norrik simulate --help')\n"},
      BadLine{"NumberOutOfRange", {"simulate", "x.raw", "--records", "0"},
              "norrik simulate: invalid value '0' for --records N (see 'norrik simulate --help')\n"},
      BadLine{"NumberWithJunk", {"simulate", "x.raw", "--records=12x"},
              "norrik simulate: invalid value '12x' for --records N (see 'norrik simulate --help')\n"},
      BadLine{"UnknownChoice", {"simulate", "x.raw", "--type", "cosmic"},
              "norrik simulate: invalid value 'cosmic' for --type pedestal|signal (see 'norrik simulate --help')\n"},
      BadLine{"NegativeSeed", {"simulate", "x.raw", "--seed", "-1"},
              "norrik simulate: invalid value '-1' for --seed N (see 'norrik simulate --help')\n"},
      BadLine{"NoSuchDate", {"simulate", "x.raw", "--date", "19970230"}, "norrik simulate: invalid date 19970230 (YYYYMMDD)\n"},
      BadLine{"NoSuchTime", {"simulate", "x.raw", "--time", "126000"}, "norrik simulate: invalid time 126000 (HHMMSS)\n"},
      BadLine{"UnknownMethod", {"pedestal", "x.raw", "--method", "median"},
              "norrik pedestal: invalid value 'median' for --method add|calc (see 'norrik pedestal --help')\n"},
      BadLine{"FlagWithValue", {"demo", "--keep=yes"}, "norrik demo: option --keep takes no value (see 'norrik demo --help')\n"}),
   [](const testing::TestParamInfo<BadLine> &info) { return std::string(info.param.name); });

// A standard output that takes nothing (a full disk, a closed stream) fails
// every command that writes to it, with one line on standard error.
TEST(CommandLine, StandardOutputThatTakesNothingFailsTheCommand)
{
   clitest::TempFolder folder;
   const std::string raw = folder.File("run.raw"), events = folder.File("events.root");
   ASSERT_EQ(Norrik({"simulate", raw, "--records", "3"}).status, 0);
   ASSERT_EQ(Norrik({"write", raw, events}).status, 0);
   const std::vector<std::vector<std::string>> commands = {
      {"--help"}, {"signal", "--help"}, {"headers", raw}, {"summary", raw}, {"ls", events}, {"read", events}};
   for (const auto &[stdoutPath, reason] : {std::pair<std::string, std::string>{"/dev/full", "No space left on device"},
                                            std::pair<std::string, std::string>{"", "Bad file descriptor"}}) {
      for (const std::vector<std::string> &args : commands) {
         clitest::Outcome run = clitest::NorrikWithStdout(args, stdoutPath);
         const std::string who = args[0] == "--help" ? "norrik" : "norrik " + args[0];
         EXPECT_EQ(run.status, 1) << args[0] << " " << stdoutPath;
         std::vector<std::string> errors = clitest::Lines(run.err);
         ASSERT_FALSE(errors.empty()) << args[0];
         EXPECT_EQ(errors.back(), who + ": standard output: " + reason) << args[0] << " " << stdoutPath;
      }
   }
}
