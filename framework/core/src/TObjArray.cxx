/*
 * Stores object pointers in a growable block of slots, where empty slots are null and may lie
 * between objects. Callers use indices that start at fLowerBound, while the code works on
 * zero-based slots, so each public index is shifted on the way in and out. fLast caches the last
 * occupied slot: -1 means no objects and -2 means unknown, in which case GetAbsLast has FindLast
 * scan for it. Code that fills or empties a slot must keep fLast right or set it to -2, since
 * appending, counting, streaming and iteration all stop there. Objects are deleted with the array
 * only if it is the owner.
 */
#include "TObjArray.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TError.h"
#include "TMemberInspector.h"

#include <algorithm>
#include <cstring>

ClassImp(TObjArray)

TObjArray::TObjArray(Int_t s, Int_t lowerBound)
{
   if (s < 0) {
      Warning("TObjArray", "size (%d) < 0", s);
      s = TCollection::kInitCapacity;
   }
   // Init tests fCont to decide whether to allocate, so it must be null before the first call.
   fCont = nullptr;
   Init(s, lowerBound);
}

TObjArray::TObjArray(const TObjArray &a) : TSeqCollection()
{
   // Only the pointers are copied: both arrays then refer to the same objects. Gaps and the lower
   // bound are kept.
   fCont = nullptr;
   Init(a.fSize, a.fLowerBound);
   for (Int_t i = 0; i < fSize; i++) fCont[i] = a.fCont[i];
   fLast = a.fLast;
   fName = a.fName;
}

TObjArray &TObjArray::operator=(const TObjArray &rhs)
{
   if (this != &rhs) {
      // Clear comes before the block is freed, because an owning array deletes its old objects
      // through it.
      Clear();
      delete[] fCont;
      fCont = nullptr;
      Init(rhs.fSize, rhs.fLowerBound);
      for (Int_t i = 0; i < fSize; i++) fCont[i] = rhs.fCont[i];
      fLast = rhs.fLast;
      fName = rhs.fName;
   }
   return *this;
}

TObjArray::~TObjArray()
{
   if (IsOwner()) Delete();
   delete[] fCont;
   fCont = nullptr;
   fSize = 0;
}

void TObjArray::Init(Int_t s, Int_t lowerBound)
{
   // A block of the right size is kept with its contents; only a newly allocated one is zeroed
   // here. Size 0 leaves fCont null.
   if (fCont && fSize != s) {
      delete[] fCont;
      fCont = nullptr;
   }
   fSize = s;
   if (!fCont && fSize > 0) {
      fCont = new TObject *[fSize];
      std::memset(fCont, 0, fSize * sizeof(TObject *));
   }
   fLowerBound = lowerBound;
   fLast = -1;
}

Bool_t TObjArray::OutOfBoundsError(const char *where, Int_t i) const
{
   Error(where, "index %d out of bounds (size: %d, this: %p)", i, fSize, (const void *)this);
   return kFALSE;
}

Bool_t TObjArray::BoundsOk(const char *where, Int_t at) const
{
   // The difference is taken in 64 bits because it can exceed an Int_t: index 2147483647 with
   // lower bound -1 is slot 2147483648.
   return (at < fLowerBound || (Long64_t)at - fLowerBound >= fSize) ? OutOfBoundsError(where, at) : kTRUE;
}

void TObjArray::AddFirst(TObject *obj)
{
   // Nothing is shifted: the object replaces whatever slot 0 held, and growth is needed only when
   // there are no slots at all.
   if (fSize <= 0) Expand(GrowBy(fSize));
   fCont[0] = obj;
   if (fLast == -1) fLast = 0;
}

void TObjArray::AddLast(TObject *obj)
{
   // Room after the last object: the slot is filled directly.
   const Int_t i = GetAbsLast() + 1;
   if (i < fSize) {
      fCont[i] = obj;
      // A null does not advance fLast, so the next AddLast uses the same slot again.
      if (obj) fLast = i;
      return;
   }
   AddAtAndExpand(obj, i + fLowerBound);
}

void TObjArray::AddAt(TObject *obj, Int_t idx)
{
   if (!BoundsOk("AddAt", idx)) return;
   Int_t i = idx - fLowerBound;
   fCont[i] = obj;
   if (obj) {
      // An unknown fLast stays unknown, as an object further up may still be the last one.
      if (fLast != -2 && i > fLast) fLast = i;
   } else if (i == fLast) {
      // The last object was overwritten with null, and the one before it may be several slots
      // down, so the search is left to FindLast.
      fLast = -2;
   }
}

void TObjArray::AddAtAndExpand(TObject *obj, Int_t idx)
{
   if (idx < fLowerBound) {
      OutOfBoundsError("AddAtAndExpand", idx);
      return;
   }
   Long64_t i = (Long64_t)idx - fLowerBound;
   // Grows to the larger of what the index needs and the usual growth step. With lower bound 1,
   // index 20 is slot 19 and needs at least 20 slots.
   if (i >= fSize) Expand((Int_t)std::max<Long64_t>(i + 1, GrowBy(fSize)));
   AddAt(obj, idx);
}

Int_t TObjArray::AddAtFree(TObject *obj)
{
   // Holes are searched from the bottom, and the first one is taken. An array without objects, or
   // without holes, falls through to AddLast.
   if (Last()) {
      for (Int_t i = 0; i < fSize; i++)
         if (!fCont[i]) {
            AddAt(obj, i + fLowerBound);
            return i + fLowerBound;
         }
   }
   AddLast(obj);
   return GetLast();
}

TObject *TObjArray::At(Int_t idx) const
{
   Long64_t i = (Long64_t)idx - fLowerBound;
   if (i >= 0 && i < fSize) return fCont[i];
   // Reached only with a bad index; the call is made for its error message.
   BoundsOk("At", idx);
   return nullptr;
}

TObject *TObjArray::First() const
{
   // This is slot 0 as it stands, so it can be null while later slots hold objects.
   return fSize > 0 ? fCont[0] : nullptr;
}

TObject *TObjArray::Last() const
{
   Int_t last = GetAbsLast();
   return last < 0 ? nullptr : fCont[last];
}

TObject *&TObjArray::operator[](Int_t i)
{
   static TObject *outOfBounds = nullptr;
   Long64_t j = (Long64_t)i - fLowerBound;
   if (j >= 0 && j < fSize) {
      fLast = -2; // the caller may store through the reference
      return fCont[j];
   }
   BoundsOk("operator[]", i);
   outOfBounds = nullptr;
   return outOfBounds;
}

TObject *TObjArray::operator[](Int_t i) const
{
   return At(i);
}

void TObjArray::Clear(Option_t *)
{
   if (IsOwner()) {
      Delete();
      return;
   }
   if (fCont) std::memset(fCont, 0, fSize * sizeof(TObject *));
   fLast = -1;
}

void TObjArray::Compress()
{
   // Objects move down in order, j never passing i: slots A, null, B become A, B, null and fLast
   // becomes 1.
   Int_t j = 0;
   for (Int_t i = 0; i < fSize; i++)
      if (fCont[i]) fCont[j++] = fCont[i];
   fLast = j - 1;
   for (; j < fSize; j++) fCont[j] = nullptr;
}

void TObjArray::Delete(Option_t *)
{
   const Int_t end = GetAbsLast() + 1;
   for (Int_t i = 0; i < end; i++) {
      TObject *obj = fCont[i];
      // The slot is emptied before the delete, so a destructor that looks into the array does not
      // meet its own object.
      fCont[i] = nullptr;
      delete obj;
   }
   fLast = -1;
}

void TObjArray::Expand(Int_t newSize)
{
   if (newSize < 0) {
      Error("Expand", "newSize must be positive (%d)", newSize);
      return;
   }
   if (newSize == fSize) return;
   TObject **cont = newSize > 0 ? new TObject *[newSize] : nullptr;
   // Shrinking drops the pointers beyond the new size without deleting their objects.
   Int_t keep = newSize < fSize ? newSize : fSize;
   for (Int_t i = 0; i < keep; i++) cont[i] = fCont[i];
   for (Int_t i = keep; i < newSize; i++) cont[i] = nullptr;
   delete[] fCont;
   fCont = cont;
   fSize = newSize;
   // The last object was cut off: shrinking 16 slots to 4 with fLast at 9 forces a new scan.
   if (fLast >= newSize) fLast = -2;
}

TObject *TObjArray::FindObject(const char *name) const
{
   if (!name) return nullptr;
   for (Int_t i = 0; i < fSize; i++)
      if (fCont[i] && std::strcmp(fCont[i]->GetName(), name) == 0) return fCont[i];
   return nullptr;
}

TObject *TObjArray::FindObject(const TObject *obj) const
{
   if (!obj) return nullptr;
   // Matches by IsEqual, which a class may override, whereas IndexOf and Remove compare addresses.
   for (Int_t i = 0; i < fSize; i++)
      if (fCont[i] && fCont[i]->IsEqual(obj)) return fCont[i];
   return nullptr;
}

Int_t TObjArray::GetEntries() const
{
   // Counts objects only, unlike GetEntriesFast, which includes the gaps: A, null, B gives 2 here
   // and 3 there.
   Int_t cnt = 0;
   const Int_t end = GetAbsLast() + 1;
   for (Int_t i = 0; i < end; i++)
      if (fCont[i]) cnt++;
   return cnt;
}

// The last occupied slot, found again after it became unknown (fLast -2).
Int_t TObjArray::FindLast() const
{
   // Const callers may trigger the scan; only the cached value changes, not the contents.
   TObjArray *self = const_cast<TObjArray *>(this);
   self->fLast = -1;
   for (Int_t i = fSize - 1; i >= 0; i--)
      if (fCont[i]) {
         self->fLast = i;
         break;
      }
   return fLast;
}

Int_t TObjArray::GetLast() const
{
   // Without objects this is the lower bound minus one, for example 0 when the lower bound is 1.
   return fLowerBound + GetAbsLast();
}

Bool_t TObjArray::IsEmpty() const
{
   return GetAbsLast() == -1;
}

Int_t TObjArray::IndexOf(const TObject *obj) const
{
   if (obj) {
      for (Int_t i = 0; i < fSize; i++)
         if (fCont[i] == obj) return i + fLowerBound;
   }
   // Not found is the lower bound minus one rather than a fixed -1, so callers must compare with
   // LowerBound.
   return fLowerBound - 1;
}

TIterator *TObjArray::MakeIterator(Bool_t dir) const
{
   return new TObjArrayIter(this, dir);
}

TObject *TObjArray::Remove(TObject *obj)
{
   if (!obj) return nullptr;
   // Subtracting the lower bound turns the not-found value into -1, whatever the bound is.
   Int_t idx = IndexOf(obj) - fLowerBound;
   if (idx < 0) return nullptr;
   TObject *ob = fCont[idx];
   fCont[idx] = nullptr;
   if (idx == fLast) fLast = -2;
   return ob;
}

TObject *TObjArray::RemoveAt(Int_t idx)
{
   if (!BoundsOk("RemoveAt", idx)) return nullptr;
   Int_t i = idx - fLowerBound;
   TObject *obj = fCont[i];
   fCont[i] = nullptr;
   if (i == fLast) fLast = -2;
   return obj;
}

void TObjArray::SetLast(Int_t last)
{
   // These two values are states of fLast, not indices; other values are indices and are shifted
   // by the lower bound. No slot is changed.
   if (last == -2 || last == -1)
      fLast = last;
   else if (BoundsOk("SetLast", last))
      fLast = last - fLowerBound;
}

void TObjArray::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      Version_t v = b.ReadVersion(&start, &count, TObjArray::Class());
      if (v > 2) TObject::Streamer(b);
      if (v > 1) fName.Streamer(b);
      Int_t nobjects = 0, lowerBound = 0;
      b >> nobjects;
      b >> lowerBound;
      Clear();
      // Together with Clear this leaves a consistent empty array for the early returns below.
      fLowerBound = 0;
      if (!b.CheckRead(0)) return; // the buffer has failed already
      // Each slot takes at least four bytes: refuse counts the buffer cannot hold.
      if (nobjects < 0 || !b.CheckRead(nobjects > kMaxInt / 4 ? kMaxInt : nobjects * 4)) {
         Error("Streamer", "bad number of objects: %d", nobjects);
         return;
      }
      // Every index, lower bound plus slot, must stay an Int_t.
      if ((Long64_t)lowerBound + std::max(nobjects, fSize) > kMaxInt) {
         b.CheckRead(-1);
         Error("Streamer", "bad lower bound: %d", lowerBound);
         return;
      }
      // The block never shrinks on reading; surplus slots are null after Clear.
      if (nobjects > fSize) Expand(nobjects);
      fLowerBound = lowerBound;
      for (Int_t i = 0; i < nobjects; i++) {
         TObject *obj = b.ReadObject(TObject::Class());
         fCont[i] = obj;
         // Null entries keep their slots, so indices survive a round trip, and fLast ends on the
         // last real object.
         if (obj) fLast = i;
      }
      b.CheckByteCount(start, count, TObjArray::Class());
   } else {
      UInt_t cntpos = b.WriteVersion(TObjArray::Class(), kTRUE);
      TObject::Streamer(b);
      fName.Streamer(b);
      // Gaps up to the last object are written as nulls; unused capacity after it is not.
      Int_t nobjects = GetAbsLast() + 1;
      b << nobjects;
      b << fLowerBound;
      // Elements a few places ahead are fetched while the current one is written: those
      // of a large array lie all over memory, and writing one starts at its class.
      const Int_t kAhead = 4;
      for (Int_t i = 0; i < nobjects; i++) {
         if (i + kAhead < nobjects) __builtin_prefetch(fCont[i + kAhead]);
         b.WriteObjectAny(fCont[i], TObject::Class());
      }
      b.SetByteCount(cntpos, kTRUE);
   }
}

void TObjArray::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TObjArray::Class(), parent, "**fCont", &fCont);
   insp.Inspect(TObjArray::Class(), parent, "fLowerBound", &fLowerBound);
   insp.Inspect(TObjArray::Class(), parent, "fLast", &fLast);
   TSeqCollection::ShowMembers(insp, parent);
}

TObjArrayIter::TObjArrayIter(const TObjArray *arr, Bool_t dir)
   : fArray(arr), fCurCursor(0), fCursor(0), fDirection(dir)
{
   Reset();
}

TObjArrayIter::TObjArrayIter(const TObjArrayIter &iter)
   : TIterator(iter), fArray(iter.fArray), fCurCursor(iter.fCurCursor), fCursor(iter.fCursor),
     fDirection(iter.fDirection)
{
}

TIterator &TObjArrayIter::operator=(const TIterator &rhs)
{
   const TObjArrayIter *it = dynamic_cast<const TObjArrayIter *>(&rhs);
   // An iterator of another type leaves this one unchanged. The dereferenced type selects the
   // other overload, so this does not call itself.
   if (it && it != this) *this = *it;
   return *this;
}

TObjArrayIter &TObjArrayIter::operator=(const TObjArrayIter &rhs)
{
   if (this != &rhs) {
      fArray = rhs.fArray;
      fCurCursor = rhs.fCurCursor;
      fCursor = rhs.fCursor;
      fDirection = rhs.fDirection;
   }
   return *this;
}

TObject *TObjArrayIter::Next()
{
   if (!fArray) return nullptr;
   TObject *const *cont = fArray->fCont;
   // The common step: forward onto an occupied slot.
   if (fDirection == kIterForward && fCursor >= 0 && fCursor <= fArray->fLast && cont[fCursor]) {
      fCurCursor = fCursor;
      return cont[fCursor++];
   }
   const Int_t size = fArray->fSize;
   // Every slot past the last object is empty: the walk skips them at once
   // and ends where a slot-by-slot walk would.
   const Int_t last = fArray->GetAbsLast();
   Int_t cursor = fCursor;
   if (fDirection == kIterForward) {
      while (cursor <= last && cont[cursor] == nullptr) cursor++;
      // Past the last object the cursor jumps to the end: with 16 slots and the last object in
      // slot 4, cursor 5 becomes 16 and null is returned.
      if (cursor > last && cursor < size) cursor = size;
      fCurCursor = cursor;
      fCursor = cursor < size ? cursor + 1 : cursor;
      return cursor < size ? cont[cursor] : nullptr;
   }
   // The array may have shrunk since the previous step, so the cursor is brought back into range
   // before any slot is read.
   if (cursor >= size) cursor = size - 1;
   if (cursor > last) cursor = last;
   while (cursor >= 0 && cont[cursor] == nullptr) cursor--;
   fCurCursor = cursor;
   fCursor = cursor >= 0 ? cursor - 1 : cursor;
   return cursor >= 0 ? cont[cursor] : nullptr;
}

void TObjArrayIter::Reset()
{
   // Backward walks start at the top of the capacity; Next then drops straight to the last object.
   if (!fArray) return;
   if (fDirection == kIterForward)
      fCursor = 0;
   else
      fCursor = fArray->Capacity() - 1;
   fCurCursor = fCursor;
}
