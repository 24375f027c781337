#ifndef NORRIK_ScratchFolder
#define NORRIK_ScratchFolder

// The one scratch folder of the tests: a fresh, empty folder under the
// system's temporary folder, removed with everything in it when the object
// goes; and a guard that makes a folder the working directory while it lives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace KaTesting {

class ScratchFolder {
public:
   // "purpose" names the folder (norrik-<purpose>-XXXXXX), to tell whose it is.
   explicit ScratchFolder(const std::string &purpose = "test")
   {
      std::string pattern = (std::filesystem::temp_directory_path() / ("norrik-" + purpose + "-XXXXXX")).string();
      // Without a folder, File() would name paths at the root: the test stops here instead.
      if (!mkdtemp(pattern.data()))
         throw std::system_error(errno, std::generic_category(), "cannot make a scratch folder " + pattern);
      fPath = pattern;
   }
   ~ScratchFolder()
   {
      std::error_code ignored;
      if (!fPath.empty()) std::filesystem::remove_all(fPath, ignored);
   }
   ScratchFolder(const ScratchFolder &) = delete;
   ScratchFolder &operator=(const ScratchFolder &) = delete;

   const std::string &Path() const { return fPath; }
   std::string File(const std::string &name) const { return fPath + "/" + name; }
   // Writes text to the folder's file `name`; returns its path.
   std::string Write(const std::string &name, const std::string &text) const
   {
      const std::string path = File(name);
      std::ofstream(path, std::ios::binary) << text;
      return path;
   }
   // The names of what the folder holds, sorted.
   std::vector<std::string> Entries() const
   {
      std::vector<std::string> names;
      for (const auto &entry : std::filesystem::directory_iterator(fPath))
         names.push_back(entry.path().filename().string());
      std::sort(names.begin(), names.end());
      return names;
   }

private:
   std::string fPath;
};

class WorkingFolder {
public:
   explicit WorkingFolder(const std::string &folder)
   {
      std::error_code error;
      fPrevious = std::filesystem::current_path(error);
      std::filesystem::current_path(folder, error);
      if (error) ADD_FAILURE() << "cannot work in " << folder << ": " << error.message();
   }
   ~WorkingFolder()
   {
      std::error_code error;
      std::filesystem::current_path(fPrevious, error);
      if (error) ADD_FAILURE() << "cannot return to " << fPrevious << ": " << error.message();
   }
   WorkingFolder(const WorkingFolder &) = delete;
   WorkingFolder &operator=(const WorkingFolder &) = delete;

private:
   std::filesystem::path fPrevious;
};

} // namespace KaTesting

#endif
