/*
 * Implements what collections share by walking their elements through MakeIterator, so a concrete
 * class supplies just the storage and the iterator. Each loop stops at the first null the iterator
 * returns, and a unique_ptr frees the iterator on every way out.
 */
#include "TCollection.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TIterator.h"
#include "TMemberInspector.h"

#include <cstdio>
#include <cstring>
#include <memory>

ClassImp(TCollection)
ClassImp(TSeqCollection)

void TCollection::AddAll(const TCollection *col)
{
   if (!col) return;
   std::unique_ptr<TIterator> next(col->MakeIterator());
   while (TObject *obj = next->Next()) Add(obj);
}

// Linear search; of several elements with the same name, the first in iteration order is returned.
TObject *TCollection::FindObject(const char *name) const
{
   if (!name) return nullptr;
   std::unique_ptr<TIterator> next(MakeIterator());
   while (TObject *obj = next->Next())
      if (std::strcmp(obj->GetName(), name) == 0) return obj;
   return nullptr;
}

TObject *TCollection::FindObject(const TObject *find) const
{
   if (!find) return nullptr;
   std::unique_ptr<TIterator> next(MakeIterator());
   // Equality is decided by the stored element's IsEqual, so a different object may match.
   while (TObject *obj = next->Next())
      if (obj->IsEqual(find)) return obj;
   return nullptr;
}

Int_t TCollection::Write(const char *name, Int_t option, Int_t bufsize)
{
   // With kSingleKey the collection is written as one object; otherwise each element is written by
   // itself and the byte counts are added up.
   if (option & kSingleKey) return TObject::Write(name, option, bufsize);
   Int_t nbytes = 0;
   std::unique_ptr<TIterator> next(MakeIterator());
   while (TObject *obj = next->Next()) nbytes += obj->Write(name, option, bufsize);
   return nbytes;
}

// Returns a new capacity without changing anything. Capacity 16 with delta 1 gives 18, as the
// least step is 2; a negative delta is reported and doubles it to 32.
Int_t TCollection::GrowBy(Int_t delta) const
{
   if (delta < 0) {
      Error("GrowBy", "delta < 0");
      delta = Capacity();
   }
   Int_t room = kMaxInt - Capacity();
   if (delta < 2) delta = 2;
   // Applied after the minimum step, so the sum cannot pass kMaxInt. A capacity already at kMaxInt
   // is returned unchanged.
   if (delta > room) delta = room;
   return Capacity() + delta;
}

void TCollection::ls(Option_t *option) const
{
   std::printf("OBJ: %s\t%s\t%s : %d\n", ClassName(), GetName(), GetTitle(), GetEntries());
   std::unique_ptr<TIterator> next(MakeIterator());
   while (TObject *obj = next->Next()) obj->ls(option);
}

void TCollection::Print(Option_t *option) const
{
   std::printf("Collection name='%s', class='%s', size=%d\n", GetName(), ClassName(), GetEntries());
   std::unique_ptr<TIterator> next(MakeIterator());
   while (TObject *obj = next->Next()) obj->Print(option);
}

// Streams just the TObject part; neither the name nor the elements are handled here.
void TCollection::Streamer(TBuffer &b)
{
   TObject::Streamer(b);
}

void TCollection::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TCollection::Class(), parent, "fName", &fName);
   insp.Inspect(TCollection::Class(), parent, "fSize", &fSize);
   TObject::ShowMembers(insp, parent);
}

Int_t TSeqCollection::IndexOf(const TObject *obj) const
{
   Int_t idx = 0;
   std::unique_ptr<TIterator> next(MakeIterator());
   while (TObject *ob = next->Next()) {
      // The address test comes first, so an object is found even if its IsEqual would not match
      // itself.
      if (ob == obj || ob->IsEqual(obj)) return idx;
      idx++;
   }
   return -1;
}

Int_t TSeqCollection::GetLast() const
{
   return GetSize() - 1;
}

void TSeqCollection::Streamer(TBuffer &b)
{
   TCollection::Streamer(b);
}

void TSeqCollection::ShowMembers(TMemberInspector &insp, char *parent)
{
   TCollection::ShowMembers(insp, parent);
}
