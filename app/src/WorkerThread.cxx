/*
 * Starts a named thread that blocks every signal it can except those listed.
 */
#include "WorkerThread.h"

#include <csignal>
#include <pthread.h>

namespace norrik {

std::thread StartWorkerThread(const char *name, std::function<void()> work)
{
   sigset_t outside, saved;
   sigfillset(&outside);
   for (int own : {SIGPIPE, SIGXFSZ, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT})
      sigdelset(&outside, own);
   pthread_sigmask(SIG_BLOCK, &outside, &saved);
   // A new thread inherits its creator's mask, so blocking comes before this and restoring after.
   std::thread worker([name, work = std::move(work)] {
      pthread_setname_np(pthread_self(), name);
      work();
   });
   pthread_sigmask(SIG_SETMASK, &saved, nullptr);
   return worker;
}

} // namespace norrik
