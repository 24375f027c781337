#ifndef NORRIK_PENDINGFILE_H
#define NORRIK_PENDINGFILE_H

#include "Temporaries.h"

#include <string>
#include <vector>

namespace norrik {

// An output file, by one rule for every command: a character device or a
// pipe at the path is written into; a regular file (or none) is replaced
// atomically, the new file being written in a staging folder beside it and
// renamed to its final name by Commit; anything else is refused. A link is
// followed to the file it names. Until Commit nothing carries the final name.
//
// Create gives a descriptor to write to (into a device directly).
// CreateForWriter is for a writer that opens the file by name itself, once:
// it writes TempPath(). A writer that writes in order (kInOrder) is given a
// device itself; for one that seeks (kSeeking: a framework file, a picture)
// TempPath() lies in $TMPDIR, and Commit copies the file into the device.
class PendingFile {
public:
   PendingFile() = default;
   PendingFile(const PendingFile &) = delete;
   PendingFile &operator=(const PendingFile &) = delete;
   ~PendingFile();

   bool Create(const std::string &path, std::string &error);
   enum Writer { kInOrder, kSeeking };
   bool CreateForWriter(const std::string &path, Writer writer, std::string &error);
   const std::string &TempPath() const { return fTemp; }
   const std::string &FinalPath() const { return fFinal; }
   // The open descriptor of the file being written; -1 after CloseFd.
   int Fd() const { return fFd; }
   void CloseFd();
   // Closes the file and gives it its final name.
   bool Commit(std::string &error);
   // Removes what was written.
   void Discard();

private:
   enum Mode { kDescriptor, kNamedInOrder, kNamedSeeking };
   bool Open(const std::string &path, Mode mode, std::string &error);
   bool CopyIntoTarget(std::string &error);

   std::string fFinal;
   std::string fTemp;
   StagingFolder fStaging;
   int fFd = -1;
   bool fDirect = false;     // written straight into a device or pipe
   bool fIntoDevice = false; // staged, then copied into a device or pipe
};

// False, with error naming both, when the output path names one of the
// inputs: the same path, another path to it or a link. Inputs that do not
// exist are passed over.
bool CheckOutputIsNoInput(const std::string &output, const std::vector<std::string> &inputs,
                          std::string &error);

} // namespace norrik

#endif
