#include "Prompt.h"

#include "LineReader.h"
#include "MacroText.h"
#include "Session.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <stdio_ext.h>
#include <iostream>

namespace norrik {

namespace {

// clang parses and compiles deep expressions by recursion: the session runs on a
// stack of its own (reserved, used as needed) that holds an expression of 100,000
// terms; deeper ones overflow into the crash guard. Below 64 MiB, so that the
// address sanitizer follows a jump out of a signal handler.
const size_t kSessionStackBytes = size_t(60) << 20;

int RunSession(const PromptOptions &options)
{
   Session session;
   if (!session.IsValid()) return 1;
   int status = 0;
   for (const std::string &macro : options.fMacros) {
      std::printf("\nProcessing %s...\n", macro.c_str());
      std::fflush(stdout);
      const MacroCall call = ParseMacroCall(macro);
      const Session::EStatus s = session.ExecuteMacro(call.fFile, call.fArgs);
      if (s == Session::kQuit) return status;
      if (s == Session::kError) status = 1;
   }
   // Standard input given as "-" is read to its end, line by line as typed.
   if (options.fQuit && !options.fStdinMacro) return status;

   if (options.fBanner && !options.fStdinMacro)
      std::printf("norrik: C++ prompt with the Norrik library loaded (.? for help, .q to quit)\n");
   LineReader reader(options.fInput, &session);
   std::string input;
   while (reader.Next(input)) {
      const Session::EStatus s = session.ProcessLine(input);
      if (s == Session::kQuit) break;
      if (s == Session::kError) status = 1;
   }
   std::fflush(stdout);
   return status;
}

struct SessionThread {
   const PromptOptions *fOptions;
   int                  fStatus;
};

// Ctrl-C and crashes leave interpreted code wherever it was, possibly inside
// printf: the standard streams are locked by their one writer, the session,
// rather than by stdio, so that no lock stays taken behind it.
struct StreamsLockedByTheSession {
   StreamsLockedByTheSession()
   {
      __fsetlocking(stdout, FSETLOCKING_BYCALLER);
      __fsetlocking(stderr, FSETLOCKING_BYCALLER);
   }
   ~StreamsLockedByTheSession()
   {
      __fsetlocking(stdout, FSETLOCKING_INTERNAL);
      __fsetlocking(stderr, FSETLOCKING_INTERNAL);
   }
};

void *RunSessionThread(void *arg)
{
   const StreamsLockedByTheSession streams;
   // Ctrl-C is for this thread: it interrupts the code running here.
   sigset_t interrupt;
   sigemptyset(&interrupt);
   sigaddset(&interrupt, SIGINT);
   pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
   auto *thread = static_cast<SessionThread *>(arg);
   thread->fStatus = RunSession(*thread->fOptions);
   return nullptr;
}

} // namespace

int RunPrompt(const PromptOptions &options)
{
   SessionThread thread{&options, 1};
   pthread_attr_t attributes;
   pthread_attr_init(&attributes);
   pthread_attr_setstacksize(&attributes, kSessionStackBytes);
   sigset_t interrupt, previous;
   sigemptyset(&interrupt);
   sigaddset(&interrupt, SIGINT);
   pthread_sigmask(SIG_BLOCK, &interrupt, &previous);
   pthread_t id;
   const bool started = pthread_create(&id, &attributes, RunSessionThread, &thread) == 0;
   pthread_attr_destroy(&attributes);
   if (started) pthread_join(id, nullptr);
   pthread_sigmask(SIG_SETMASK, &previous, nullptr);
   return started ? thread.fStatus : RunSession(options);
}

} // namespace norrik
