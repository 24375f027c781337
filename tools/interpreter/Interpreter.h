#ifndef NORRIK_INTERPRETER_H
#define NORRIK_INTERPRETER_H

#include <memory>
#include <string>
#include <vector>

namespace clang {
class Interpreter;
}

namespace norrik {

// clang's incremental C++ interpreter with the Norrik library loaded and its
// headers declared: C++ code is parsed and run one input at a time.
class Interpreter {
public:
   enum EResult { kSuccess, kFailure, kCrashed };

   // Include folders searched by the interpreter, the library's first.
   explicit Interpreter(const std::vector<std::string> &includeDirs);
   ~Interpreter();
   Interpreter(const Interpreter &) = delete;
   Interpreter &operator=(const Interpreter &) = delete;

   // False if clang could not be set up; the reason went to standard error.
   bool IsValid() const { return fClang != nullptr; }

   // Parses and runs code; errors are reported on standard error.
   EResult Process(const std::string &code);

   // Whether the precompiled header was taken.

private:
   void DiscardFailedInput();
   void PrintLastValue();
   bool Create(const std::vector<std::string> &includeDirs);

   clang::Interpreter *fClang; // kept alive to the end of the process: code it ran may still be called
};

} // namespace norrik

#endif
