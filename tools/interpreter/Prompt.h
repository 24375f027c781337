#ifndef NORRIK_PROMPT_H
#define NORRIK_PROMPT_H

#include <istream>
#include <string>
#include <vector>

namespace norrik {

struct PromptOptions {
   std::vector<std::string> fMacros;            // files executed first, as with .x ("chain.C(1, 2)")
   bool                     fStdinMacro = false; // then standard input read to its end as typed lines ("-")
   bool                     fQuit = false;       // end after the macros instead of opening the prompt
   bool                     fBanner = true;      // greeting of the interactive prompt
   std::istream            *fInput = nullptr;    // the prompt's input; null for standard input
};

// The interactive C++ prompt with the Norrik library loaded. Returns the exit
// status: 0, or 1 if a macro or an input failed or the interpreter could not start.
// The session runs on a thread of its own with a large stack.
int RunPrompt(const PromptOptions &options);

} // namespace norrik

#endif
