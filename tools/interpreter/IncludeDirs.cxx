/*
 * Decides where the prompt's headers and their precompiled form come from. The place of the loaded
 * binary is looked up first; if the include folder beside it holds the prompt's header, both
 * answers come from there, otherwise both fall back to paths fixed at build time. Nothing is
 * cached, so each call looks at the disk again.
 */
#include "IncludeDirs.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace norrik {

namespace {

// The file this code was loaded from: the prompt's module, or a program linking it.
std::filesystem::path OwnFile()
{
   Dl_info info{};
   // dladdr maps an address to the binary containing it, so a function of this library is enough
   // to find its file. An empty path means the place is unknown.
   if (dladdr(reinterpret_cast<void *>(&IncludeDirs), &info) == 0 || !info.dli_fname) return {};
   std::error_code ignored;
   return std::filesystem::canonical(info.dli_fname, ignored);
}

std::filesystem::path InstalledIncludeDir()
{
   std::error_code ignored;
   const std::filesystem::path installed = OwnFile().parent_path() / NORRIK_PROMPT_INSTALLED_INCLUDE_DIR;
   // The header serves as the marker of a real installation; the folder alone is not enough.
   if (!std::filesystem::is_regular_file(installed / "NorrikPromptHeaders.h", ignored)) return {};
   return installed.lexically_normal();
}

} // namespace

std::string PrecompiledHeader()
{
   // NORRIK_PROMPT_PCH=0 parses the headers at start-up instead (the benchmark's baseline).
   const char *wanted = std::getenv("NORRIK_PROMPT_PCH");
   if (wanted && std::string(wanted) == "0") return "";
   const std::filesystem::path installed = InstalledIncludeDir();
   const std::filesystem::path pch =
      installed.empty() ? std::filesystem::path(NORRIK_PROMPT_BUILD_PCH) : installed / "NorrikPromptHeaders.pch";
   std::error_code ignored;
   return std::filesystem::is_regular_file(pch, ignored) ? pch.string() : std::string();
}

std::vector<std::string> IncludeDirs()
{
   std::error_code ignored;
   const std::filesystem::path installed = InstalledIncludeDir();
   if (!installed.empty()) return {installed.string()};
   std::vector<std::string> dirs;
   std::stringstream list(NORRIK_PROMPT_BUILD_INCLUDE_DIRS);
   // Splits at colons and drops empty parts and missing folders: "a::b" gives a and b if both
   // exist.
   for (std::string dir; std::getline(list, dir, ':');)
      if (!dir.empty() && std::filesystem::is_directory(dir, ignored)) dirs.push_back(dir);
   return dirs;
}

} // namespace norrik
