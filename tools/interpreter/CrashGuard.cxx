#include "CrashGuard.h"

#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace norrik {

namespace {

const int kGuardedSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGINT};

sigjmp_buf gRecoveryPoint;
volatile sig_atomic_t gCaughtSignal = 0;
volatile sig_atomic_t gGuardDepth = 0;

void OnFatalSignal(int sig)
{
   gCaughtSignal = sig;
   siglongjmp(gRecoveryPoint, 1);
}

const char *SignalName(int sig)
{
   switch (sig) {
   case SIGSEGV: return "segmentation violation";
   case SIGBUS: return "bus error";
   case SIGFPE: return "floating point exception";
   case SIGILL: return "illegal instruction";
   case SIGABRT: return "abort";
   case SIGINT: return "keyboard interrupt";
   default: return "signal";
   }
}

// An own stack for the handler, so that a stack overflow is caught too (one per
// thread that runs code, kept to the end of the process). A thread that has one
// already (the address sanitizer gives each thread its own) keeps it.
void EnsureAlternateStack()
{
   static thread_local bool ensured = false;
   if (ensured) return;
   ensured = true;
   stack_t current{};
   if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
   auto *stack = new std::vector<char>(1 << 16);
   stack_t ss{};
   ss.ss_sp = stack->data();
   ss.ss_size = stack->size();
   sigaltstack(&ss, nullptr);
}

} // namespace

bool CrashGuard::Run(const std::function<void()> &work, bool interruptible)
{
   fSignal.clear();
   // Nested runs (a macro calling back into the prompt) share the outer recovery point.
   if (gGuardDepth > 0) {
      work();
      return true;
   }
   EnsureAlternateStack();
   struct sigaction action{}, previous[sizeof kGuardedSignals / sizeof kGuardedSignals[0]];
   action.sa_handler = OnFatalSignal;
   action.sa_flags = SA_ONSTACK | SA_NODEFER;
   sigemptyset(&action.sa_mask);
   for (size_t i = 0; i < sizeof kGuardedSignals / sizeof kGuardedSignals[0]; i++)
      if (interruptible || kGuardedSignals[i] != SIGINT) sigaction(kGuardedSignals[i], &action, &previous[i]);

   bool finished = false;
   gCaughtSignal = 0;
   gGuardDepth = 1;
#if defined(__SANITIZE_ADDRESS__)
   // What the interpreter allocates while running user code, and abandons when a
   // crash cuts the run short, is not the library's to free.
   __lsan_disable();
#endif
   if (sigsetjmp(gRecoveryPoint, 1) == 0) {
      work();
      finished = true;
   } else {
      fSignal = SignalName(gCaughtSignal);
   }
#if defined(__SANITIZE_ADDRESS__)
   __lsan_enable();
#endif
   gGuardDepth = 0;
   for (size_t i = 0; i < sizeof kGuardedSignals / sizeof kGuardedSignals[0]; i++)
      if (interruptible || kGuardedSignals[i] != SIGINT) sigaction(kGuardedSignals[i], &previous[i], nullptr);
   return finished;
}

} // namespace norrik
