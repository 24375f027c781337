#include "Temporaries.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace norrik {

namespace {

// Staging folders still to be removed, kept where a signal handler may read them.
const int kSlots = 64;
const size_t kPathMax = 4096;
char gPaths[kSlots][kPathMax];
std::atomic<bool> gUsed[kSlots];

// Removes a folder and the files in it with system calls alone, as a signal
// handler may. Only files are staged, so one level is enough.
void RemoveFolder(const char *path)
{
   int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
   if (fd >= 0) {
      alignas(8) char buffer[4096];
      long n;
      while ((n = syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0) {
         for (long at = 0; at < n;) {
            struct Entry {
               unsigned long long inode;
               long long offset;
               unsigned short length;
               unsigned char type;
               char name[1];
            };
            const Entry *entry = reinterpret_cast<const Entry *>(buffer + at);
            const char *name = buffer + at + offsetof(Entry, name);
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
               unlinkat(fd, name, 0);
            at += entry->length;
         }
      }
      close(fd);
   }
   rmdir(path);
}

void RemoveAll()
{
   for (int i = 0; i < kSlots; ++i)
      if (gUsed[i].exchange(false))
         RemoveFolder(gPaths[i]);
}

// Every signal whose default action ends the process.
const int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP,   SIGABRT, SIGBUS, SIGFPE,
                              SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM,   SIGTERM, SIGXCPU, SIGXFSZ,
                              SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS
#ifdef SIGSTKFLT
                              , SIGSTKFLT
#endif
};
const int kMaxSignal = 65;
struct sigaction gPrevious[kMaxSignal + 1];

extern "C" void RemoveOnSignal(int sig, siginfo_t *, void *)
{
   const int saved = errno;
   RemoveAll();
   // The signal takes its previous course: delivered again once this handler returns.
   sigaction(sig, &gPrevious[sig], nullptr);
   raise(sig);
   errno = saved;
}

void Catch(int sig)
{
   if (sig <= 0 || sig > kMaxSignal)
      return;
   struct sigaction previous;
   if (sigaction(sig, nullptr, &previous) != 0)
      return;
   // A signal ignored by whoever started the program stays ignored (nohup).
   if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN)
      return;
   gPrevious[sig] = previous;
   struct sigaction action = {};
   action.sa_sigaction = RemoveOnSignal;
   action.sa_flags = SA_SIGINFO;
   sigfillset(&action.sa_mask);
   sigaction(sig, &action, nullptr);
}

int Register(const std::string &path)
{
   if (path.size() >= kPathMax)
      return -1;
   for (int i = 0; i < kSlots; ++i) {
      if (gUsed[i].load())
         continue;
      std::memcpy(gPaths[i], path.c_str(), path.size() + 1);
      gUsed[i].store(true);
      return i;
   }
   return -1;
}

std::string Join(const std::string &dir, const std::string &name)
{
   if (dir.empty())
      return name;
   return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The process that made a staging folder, from its name; 0 if it is not one.
long OwnerOf(const char *name)
{
   const size_t prefix = std::strlen(StagingFolder::Prefix());
   if (std::strncmp(name, StagingFolder::Prefix(), prefix) != 0)
      return 0;
   char *end = nullptr;
   long pid = std::strtol(name + prefix, &end, 10);
   return pid > 0 && end && *end == '-' && std::strlen(end) == 7 ? pid : 0;
}

// Holds back the ending signals while a folder is made and registered, or
// unregistered and removed, so that none comes between the two.
class SignalsHeld {
public:
   SignalsHeld()
   {
      sigset_t all;
      sigfillset(&all);
      pthread_sigmask(SIG_BLOCK, &all, &fSaved);
   }
   ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &fSaved, nullptr); }
   SignalsHeld(const SignalsHeld &) = delete;
   SignalsHeld &operator=(const SignalsHeld &) = delete;

private:
   sigset_t fSaved;
};

} // namespace

std::string TemporaryFolder()
{
   const char *dir = std::getenv("TMPDIR");
   return dir && *dir ? dir : "/tmp";
}

void InstallSignalCleanup()
{
   static bool installed = false;
   if (installed)
      return;
   installed = true;
   std::atexit([] { RemoveAll(); });
   for (int sig : kEndingSignals)
      Catch(sig);
   for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
      Catch(sig);
}

void RemoveStaleStaging(const std::string &dir)
{
   DIR *folder = opendir(dir.empty() ? "." : dir.c_str());
   if (!folder)
      return;
   while (const dirent *entry = readdir(folder)) {
      const long pid = OwnerOf(entry->d_name);
      if (pid == 0 || pid == getpid() || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
         continue;
      const std::string path = Join(dir, entry->d_name);
      int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0)
         continue;
      // A folder still locked belongs to a live process whose number was reused.
      if (flock(fd, LOCK_EX | LOCK_NB) == 0)
         RemoveFolder(path.c_str());
      close(fd);
   }
   closedir(folder);
}

StagingFolder::~StagingFolder()
{
   Remove();
}

bool StagingFolder::Create(const std::string &dir, std::string &error)
{
   Remove();
   InstallSignalCleanup();
   RemoveStaleStaging(dir);
   std::string pattern = Join(dir, Prefix() + std::to_string(getpid()) + "-XXXXXX");
   SignalsHeld held;
   if (!mkdtemp(pattern.data())) {
      error = std::strerror(errno);
      return false;
   }
   fSlot = Register(pattern);
   fLock = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
   if (fLock >= 0)
      flock(fLock, LOCK_EX);
   fPath = pattern;
   return true;
}

void StagingFolder::Remove()
{
   if (fPath.empty())
      return;
   SignalsHeld held;
   if (fSlot >= 0)
      gUsed[fSlot].store(false);
   fSlot = -1;
   RemoveFolder(fPath.c_str());
   if (fLock >= 0)
      close(fLock);
   fLock = -1;
   fPath.clear();
}

} // namespace norrik
