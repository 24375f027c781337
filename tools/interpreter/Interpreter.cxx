#include "Interpreter.h"

#include "CrashGuard.h"

#include <clang/Frontend/CompilerInstance.h>
#include <clang/Interpreter/Interpreter.h>
#include <llvm/Support/Error.h>
#include <llvm/Support/TargetSelect.h>
#include <llvm/Support/raw_ostream.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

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

// A precompiled header is usable while no header it may contain changed after it.
bool IsCurrent(const std::string &pch, const std::vector<std::string> &includeDirs)
{
   namespace fs = std::filesystem;
   std::error_code error;
   if (pch.empty() || !fs::is_regular_file(pch, error)) return false;
   const fs::file_time_type built = fs::last_write_time(pch, error);
   if (error) return false;
   for (const std::string &dir : includeDirs) {
      for (const fs::directory_entry &entry : fs::directory_iterator(dir, error)) {
         if (entry.path().extension() != ".h") continue;
         if (entry.last_write_time(error) > built || error) return false;
      }
   }
   return true;
}

// Objects made by interpreted code are destroyed at exit by code the JIT holds,
// so every interpreter stays reachable to the end.
std::vector<clang::Interpreter *> &KeptInterpreters()
{
   static auto *kept = new std::vector<clang::Interpreter *>;
   return *kept;
}

} // namespace

Interpreter::Interpreter(const std::vector<std::string> &includeDirs, const std::string &pch)
   : fClang(nullptr), fUsesPCH(false)
{
   llvm::InitializeNativeTarget();
   llvm::InitializeNativeTargetAsmPrinter();
   if (IsCurrent(pch, includeDirs) && Create(includeDirs, pch)) {
      fUsesPCH = true;
      return;
   }
   Create(includeDirs, "");
}

bool Interpreter::Create(const std::vector<std::string> &includeDirs, const std::string &pch)
{
   std::vector<std::string> options;
   std::istringstream shared(NORRIK_CLANG_OPTIONS);
   for (std::string option; shared >> option;) options.push_back(option);
   options.insert(options.end(), {"-resource-dir", NORRIK_CLANG_RESOURCE_DIR, "-Wno-unused-value"});
   if (!pch.empty()) options.insert(options.end(), {"-include-pch", pch});
   for (const std::string &dir : includeDirs) options.push_back("-I" + dir);
   std::vector<const char *> argv;
   for (const std::string &o : options) argv.push_back(o.c_str());

   clang::IncrementalCompilerBuilder builder;
   builder.SetCompilerArgs(argv);
   auto compiler = builder.CreateCpp();
   if (!compiler) {
      ReportError(compiler.takeError());
      return false;
   }
   auto interpreter = clang::Interpreter::create(std::move(*compiler));
   if (!interpreter) {
      ReportError(interpreter.takeError());
      return false;
   }
   fClang = interpreter->release();
   KeptInterpreters().push_back(fClang);
   return true;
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
