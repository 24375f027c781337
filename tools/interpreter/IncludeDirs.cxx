#include "IncludeDirs.h"

#include <dlfcn.h>

#include <filesystem>
#include <sstream>

namespace norrik {

namespace {

// The file this code was loaded from: the prompt's module, or a program linking it.
std::filesystem::path OwnFile()
{
   Dl_info info{};
   if (dladdr(reinterpret_cast<void *>(&IncludeDirs), &info) == 0 || !info.dli_fname) return {};
   std::error_code ignored;
   return std::filesystem::canonical(info.dli_fname, ignored);
}

} // namespace

std::vector<std::string> IncludeDirs()
{
   std::error_code ignored;
   const std::filesystem::path installed = OwnFile().parent_path() / NORRIK_PROMPT_INSTALLED_INCLUDE_DIR;
   if (std::filesystem::is_regular_file(installed / "NorrikPromptHeaders.h", ignored))
      return {installed.lexically_normal().string()};
   std::vector<std::string> dirs;
   std::stringstream list(NORRIK_PROMPT_BUILD_INCLUDE_DIRS);
   for (std::string dir; std::getline(list, dir, ':');)
      if (!dir.empty() && std::filesystem::is_directory(dir, ignored)) dirs.push_back(dir);
   return dirs;
}

} // namespace norrik
