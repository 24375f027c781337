#ifndef NORRIK_PYTHON_QUIET_H
#define NORRIK_PYTHON_QUIET_H

#include "StdoutDiversion.h"

#include <memory>
#include <string>

namespace norrik::python {

// Whether the library's messages on standard output reach the user.
void SetVerbose(bool verbose);
bool IsVerbose();

// While it lives, the library's standard output and its notes on standard
// error ("Pad not active ...") go nowhere (unless verbose), and the
// framework's error messages are kept instead of printed, so that a failure
// can carry them: every failure reaches Python as an exception. Hold the GIL while it lives: Python code writing to
// the standard output meanwhile would be silenced too.
class LibraryCall {
public:
   LibraryCall();
   ~LibraryCall();
   LibraryCall(const LibraryCall &) = delete;
   LibraryCall &operator=(const LibraryCall &) = delete;

   // The framework's error and warning messages of the call, "; " between them.
   std::string Messages() const;

private:
   std::unique_ptr<StdoutDiversion> fDiversion;
   int fSavedStderr = -1;
   void *fHandler; // the framework's handler before the call
};

} // namespace norrik::python

#endif
