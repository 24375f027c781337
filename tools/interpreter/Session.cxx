#include "Session.h"

#include "ClassPrinter.h"
#include "IncludeDirs.h"
#include "MacroText.h"

#include "G__ci.h"
#include "TDirectory.h"
#include "TKaCalibration.h"
#include "TKaEvent.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace norrik {

namespace {

// What the analyst finds declared when the prompt opens: the library's headers,
// the framework's, the value printer and the standard streams (NorrikPromptHeaders.h, made by the build).
const char *const kStartupCode = "#include \"NorrikPromptHeaders.h\"\nusing namespace std;\n";

// Keeps libNorrik and libNorrikReco in every program that runs the prompt: the interpreter calls into them.
TClass *(*const volatile gLibraryAnchor)() = &TKaEvent::Class;
TClass *(*const volatile gRecoLibraryAnchor)() = &TKaCalibration::Class;

std::string Trim(const std::string &s)
{
   const size_t first = s.find_first_not_of(" \t\r\n");
   if (first == std::string::npos) return "";
   const size_t last = s.find_last_not_of(" \t\r\n");
   return s.substr(first, last - first + 1);
}

// The file name as a C++ string literal, for #line.
std::string Literal(const std::string &text)
{
   std::string literal = "\"";
   for (char c : text) {
      if (c == '"' || c == '\\') literal += '\\';
      literal += c;
   }
   return literal + "\"";
}

// Where messages about the code that follows point: the macro's file and line.
std::string LineMarker(const std::string &path, int line)
{
   return "#line " + std::to_string(line) + " " + Literal(path) + "\n";
}

// The #include lines of a macro, declared before the rest so that no header is
// first read inside the namespace that holds the macro's own declarations.
std::string IncludeLines(const std::string &text)
{
   std::istringstream lines(text);
   std::string includes;
   for (std::string line; std::getline(lines, line);) {
      const std::string t = Trim(line);
      if (t.size() > 1 && t[0] == '#' && Trim(t.substr(1)).compare(0, 7, "include") == 0) includes += t + "\n";
   }
   return includes;
}

std::string CanonicalPath(const std::string &path)
{
   std::error_code ignored;
   const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ignored);
   return canonical.empty() ? path : canonical.string();
}

} // namespace

Session::Session() : fInterpreter(IncludeDirs(), PrecompiledHeader()), fValid(false), fUnnamedMacros(0), fFileUnits(0)
{
   if (!fInterpreter.IsValid()) return;
   // The interpreter runs the setup functions of the dictionaries linked in.
   G__call_setup_funcs();
   fValid = fInterpreter.Process(kStartupCode) == Interpreter::kSuccess;
   if (!fValid) std::fprintf(stderr, "Error in <norrik>: the library's headers could not be declared\n");
}

Session::EStatus Session::Run(const std::string &code, const std::string &name, bool showValue)
{
   const std::string problem = InputProblem(code);
   if (!problem.empty()) {
      std::fprintf(stderr, "Error in <norrik>: %s: %s\n", name.c_str(), problem.c_str());
      return kError;
   }
   return fInterpreter.Process(code, showValue) == Interpreter::kSuccess ? kOk : kError;
}

Session::EStatus Session::ProcessLine(const std::string &line)
{
   const std::string input = Trim(line);
   if (input.empty()) return kOk;
   if (input[0] == '.' && (input.size() == 1 || !std::isdigit((unsigned char)input[1]))) return MetaCommand(input);
   return Run(line, "input");
}

Session::EStatus Session::MetaCommand(const std::string &line)
{
   if (line.compare(0, 2, ".!") == 0) {
      std::fflush(stdout);
      const int status = std::system(Trim(line.substr(2)).c_str());
      return status == 0 ? kOk : kError;
   }
   std::string command = line.substr(0, line.find_first_of(" \t("));
   const std::string argument = Trim(line.substr(command.size()));
   if (command == ".q" || command == ".quit" || command == ".exit") return kQuit;
   if (command == ".?" || command == ".help" || command == ".h") {
      PrintHelp();
      return kOk;
   }
   if (command == ".ls") {
      if (gDirectory)
         gDirectory->ls();
      else
         std::printf("No current directory: open a file first (TFile::Open).\n");
      return kOk;
   }
   if (command == ".class") {
      if (argument.empty()) {
         std::fprintf(stderr, "Error in <.class>: which class? (.class <name>)\n");
         return kError;
      }
      if (PrintClass(argument.c_str(), stdout) || fInterpreter.PrintClass(argument, stdout)) return kOk;
      std::fprintf(stderr, "Error in <.class>: no class %s is declared\n", argument.c_str());
      return kError;
   }
   if (command == ".L" || command == ".x" || command == ".X" || command == ".U") {
      const MacroCall call = ParseMacroCall(argument);
      if (call.fFile.empty()) {
         std::fprintf(stderr, "Error in <%s>: which file? (%s <file>)\n", command.c_str(), command.c_str());
         return kError;
      }
      if (command == ".U") return UnloadMacro(call.fFile);
      return command == ".L" ? LoadMacro(call.fFile) : ExecuteMacro(call.fFile, call.fArgs);
   }
   std::fprintf(stderr, "Error in <norrik>: unknown command %s (.? lists the commands)\n", command.c_str());
   return kError;
}

// Only regular files are read: a device, a pipe or a folder is refused before anything is read.
bool Session::ReadMacro(const std::string &path, std::string &text)
{
   struct stat status;
   if (stat(path.c_str(), &status) != 0) {
      std::fprintf(stderr, "Error in <norrik>: macro %s not found\n", path.c_str());
      return false;
   }
   if (!S_ISREG(status.st_mode)) {
      std::fprintf(stderr, "Error in <norrik>: %s is not a macro file (%s)\n", path.c_str(),
                   S_ISDIR(status.st_mode) ? "a folder" : "not a regular file");
      return false;
   }
   if (static_cast<unsigned long long>(status.st_size) > kMaxInputBytes) {
      std::fprintf(stderr, "Error in <norrik>: macro %s: %lld bytes is beyond the limit of %zu bytes\n",
                   path.c_str(), (long long)status.st_size, kMaxInputBytes);
      return false;
   }
   std::ifstream in(path, std::ios::binary);
   if (!in) {
      std::fprintf(stderr, "Error in <norrik>: macro %s cannot be read: %s\n", path.c_str(), std::strerror(errno));
      return false;
   }
   std::ostringstream content;
   content << in.rdbuf();
   text = content.str();
   const std::string problem = InputProblem(text);
   if (!problem.empty()) {
      std::fprintf(stderr, "Error in <norrik>: macro %s: %s\n", path.c_str(), problem.c_str());
      return false;
   }
   return true;
}

// Each load declares the file's code in an inline namespace of its own: the
// session sees its names as global ones, and a new load of a changed file takes
// the previous load's names out of lookup once the new code has compiled.
Session::EStatus Session::LoadMacro(const std::string &path)
{
   std::string text;
   if (!ReadMacro(path, text)) return kError;
   if (IsUnnamedMacro(text)) return ExecuteUnnamedMacro(text, path);
   const std::string key = CanonicalPath(path);
   auto loaded = fLoaded.find(key);
   if (loaded != fLoaded.end() && loaded->second.fText == text) return kOk; // already declared as it is
   const std::string includes = IncludeLines(text);
   if (!includes.empty() && Run(includes, path, false) != kOk) return kError;
   // Statements at the top level of the file (clang cannot compile them inside a
   // namespace) run after its declarations, each from its own line. They are found
   // with the previous load out of sight, so that its names are not ambiguous.
   clang::NamespaceDecl *previous = loaded != fLoaded.end() ? loaded->second.fSpace : nullptr;
   fInterpreter.Forget(previous);
   std::string declarations = text, statements;
   for (const auto &statement : fInterpreter.TopLevelStatements(text)) {
      statements += LineMarker(path, LineOf(text, statement.first)) +
                    text.substr(statement.first, statement.second - statement.first) + "\n";
      for (size_t i = statement.first; i < statement.second; i++)
         if (declarations[i] != '\n') declarations[i] = ' ';
   }
   const std::string space = "__norrik_file_" + std::to_string(++fFileUnits);
   if (Run("inline namespace " + space + " {\n" + LineMarker(path, 1) + declarations + "\n}", path, false) != kOk) {
      fInterpreter.Restore(previous);
      return kError;
   }
   fLoaded[key] = {text, fInterpreter.LatestNamespace(space)};
   return statements.empty() ? kOk : Run(statements, path, false);
}

Session::EStatus Session::UnloadMacro(const std::string &path)
{
   auto loaded = fLoaded.find(CanonicalPath(path));
   if (loaded == fLoaded.end()) {
      std::fprintf(stderr, "Error in <.U>: %s is not loaded\n", path.c_str());
      return kError;
   }
   fInterpreter.Forget(loaded->second.fSpace);
   fLoaded.erase(loaded);
   return kOk;
}

Session::EStatus Session::ExecuteMacro(const std::string &path, const std::string &args)
{
   std::string text;
   if (!ReadMacro(path, text)) return kError;
   if (IsUnnamedMacro(text)) return ExecuteUnnamedMacro(text, path);
   const std::string function = MacroFunctionName(path);
   if (!DeclaresFunction(text, function)) {
      std::fprintf(stderr, "Error in <.x>: %s declares no function %s() to call (.L loads a file without calling)\n",
                   path.c_str(), function.c_str());
      return kError;
   }
   const EStatus status = LoadMacro(path);
   if (status != kOk) return status;
   return Run(function + "(" + args + ")", path);
}

Session::EStatus Session::ExecuteUnnamedMacro(const std::string &text, const std::string &path)
{
   const UnnamedMacro macro = SplitUnnamedMacro(text);
   if (!Trim(macro.fPreamble).empty() && Run(LineMarker(path, 1) + macro.fPreamble, path, false) != kOk)
      return kError;
   const std::string function = "norrik_unnamed_macro_" + std::to_string(++fUnnamedMacros);
   const int bodyLine = LineOf(text, macro.fPreamble.size());
   if (Run("void " + function + "()\n" + LineMarker(path, bodyLine) + macro.fBody, path, false) != kOk) {
      std::fprintf(stderr, "Error in <norrik>: macro %s could not be compiled\n", path.c_str());
      return kError;
   }
   return Run(function + "();", path);
}

void Session::PrintHelp()
{
   std::printf("Commands of the norrik prompt (C++ lines are run as they are typed):\n"
               "  .L <file>             load a macro: declare and run the code of the file\n"
               "                        (again after a change: its new code replaces the old)\n"
               "  .x <file>[(args)]     execute a macro: load it and call the function named after it\n"
               "  .U <file>             unload a macro: forget what the file declared\n"
               "  .class <name>         show a class: bases, data members, member functions\n"
               "  .ls                   list the current directory (the open file)\n"
               "  .! <command>          run a shell command\n"
               "  .? or .help           this list\n"
               "  .q                    quit\n");
}

} // namespace norrik
