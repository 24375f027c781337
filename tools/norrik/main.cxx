// norrik: the analysis chain of the Norrik library from the shell.
#include "Command.h"

#include <cstdio>
#include <cstring>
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
   for (const norrik::Command *command : norrik::CommandRegistry::All()) {
      // A loaded module stands behind its command under the same name.
      if (std::strcmp(command->Name(), previous) != 0)
         std::fprintf(out, "  %-10s %s\n", command->Name(), command->Summary());
      previous = command->Name();
   }
   std::fprintf(out,
                "\n"
                "Exit status: 0 on success, 1 when the work failed (bad or missing input),\n"
                "2 for a command line that cannot be understood. The library's reader ends\n"
                "the program with status 255 on a raw file it finds inconsistent.\n");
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

} // namespace

int main(int argc, char **argv)
{
   std::vector<std::string> args(argv + 1, argv + argc);
   // As the framework's own program: no arguments, or macros, open the prompt.
   std::string name = "prompt";
   if (!args.empty() && !IsPromptArgument(args[0])) {
      name = args[0];
      args.erase(args.begin());
   }
   if (name == "--help" || name == "-h" || name == "help") {
      PrintUsage(stdout);
      return 0;
   }
   norrik::Command *command = norrik::CommandRegistry::Find(name);
   if (!command) {
      std::fprintf(stderr, "norrik: unknown command '%s' (see 'norrik --help')\n", name.c_str());
      return 2;
   }
   int status = command->Run(args);
   std::fflush(stdout);
   return status;
}
