// norrik: the analysis chain of the Norrik library from the shell.
#include "Command.h"
#include "LibraryMessages.h"
#include "Options.h"
#include "StandardOutput.h"

#include "TError.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

void PrintUsage(FILE *out)
{
   std::fprintf(out,
                "Usage: norrik <command> [options] [arguments]\n"
                "       norrik <command> --help\n"
                "       norrik [-l] [-b] [-q] [macro.C[(args)] ...] [-]\n"
                "                  C++ prompt, running the macros first (see 'norrik prompt --help')\n"
                "\n"
                "Commands:\n");
   const char *previous = "";
   // A copy: a command may load a module that registers more while it is asked.
   const std::vector<norrik::Command *> commands = norrik::CommandRegistry::All();
   for (const norrik::Command *command : commands) {
      // A loaded module stands behind its command under the same name.
      if (std::strcmp(command->Name(), previous) != 0)
         std::fprintf(out, "  %-10s %s\n", command->Name(), command->Summary());
      previous = command->Name();
   }
   std::fprintf(out,
                "\n"
                "Standard output carries the command's report alone. The library's own messages\n"
                "(\"analysing line # 1\", \"Last Event\", ...) are dropped, as with --quiet;\n"
                "--verbose shows them on standard error. The C++ prompt and the demo (which keeps\n"
                "them in its log) leave them as the library prints them.\n"
                "\n"
                "Exit status: 0 on success, 1 when the work failed (bad or missing input),\n"
                "2 for a command line that cannot be understood. The library's reader ends\n"
                "the program with status 255 on a raw file it finds inconsistent.\n"
                "\n"
                "Output files appear under their names only when complete. Until then each is\n"
                "written in a hidden folder .norrik-<pid>-XXXXXX beside it (for a device or pipe,\n"
                "in $TMPDIR or /tmp), removed at exit and on every signal that can be caught; a\n"
                "later run writing in the same folder removes those of killed runs.\n");
}

// What opens the prompt as the framework's program does: a macro file ("chain.C",
// "chain.C(\"data\")"), "-" for standard input, or one of the prompt's options.
bool IsPromptArgument(const std::string &arg)
{
   if (arg == "-" || arg == "-l" || arg == "-b" || arg == "-q") return true;
   std::string file = arg.substr(0, arg.find('('));
   for (const char *ext : {".C", ".cxx", ".cc", ".cpp"}) {
      size_t n = std::strlen(ext);
      if (file.size() > n && file.compare(file.size() - n, n, ext) == 0) return true;
   }
   return false;
}

// Standard streams closed by whoever started the program are opened on
// /dev/null for reading only: no file opened later takes their numbers, and
// every write to them fails, as a write to a closed stream would.
void HoldClosedStandardStreams()
{
   for (int fd = 0; fd <= 2; ++fd)
      if (fcntl(fd, F_GETFD) < 0 && errno == EBADF && open("/dev/null", O_RDONLY) != fd)
         return;
}

// The exit status once standard output has taken everything written to it: a
// write that failed (a full disk, a closed stream) fails the command.
int FinishStandardOutput(const std::string &command, int status)
{
   const std::string fault = norrik::StandardOutputFault();
   if (fault.empty())
      return status;
   std::fprintf(stderr, "%s: standard output: %s\n", command.empty() ? "norrik" : ("norrik " + command).c_str(),
                fault.c_str());
   return status == 0 ? 1 : status;
}

// kQuiet: --quiet given, which drops the framework's Info messages too.
enum class LibraryMessageRoute { kNowhere, kQuiet, kStandardError };

// Takes --quiet and --verbose out of the command's arguments (up to a "--").
LibraryMessageRoute TakeMessageOptions(std::vector<std::string> &args)
{
   LibraryMessageRoute route = LibraryMessageRoute::kNowhere;
   for (auto arg = args.begin(); arg != args.end() && *arg != "--";) {
      if (*arg == "--quiet" || *arg == "--verbose") {
         route = *arg == "--quiet" ? LibraryMessageRoute::kQuiet : LibraryMessageRoute::kStandardError;
         arg = args.erase(arg);
      } else {
         ++arg;
      }
   }
   return route;
}

void RouteLibraryMessages(LibraryMessageRoute route)
{
   norrik::SendLibraryMessages(route == LibraryMessageRoute::kStandardError ? &std::cerr : nullptr);
   if (route == LibraryMessageRoute::kQuiet) gErrorIgnoreLevel = std::max<Int_t>(gErrorIgnoreLevel, kWarning);
}

} // namespace

int main(int argc, char **argv)
{
   HoldClosedStandardStreams();
   std::vector<std::string> args(argv + 1, argv + argc);
   // As the framework's own program: no arguments, or macros, open the prompt.
   std::string name = "prompt";
   if (!args.empty() && !IsPromptArgument(args[0])) {
      name = args[0];
      args.erase(args.begin());
   }
   if (name == "--help" || name == "-h" || name == "help") {
      PrintUsage(stdout);
      return FinishStandardOutput("", 0);
   }
   norrik::Command *command = norrik::CommandRegistry::Find(name);
   if (!command) {
      std::fprintf(stderr, "norrik: unknown command '%s' (see 'norrik --help')\n", name.c_str());
      return 2;
   }
   if (command->SeparatesLibraryMessages()) {
      norrik::Options::SetProgramOptions(
         {{"--quiet", "without the library's messages (the default)"},
          {"--verbose", "the library's messages on standard error"}});
      RouteLibraryMessages(TakeMessageOptions(args));
   }
   return FinishStandardOutput(name, command->Run(args));
}
