#include "Interpreter.h"

#include "CrashGuard.h"

#include <clang/Frontend/CompilerInstance.h>
#include <clang/AST/Type.h>
#include <clang/Interpreter/Interpreter.h>
#include <clang/Interpreter/Value.h>
#include <llvm/Support/Error.h>
#include <llvm/Support/TargetSelect.h>
#include <llvm/Support/raw_ostream.h>

#include <cstdio>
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

std::string FormatValue(const clang::Value &value)
{
   char text[64];
   switch (value.getKind()) {
   case clang::Value::K_Bool: return value.getBool() ? "true" : "false";
   case clang::Value::K_Char_S:
   case clang::Value::K_SChar: std::snprintf(text, sizeof text, "'%c'", value.getChar_S()); break;
   case clang::Value::K_Char_U:
   case clang::Value::K_UChar: std::snprintf(text, sizeof text, "%u", (unsigned)value.getUChar()); break;
   case clang::Value::K_Short: std::snprintf(text, sizeof text, "%d", value.getShort()); break;
   case clang::Value::K_UShort: std::snprintf(text, sizeof text, "%u", value.getUShort()); break;
   case clang::Value::K_Int: std::snprintf(text, sizeof text, "%d", value.getInt()); break;
   case clang::Value::K_UInt: std::snprintf(text, sizeof text, "%u", value.getUInt()); break;
   case clang::Value::K_Long: std::snprintf(text, sizeof text, "%ld", value.getLong()); break;
   case clang::Value::K_ULong: std::snprintf(text, sizeof text, "%lu", value.getULong()); break;
   case clang::Value::K_LongLong: std::snprintf(text, sizeof text, "%lld", value.getLongLong()); break;
   case clang::Value::K_ULongLong: std::snprintf(text, sizeof text, "%llu", value.getULongLong()); break;
   case clang::Value::K_Float: std::snprintf(text, sizeof text, "%g", value.getFloat()); break;
   case clang::Value::K_Double: std::snprintf(text, sizeof text, "%g", value.getDouble()); break;
   case clang::Value::K_LongDouble: std::snprintf(text, sizeof text, "%Lg", value.getLongDouble()); break;
   case clang::Value::K_PtrOrObj: std::snprintf(text, sizeof text, "%p", value.getPtr()); break;
   default: return "";
   }
   return text;
}

// A precompiled header is usable while no header it may contain changed after it.

// Objects made by interpreted code are destroyed at exit by code the JIT holds,
// so every interpreter stays reachable to the end.
std::vector<clang::Interpreter *> &KeptInterpreters()
{
   static auto *kept = new std::vector<clang::Interpreter *>;
   return *kept;
}

} // namespace

Interpreter::Interpreter(const std::vector<std::string> &includeDirs) : fClang(nullptr)
{
   llvm::InitializeNativeTarget();
   llvm::InitializeNativeTargetAsmPrinter();
   Create(includeDirs);
}

bool Interpreter::Create(const std::vector<std::string> &includeDirs)
{
   std::vector<std::string> options;
   std::istringstream shared(NORRIK_CLANG_OPTIONS);
   for (std::string option; shared >> option;) options.push_back(option);
   options.insert(options.end(), {"-resource-dir", NORRIK_CLANG_RESOURCE_DIR, "-Wno-unused-value"});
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
   PrintLastValue();
   return kSuccess;
}

// An input that ends in an expression without a semicolon leaves its value,
// shown as "(Int_t) 3"; the interpreter hands it over with the next input.
void Interpreter::PrintLastValue()
{
   clang::Value value;
   if (llvm::Error error = fClang->ParseAndExecute("", &value)) {
      llvm::consumeError(std::move(error));
      return;
   }
   if (!value.hasValue()) return;
   const std::string text = FormatValue(value);
   std::printf("(%s) %s\n", value.getType().getAsString().c_str(), text.c_str());
   std::fflush(stdout);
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
