#ifndef ROOT_TError
#define ROOT_TError

#include "Rtypes.h"

#include <cstdarg>

// Message levels of the framework's error handler.
const Int_t kUnset    = -1;
const Int_t kPrint    = 0;
const Int_t kInfo     = 1000;
const Int_t kWarning  = 2000;
const Int_t kError    = 3000;
const Int_t kBreak    = 4000;
const Int_t kSysError = 5000;
const Int_t kFatal    = 6000;

// Messages below this level are not printed.
extern Int_t gErrorIgnoreLevel;

typedef void (*ErrorHandlerFunc_t)(Int_t level, Bool_t abort, const char *location, const char *msg);

ErrorHandlerFunc_t SetErrorHandler(ErrorHandlerFunc_t newhandler);
ErrorHandlerFunc_t GetErrorHandler();
// Writes "<Level> in <location>: msg" as one line on standard error.
void DefaultErrorHandler(Int_t level, Bool_t abort, const char *location, const char *msg);

void ErrorHandler(Int_t level, const char *location, const char *fmt, va_list va);

void Info(const char *location, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void Warning(const char *location, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void Error(const char *location, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void SysError(const char *location, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void Fatal(const char *location, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

#endif
