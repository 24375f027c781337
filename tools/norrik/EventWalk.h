#ifndef NORRIK_EVENTWALK_H
#define NORRIK_EVENTWALK_H

#include "TKaDetFamily.h"
#include "TKaDetector.h"
#include "TKaEvent.h"

namespace norrik {

// Calls visit(family, detector) for every detector of the event, families and
// detectors in list order. Uses the owners' own iterators: visit must not
// look families or detectors up.
template <class Visit>
void ForEachDetector(TKaEvent &event, Visit &&visit)
{
   event.ResetFamilyIterator();
   while (TKaDetFamily *family = event.GetNextFamily()) {
      family->ResetDetectorIterator();
      while (TKaDetector *detector = family->GetNextDetector())
         visit(*family, *detector);
   }
}

} // namespace norrik

#endif
