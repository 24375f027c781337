// norrik prompt: the interactive C++ prompt, and macros run through it.
#include "Command.h"
#include "MacroText.h"
#include "Prompt.h"

#include <cstdio>

namespace {

// "chain.C", or a call with arguments: "chain.C(1, \"x\")".
bool IsMacroFile(const std::string &arg)
{
   // Only the file part is tested, so brackets and arguments after the name do not hide the
   // ending: chain.C(1, "x") is judged by chain.C.
   const std::string file = norrik::ParseMacroCall(arg).fFile;
   for (const char *ext : {".C", ".cxx", ".cc", ".cpp"}) {
      const std::string e = ext;
      // The name must be longer than the ending, so a bare ".C" is no macro file. Case counts too:
      // "x.c" matches none of the four.
      if (file.size() > e.size() && file.compare(file.size() - e.size(), e.size(), e) == 0) return true;
   }
   return false;
}

class PromptCommand : public norrik::Command {
public:
   // Must stay equal to the name in PromptLoader, which finds this command in the registry by it
   // after loading the module.
   const char *Name() const override { return "prompt"; }
   const char *Summary() const override { return "C++ prompt with the library loaded; runs macro files"; }

   int Run(const std::vector<std::string> &args) override
   {
      norrik::PromptOptions options;
      // Nothing is executed in this loop; macros are only collected, so a wrong argument anywhere
      // on the line ends with status 2 before the first macro runs. Arguments are taken in order,
      // so --help counts only if no unknown argument stands before it.
      for (const std::string &arg : args) {
         if (arg == "--help" || arg == "-h") {
            PrintHelp();
            return 0;
         } else if (arg == "-q") {
            options.fQuit = true;
         } else if (arg == "-l") {
            options.fBanner = false;
         } else if (arg == "-b") {
            // Batch: the framework's graphics draw into files only, so there is no window to keep away.
         } else if (arg == "-") {
            // Only a flag is kept, so the place of "-" among the macro files is not recorded.
            options.fStdinMacro = true;
         } else if (IsMacroFile(arg)) {
            // The whole argument is stored, brackets included, as the arguments are still needed
            // for the call; the order of the command line is kept.
            options.fMacros.push_back(arg);
         } else {
            std::fprintf(stderr, "norrik prompt: '%s' is neither a macro file (.C, .cxx, .cc, .cpp) nor an option\n",
                         arg.c_str());
            return 2;
         }
      }
      return norrik::RunPrompt(options);
   }

private:
   static void PrintHelp()
   {
      std::printf("Usage: norrik [prompt] [-l] [-b] [-q] [macro.C[(args)] ...] [-]\n"
                  "Opens the C++ prompt with the Norrik library loaded, after executing the\n"
                  "macro files given (as .x would, with the arguments in brackets:\n"
                  "'macro.C(3,\"x\")'). Standard input that is not a terminal, or '-', is read\n"
                  "to its end as lines typed at the prompt, meta-commands included.\n"
                  "  -l   no greeting\n"
                  "  -b   batch: no graphics window (the framework draws into files only)\n"
                  "  -q   quit after the macros instead of opening the prompt\n"
                  "At the prompt, .? lists the meta-commands (.L .x .U .class .ls .! .q).\n"
                  "Exit status: 0, or 1 if a macro or an input failed (a macro that does not\n"
                  "compile, crashes, or has no function named after its file for .x).\n");
   }
};

} // namespace

NORRIK_REGISTER_COMMAND(PromptCommand);
