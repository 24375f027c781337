#ifndef NORRIK_PEDESTALFILES_H
#define NORRIK_PEDESTALFILES_H

#include <string>
#include <vector>

namespace norrik {

// The family IDs of the set-up, one pedestal file each.
extern const int kFamilyIDs[3];

// The library's default name of a family's pedestal file, in folder dir:
// "<dir>/Ped_Det<family>_Run<run>".
std::string PedestalFile(const std::string &dir, int family, int run);

// The runs, in increasing order, for which dir holds the pedestal files of all
// three families.
std::vector<int> CompletePedestalRuns(const std::string &dir);

// The pedestal files of every complete run in dir, which an output must not replace.
std::vector<std::string> PedestalInputs(const std::string &dir);

// Holds a lock on a folder of pedestal files while a set is published in it
// (exclusive) or read from it (shared), so that no run sees, or leaves, the
// files of two runs mixed.
class PedestalFolderLock {
public:
   enum Mode { kPublish, kRead };
   PedestalFolderLock(const std::string &dir, Mode mode);
   ~PedestalFolderLock();
   PedestalFolderLock(const PedestalFolderLock &) = delete;
   PedestalFolderLock &operator=(const PedestalFolderLock &) = delete;

private:
   int fFd = -1;
};

} // namespace norrik

#endif
