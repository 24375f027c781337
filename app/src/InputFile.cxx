/*
 * Tells before any reading whether a path names a regular file that this process can open, and
 * gives the reason in the error text if not.
 */
#include "InputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norrik {

bool CheckInputFile(const std::string &path, std::string &error)
{
   struct stat info;
   if (stat(path.c_str(), &info) != 0) {
      error = path + ": " + std::strerror(errno);
      return false;
   }
   if (S_ISDIR(info.st_mode)) {
      error = path + ": " + std::strerror(EISDIR);
      return false;
   }
   if (!S_ISREG(info.st_mode)) {
      error = path + ": not a regular file";
      return false;
   }
   // Opening tests the read permission, which stat does not. It comes after the type check because
   // opening a pipe can wait for a writer.
   int fd = open(path.c_str(), O_RDONLY);
   if (fd < 0) {
      error = path + ": " + std::strerror(errno);
      return false;
   }
   close(fd);
   return true;
}

} // namespace norrik
