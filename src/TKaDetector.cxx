#include "TKaDetector.h"

#include "KaFastPaths.h"
#include "KaLimits.h"
#include "KaOwnedList.h"
#include "KaSizedArray.h"
#include "KaSpareLists.h"
#include "TKaDetHit.h"
#include "TKaEvent.h"
#include "TKaPad.h"

#include "TBuffer.h"
#include "TMemberInspector.h"
#include "TObjArray.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <iostream>
#include <limits>


ClassImp(TKaDetector)

namespace {

template <class Operation>
void ForEachPad(TKaDetector *det, Operation op)
{
   KaOwnedList::Walk(det, &TKaDetector::ResetPadIterator, &TKaDetector::GetNextPad, op);
}

// Channels 0 .. n-1 of a loop over array a: never past its end.
template <class T>
Int_t ChannelsIn(const T *a, Int_t nchannels)
{
   return std::min(nchannels, KaSizedArray::Length(a));
}

// Removes and deletes every hit whose pad is about to leave the pad table.
template <class Leaving>
void DropHitsOnPads(TKaDetector *det, Leaving leaving)
{
   TObjArray *hits = det->GetDetHitList();
   if (!hits) return;
   for (Int_t i = hits->LowerBound(); i <= hits->GetLast(); i++) {
      TKaDetHit *hit = static_cast<TKaDetHit *>(hits->At(i));
      if (hit && hit->GetPad() && leaving(hit->GetPad())) delete hits->RemoveAt(i);
   }
}

// The id just below a table starting at lowid (lowid itself when there is
// none below it).
Int_t BelowTable(Int_t lowid)
{
   return lowid > INT_MIN ? lowid - 1 : lowid;
}

// Whether slot id of the table holds pad; an id outside the table is no
// error here.
Bool_t Holds(TObjArray *pads, Int_t id, TKaPad *pad)
{
   const Long64_t offset = (Long64_t)id - pads->LowerBound();
   return offset >= 0 && offset <= pads->GetAbsLast() && pads->UncheckedAt(id) == pad;
}

// Finds the slot that holds pad: at the pad's own id first, then (unless
// searchAll is false) in every slot, for a pad whose id was changed after it
// was stored.
Bool_t FindSlot(TObjArray *pads, TKaPad *pad, Int_t &slot, Bool_t searchAll = kTRUE)
{
   slot = pad->GetID();
   if (Holds(pads, slot, pad)) return kTRUE;
   if (!searchAll) return kFALSE;
   for (Int_t offset = 0; offset <= pads->GetAbsLast(); offset++) {
      slot = pads->LowerBound() + offset;
      if (pads->UncheckedAt(slot) == pad) return kTRUE;
   }
   return kFALSE;
}

Bool_t InTable(TObjArray *pads, TKaPad *pad)
{
   Int_t slot;
   return FindSlot(pads, pad, slot);
}

// Whether a detector may have size channels; if not, says so for method.
Bool_t WithinChannelLimit(const TKaDetector *det, const char *method, Int_t size)
{
   if (size <= KaLimits::kMaxChannels) return kTRUE;
   det->Error(method, "%d channels requested, a detector has at most %d", size, KaLimits::kMaxChannels);
   return kFALSE;
}

// A hit read belongs to the detector whose list holds it and points at one of that
// detector's pads (or at none). A stream that says otherwise is corrupted: the hit is
// made to say so too (its detector, no pad) and the buffer reports the fault.
void CheckHitsRead(TKaDetector *det, TBuffer &b)
{
   TObjArray *hits = det->GetDetHitList();
   if (!hits) return;
   for (Int_t slot = 0; slot <= hits->GetAbsLast(); slot++) {
      auto *hit = static_cast<TKaDetHit *>(hits->UncheckedAt(hits->LowerBound() + slot));
      if (!hit) continue;
      const Bool_t ownDetector = !hit->GetDetector() || hit->GetDetector() == det;
      const Bool_t ownPad = !hit->GetPad() || (det->GetPadList() && InTable(det->GetPadList(), hit->GetPad()));
      if (ownDetector && ownPad) continue;
      if (b.CheckRead(0))
         det->Error("Streamer", "hit %d points to a %s of another detector, I/O buffer corrupted", hit->GetID(),
                    ownPad ? "detector" : "pad");
      b.CheckRead(-1);
      hit->SetDetector(det);
      if (!ownPad) hit->SetPad(nullptr);
   }
}

// Counts do not wrap around.
void Raise(Int_t &count)
{
   if (count < INT_MAX) count++;
}

// How far a channel's raw value lies above its pedestal plus cut; a hit
// when greater than 0.
inline Double_t Excess(Short_t raw, Float_t ped, Float_t cut)
{
   return Double_t(raw) - ped - cut;
}

// A cheaper test that every channel with a hit passes: raw - ped in float
// reaches the cut. (A hit needs raw - ped > cut exactly, and rounding to
// float keeps the difference at or above the float cut.) Only channels that
// pass are tested exactly.
//
// The threshold of the screen is the cut, or 0 for a cut below the smallest
// normal float, where a flush of tiny differences to zero could hide a hit.
inline Float_t ScreenThreshold(Float_t cut)
{
   return cut > 0 && cut < FLT_MIN ? 0.0f : cut;
}

// The hit of channel i, whose value lies x above pedestal plus cut: made
// when the channel has an active pad.
void AddHitAbove(TKaDetector *det, Int_t i, Int_t lowid, Double_t x, Float_t cut)
{
   TKaPad *pad = det->GetPad(i + lowid);
   if (!pad) {
      std::cerr << "Pad not found for id #" << i + lowid << std::endl;
      return;
   }
   if (!pad->IsActive()) {
      std::cerr << "Pad not active, data point skipped" << std::endl;
      return;
   }
   TKaDetHit *hit = new TKaDetHit();
   hit->SetPad(pad);
   hit->SetValue(Float_t(x) + cut);
   hit->SetID(i);
   hit->SetDetector(det);
   det->AddDetHit(hit);
}

} // namespace

TKaDetector::TKaDetector()
   : fDetID(0), fDetTypeID(0), fHitIDMin(0), fHitIDMax(0), fXcent(0.0), fYcent(0.0), fZcent(0.0),
     fThX(90.0), fThY(90.0), fThZ(0.0), fPhX(0.0), fPhY(90.0), fPhZ(0.0), fRaw(nullptr), fPed(nullptr),
     fCut(10.0), fFrac(0.01), fDetHitList(nullptr), fPadList(nullptr), fDetHitIterator(nullptr),
     fPadIterator(nullptr), fEventPointer(nullptr), fNPedEvent(0)
{
}

// A copy carries the placement, tuning and channel values; pads and hits
// stay with the original.
TKaDetector::TKaDetector(const TKaDetector &det)
   : TNamed(det), fDetID(det.fDetID), fDetTypeID(det.fDetTypeID), fHitIDMin(det.fHitIDMin),
     fHitIDMax(det.fHitIDMax), fXcent(det.fXcent), fYcent(det.fYcent), fZcent(det.fZcent),
     fThX(det.fThX), fThY(det.fThY), fThZ(det.fThZ), fPhX(det.fPhX), fPhY(det.fPhY), fPhZ(det.fPhZ),
     fRaw(KaSizedArray::Clone(det.fRaw)), fPed(KaSizedArray::Clone(det.fPed)), fCut(det.fCut),
     fFrac(det.fFrac), fDetHitList(nullptr), fPadList(nullptr), fDetHitIterator(nullptr),
     fPadIterator(nullptr), fEventPointer(det.fEventPointer), fNPedEvent(det.fNPedEvent)
{
}

TKaDetector::~TKaDetector()
{
   KaOwnedList::DeleteAll(fDetHitList, fDetHitIterator);
   KaOwnedList::DeleteAll(fPadList, fPadIterator);
   KaSizedArray::Delete(fRaw);
   KaSizedArray::Delete(fPed);
}

// ---- set-up of the containers

// A size beyond the channel limit is refused, and the detector left as it was.
void TKaDetector::SetupPadList(Int_t size, Int_t lowid)
{
   if (!WithinChannelLimit(this, "SetupPadList", size)) return;
   if (fPadList) DeletePads();
   fPadList = new TObjArray(size, lowid);
}

void TKaDetector::SetupRawData(Int_t size)
{
   if (!WithinChannelLimit(this, "SetupRawData", size)) return;
   if (fRaw) {
      KaSizedArray::Delete(fRaw);
      std::cerr << "Raw Data Already setup" << std::endl;
   }
   fRaw = KaSizedArray::New<Short_t>(size, -1);
   if (!fRaw && size != 0) Error("SetupRawData", "no room for %d channels", size);
}

void TKaDetector::SetupPedData(Int_t size)
{
   if (!WithinChannelLimit(this, "SetupPedData", size)) return;
   if (fPed) {
      std::cerr << "pedestal Data Already setup" << std::endl;
      KaSizedArray::Delete(fPed);
   }
   fPed = KaSizedArray::New<Float_t>(size, 0.0f);
   if (!fPed && size != 0) Error("SetupPedData", "no room for %d channels", size);
}

void TKaDetector::SetupAllData(Int_t size, Int_t lowid)
{
   if (!WithinChannelLimit(this, "SetupAllData", size)) return;
   SetupPadList(size, lowid);
   SetupRawData(size);
   SetupPedData(size);
}

// ---- pads

void TKaDetector::AddPad(TKaPad *pad, Int_t id)
{
   if (!fPadList) {
      std::cerr << "Pad list not initialized" << std::endl;
      SetupPadList(1, id);
   }
   const Int_t lowid = fPadList->LowerBound();
   if (id < lowid) {
      fPadList->AddAtAndExpand(pad, id); // refused, with the table's own message
      if (pad) pad->SetID(BelowTable(lowid));
      return;
   }
   if ((Long64_t)id - lowid >= KaLimits::kMaxChannels) {
      Error("AddPad", "pad id %d lies beyond the %d channels of a detector from id %d", id, KaLimits::kMaxChannels,
            lowid);
      if (pad) pad->SetID(BelowTable(lowid));
      return;
   }
   // The detector owns its pads: a pad moved to another id leaves its old
   // slot, and a different pad it replaces is dropped with its hits.
   Int_t oldSlot;
   if (pad && FindSlot(fPadList, pad, oldSlot, kFALSE) && oldSlot != id) fPadList->RemoveAt(oldSlot);
   if ((Long64_t)id - lowid <= fPadList->GetAbsLast()) {
      TKaPad *replaced = static_cast<TKaPad *>(fPadList->UncheckedAt(id));
      if (replaced && replaced != pad) DropPad(replaced);
   }
   fPadList->AddAtAndExpand(pad, id);
   // A table that cannot grow that far refuses the pad, which stays the caller's.
   if (pad) pad->SetID(Holds(fPadList, id, pad) ? id : BelowTable(lowid));
}

TKaPad *TKaDetector::GetPad(Int_t ID)
{
   return fPadList ? static_cast<TKaPad *>(fPadList->At(ID)) : nullptr;
}

Int_t TKaDetector::GetNPads()
{
   return GetNChannels();
}

Int_t TKaDetector::GetNChannels()
{
   return fPadList ? fPadList->GetAbsLast() + 1 : 0;
}

// Without a pad table the range is empty: low id 0, high id -1.
Int_t TKaDetector::GetHitIDMin()
{
   return fPadList ? fPadList->LowerBound() : 0;
}

Int_t TKaDetector::GetHitIDMax()
{
   if (!fPadList) return -1;
   const Int_t last = fPadList->GetAbsLast();
   return last < 0 ? BelowTable(fPadList->LowerBound()) : fPadList->LowerBound() + last;
}

void TKaDetector::ResetPadIterator()
{
   KaOwnedList::ResetIterator(fPadList, fPadIterator);
}

void TKaDetector::SetupPadIterator(Bool_t dir)
{
   KaOwnedList::SetupIterator(fPadList, fPadIterator, dir);
}

TKaPad *TKaDetector::GetNextPad()
{
   return static_cast<TKaPad *>(KaOwnedList::NextSettingUp(this, fPadList, fPadIterator, &TKaDetector::SetupPadIterator,
                                                           &TKaDetector::ResetPadIterator));
}

Int_t TKaDetector::DropPad(TKaPad *Pad)
{
   if (!Pad) return 0;
   Int_t slot;
   if (!fPadList || !FindSlot(fPadList, Pad, slot)) return -1;
   DropHitsOnPads(this, [Pad](TKaPad *p) { return p == Pad; });
   delete fPadList->RemoveAt(slot);
   return 0;
}

Int_t TKaDetector::DropPad(Int_t ID)
{
   TKaPad *pad = GetPad(ID);
   return pad ? DropPad(pad) : -1;
}

void TKaDetector::DeletePads()
{
   TObjArray *pads = fPadList;
   if (pads) DropHitsOnPads(this, [pads](TKaPad *p) { return InTable(pads, p); });
   KaOwnedList::DeleteAll(fPadList, fPadIterator);
}

// ---- hits

void TKaDetector::AddDetHit(TKaDetHit *Hit)
{
   if (!Hit) return;
   if (!fDetHitList) fDetHitList = KaSpareLists::Take();
   fDetHitList->AddLast(Hit);
}

TKaDetHit *TKaDetector::GetDetHit(Int_t ID)
{
   if (!fDetHitList) return nullptr;
   return KaOwnedList::Find(this, &TKaDetector::ResetDetHitIterator, &TKaDetector::GetNextDetHit,
                            [ID](TKaDetHit *h) { return h->GetID() == ID; });
}

Int_t TKaDetector::GetNDetHits()
{
   return KaOwnedList::Count(fDetHitList);
}

void TKaDetector::ResetDetHitIterator()
{
   KaOwnedList::ResetIterator(fDetHitList, fDetHitIterator);
}

void TKaDetector::SetupDetHitIterator(Bool_t dir)
{
   KaOwnedList::SetupIterator(fDetHitList, fDetHitIterator, dir);
}

TKaDetHit *TKaDetector::GetNextDetHit()
{
   return static_cast<TKaDetHit *>(KaOwnedList::NextSettingUp(this, fDetHitList, fDetHitIterator,
                                                              &TKaDetector::SetupDetHitIterator,
                                                              &TKaDetector::ResetDetHitIterator));
}

Int_t TKaDetector::DropDetHit(TKaDetHit *Hit)
{
   return KaOwnedList::Drop(fDetHitList, Hit);
}

Int_t TKaDetector::DropDetHit(Int_t ID)
{
   TKaDetHit *hit = GetDetHit(ID);
   return hit ? DropDetHit(hit) : -1;
}

void TKaDetector::DeleteDetHits()
{
   KaOwnedList::DeleteAll(fDetHitList, fDetHitIterator, KaSpareLists::Give);
}

void TKaDetector::DropAllHits()
{
   if (fDetHitList) DeleteDetHits();
   if (fRaw) std::fill_n(fRaw, ChannelsIn(fRaw, GetNChannels()), Short_t(-1));
}

// ---- channel values

Short_t TKaDetector::GetRaw(Int_t ID)
{
   if ((UInt_t)ID < (UInt_t)KaSizedArray::Length(fRaw)) return fRaw[ID];
   Error("GetRaw", "channel %d out of range", ID);
   return -1;
}

Float_t TKaDetector::GetPed(Int_t ID)
{
   if ((UInt_t)ID < (UInt_t)KaSizedArray::Length(fPed)) return fPed[ID];
   Error("GetPed", "channel %d out of range", ID);
   return 0.0f;
}

void TKaDetector::SetRaw(Int_t ID, Short_t x)
{
   if ((UInt_t)ID < (UInt_t)KaSizedArray::Length(fRaw))
      fRaw[ID] = x;
   else
      Error("SetRaw", "channel %d out of range", ID);
}

void TKaDetector::SetPed(Int_t ID, Float_t x)
{
   if ((UInt_t)ID < (UInt_t)KaSizedArray::Length(fPed))
      fPed[ID] = x;
   else
      Error("SetPed", "channel %d out of range", ID);
}

void TKaDetector::SetRawData(Short_t *x)
{
   if (!fRaw) {
      std::cerr << "No place to store data" << std::endl;
      return;
   }
   if (x) std::copy_n(x, ChannelsIn(fRaw, GetNChannels()), fRaw);
}

void TKaDetector::SetPedData(Float_t *x)
{
   if (!fPed) {
      std::cerr << "No place to store pedestals" << std::endl;
      return;
   }
   if (x) std::copy_n(x, ChannelsIn(fPed, GetNChannels()), fPed);
}

// ---- pedestals and hits

void TKaDetector::AddPed()
{
   if (fRaw && fPed) {
      // A negative count from a file weighs as no event at all.
      const Double_t n = fNPedEvent > 0 ? fNPedEvent : 0;
      const Int_t nchan = ChannelsIn(fPed, ChannelsIn(fRaw, GetNChannels()));
      for (Int_t i = 0; i < nchan; i++) fPed[i] = Float_t((n * fPed[i] + fRaw[i]) / (n + 1));
   }
   Raise(fNPedEvent);
}

void TKaDetector::CalcPed()
{
   Raise(fNPedEvent);
   const Int_t n = fNPedEvent;
   if (fRaw && fPed) {
      const Int_t nchan = ChannelsIn(fPed, ChannelsIn(fRaw, GetNChannels()));
      if (!(fFrac > 0) || n < 2) {
         for (Int_t i = 0; i < nchan; i++) fPed[i] = fRaw[i];
      } else {
         const Double_t inverse = 1.0 / n;
         const Float_t f = inverse > fFrac ? Float_t(inverse) : fFrac;
         const Float_t onePlusF = 1 + f;
         for (Int_t i = 0; i < nchan; i++)
            fPed[i] = Float_t((Double_t(fPed[i]) + Double_t(f) * fRaw[i]) / onePlusF);
      }
   }
   Raise(fNPedEvent);
}

void TKaDetector::ZeroPed()
{
   if (fPed) std::fill_n(fPed, ChannelsIn(fPed, GetNChannels()), 0.0f);
}

void TKaDetector::FillData()
{
   if (!fRaw || !fPed) {
      std::cerr << "Data storage not set up" << std::endl;
      return;
   }
   const Short_t *raw = fRaw;
   const Float_t *ped = fPed;
   const Float_t cut = fCut;
   const Int_t nchan = ChannelsIn(ped, ChannelsIn(raw, GetNChannels()));
   const Int_t lowid = GetHitIDMin();
   const Float_t threshold = ScreenThreshold(cut);
   const auto testChannel = [&](Int_t i) {
      const Double_t x = Excess(raw[i], ped[i], cut);
      if (x > 0) AddHitAbove(this, i, lowid, x, cut);
   };
   // Whole blocks are screened in vector code.
   using KaFastPaths::kScanBlock;
   const KaFastPaths::BlockScreen nextScreenedBlock = KaFastPaths::Current().fScreen;
   const Int_t wholeBlocksEnd = nchan - nchan % kScanBlock;
   UInt_t mask;
   for (Int_t start = nextScreenedBlock(raw, ped, threshold, 0, wholeBlocksEnd, mask); start < wholeBlocksEnd;
        start = nextScreenedBlock(raw, ped, threshold, start + kScanBlock, wholeBlocksEnd, mask))
      for (; mask; mask &= mask - 1) testChannel(start + __builtin_ctz(mask));
   // The channels past them as one more block, filled up with channels that
   // never pass (a NaN pedestal fails every comparison).
   const Int_t rest = nchan - wholeBlocksEnd;
   if (rest > 0) {
      Short_t rawRest[kScanBlock] = {};
      Float_t pedRest[kScanBlock];
      std::copy_n(raw + wholeBlocksEnd, rest, rawRest);
      std::copy_n(ped + wholeBlocksEnd, rest, pedRest);
      std::fill(pedRest + rest, pedRest + kScanBlock, std::numeric_limits<Float_t>::quiet_NaN());
      nextScreenedBlock(rawRest, pedRest, threshold, 0, kScanBlock, mask);
      for (; mask; mask &= mask - 1) testChannel(wholeBlocksEnd + __builtin_ctz(mask));
   }
}

// ---- drawing

Bool_t TKaDetector::Draw(Int_t color)
{
   ForEachPad(this, [color](TKaPad *p) { p->Draw(color); });
   return kTRUE;
}

Bool_t TKaDetector::DrawPoint(Int_t color)
{
   ForEachPad(this, [color](TKaPad *p) { p->DrawPoint(color); });
   return kTRUE;
}

// ---- streaming

void TKaDetector::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      b.ReadVersion();
      TNamed::Streamer(b);
      b >> fDetID >> fDetTypeID >> fHitIDMin >> fHitIDMax;
      b >> fXcent >> fYcent >> fZcent >> fThX >> fThY >> fThZ >> fPhX >> fPhY >> fPhZ;
      b >> fCut >> fFrac;
      // The lists read replace the ones this detector owned.
      DeleteDetHits();
      DeletePads();
      b >> fDetHitList;
      b >> fPadList;
      b.ClaimList(fDetHitList, TKaDetHit::Class());
      b.ClaimList(fPadList, TKaPad::Class());
      CheckHitsRead(this, b);
      b >> fEventPointer;
      b >> fNPedEvent;
   } else {
      b.WriteVersion(TKaDetector::Class());
      TNamed::Streamer(b);
      b << fDetID << fDetTypeID << fHitIDMin << fHitIDMax;
      b << fXcent << fYcent << fZcent << fThX << fThY << fThZ << fPhX << fPhY << fPhZ;
      b << fCut << fFrac;
      b.WriteObject(fDetHitList);
      b.WriteObject(fPadList);
      b.WriteObject(fEventPointer);
      b << fNPedEvent;
   }
}

void TKaDetector::ShowMembers(TMemberInspector &insp, char *parent)
{
   TClass *cl = TKaDetector::Class();
   insp.Inspect(cl, parent, "fDetID", &fDetID);
   insp.Inspect(cl, parent, "fDetTypeID", &fDetTypeID);
   insp.Inspect(cl, parent, "fHitIDMin", &fHitIDMin);
   insp.Inspect(cl, parent, "fHitIDMax", &fHitIDMax);
   insp.Inspect(cl, parent, "fXcent", &fXcent);
   insp.Inspect(cl, parent, "fYcent", &fYcent);
   insp.Inspect(cl, parent, "fZcent", &fZcent);
   insp.Inspect(cl, parent, "fThX", &fThX);
   insp.Inspect(cl, parent, "fThY", &fThY);
   insp.Inspect(cl, parent, "fThZ", &fThZ);
   insp.Inspect(cl, parent, "fPhX", &fPhX);
   insp.Inspect(cl, parent, "fPhY", &fPhY);
   insp.Inspect(cl, parent, "fPhZ", &fPhZ);
   insp.Inspect(cl, parent, "*fRaw", &fRaw);
   insp.Inspect(cl, parent, "*fPed", &fPed);
   insp.Inspect(cl, parent, "fCut", &fCut);
   insp.Inspect(cl, parent, "fFrac", &fFrac);
   insp.Inspect(cl, parent, "*fDetHitList", &fDetHitList);
   insp.Inspect(cl, parent, "*fPadList", &fPadList);
   insp.Inspect(cl, parent, "*fDetHitIterator", &fDetHitIterator);
   insp.Inspect(cl, parent, "*fPadIterator", &fPadIterator);
   insp.Inspect(cl, parent, "*fEventPointer", &fEventPointer);
   insp.Inspect(cl, parent, "fNPedEvent", &fNPedEvent);
   TNamed::ShowMembers(insp, parent);
}
