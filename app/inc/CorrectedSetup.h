#ifndef NORRIK_CORRECTEDSETUP_H
#define NORRIK_CORRECTEDSETUP_H

#include <string>

class TKaEvent;

namespace norrik {

// Applies a corrected set-up description (AllGeometry.dat lines "NAME FAMILY
// DETECTOR X Y Z THX PHX THY PHY THZ PHZ") to the event's detectors; false
// with a message naming the file and the first difference from the set-up.
bool ApplyCorrectedSetup(TKaEvent &event, const std::string &file, std::string &error);

} // namespace norrik

#endif
