/*
 * Formats printf-style messages and hands them to one replaceable handler. The functions made by
 * the macro call ErrorHandler, which builds the text and passes it to the handler held in
 * gErrorHandler; unless replaced, that is DefaultErrorHandler, which writes to stderr.
 */
#include "TError.h"

#include <cstdio>
#include <cstdlib>
#include <string>

Int_t gErrorIgnoreLevel = kUnset;

static ErrorHandlerFunc_t gErrorHandler = DefaultErrorHandler;

// Null restores the default, so gErrorHandler can be called without a check. The old handler is
// returned so that a caller can put it back.
ErrorHandlerFunc_t SetErrorHandler(ErrorHandlerFunc_t newhandler)
{
   ErrorHandlerFunc_t old = gErrorHandler;
   gErrorHandler = newhandler ? newhandler : DefaultErrorHandler;
   return old;
}

ErrorHandlerFunc_t GetErrorHandler()
{
   return gErrorHandler;
}

static const char *LevelName(Int_t level)
{
   if (level >= kFatal) return "Fatal";
   if (level >= kSysError) return "SysError";
   if (level >= kBreak) return "*** Break ***";
   if (level >= kError) return "Error";
   if (level >= kWarning) return "Warning";
   if (level >= kInfo) return "Info";
   return "Print";
}

void DefaultErrorHandler(Int_t level, Bool_t abort, const char *location, const char *msg)
{
   // This test comes before the abort, so an ignored message does not end the process.
   if (level < gErrorIgnoreLevel) return;
   std::string line;
   if (level >= kInfo || (location && *location)) {
      line = LevelName(level);
      if (location && *location) {
         line += " in <";
         line += location;
         line += ">";
      }
      line += ": ";
   }
   line += msg;
   line += '\n';
   // Pending stdout text goes out first to keep the two streams in order.
   std::fflush(stdout);
   std::fputs(line.c_str(), stderr);
   std::fflush(stderr);
   if (abort) {
      std::fputs("aborting\n", stderr);
      std::fflush(stderr);
      std::abort();
   }
}

void ErrorHandler(Int_t level, const char *location, const char *fmt, va_list va)
{
   // Measuring the length uses up an argument list, so the first pass works on a copy. The second
   // pass writes n + 1 bytes, the last being the string's own closing null.
   va_list copy;
   va_copy(copy, va);
   int n = std::vsnprintf(nullptr, 0, fmt, copy);
   va_end(copy);
   std::string msg(n > 0 ? (size_t)n : 0, '\0');
   if (n > 0) std::vsnprintf(&msg[0], (size_t)n + 1, fmt, va);
   gErrorHandler(level, level >= kFatal, location, msg.c_str());
}

#define NORRIK_DEFINE_MESSAGE(func, level)                      \
   void func(const char *location, const char *fmt, ...)        \
   {                                                            \
      va_list ap;                                               \
      va_start(ap, fmt);                                        \
      ErrorHandler(level, location, fmt, ap);                   \
      va_end(ap);                                               \
   }

NORRIK_DEFINE_MESSAGE(Info, kInfo)
NORRIK_DEFINE_MESSAGE(Warning, kWarning)
NORRIK_DEFINE_MESSAGE(Error, kError)
NORRIK_DEFINE_MESSAGE(SysError, kSysError)
NORRIK_DEFINE_MESSAGE(Fatal, kFatal)
