#ifndef NORRIK_TEMPORARIES_H
#define NORRIK_TEMPORARIES_H

#include <string>

namespace norrik {

// A hidden folder, ".norrik-<pid>-XXXXXX", that holds an output until it is
// complete. It is removed with what it holds by Remove, by the destructor, at
// exit and on every signal that ends the process and can be caught. Its
// process holds a lock on it, so that a later run can tell the folders of
// killed runs (process gone, no lock) and remove them: Create does so in the
// folder it works in.
class StagingFolder {
public:
   StagingFolder() = default;
   StagingFolder(const StagingFolder &) = delete;
   StagingFolder &operator=(const StagingFolder &) = delete;
   ~StagingFolder();

   // Makes the folder inside dir ("" for the current folder).
   bool Create(const std::string &dir, std::string &error);
   const std::string &Path() const { return fPath; }
   void Remove();

   // The prefix of every staging folder's name.
   static const char *Prefix() { return ".norrik-"; }

private:
   std::string fPath;
   int fLock = -1;
   int fSlot = -1;
};

// Removes from dir the staging folders that no running process holds.
void RemoveStaleStaging(const std::string &dir);

// $TMPDIR, else /tmp.
std::string TemporaryFolder();

// Runs the removal of staging folders on every catchable signal that ends a
// process, each signal then taking its previous course. Done once; Create
// calls it.
void InstallSignalCleanup();

} // namespace norrik

#endif
