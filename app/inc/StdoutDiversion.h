#ifndef NORRIK_STDOUTDIVERSION_H
#define NORRIK_STDOUTDIVERSION_H

namespace norrik {

// Sends everything written to standard output (the library's messages) to
// another descriptor while it lives, and keeps the original standard output
// at hand for the command's own output.
class StdoutDiversion {
public:
   explicit StdoutDiversion(int target);
   StdoutDiversion(const StdoutDiversion &) = delete;
   StdoutDiversion &operator=(const StdoutDiversion &) = delete;
   ~StdoutDiversion();

   // The standard output as it was before; -1 when the diversion failed.
   int OriginalFd() const { return fSaved; }

private:
   int fSaved;
};

} // namespace norrik

#endif
