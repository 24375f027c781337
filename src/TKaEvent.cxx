/*
 * Holds an event's header words and an owned list of detector families, and hands event-wide work
 * such as pedestals, hit filling, clearing and drawing to the families in turn. The first
 * AddFamily creates the list, so a null list simply means no families yet. Lookups and walks share
 * the one iterator fFamilyIterator: work done on a family during a walk must not call GetFamily or
 * start another walk on the same event, or the outer walk loses its place.
 */
#include "TKaEvent.h"

#include "KaOwnedList.h"
#include "TKaDetFamily.h"

#include "TBuffer.h"
#include "TCanvas.h"
#include "TMemberInspector.h"
#include "TView.h"

#include <iostream>

ClassImp(TKaEvent)

TKaEvent::TKaEvent()
   : fFamilyList(nullptr), fFamilyIterator(nullptr), fSoftware(0), fEvent(0), fRun(0), fDate(0),
     fTime(0), fDataType(TKaEvent_t(0))
{
}

// A copy carries the header words only: the families belong to the original.
TKaEvent::TKaEvent(const TKaEvent &event)
   : TNamed(event), fFamilyList(nullptr), fFamilyIterator(nullptr), fSoftware(event.fSoftware),
     fEvent(event.fEvent), fRun(event.fRun), fDate(event.fDate), fTime(event.fTime),
     fDataType(event.fDataType)
{
}

TKaEvent::~TKaEvent()
{
   KaOwnedList::DeleteAll(fFamilyList, fFamilyIterator);
}

void TKaEvent::ResetFamilyIterator()
{
   KaOwnedList::ResetIterator(fFamilyList, fFamilyIterator);
}

void TKaEvent::SetupFamilyIterator(Bool_t dir)
{
   KaOwnedList::SetupIterator(fFamilyList, fFamilyIterator, dir);
}

TKaDetFamily *TKaEvent::GetNextFamily()
{
   return static_cast<TKaDetFamily *>(KaOwnedList::Next(fFamilyList, fFamilyIterator));
}

// The ID is matched against GetDetTypeID, not GetID. The search moves the shared iterator.
TKaDetFamily *TKaEvent::GetFamily(Int_t ID)
{
   if (!fFamilyList) return nullptr;
   return KaOwnedList::Find(this, &TKaEvent::ResetFamilyIterator, &TKaEvent::GetNextFamily,
                            [ID](TKaDetFamily *f) { return f->GetDetTypeID() == ID; });
}

Int_t TKaEvent::GetNFamily()
{
   return KaOwnedList::Count(fFamilyList);
}

Int_t TKaEvent::GetNFamilyMembers(Int_t TypeID)
{
   TKaDetFamily *family = GetFamily(TypeID);
   return family ? family->GetNDetectors() : 0;
}

void TKaEvent::AddFamily(TKaDetFamily *family)
{
   if (!family) return;
   if (!fFamilyList) fFamilyList = new TObjArray(16, 0);
   // One family per type: with type 3 in the list, a second type 3 is refused, gets no event
   // pointer and remains the caller's to delete.
   if (GetFamily(family->GetDetTypeID())) {
      std::cerr << "Adding Family that already exists" << std::endl;
      return;
   }
   KaOwnedList::Append(fFamilyList, family);
   family->SetEvent(this);
}

Int_t TKaEvent::DropFamily(TKaDetFamily *family)
{
   return KaOwnedList::Drop(fFamilyList, family);
}

Int_t TKaEvent::DropFamily(Int_t ID)
{
   TKaDetFamily *family = GetFamily(ID);
   // An unknown type, or an event without a list, gives -1.
   return family ? DropFamily(family) : -1;
}

namespace {

template <class Operation>
void ForEachFamily(TKaEvent *event, Operation op)
{
   KaOwnedList::Walk(event, &TKaEvent::ResetFamilyIterator, &TKaEvent::GetNextFamily, op);
}

void OpenView(const char *name, const char *title)
{
   TCanvas *canvas = new TCanvas(name, title, 700, 700);
   canvas->Draw("");
   // The view attaches itself to the current pad, so the canvas has to exist first.
   TView *view = new TView(1);
   view->SetRange(-50, -50, -10, 50, 50, 10);
}

} // namespace

void TKaEvent::DropAllHits()
{
   ForEachFamily(this, [](TKaDetFamily *f) { f->DropAllHits(); });
}

// A detector's FillData appends to the hits it already has, so DropAllHits belongs between events.
// It also resets raw values to -1 and must therefore run before new ones are loaded.
void TKaEvent::FillData()
{
   ForEachFamily(this, [](TKaDetFamily *f) { f->FillData(); });
}

void TKaEvent::CalcPed()
{
   ForEachFamily(this, [](TKaDetFamily *f) { f->CalcPed(); });
}

// Each detector keeps a running mean: after 3 events with pedestal 10, a raw value of 14 gives (3
// * 10 + 14) / 4 = 11.
void TKaEvent::AddPed()
{
   ForEachFamily(this, [](TKaDetFamily *f) { f->AddPed(); });
}

Bool_t TKaEvent::Draw(Int_t color)
{
   OpenView("c1", "Everything");
   ForEachFamily(this, [color](TKaDetFamily *f) {
      std::cout << "Drawing Family # " << f->GetID() << std::endl;
      f->Draw(color);
   });
   return kTRUE;
}

Bool_t TKaEvent::DrawPoint(Int_t color)
{
   OpenView("c2", "Everything Point");
   ForEachFamily(this, [color](TKaDetFamily *f) {
      std::cout << "Drawing Family # " << f->GetID() << std::endl;
      f->DrawPoint(color);
   });
   return kTRUE;
}

void TKaEvent::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      b.ReadVersion();
      TNamed::Streamer(b);
      // The families read replace the ones this event owned.
      KaOwnedList::DeleteAll(fFamilyList, fFamilyIterator);
      b >> fFamilyList;
      b.ClaimList(fFamilyList, TKaDetFamily::Class());
      // The enum travels as an Int_t, matching the cast on writing; the read order must mirror the
      // write order below, list first.
      Int_t dataType = 0;
      b >> fSoftware >> fEvent >> fRun >> fDate >> fTime >> dataType;
      fDataType = TKaEvent_t(dataType);
   } else {
      b.WriteVersion(TKaEvent::Class());
      TNamed::Streamer(b);
      b.WriteObject(fFamilyList);
      b << fSoftware << fEvent << fRun << fDate << fTime << Int_t(fDataType);
   }
}

void TKaEvent::ShowMembers(TMemberInspector &insp, char *parent)
{
   TClass *cl = TKaEvent::Class();
   insp.Inspect(cl, parent, "*fFamilyList", &fFamilyList);
   insp.Inspect(cl, parent, "*fFamilyIterator", &fFamilyIterator);
   insp.Inspect(cl, parent, "fSoftware", &fSoftware);
   insp.Inspect(cl, parent, "fEvent", &fEvent);
   insp.Inspect(cl, parent, "fRun", &fRun);
   insp.Inspect(cl, parent, "fDate", &fDate);
   insp.Inspect(cl, parent, "fTime", &fTime);
   insp.Inspect(cl, parent, "fDataType", &fDataType);
   TNamed::ShowMembers(insp, parent);
}
