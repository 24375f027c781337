#ifndef NORRIK_KaSpareLists
#define NORRIK_KaSpareLists

// Emptied hit lists, kept per thread for the next event's hits: a detector
// drops its list at every record and makes a new one at its first hit, and
// making and deleting the list would cost more than finding the hits.
//
// Only lists in the state of a new one (TObjArray of 16 slots from 0, no
// name, no owner flag, no bits) are kept, so a list taken back cannot be
// told from a new one.

#include "Rtypes.h"

class TObjArray;

namespace KaSpareLists {

// A new, empty list of 16 slots from 0.
TObjArray *Take();

// Deletes an emptied list, or keeps it for Take.
void Give(TObjArray *list);

} // namespace KaSpareLists

#endif
