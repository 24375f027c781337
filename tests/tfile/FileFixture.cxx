/*
 * Collects directory entries in the order readdir gives them, which is unspecified; a folder that
 * cannot be opened yields none.
 */
#include "FileFixture.h"

#include <dirent.h>

std::vector<std::string> FileFixture::Entries() const
{
   std::vector<std::string> names;
   DIR *dir = opendir(fDir.c_str());
   if (!dir) return names;
   while (dirent *entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
   }
   closedir(dir);
   return names;
}
