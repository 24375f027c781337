/*
 * Lets an output be written under a temporary name and appear under its own only on Commit. Open
 * chooses the way: a regular file is staged in a folder beside its target and renamed, a device or
 * pipe is written directly, and for a writer that seeks, a device gets a copy of the finished
 * temporary file. Commit ends each way accordingly, and Discard, which the destructor calls too,
 * returns the object to its empty state.
 */
#include "PendingFile.h"

#include "PathNames.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norrik {

namespace {

std::string Folder(const std::string &path)
{
   const size_t slash = path.rfind('/');
   return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

bool WriteAll(int fd, const char *data, size_t size)
{
   while (size > 0) {
      // write may take only part of the data or be interrupted by a signal; the loop goes on with
      // the rest.
      ssize_t n = write(fd, data, size);
      if (n < 0 && errno == EINTR)
         continue;
      if (n <= 0)
         return false;
      data += n;
      size -= static_cast<size_t>(n);
   }
   return true;
}

} // namespace

PendingFile::~PendingFile()
{
   Discard();
}

bool PendingFile::Create(const std::string &path, std::string &error)
{
   return Open(path, kDescriptor, error);
}

bool PendingFile::CreateForWriter(const std::string &path, Writer writer, std::string &error)
{
   return Open(path, writer == kInOrder ? kNamedInOrder : kNamedSeeking, error);
}

bool PendingFile::Open(const std::string &path, Mode mode, std::string &error)
{
   Discard();
   if (PathBase(path).empty()) {
      error = path + ": not a file name";
      return false;
   }
   fFinal = path;
   struct stat info;
   const bool exists = stat(path.c_str(), &info) == 0;
   if (exists && S_ISDIR(info.st_mode)) {
      error = path + ": " + std::strerror(EISDIR);
      return false;
   }
   const bool device = exists && (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode));
   if (exists && !device && !S_ISREG(info.st_mode)) {
      error = path + ": neither a regular file nor a character device or pipe to write into";
      return false;
   }
   // For a named writer the device's own path is handed out as the temporary name, fFd stays -1,
   // and Commit has nothing to move.
   if (device && mode != kNamedSeeking) {
      // A pipe's reader sees its end when the last writer closes it: opened once only.
      fFd = mode == kDescriptor ? open(path.c_str(), O_WRONLY | O_CLOEXEC) : -1;
      if (mode == kDescriptor && fFd < 0) {
         error = path + ": " + std::strerror(errno);
         return false;
      }
      fTemp = path;
      fDirect = true;
      return true;
   }
   // The new file goes beside the one it replaces: beside a link's target.
   std::string target = path;
   struct stat link;
   if (exists && lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      char resolved[PATH_MAX];
      if (realpath(path.c_str(), resolved))
         target = resolved;
   }
   // Beside the target means on the same file system, without which rename fails.
   if (!fStaging.Create(device ? TemporaryFolder() : Folder(target), error)) {
      error = path + ": " + error;
      return false;
   }
   fIntoDevice = device;
   // Commit then replaces the file a link points to, and the link itself stays.
   if (!device)
      fFinal = target;
   fTemp = fStaging.Path() + "/" + PathBase(target);
   if (mode != kDescriptor)
      return true;
   fFd = open(fTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
   if (fFd < 0) {
      error = path + ": " + std::strerror(errno);
      Discard();
      return false;
   }
   return true;
}

void PendingFile::CloseFd()
{
   if (fFd >= 0)
      close(fFd);
   fFd = -1;
}

bool PendingFile::CopyIntoTarget(std::string &error)
{
   int in = open(fTemp.c_str(), O_RDONLY | O_CLOEXEC);
   if (in < 0) {
      error = fFinal + ": nothing written";
      return false;
   }
   int out = open(fFinal.c_str(), O_WRONLY | O_CLOEXEC);
   bool copied = out >= 0;
   char buffer[1 << 16];
   ssize_t n = 0;
   // An interrupted read leaves copied true and is tried again; the loop ends at n 0, the end of
   // the file, at a failed read or at a failed write.
   while (copied && ((n = read(in, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)))
      copied = n < 0 || WriteAll(out, buffer, static_cast<size_t>(n));
   copied = copied && n == 0;
   if (!copied)
      error = fFinal + ": " + std::strerror(errno);
   if (out >= 0 && close(out) != 0 && copied) {
      error = fFinal + ": " + std::strerror(errno);
      copied = false;
   }
   close(in);
   return copied;
}

bool PendingFile::Commit(std::string &error)
{
   if (fTemp.empty()) {
      error = fFinal + ": nothing written";
      return false;
   }
   // Closed here and not by CloseFd, because close can report a write that failed late, and such a
   // file must not replace the old one.
   const bool closed = fFd < 0 || close(fFd) == 0;
   fFd = -1;
   if (!closed) {
      error = fFinal + ": " + std::strerror(errno);
      Discard();
      return false;
   }
   if (fDirect) {
      fTemp.clear();
      fDirect = false;
      return true;
   }
   bool done;
   if (fIntoDevice) {
      done = CopyIntoTarget(error);
   } else {
      done = rename(fTemp.c_str(), fFinal.c_str()) == 0;
      if (!done)
         error = fFinal + ": " + (errno == ENOENT ? std::string("nothing written") : std::strerror(errno));
   }
   fTemp.clear();
   Discard();
   return done;
}

// Can be called in any state. What has gone straight to a device stays there.
void PendingFile::Discard()
{
   CloseFd();
   fStaging.Remove();
   fDirect = fIntoDevice = false;
   fTemp.clear();
}

bool CheckOutputIsNoInput(const std::string &output, const std::vector<std::string> &inputs, std::string &error)
{
   struct stat out;
   // An output that does not exist yet cannot be an input.
   if (stat(output.c_str(), &out) != 0)
      return true;
   for (const std::string &input : inputs) {
      struct stat in;
      // Device and inode number identify the file, so a link or another spelling, such as ./a for
      // a, is recognised too.
      if (!input.empty() && stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
         error = output + ": is the input " + input + "; choose another output";
         return false;
      }
   }
   return true;
}

} // namespace norrik
