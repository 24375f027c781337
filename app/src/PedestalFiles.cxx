#include "PedestalFiles.h"

#include <cstdio>
#include <dirent.h>
#include <map>

namespace norrik {

const int kFamilyIDs[3] = {5, 7, 12};

std::string PedestalFile(const std::string &dir, int family, int run)
{
   std::string name = "Ped_Det" + std::to_string(family) + "_Run" + std::to_string(run);
   if (dir.empty())
      return name;
   return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::vector<int> CompletePedestalRuns(const std::string &dir)
{
   std::map<int, int> families; // run -> bit per family
   if (DIR *folder = opendir(dir.empty() ? "." : dir.c_str())) {
      while (const dirent *entry = readdir(folder)) {
         for (int i = 0; i < 3; ++i) {
            int run = 0, used = 0;
            std::string format = "Ped_Det" + std::to_string(kFamilyIDs[i]) + "_Run%d%n";
            if (std::sscanf(entry->d_name, format.c_str(), &run, &used) == 1 && entry->d_name[used] == '\0' &&
                PedestalFile("", kFamilyIDs[i], run) == entry->d_name)
               families[run] |= 1 << i;
         }
      }
      closedir(folder);
   }
   std::vector<int> runs;
   for (const auto &[run, bits] : families)
      if (bits == 7)
         runs.push_back(run);
   return runs;
}

} // namespace norrik
