#ifndef NORRIK_CapturedOutput
#define NORRIK_CapturedOutput

// The one output capture of the tests: what an action of this process writes
// on standard output and on standard error, through either the streams or stdio.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

namespace KaTesting {

struct Output {
   std::string out;
   std::string err;
};

inline Output Capture(const std::function<void()> &action)
{
   testing::internal::CaptureStdout();
   testing::internal::CaptureStderr();
   action();
   std::cout.flush();
   std::cerr.flush();
   std::fflush(stdout);
   std::fflush(stderr);
   Output result;
   result.err = testing::internal::GetCapturedStderr();
   result.out = testing::internal::GetCapturedStdout();
   return result;
}

} // namespace KaTesting

#endif
