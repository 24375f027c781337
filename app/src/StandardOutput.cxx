#include "StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace norrik {

namespace {
int gFirstFault = 0;
bool gFailed = false;
} // namespace

// Called with no other thread writing. An interrupted prompt session may have left the
// stream's lock taken (code stopped inside stdio), so the stream is flushed unlocked; std::cout,
// synchronised with stdio, keeps no buffer of its own.
bool FlushStandardOutput()
{
   errno = 0;
   const bool flushed = fflush_unlocked(stdout) == 0 && !ferror_unlocked(stdout) && !std::cout.fail();
   if (!flushed && !gFailed) {
      gFailed = true;
      gFirstFault = errno;
   }
   return flushed;
}

std::string StandardOutputFault()
{
   if (FlushStandardOutput() && !gFailed)
      return "";
   return gFirstFault ? std::strerror(gFirstFault) : "cannot be written";
}

} // namespace norrik
