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

bool FlushStandardOutput()
{
   errno = 0;
   std::cout.flush();
   const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout) && !std::cout.fail();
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
