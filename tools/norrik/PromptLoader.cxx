// norrik prompt, loaded on first use: the interpreter's libraries are large, and
// every other command starts faster without them.
#include "Command.h"

#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

// Beside the program in the build tree; in the library folder once installed.
std::string ModulePath()
{
   char self[4096];
   ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
   std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
   dir = dir.substr(0, dir.rfind('/') + 1);
   const std::string beside = dir + NORRIK_PROMPT_MODULE;
   if (access(beside.c_str(), R_OK) == 0)
      return beside;
   return dir + NORRIK_PROMPT_MODULE_INSTALLED;
}

class PromptLoader : public norrik::Command {
public:
   const char *Name() const override { return "prompt"; }
   // Told without loading the module: listing the commands loads no part of the interpreter.
   const char *Summary() const override { return "C++ prompt with the library loaded; runs macro files"; }
   // Macros print on standard output as they would at the framework's prompt.
   bool SeparatesLibraryMessages() const override { return false; }

   int Run(const std::vector<std::string> &args) override
   {
      Command *prompt = Loaded();
      if (!prompt) {
         std::fprintf(stderr, "norrik prompt: %s\n", fError.c_str());
         return 1;
      }
      return prompt->Run(args);
   }

private:
   // The module registers the real command under the same name.
   Command *Loaded() const
   {
      if (!fTried) {
         fTried = true;
         if (!dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_GLOBAL)) {
            const char *why = dlerror();
            fError = why ? why : "cannot be loaded";
         }
         for (Command *command : norrik::CommandRegistry::All())
            if (command != this && std::string(command->Name()) == Name())
               fPrompt = command;
      }
      return fPrompt;
   }

   mutable bool fTried = false;
   mutable Command *fPrompt = nullptr;
   mutable std::string fError;
};

} // namespace

NORRIK_REGISTER_COMMAND(PromptLoader);
