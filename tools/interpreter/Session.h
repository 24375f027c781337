#ifndef NORRIK_SESSION_H
#define NORRIK_SESSION_H

#include "Interpreter.h"

#include <map>
#include <string>
#include <vector>

namespace norrik {

// One interpreter session: the library's headers declared, the dictionary set
// up, and the prompt's meta-commands (.L, .x, .U, .class, .ls, .!, .?, .q) on top of C++.
class Session {
public:
   enum EStatus { kOk, kError, kQuit };

   Session();

   bool IsValid() const { return fValid; }
   // Whether the declarations came precompiled (the fast start).
   bool IsPrecompiled() const { return fInterpreter.IsPrecompiled(); }

   // One complete input from the prompt: a meta-command or C++ code.
   EStatus ProcessLine(const std::string &line);
   // .L: declares and runs the file's code. Loading a file again after it changed
   // replaces what it declared; a load that fails leaves the session as it was.
   EStatus LoadMacro(const std::string &path);
   // .x: loads the file and calls the function named after it with args
   // ("1, 2"), showing what it returns, or runs the file's unnamed macro ("{ ... }").
   EStatus ExecuteMacro(const std::string &path, const std::string &args = "");
   // .U: takes what a loaded file declared out of the session.
   EStatus UnloadMacro(const std::string &path);

   // Names that complete the line's last word (tab completion).
   std::vector<std::string> Completions(const std::string &line) const { return fInterpreter.Completions(line); }

   static void PrintHelp();

private:
   struct LoadedFile {
      std::string           fText;  // as it was when loaded
      clang::NamespaceDecl *fSpace; // where its declarations live
   };

   Interpreter                       fInterpreter;
   bool                              fValid;
   int                               fUnnamedMacros;
   int                               fFileUnits;
   std::map<std::string, LoadedFile> fLoaded; // by the file's canonical path

   EStatus Run(const std::string &code, const std::string &name, bool showValue = true);
   EStatus MetaCommand(const std::string &line);
   EStatus ExecuteUnnamedMacro(const std::string &text, const std::string &path);
   bool    ReadMacro(const std::string &path, std::string &text);
};

} // namespace norrik

#endif
