/*
 * Owns a list of detectors, passes operations on to each of them, keeps their pedestals in text
 * files and streams the family. The list appears with the first added detector; without one the
 * family behaves as empty. Walks and lookups by ID share the single iterator fDetectorIterator, so
 * starting one inside another disturbs the outer one. Pedestal files carry no detector IDs: blocks
 * are matched by walk order alone, so a file must be read with the same detectors, pad counts and
 * iterator direction as it was written.
 */
#include "TKaDetFamily.h"

#include "KaDescriptionFile.h"
#include "KaOwnedList.h"
#include "KaSizedArray.h"
#include "TKaDetector.h"
#include "TKaEvent.h"

#include "TBuffer.h"
#include "TMemberInspector.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

ClassImp(TKaDetFamily)

namespace {

// op must not call GetDetector or start another walk on this family, as either would move the
// iterator this loop depends on.
template <class Operation>
void ForEachDetector(TKaDetFamily *family, Operation op)
{
   KaOwnedList::Walk(family, &TKaDetFamily::ResetDetectorIterator, &TKaDetFamily::GetNextDetector, op);
}

// Number of channels of det that have pedestal storage.
Int_t PedestalChannels(TKaDetector *det)
{
   // Reads the length stored in front of the array, so the pedestal array must come from
   // KaSizedArray::New; a null one counts as 0 channels.
   return KaSizedArray::Length(det->GetPedData());
}

} // namespace

TKaDetFamily::TKaDetFamily()
   : fID(0), fDetTypeID(0), fEvent(nullptr), fDetectorList(nullptr), fDetectorIterator(nullptr)
{
}

// A copy carries the IDs only: the detectors belong to the original, and the
// copy is in no event.
TKaDetFamily::TKaDetFamily(const TKaDetFamily &fam)
   : TNamed(fam), fID(fam.fID), fDetTypeID(fam.fDetTypeID), fEvent(nullptr), fDetectorList(nullptr),
     fDetectorIterator(nullptr)
{
}

TKaDetFamily::~TKaDetFamily()
{
   // Deletes the detectors along with the list; fEvent is left alone.
   KaOwnedList::DeleteAll(fDetectorList, fDetectorIterator);
}

void TKaDetFamily::ResetDetectorIterator()
{
   KaOwnedList::ResetIterator(fDetectorList, fDetectorIterator);
}

void TKaDetFamily::SetupDetectorIterator(Bool_t dir)
{
   // The direction outlasts a reset: after a backward set-up, later walks, lookups and pedestal
   // files run backward too, until the next set-up.
   KaOwnedList::SetupIterator(fDetectorList, fDetectorIterator, dir);
}

TKaDetector *TKaDetFamily::GetNextDetector()
{
   return static_cast<TKaDetector *>(KaOwnedList::NextSettingUp(this, fDetectorList, fDetectorIterator,
                                                                &TKaDetFamily::SetupDetectorIterator,
                                                                &TKaDetFamily::ResetDetectorIterator));
}

TKaDetector *TKaDetFamily::GetDetector(Int_t ID)
{
   if (!fDetectorList) return nullptr;
   // Leaves the shared iterator just behind the match, or at the end if there is none. Of two
   // detectors with the same ID, the first in the walk's direction is found.
   return KaOwnedList::Find(this, &TKaDetFamily::ResetDetectorIterator, &TKaDetFamily::GetNextDetector,
                            [ID](TKaDetector *d) { return d->GetDetID() == ID; });
}

Int_t TKaDetFamily::GetNDetectors()
{
   // Counts occupied slots only, so the gap left by a dropped detector is not included.
   return KaOwnedList::Count(fDetectorList);
}

void TKaDetFamily::AddDetector(TKaDetector *det)
{
   // Listing a detector twice would delete it twice.
   if (!det || KaOwnedList::Contains(fDetectorList, det)) return;
   // From here on the family deletes det. IDs are not compared, so detectors with equal IDs can
   // both be listed.
   KaOwnedList::Append(fDetectorList, det);
}

Int_t TKaDetFamily::DropDetector(TKaDetector *det)
{
   // Deletes det when it is listed, so the caller's pointer is then dangling.
   return KaOwnedList::Drop(fDetectorList, det);
}

Int_t TKaDetFamily::DropDetector(Int_t ID)
{
   TKaDetector *det = GetDetector(ID);
   // The test keeps an unknown ID at -1; passing the null pointer on would return 0.
   return det ? DropDetector(det) : -1;
}

void TKaDetFamily::DropAllHits()
{
   ForEachDetector(this, [](TKaDetector *d) { d->DropAllHits(); });
}

void TKaDetFamily::FillData()
{
   ForEachDetector(this, [](TKaDetector *d) { d->FillData(); });
}

void TKaDetFamily::CalcPed()
{
   ForEachDetector(this, [](TKaDetector *d) { d->CalcPed(); });
}

void TKaDetFamily::AddPed()
{
   ForEachDetector(this, [](TKaDetector *d) { d->AddPed(); });
}

Bool_t TKaDetFamily::Draw(Int_t color)
{
   ForEachDetector(this, [color](TKaDetector *d) {
      std::cout << "Drawing Detector #" << d->GetDetID() << std::endl;
      d->Draw(color);
   });
   return kTRUE;
}

Bool_t TKaDetFamily::DrawPoint(Int_t color)
{
   ForEachDetector(this, [color](TKaDetector *d) {
      std::cout << "Drawing Detector #" << d->GetDetID() << std::endl;
      d->DrawPoint(color);
   });
   return kTRUE;
}

Bool_t TKaDetFamily::WritePedFile(char *fname1)
{
   std::string name;
   if (fname1) {
      name = fname1;
   } else {
      // A family outside any event writes under run number 0.
      std::ostringstream defaultName;
      // Family 2 in run 15 writes to Ped_Det2_Run15 in the working directory.
      defaultName << "Ped_Det" << fID << "_Run" << (fEvent ? fEvent->GetRun() : 0);
      name = defaultName.str();
      std::cout << "Filename is: " << name << std::flush;
   }

   std::ofstream out(name.c_str(), std::ios::out | std::ios::trunc);
   if (!out) {
      std::cerr << "Can not open '" << name << "' for output." << std::endl;
      return kFALSE;
   }
   ForEachDetector(this, [&out](TKaDetector *d) {
      // A block is the event count, then one line per pad. With 500 events, 3 pads and 2 stored
      // pedestals it could read "500", "0 101.5", "1 99", "2 0". The stream's default precision
      // keeps six significant digits.
      out << d->GetNPedEvent() << "\n";
      const Int_t n = d->GetNPads();
      const Int_t stored = PedestalChannels(d);
      // Channels without pedestal storage are written as 0, so that the
      // block still has one line per pad.
      for (Int_t i = 0; i < n; i++) out << i << " " << (i < stored ? d->GetPed(i) : 0.0f) << "\n";
   });
   // Closing flushes the buffered rest, so the check has to follow it to notice a failure in those
   // last writes.
   out.close();
   if (!out) {
      // A full disk or a device that refuses the data: the file is incomplete.
      std::cerr << "Can not write '" << name << "'." << std::endl;
      return kFALSE;
   }
   return kTRUE;
}

Bool_t TKaDetFamily::ReadPedFile(char *fname1)
{
   // Once set, zero stays set for all remaining detectors. The result is kTRUE even when no file
   // could be opened.
   Bool_t zero = kFALSE;
   std::ifstream in;
   if (!fname1) {
      std::cout << "No pedistats setting to Zero" << std::endl;
      zero = kTRUE;
   } else if (!KaDescriptionFile::Open(in, fname1)) {
      std::cerr << "Setting pedestals to zero." << std::endl;
      zero = kTRUE;
   }

   ForEachDetector(this, [&](TKaDetector *d) {
      const Int_t n = d->GetNPads();
      const Int_t stored = PedestalChannels(d);
      Int_t count = 0;
      // With zero set the stream is not touched. A count that cannot be read switches this and all
      // later detectors to zero, and is itself cleared because a failed read may leave another
      // number in it.
      if (zero || !(in >> count)) {
         zero = kTRUE;
         count = 0;
      }
      d->SetNPedEvent(count);
      // Runs over pads, not stored channels, as the writer does; stopping early would leave pairs
      // to be taken for the next detector's count.
      for (Int_t i = 0; i < n; i++) {
         // Pairs of channels without pedestal storage are read and dropped.
         const Bool_t store = i < stored;
         if (zero) {
            if (store) d->SetPed(i, 0.0);
            continue;
         }
         Int_t channel = 0;
         Float_t value = 0;
         // A failed read leaves the stream failed, so the rest of this detector's pairs fail as
         // well and the next detector's count sets zero.
         if (!(in >> channel >> value)) {
            if (store) d->SetPed(i, 0.0);
         } else if (channel == i) {
            if (store) d->SetPed(i, value);
         } else {
            std::cerr << "pedestal file is corruput" << std::endl;
         }
      }
   });
   in.close();
   return kTRUE;
}

void TKaDetFamily::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      // The version number is read but not used: the fields below are expected in exactly the
      // order the writing branch gives them.
      b.ReadVersion();
      TNamed::Streamer(b);
      b >> fID >> fDetTypeID;
      b >> fEvent;
      // The detectors read replace the ones this family owned.
      KaOwnedList::DeleteAll(fDetectorList, fDetectorIterator);
      b >> fDetectorList;
      b.ClaimList(fDetectorList, TKaDetector::Class());
   } else {
      b.WriteVersion(TKaDetFamily::Class());
      TNamed::Streamer(b);
      b << fID << fDetTypeID;
      // An object already in the buffer is written as a reference, so an event and a family that
      // point at each other do not recurse without end.
      b.WriteObject(fEvent);
      // The iterator is not stored; after reading it is null, and the next walk makes a forward
      // one.
      b.WriteObject(fDetectorList);
   }
}

void TKaDetFamily::ShowMembers(TMemberInspector &insp, char *parent)
{
   TClass *cl = TKaDetFamily::Class();
   insp.Inspect(cl, parent, "fID", &fID);
   insp.Inspect(cl, parent, "fDetTypeID", &fDetTypeID);
   insp.Inspect(cl, parent, "*fEvent", &fEvent);
   insp.Inspect(cl, parent, "*fDetectorList", &fDetectorList);
   insp.Inspect(cl, parent, "*fDetectorIterator", &fDetectorIterator);
   TNamed::ShowMembers(insp, parent);
}
