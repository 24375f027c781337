/*
 * Points standard output at another descriptor for the lifetime of an object, flushing before each
 * switch so that buffered text reaches the destination it was written for.
 */
#include "StdoutDiversion.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace norrik {

namespace {
void FlushStdout()
{
   std::cout.flush();
   std::fflush(stdout);
}
} // namespace

StdoutDiversion::StdoutDiversion(int target)
{
   FlushStdout();
   fSaved = dup(STDOUT_FILENO);
   if (fSaved >= 0 && dup2(target, STDOUT_FILENO) < 0) {
      close(fSaved);
      fSaved = -1;
   }
}

StdoutDiversion::~StdoutDiversion()
{
   if (fSaved < 0)
      return;
   FlushStdout();
   dup2(fSaved, STDOUT_FILENO);
   close(fSaved);
}

} // namespace norrik
