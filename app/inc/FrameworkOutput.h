#ifndef NORRIK_FRAMEWORKOUTPUT_H
#define NORRIK_FRAMEWORKOUTPUT_H

#include "PendingFile.h"

#include <memory>
#include <string>

class TFile;

namespace norrik {

class SetupIdentity;

// A framework file a command writes, by the rules of PendingFile for a writer that seeks:
// written under a temporary name, its first key the identity of the set-up it was made
// from (when there is one), given its final name by Commit.
//
//   FrameworkOutput out;
//   if (!out.Create(path, "hits of a signal run", &input.Identity(), error)) return false;
//   ... write into out.File() ...
//   if (!out.Commit(error)) return false;
class FrameworkOutput {
public:
   FrameworkOutput();
   ~FrameworkOutput();

   // compression: the framework's setting, 100 * algorithm + level (0: none).
   bool Create(const std::string &path, const std::string &title, const SetupIdentity *identity, std::string &error,
               int compression = 0);
   TFile &File() { return *fFile; }
   const PendingFile &Pending() const { return fPending; }
   // Closes the file, still under its temporary name; false when it was not written completely.
   bool Close(std::string &error);
   // Closes the file if need be and gives it its final name.
   bool Commit(std::string &error);

private:
   PendingFile fPending;
   std::unique_ptr<TFile> fFile;
   bool fClosed = false;
};

} // namespace norrik

#endif
