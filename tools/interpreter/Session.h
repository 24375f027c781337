#ifndef NORRIK_SESSION_H
#define NORRIK_SESSION_H

#include "Interpreter.h"

#include <map>
#include <string>

namespace norrik {

// One interpreter session: the library's headers declared, the dictionary set
// up, and the prompt's meta-commands (.L, .x, .class, .?, .q) on top of C++.
class Session {
public:
   enum EStatus { kOk, kError, kQuit };

   Session();

   bool IsValid() const { return fValid; }
   // Whether the declarations came precompiled (the fast start).

   // One complete input from the prompt: a meta-command or C++ code.
   EStatus ProcessLine(const std::string &line);
   // .L: declares and runs the file's code.
   EStatus LoadMacro(const std::string &path);
   // .x: loads the file and calls the function named after it with args
   // ("1, 2"), or runs the file's unnamed macro ("{ ... }").
   EStatus ExecuteMacro(const std::string &path, const std::string &args = "");
   // A macro handed over as text (standard input); name is used in messages.
   EStatus ExecuteMacroText(const std::string &text, const std::string &name);

   static void PrintHelp();

private:
   Interpreter                        fInterpreter;
   bool                               fValid;
   int                                fUnnamedMacros;
   std::map<std::string, std::string> fLoaded; // macro file -> the text it had when loaded

   EStatus Run(const std::string &code);
   EStatus MetaCommand(const std::string &line);
   bool    ReadMacro(const std::string &path, std::string &text);
};

} // namespace norrik

#endif
