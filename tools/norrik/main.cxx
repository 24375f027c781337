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
                "\n"
                "Commands:\n");
   for (const norrik::Command *command : norrik::CommandRegistry::All())
      std::fprintf(out, "  %-10s %s\n", command->Name(), command->Summary());
   std::fprintf(out,
                "\n"
                "Exit status: 0 on success, 1 when the work failed (bad or missing input),\n"
                "2 for a command line that cannot be understood. The library's reader ends\n"
                "the program with status 255 on a raw file it finds inconsistent.\n");
}

} // namespace

int main(int argc, char **argv)
{
   if (argc < 2) {
      PrintUsage(stderr);
      return 2;
   }
   const std::string name = argv[1];
   if (name == "--help" || name == "-h" || name == "help") {
      PrintUsage(stdout);
      return 0;
   }
   norrik::Command *command = norrik::CommandRegistry::Find(name);
   if (!command) {
      std::fprintf(stderr, "norrik: unknown command '%s' (see 'norrik --help')\n", name.c_str());
      return 2;
   }
   std::vector<std::string> args(argv + 2, argv + argc);
   int status = command->Run(args);
   std::fflush(stdout);
   return status;
}
