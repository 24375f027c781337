#ifndef NORRIK_INTERPRETER_H
#define NORRIK_INTERPRETER_H

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace clang {
class Interpreter;
class NamespaceDecl;
struct PartialTranslationUnit;
}

namespace norrik {

class PrecompiledDeclsConsumer;

// clang's incremental C++ interpreter with the Norrik library loaded and its
// headers declared: C++ code is parsed and run one input at a time.
class Interpreter {
public:
   enum EResult { kSuccess, kFailure, kCrashed };

   // Include folders searched by the interpreter, the library's first, and the
   // declarations to start with precompiled ("" for none).
   Interpreter(const std::vector<std::string> &includeDirs, const std::string &precompiledHeader);
   ~Interpreter();
   Interpreter(const Interpreter &) = delete;
   Interpreter &operator=(const Interpreter &) = delete;

   // False if clang could not be set up; the reason went to standard error.
   bool IsValid() const { return fClang != nullptr; }
   // Whether the declarations came precompiled (the fast start).
   bool IsPrecompiled() const { return fPrecompiled; }

   // Parses and runs code; errors are reported on standard error. Every complete
   // statement runs, with or without its final ';'. An input that ends in an
   // expression without ';' prints its value ("(int) 3") when showValue is set.
   EResult Process(const std::string &code, bool showValue = true);

   // Where the code's top-level statements are (offsets of their first and past
   // their last character), found by parsing it without running or keeping it.
   // Empty if there are none or the code does not compile.
   std::vector<std::pair<size_t, size_t>> TopLevelStatements(const std::string &code);

   // The namespace of that name declared at the top level by the latest input, or null.
   clang::NamespaceDecl *LatestNamespace(const std::string &name) const;
   // Takes what the namespace declares out of name lookup: code compiled before
   // keeps calling it, new input no longer sees it.
   void Forget(clang::NamespaceDecl *space);
   // Puts what Forget took out back into name lookup.
   void Restore(clang::NamespaceDecl *space);

   // Names the interpreter knows that complete the text before the cursor:
   // declarations of the top level, or members after "object.", "pointer->", "Class::".
   std::vector<std::string> Completions(const std::string &line) const;

   // A class the interpreter has declared: bases, data members, member functions.
   // False if there is no such class.
   bool PrintClass(const std::string &name, FILE *out) const;

private:
   bool Create(const std::vector<std::string> &includeDirs, const std::string &precompiledHeader);
   void HandOverPrecompiledDeclarations();
   clang::PartialTranslationUnit *Parse(const std::string &code, bool quiet, bool &crashed);
   void DiscardFailedInput();

   clang::Interpreter *fClang; // kept alive to the end of the process: code it ran may still be called
   bool                fPrecompiled;
   // Hands the precompiled header's declarations to code generation as they are loaded.
   PrecompiledDeclsConsumer *fPrecompiledDecls;
};

} // namespace norrik

#endif
