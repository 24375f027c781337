/*
 * Keeps an ordered sequence of object pointers in one vector and an option string for each entry
 * in a second one. The two vectors run in parallel: an insertion or removal must touch both at the
 * same index, or options end up on the wrong objects. Lookups go through IndexOf, which compares
 * pointers and yields the first match, and iteration through TListIter, which walks by index.
 * Ownership decides whether clearing or destroying the list also deletes the objects. Streaming
 * writes each object followed by its option.
 */
#include "TList.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TError.h"
#include "TMemberInspector.h"

ClassImp(TList)

TList::~TList()
{
   // Without ownership only the pointers are dropped and the objects live on.
   if (IsOwner()) Delete();
}

Bool_t TList::IndexOk(const char *where, Int_t idx) const
{
   if (idx >= 0 && idx < GetSize()) return kTRUE;
   Error(where, "index %d out of bounds (size: %d, this: %p)", idx, GetSize(), (const void *)this);
   return kFALSE;
}

void TList::AddFirst(TObject *obj)
{
   AddFirst(obj, "");
}

void TList::AddFirst(TObject *obj, Option_t *opt)
{
   fObjects.insert(fObjects.begin(), obj);
   fOptions.insert(fOptions.begin(), TString(opt));
}

void TList::AddLast(TObject *obj)
{
   AddLast(obj, "");
}

void TList::AddLast(TObject *obj, Option_t *opt)
{
   fObjects.push_back(obj);
   fOptions.push_back(TString(opt));
}

void TList::AddAt(TObject *obj, Int_t idx)
{
   // An index equal to the size is valid here and appends: with 3 entries, 3 is accepted and 4
   // refused. IndexOk is called just for its error message.
   if (idx < 0 || idx > GetSize()) {
      IndexOk("AddAt", idx);
      return;
   }
   fObjects.insert(fObjects.begin() + idx, obj);
   fOptions.insert(fOptions.begin() + idx, TString());
}

void TList::AddBefore(const TObject *before, TObject *obj)
{
   // An object that is not in the list gives -1, and the new one then goes to the front.
   Int_t idx = IndexOf(before);
   if (idx < 0)
      AddFirst(obj);
   else
      AddAt(obj, idx);
}

void TList::AddAfter(const TObject *after, TObject *obj)
{
   Int_t idx = IndexOf(after);
   if (idx < 0)
      AddLast(obj);
   else
      AddAt(obj, idx + 1);
}

TObject *TList::At(Int_t idx) const
{
   return (idx >= 0 && idx < GetSize()) ? fObjects[idx] : nullptr;
}

void TList::Clear(Option_t *)
{
   if (IsOwner()) {
      Delete();
      return;
   }
   fObjects.clear();
   fOptions.clear();
}

void TList::Delete(Option_t *)
{
   // The pointers are moved out first, so the list is already empty while the destructors run and
   // one that calls back into it finds no half-deleted entries.
   std::vector<TObject *> objects;
   objects.swap(fObjects);
   fOptions.clear();
   for (TObject *obj : objects) delete obj;
}

TObject *TList::First() const
{
   return fObjects.empty() ? nullptr : fObjects.front();
}

TObject *TList::Last() const
{
   return fObjects.empty() ? nullptr : fObjects.back();
}

Int_t TList::IndexOf(const TObject *obj) const
{
   for (size_t i = 0; i < fObjects.size(); i++)
      if (fObjects[i] == obj) return (Int_t)i;
   return -1;
}

TIterator *TList::MakeIterator(Bool_t dir) const
{
   return new TListIter(this, dir);
}

TObject *TList::Remove(TObject *obj)
{
   Int_t idx = IndexOf(obj);
   // The object is unlinked, not deleted, even if the list is an owner; the caller gets the
   // pointer back.
   return idx < 0 ? nullptr : RemoveAt(idx);
}

TObject *TList::RemoveAt(Int_t idx)
{
   if (!IndexOk("RemoveAt", idx)) return nullptr;
   TObject *obj = fObjects[idx];
   fObjects.erase(fObjects.begin() + idx);
   fOptions.erase(fOptions.begin() + idx);
   return obj;
}

const char *TList::GetOptionAt(Int_t idx) const
{
   return (idx >= 0 && idx < GetSize()) ? fOptions[idx].Data() : "";
}

void TList::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      Version_t v = b.ReadVersion(&start, &count, TList::Class());
      // Older layouts lack parts: the base object and name are read from version 4 on, the options
      // from version 5 on.
      if (v > 3) {
         TObject::Streamer(b);
         fName.Streamer(b);
      }
      Int_t nobjects = 0;
      b >> nobjects;
      // Each entry takes at least a four-byte tag and an option byte.
      if (nobjects < 0 || !b.CheckRead(nobjects > kMaxInt / 5 ? kMaxInt : nobjects * 5)) {
         Error("Streamer", "bad number of objects: %d", nobjects);
         nobjects = 0;
      }
      Clear();
      for (Int_t i = 0; i < nobjects; i++) {
         TObject *obj = b.ReadObject(TObject::Class());
         TString option;
         if (v > 4) option.Streamer(b);
         // Null entries are dropped, but only after their option has been read, which keeps the
         // buffer position right for the next entry.
         if (obj) AddLast(obj, option.Data());
      }
      b.CheckByteCount(start, count, TList::Class());
   } else {
      UInt_t cntpos = b.WriteVersion(TList::Class(), kTRUE);
      TObject::Streamer(b);
      fName.Streamer(b);
      b << GetSize();
      const Int_t kAhead = 4; // entries fetched ahead, as in TObjArray::Streamer
      for (Int_t i = 0; i < GetSize(); i++) {
         if (i + kAhead < GetSize()) __builtin_prefetch(fObjects[i + kAhead]);
         b.WriteObjectAny(fObjects[i], TObject::Class());
         fOptions[i].Streamer(b);
      }
      b.SetByteCount(cntpos, kTRUE);
   }
}

void TList::ShowMembers(TMemberInspector &insp, char *parent)
{
   TSeqCollection::ShowMembers(insp, parent);
}

TListIter::TListIter(const TList *list, Bool_t dir) : fList(list), fCursor(0), fDirection(dir)
{
   Reset();
}

TObject *TListIter::Next()
{
   if (!fList) return nullptr;
   if (fDirection == kIterForward) {
      if (fCursor < 0 || fCursor >= fList->GetSize()) return nullptr;
      return fList->fObjects[fCursor++];
   }
   if (fCursor < 0 || fCursor >= fList->GetSize()) return nullptr;
   return fList->fObjects[fCursor--];
}

void TListIter::Reset()
{
   // A backward walk over an empty list starts at -1, which Next treats as the end.
   fCursor = (fDirection == kIterForward) ? 0 : (fList ? fList->GetSize() - 1 : -1);
}
