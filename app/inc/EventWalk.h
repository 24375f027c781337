#ifndef NORRIK_EVENTWALK_H
#define NORRIK_EVENTWALK_H

#include "TKaDetFamily.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TObjArray.h"

namespace norrik {

// Calls visit(object) for every object of list, in list order.
template <class T, class Visit>
void ForEachIn(TObjArray *list, Visit &&visit)
{
   if (!list)
      return;
   const int last = list->GetLast();
   for (int i = list->LowerBound(); i <= last; ++i)
      if (TObject *object = list->UncheckedAt(i))
         visit(*static_cast<T *>(object));
}

// Calls visit(family, detector) for every detector of the event, families and
// detectors in list order. Walks the lists by index, leaving the owners'
// iterators as they are.
template <class Visit>
void ForEachDetector(TKaEvent &event, Visit &&visit)
{
   ForEachIn<TKaDetFamily>(event.GetFamilyList(), [&](TKaDetFamily &family) {
      ForEachIn<TKaDetector>(family.GetDetectorList(), [&](TKaDetector &detector) { visit(family, detector); });
   });
}

} // namespace norrik

#endif
