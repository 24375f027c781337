#ifndef NORRIK_KaOwnedList
#define NORRIK_KaOwnedList

// The list-with-own-iterator pattern shared by the event (families), the
// families (detectors) and the detectors (hits, pads): an owner keeps an
// object array, created on demand, that owns its contents, and one iterator
// of its own over it.

#include "TObjArray.h"

namespace KaOwnedList {

// Rewinds the iterator, keeping its direction; makes a forward one if none.
inline void ResetIterator(TObjArray *list, TIterator *&iter)
{
   if (!list) return;
   if (iter)
      iter->Reset();
   else
      iter = list->MakeIterator(kIterForward);
}

// Replaces the iterator by a new one in direction dir (none without a list).
inline void SetupIterator(TObjArray *list, TIterator *&iter, Bool_t dir)
{
   delete iter;
   iter = list ? list->MakeIterator(dir) : nullptr;
}

inline TObject *Next(TObjArray *list, TIterator *&iter)
{
   if (!list) return nullptr;
   if (!iter) iter = list->MakeIterator(kIterForward);
   return iter->Next();
}

// As Next, but a missing iterator is made through the owner's own (virtual)
// Setup(kIterForward) and Reset operations.
template <class Owner>
TObject *NextSettingUp(Owner *owner, TObjArray *list, TIterator *&iter, void (Owner::*setup)(Bool_t),
                       void (Owner::*reset)())
{
   if (!list) return nullptr;
   if (!iter) {
      (owner->*setup)(kIterForward);
      (owner->*reset)();
   }
   return iter ? iter->Next() : nullptr;
}

inline Int_t Count(TObjArray *list)
{
   return list ? list->GetEntries() : 0;
}

inline Bool_t Contains(TObjArray *list, TObject *obj)
{
   return list && obj && list->IndexOf(obj) >= list->LowerBound();
}

inline void Append(TObjArray *&list, TObject *obj)
{
   if (!list) list = new TObjArray(16, 0);
   list->Add(obj);
}

// 0 for null, -1 without a list or when obj is not in it; otherwise removes
// and deletes obj and returns 0.
inline Int_t Drop(TObjArray *list, TObject *obj)
{
   if (!obj) return 0;
   if (!Contains(list, obj)) return -1;
   list->Remove(obj);
   delete obj;
   return 0;
}

// Deletes every object and the iterator; the emptied list goes to
// dispose (deleted unless told otherwise).
inline void DeleteAll(TObjArray *&list, TIterator *&iter, void (*dispose)(TObjArray *) = nullptr)
{
   delete iter;
   iter = nullptr;
   if (list) list->Delete();
   if (dispose)
      dispose(list);
   else
      delete list;
   list = nullptr;
}

// Rewinds the owner's iterator and hands every object of its walk to op, in
// the iterator's direction, through the owner's own (virtual) operations.
template <class Owner, class Item, class Operation>
void Walk(Owner *owner, void (Owner::*reset)(), Item *(Owner::*next)(), Operation op)
{
   (owner->*reset)();
   while (Item *item = (owner->*next)()) op(item);
}

// The first object of the owner's walk that matches, or null.
template <class Owner, class Item, class Predicate>
Item *Find(Owner *owner, void (Owner::*reset)(), Item *(Owner::*next)(), Predicate match)
{
   (owner->*reset)();
   while (Item *item = (owner->*next)())
      if (match(item)) return item;
   return nullptr;
}

} // namespace KaOwnedList

#endif
