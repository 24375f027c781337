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

} // namespace norrik

#endif
