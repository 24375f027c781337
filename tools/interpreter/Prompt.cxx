#include "Prompt.h"

#include "LineReader.h"
#include "MacroText.h"
#include "Session.h"

#include <cstdio>
#include <iostream>
#include <iterator>

namespace norrik {

int RunPrompt(const PromptOptions &options)
{
   Session session;
   if (!session.IsValid()) return 1;
   int status = 0;
   for (const std::string &macro : options.fMacros) {
      std::printf("\nProcessing %s...\n", macro.c_str());
      std::fflush(stdout);
      const MacroCall call = ParseMacroCall(macro);
      const Session::EStatus s = session.ExecuteMacro(call.fFile, call.fArgs);
      if (s == Session::kQuit) return status;
      if (s == Session::kError) status = 1;
   }
   if (options.fStdinMacro) {
      std::istream &in = options.fInput ? *options.fInput : std::cin;
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (session.ExecuteMacroText(text, "<stdin>") != Session::kOk) status = 1;
      // Standard input is used up: there is nothing left to prompt for.
      return status;
   }
   if (options.fQuit) return status;

   if (options.fBanner)
      std::printf("norrik: C++ prompt with the Norrik library loaded (.? for help, .q to quit)\n");
   LineReader reader(options.fInput);
   std::string input;
   while (reader.Next(input)) {
      const Session::EStatus s = session.ProcessLine(input);
      if (s == Session::kQuit) break;
      if (s == Session::kError) status = 1;
   }
   std::fflush(stdout);
   return status;
}

int RunPrompt(const std::vector<std::string> &macros, bool readStdinMacro)
{
   PromptOptions options;
   options.fMacros = macros;
   options.fStdinMacro = readStdinMacro;
   return RunPrompt(options);
}

} // namespace norrik
