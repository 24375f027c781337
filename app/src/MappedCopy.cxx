#include "MappedCopy.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>

namespace norrik {

namespace {

// volatile: the handler reads it, so that no store to it may be dropped around the copy.
thread_local sigjmp_buf *volatile tGuard = nullptr;
struct sigaction gPrevious;

extern "C" void OnBusError(int sig, siginfo_t *info, void *context)
{
   if (tGuard)
      siglongjmp(*tGuard, 1);
   // Not ours: as before this handler was installed.
   if (gPrevious.sa_flags & SA_SIGINFO) {
      gPrevious.sa_sigaction(sig, info, context);
      return;
   }
   if (gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN) {
      gPrevious.sa_handler(sig);
      return;
   }
   sigaction(sig, &gPrevious, nullptr);
   raise(sig);
}

void Install()
{
   static bool installed = [] {
      struct sigaction action = {};
      action.sa_sigaction = OnBusError;
      // Not blocked inside the handler, which leaves by a jump.
      action.sa_flags = SA_SIGINFO | SA_NODEFER;
      sigemptyset(&action.sa_mask);
      sigaction(SIGBUS, &action, &gPrevious);
      return true;
   }();
   (void)installed;
}

} // namespace

bool CopyMapped(void *to, const void *from, std::size_t n)
{
   Install();
   sigjmp_buf guard;
   if (sigsetjmp(guard, 0) != 0) {
      tGuard = nullptr;
      return false;
   }
   tGuard = &guard;
   std::atomic_signal_fence(std::memory_order_seq_cst);
   std::memcpy(to, from, n);
   std::atomic_signal_fence(std::memory_order_seq_cst);
   tGuard = nullptr;
   return true;
}

bool InsideMappedCopy()
{
   return tGuard != nullptr;
}

} // namespace norrik
