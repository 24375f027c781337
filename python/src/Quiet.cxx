#include "Quiet.h"

#include "TError.h"

#include <fcntl.h>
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
   if (!gVerbose && NullFd() >= 0)
      fDiversion = std::make_unique<StdoutDiversion>(NullFd());
   ErrorHandlerFunc_t old = SetErrorHandler(KeepMessage);
   if (old != KeepMessage)
      gPrevious = old;
   fHandler = reinterpret_cast<void *>(old);
}

LibraryCall::~LibraryCall()
{
   SetErrorHandler(reinterpret_cast<ErrorHandlerFunc_t>(fHandler));
}

std::string LibraryCall::Messages() const { return gMessages; }

} // namespace norrik::python
