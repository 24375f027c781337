#ifndef NORRIK_PENDINGFILE_H
#define NORRIK_PENDINGFILE_H

#include <string>

namespace norrik {

// An output file written under a temporary name beside its final one
// ("<dir>/.<name>.part-XXXXXX") and renamed to the final name by Commit. Until
// then nothing carries the final name: the temporary file is removed by the
// destructor, at exit (also the library's exit on a bad raw file) and on
// SIGINT, SIGTERM and SIGHUP. A path that names a device or a pipe
// (/dev/null, /dev/stdout) is written directly.
class PendingFile {
public:
   PendingFile() = default;
   PendingFile(const PendingFile &) = delete;
   PendingFile &operator=(const PendingFile &) = delete;
   ~PendingFile();

   bool Create(const std::string &path, std::string &error);
   const std::string &TempPath() const { return fTemp; }
   const std::string &FinalPath() const { return fFinal; }
   // The open descriptor of the temporary file; -1 after CloseFd.
   int Fd() const { return fFd; }
   void CloseFd();
   // Closes the file and gives it its final name.
   bool Commit(std::string &error);

private:
   void Discard();

   std::string fFinal;
   std::string fTemp;
   int fFd = -1;
   int fSlot = -1;
   bool fDirect = false;
};

} // namespace norrik

#endif
