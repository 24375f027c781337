#include "PadPrimitives.h"

#include "TBuffer.h"
#include "TPad.h"

#include <algorithm>
#include <cstdint>
#include <typeinfo>

namespace {

inline Long64_t Key(const TObject *obj)
{
   return (Long64_t)(uintptr_t)obj;
}

} // namespace

TPad *PadPrimitives::AsPad(TObject *obj)
{
   if (!obj) return nullptr;
   enum { kNotPad = 1, kPad = 2 };
   thread_local TExMap answers(0);
   const std::type_info *type = &typeid(*obj);
   Long64_t &answer = answers((Long64_t)(uintptr_t)type, (Long64_t)(uintptr_t)type);
   if (!answer) answer = dynamic_cast<TPad *>(obj) ? kPad : kNotPad;
   return answer == kPad ? static_cast<TPad *>(obj) : nullptr;
}

PadPrimitives::PadPrimitives() : fFirstSlot(0), fNextSlot(fSize, -1), fIndexed(0), fStale(kFALSE)
{
}

PadPrimitives::~PadPrimitives()
{
}

// Enters the object of slot into its chain of slots, which stays in ascending order.
void PadPrimitives::Index(Int_t slot)
{
   TObject *obj = fCont[slot];
   if (!obj || slot >= fIndexed) return;
   Long64_t &first = fFirstSlot(Key(obj), Key(obj));
   if (!first || first - 1 > slot) {
      fNextSlot[slot] = first ? (Int_t)(first - 1) : -1;
      first = slot + 1;
   } else {
      Int_t at = (Int_t)(first - 1);
      while (fNextSlot[at] >= 0 && fNextSlot[at] < slot) at = fNextSlot[at];
      fNextSlot[slot] = fNextSlot[at];
      fNextSlot[at] = slot;
   }
   if (TPad *pad = AsPad(obj)) fSubPads.push_back(pad);
}

// Takes the object of slot out of its chain, before the slot changes.
void PadPrimitives::Unindex(Int_t slot)
{
   TObject *obj = fCont[slot];
   if (!obj || slot >= fIndexed) return;
   Long64_t first = fFirstSlot.GetValue(Key(obj), Key(obj));
   if (!first) return;
   Int_t at = (Int_t)(first - 1);
   if (at == slot) {
      if (fNextSlot[slot] >= 0)
         fFirstSlot(Key(obj), Key(obj)) = fNextSlot[slot] + 1;
      else
         fFirstSlot.Remove(Key(obj), Key(obj));
   } else {
      while (at >= 0 && fNextSlot[at] != slot) at = fNextSlot[at];
      if (at >= 0) fNextSlot[at] = fNextSlot[slot];
   }
   fNextSlot[slot] = -1;
   auto pad = std::find(fSubPads.rbegin(), fSubPads.rend(), obj);
   if (pad != fSubPads.rend()) fSubPads.erase(std::next(pad).base());
}

void PadPrimitives::ForgetAll()
{
   fFirstSlot.Delete();
   if ((Int_t)fNextSlot.size() == fSize)
      std::fill_n(fNextSlot.begin(), std::min(fIndexed, fSize), -1);
   else
      fNextSlot.assign(fSize, -1);
   fSubPads.clear();
   fIndexed = 0;
   fStale = kFALSE;
}

// Extends the index over every slot, after building it anew if it is stale.
void PadPrimitives::CatchUp() const
{
   auto *self = const_cast<PadPrimitives *>(this);
   if (fStale) self->ForgetAll();
   const Int_t end = GetAbsLast() + 1;
   if (end > fIndexed) self->fFirstSlot.Expand(2 * (fFirstSlot.GetSize() + end - fIndexed));
   while (fIndexed < end) self->Index(self->fIndexed++);
}

// An index that points at a slot not holding obj was missed by a change: built anew.
Int_t PadPrimitives::LowestSlot(const TObject *obj) const
{
   if (!obj) return -1;
   CatchUp();
   Int_t slot = (Int_t)fFirstSlot.GetValue(Key(obj), Key(obj)) - 1;
   if (slot >= 0 && fCont[slot] != obj) {
      const_cast<PadPrimitives *>(this)->fStale = kTRUE;
      CatchUp();
      slot = (Int_t)fFirstSlot.GetValue(Key(obj), Key(obj)) - 1;
   }
   return slot;
}

void PadPrimitives::RemoveAll(const TObject *obj)
{
   for (Int_t slot = LowestSlot(obj); slot >= 0; slot = LowestSlot(obj)) RemoveAt(slot + fLowerBound);
}

const std::vector<TPad *> &PadPrimitives::GetSubPads() const
{
   CatchUp();
   return fSubPads;
}

void PadPrimitives::AddFirst(TObject *obj)
{
   if (fSize <= 0) Expand(GrowBy(fSize));
   AddAt(obj, fLowerBound);
}

void PadPrimitives::AddLast(TObject *obj)
{
   AddAtAndExpand(obj, GetAbsLast() + 1 + fLowerBound);
}

void PadPrimitives::AddAt(TObject *obj, Int_t idx)
{
   if (!BoundsOk("AddAt", idx)) return;
   const Int_t slot = idx - fLowerBound;
   if (fStale) ForgetAll();
   Unindex(slot);
   TObjArray::AddAt(obj, idx);
   Index(slot);
}

void PadPrimitives::Clear(Option_t *option)
{
   if (IsOwner()) {
      Delete(option);
      return;
   }
   // Stale rather than emptied: TObjArray's assignment refills the slots after a Clear.
   TObjArray::Clear(option);
   fStale = kTRUE;
}

void PadPrimitives::Compress()
{
   TObjArray::Compress();
   fStale = kTRUE;
}

// Each object leaves its slot before it is deleted, so that whatever its deletion
// removes from the pad finds the index as the slots are.
void PadPrimitives::Delete(Option_t *)
{
   for (Int_t slot = 0; slot <= GetAbsLast(); slot++) {
      if (!fCont[slot]) continue;
      TObject *obj = RemoveAt(slot + fLowerBound);
      delete obj;
   }
   ForgetAll();
   fLast = -1;
}

void PadPrimitives::Expand(Int_t newSize)
{
   if (newSize < 0) {
      TObjArray::Expand(newSize); // refused, with the array's message
      return;
   }
   if (newSize < fSize) fStale = kTRUE;
   TObjArray::Expand(newSize);
   fNextSlot.resize(fSize, -1);
}

Int_t PadPrimitives::IndexOf(const TObject *obj) const
{
   return LowestSlot(obj) + fLowerBound;
}

TObject *PadPrimitives::Remove(TObject *obj)
{
   const Int_t slot = LowestSlot(obj);
   return slot < 0 ? nullptr : RemoveAt(slot + fLowerBound);
}

TObject *PadPrimitives::RemoveAt(Int_t idx)
{
   if (!BoundsOk("RemoveAt", idx)) return nullptr;
   if (fStale) ForgetAll();
   Unindex(idx - fLowerBound);
   return TObjArray::RemoveAt(idx);
}

TObject *&PadPrimitives::operator[](Int_t i)
{
   fStale = kTRUE; // the caller may store through the reference
   return TObjArray::operator[](i);
}

void PadPrimitives::Streamer(TBuffer &b)
{
   TObjArray::Streamer(b);
   if (b.IsReading()) fStale = kTRUE; // the slots were filled directly
}
