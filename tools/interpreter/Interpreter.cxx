#include "Interpreter.h"

#include "CrashGuard.h"

#include <clang/Frontend/CompilerInstance.h>
#include <clang/Interpreter/Interpreter.h>
#include <llvm/Support/Error.h>
#include <llvm/Support/TargetSelect.h>
#include <llvm/Support/raw_ostream.h>

#include <cstdio>

namespace norrik {

namespace {

void ReportError(llvm::Error error)
{
   llvm::handleAllErrors(std::move(error), [](const llvm::ErrorInfoBase &info) {
      const std::string message = info.message();
      // Parse errors were already explained by clang's diagnostics.
      if (message != "Parsing failed.") std::fprintf(stderr, "Error in <norrik>: %s\n", message.c_str());
   });
}

} // namespace

Interpreter::Interpreter(const std::vector<std::string> &includeDirs) : fClang(nullptr)
{
   llvm::InitializeNativeTarget();
   llvm::InitializeNativeTargetAsmPrinter();

   std::vector<std::string> options = {"-std=c++17", "-fno-delayed-template-parsing", "-resource-dir",
                                       NORRIK_CLANG_RESOURCE_DIR, "-Wno-unused-value"};
   for (const std::string &dir : includeDirs) options.push_back("-I" + dir);
   std::vector<const char *> argv;
   for (const std::string &o : options) argv.push_back(o.c_str());

   clang::IncrementalCompilerBuilder builder;
   builder.SetCompilerArgs(argv);
   auto compiler = builder.CreateCpp();
   if (!compiler) {
      ReportError(compiler.takeError());
      return;
   }
   auto interpreter = clang::Interpreter::create(std::move(*compiler));
   if (!interpreter) {
      ReportError(interpreter.takeError());
      return;
   }
   // Objects made by interpreted code are destroyed at exit by code the JIT holds.
   fClang = interpreter->release();
}

Interpreter::~Interpreter()
{
}

Interpreter::EResult Interpreter::Process(const std::string &code)
{
   if (!fClang) return kFailure;
   auto unit = fClang->Parse(code);
   if (!unit) {
      ReportError(unit.takeError());
      DiscardFailedInput();
      return kFailure;
   }
   if (!unit->TheModule) return kSuccess;
   CrashGuard guard;
   llvm::Error error = llvm::Error::success();
   const bool finished = guard.Run([&] { error = fClang->Execute(*unit); });
   std::fflush(stdout);
   if (!finished) {
      llvm::consumeError(std::move(error));
      std::fprintf(stderr, " *** Break *** %s\n", guard.Signal().c_str());
      return kCrashed;
   }
   if (error) {
      ReportError(std::move(error));
      return kFailure;
   }
   return kSuccess;
}

// What clang generated for the valid parts of a failed input would otherwise
// run with the next one: take it into an empty input and undo that unexecuted.
void Interpreter::DiscardFailedInput()
{
   auto empty = fClang->Parse("");
   if (!empty) {
      llvm::consumeError(empty.takeError());
      return;
   }
   if (llvm::Error error = fClang->Undo(1)) llvm::consumeError(std::move(error));
}

} // namespace norrik
