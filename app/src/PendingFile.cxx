#include "PendingFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norrik {

namespace {

// Temporary names still to be removed, kept where a signal handler may read them.
const int kSlots = 64;
const size_t kPathMax = 4096;
char gPaths[kSlots][kPathMax];
std::atomic<bool> gUsed[kSlots];

void RemoveAll()
{
   for (int i = 0; i < kSlots; ++i)
      if (gUsed[i].load())
         unlink(gPaths[i]);
}

extern "C" void RemoveAtExit()
{
   RemoveAll();
}

extern "C" void RemoveOnSignal(int sig)
{
   RemoveAll();
   std::signal(sig, SIG_DFL);
   raise(sig);
}

void InstallCleanup()
{
   static bool installed = false;
   if (installed)
      return;
   installed = true;
   std::atexit(RemoveAtExit);
   for (int sig : {SIGINT, SIGTERM, SIGHUP})
      std::signal(sig, RemoveOnSignal);
}

int Register(const std::string &path)
{
   if (path.size() >= kPathMax)
      return -1;
   for (int i = 0; i < kSlots; ++i)
      if (!gUsed[i].load()) {
         std::memcpy(gPaths[i], path.c_str(), path.size() + 1);
         gUsed[i].store(true);
         return i;
      }
   return -1;
}

void Unregister(int slot)
{
   if (slot >= 0)
      gUsed[slot].store(false);
}

} // namespace

PendingFile::~PendingFile()
{
   Discard();
}

bool PendingFile::Create(const std::string &path, std::string &error)
{
   Discard();
   InstallCleanup();
   size_t slash = path.rfind('/');
   std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
   std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
   if (name.empty()) {
      error = path + ": not a file name";
      return false;
   }
   struct stat info;
   if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      error = path + ": " + std::strerror(EISDIR);
      return false;
   }
   if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      fFd = open(path.c_str(), O_WRONLY);
      if (fFd < 0) {
         error = path + ": " + std::strerror(errno);
         return false;
      }
      fFinal = fTemp = path;
      fDirect = true;
      return true;
   }
   std::string pattern = dir + "." + name + ".part-XXXXXX";
   fFd = mkstemp(pattern.data());
   if (fFd < 0) {
      error = path + ": " + std::strerror(errno);
      return false;
   }
   // mkstemp makes the file private; give it the mode a plain create would.
   mode_t mask = umask(0);
   umask(mask);
   fchmod(fFd, 0666 & ~mask);
   fFinal = path;
   fTemp = pattern;
   fSlot = Register(fTemp);
   return true;
}

void PendingFile::CloseFd()
{
   if (fFd >= 0)
      close(fFd);
   fFd = -1;
}

bool PendingFile::Commit(std::string &error)
{
   if (fTemp.empty()) {
      error = fFinal + ": nothing written";
      return false;
   }
   bool closed = fFd < 0 || close(fFd) == 0;
   fFd = -1;
   if (fDirect) {
      fTemp.clear();
      fDirect = false;
      if (!closed)
         error = fFinal + ": " + std::strerror(errno);
      return closed;
   }
   if (!closed || rename(fTemp.c_str(), fFinal.c_str()) != 0) {
      error = fFinal + ": " + std::strerror(errno);
      Discard();
      return false;
   }
   Unregister(fSlot);
   fSlot = -1;
   fTemp.clear();
   return true;
}

void PendingFile::Discard()
{
   CloseFd();
   if (!fTemp.empty() && !fDirect)
      unlink(fTemp.c_str());
   fDirect = false;
   Unregister(fSlot);
   fSlot = -1;
   fTemp.clear();
}

} // namespace norrik
