#ifndef NORRIK_PEDESTALFILES_H
#define NORRIK_PEDESTALFILES_H

#include <string>
#include <vector>

class TKaDetFamily;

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

// Checks a pedestal file against the family it is for, as the library's
// reader takes it: per detector a count of records, then one line "channel
// pedestal" for each of its channels, numbered from 0, every pedestal a
// finite number in the range of an ADC value. False, with error naming the
// file and line, for anything else (also lines beyond the last detector).
bool CheckPedestalFile(TKaDetFamily &family, const std::string &file, std::string &error);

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
