/*
 * Silences the library during a call and keeps its warnings and errors as text for exceptions.
 * LibraryCall clears the messages, diverts the output and installs KeepMessage as ROOT's handler;
 * its destructor restores standard error and the earlier handler. The message buffer is global, so
 * a nested call wipes what the outer one had collected.
 */
#include "Quiet.h"

#include "TError.h"

#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace norrik::python {

namespace {
bool gVerbose = false;
std::string gMessages;
ErrorHandlerFunc_t gPrevious = nullptr;

void KeepMessage(Int_t level, Bool_t abort, const char *location, const char *msg)
{
   if (gVerbose && gPrevious)
      gPrevious(level, abort, location, msg);
   if (level < kWarning)
      return;
   if (!gMessages.empty())
      gMessages += "; ";
   if (location && *location)
      gMessages += std::string(location) + ": ";
   gMessages += msg ? msg : "";
}

int NullFd()
{
   static int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
   return fd;
}
} // namespace

void SetVerbose(bool verbose) { gVerbose = verbose; }
bool IsVerbose() { return gVerbose; }

LibraryCall::LibraryCall()
{
   gMessages.clear();
   if (!gVerbose && NullFd() >= 0) {
      fDiversion = std::make_unique<StdoutDiversion>(NullFd());
      std::cerr.flush();
      std::fflush(stderr);
      fSavedStderr = dup(STDERR_FILENO);
      if (fSavedStderr >= 0 && dup2(NullFd(), STDERR_FILENO) < 0) {
         close(fSavedStderr);
         fSavedStderr = -1;
      }
   }
   ErrorHandlerFunc_t old = SetErrorHandler(KeepMessage);
   // In a nested call the old handler is KeepMessage itself; storing it as gPrevious would make it
   // call itself without end when verbose.
   if (old != KeepMessage)
      gPrevious = old;
   fHandler = reinterpret_cast<void *>(old);
}

LibraryCall::~LibraryCall()
{
   if (fSavedStderr >= 0) {
      std::cerr.flush();
      std::fflush(stderr);
      dup2(fSavedStderr, STDERR_FILENO);
      close(fSavedStderr);
   }
   SetErrorHandler(reinterpret_cast<ErrorHandlerFunc_t>(fHandler));
}

std::string LibraryCall::Messages() const { return gMessages; }

} // namespace norrik::python
