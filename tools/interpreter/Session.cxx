#include "Session.h"

#include "ClassPrinter.h"
#include "MacroText.h"

#include "G__ci.h"
#include "TKaCalibration.h"
#include "TKaEvent.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>


namespace norrik {

namespace {

// The include folders of the library: those of the build tree or the installed ones, whichever exist.
std::vector<std::string> IncludeDirs()
{
   std::vector<std::string> dirs;
   std::stringstream list(NORRIK_PROMPT_INCLUDE_DIRS);
   std::string dir;
   while (std::getline(list, dir, ':')) {
      std::error_code ignored;
      if (!dir.empty() && std::filesystem::is_directory(dir, ignored)) dirs.push_back(dir);
   }
   return dirs;
}

// What the analyst finds declared when the prompt opens: the library's headers,
// the framework's graphics and the standard streams (NorrikPromptHeaders.h, made by the build).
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

} // namespace

Session::Session() : fInterpreter(IncludeDirs()), fValid(false), fUnnamedMacros(0)
{
   if (!fInterpreter.IsValid()) return;
   // The interpreter runs the setup functions of the dictionaries linked in.
   G__call_setup_funcs();
   fValid = fInterpreter.Process(kStartupCode) == Interpreter::kSuccess;
   if (!fValid) std::fprintf(stderr, "Error in <norrik>: the library's headers could not be declared\n");
}

Session::EStatus Session::Run(const std::string &code)
{
   return fInterpreter.Process(code) == Interpreter::kSuccess ? kOk : kError;
}

Session::EStatus Session::ProcessLine(const std::string &line)
{
   const std::string input = Trim(line);
   if (input.empty()) return kOk;
   if (input[0] == '.' && (input.size() == 1 || !std::isdigit((unsigned char)input[1]))) return MetaCommand(input);
   return Run(line);
}

Session::EStatus Session::MetaCommand(const std::string &line)
{
   std::string command = line.substr(0, line.find_first_of(" \t("));
   const std::string argument = Trim(line.substr(command.size()));
   if (command == ".q" || command == ".quit" || command == ".exit") return kQuit;
   if (command == ".?" || command == ".help" || command == ".h") {
      PrintHelp();
      return kOk;
   }
   if (command == ".class") {
      if (argument.empty()) {
         std::fprintf(stderr, "Error in <.class>: which class? (.class <name>)\n");
         return kError;
      }
      return PrintClass(argument.c_str(), stdout) ? kOk : kError;
   }
   if (command == ".L" || command == ".x" || command == ".X") {
      const MacroCall call = ParseMacroCall(argument);
      if (call.fFile.empty()) {
         std::fprintf(stderr, "Error in <%s>: which file? (%s <file>)\n", command.c_str(), command.c_str());
         return kError;
      }
      return command == ".L" ? LoadMacro(call.fFile) : ExecuteMacro(call.fFile, call.fArgs);
   }
   std::fprintf(stderr, "Error in <norrik>: unknown command %s (.? lists the commands)\n", command.c_str());
   return kError;
}

bool Session::ReadMacro(const std::string &path, std::string &text)
{
   std::ifstream in(path, std::ios::binary);
   if (!in) {
      std::fprintf(stderr, "Error in <norrik>: macro %s not found\n", path.c_str());
      return false;
   }
   std::ostringstream content;
   content << in.rdbuf();
   text = content.str();
   return true;
}

Session::EStatus Session::LoadMacro(const std::string &path)
{
   std::string text;
   if (!ReadMacro(path, text)) return kError;
   auto loaded = fLoaded.find(path);
   if (loaded != fLoaded.end() && loaded->second == text) return kOk; // already declared as it is
   if (IsUnnamedMacro(text)) return ExecuteMacroText(text, path);
   const EStatus status = Run(text);
   if (status == kOk) fLoaded[path] = text;
   return status;
}

Session::EStatus Session::ExecuteMacro(const std::string &path, const std::string &args)
{
   std::string text;
   if (!ReadMacro(path, text)) return kError;
   if (IsUnnamedMacro(text)) return ExecuteMacroText(text, path);
   const EStatus status = LoadMacro(path);
   if (status != kOk) return status;
   const std::string function = MacroFunctionName(path);
   if (!DeclaresFunction(text, function)) return kOk;
   return Run(function + "(" + args + ");");
}

Session::EStatus Session::ExecuteMacroText(const std::string &text, const std::string &name)
{
   if (!IsUnnamedMacro(text)) return Run(text);
   const UnnamedMacro macro = SplitUnnamedMacro(text);
   if (!Trim(macro.fPreamble).empty() && Run(macro.fPreamble) != kOk) return kError;
   const std::string function = "norrik_unnamed_macro_" + std::to_string(++fUnnamedMacros);
   if (Run("void " + function + "()\n" + macro.fBody) != kOk) {
      std::fprintf(stderr, "Error in <norrik>: macro %s could not be compiled\n", name.c_str());
      return kError;
   }
   return Run(function + "();");
}

void Session::PrintHelp()
{
   std::printf("Commands of the norrik prompt (C++ lines are run as they are typed):\n"
               "  .L <file>             load a macro: declare and run the code of the file\n"
               "  .x <file>[(args)]     execute a macro: load it and call the function named after it\n"
               "  .class <name>         show a class from the dictionary NorrikCint\n"
               "  .? or .help           this list\n"
               "  .q                    quit\n");
}

} // namespace norrik
