/*
 * Builds an event tree in memory and offers ways to examine it. Build creates the event and its
 * two families, AddDetectors fills each family, and the caller receives a plain pointer to the
 * result. CountStreamedObjects walks the tree with the iterators kept in the event, families and
 * detectors, so it resets and moves them. PointerOf runs ShowMembers with a PointerMember to fetch
 * one pointer.
 */
#ifndef NORRIK_TESTS_SetupEvent
#define NORRIK_TESTS_SetupEvent

// A set-up event built from the model classes: a silicon pad family and a
// telescope family, each with placed detectors, a pad per channel and hits.

#include "TKaDetHit.h"
#include "TKaEvent.h"
#include "TKaPad.h"
#include "TKaSarnDetector.h"
#include "TKaSarnFamily.h"
#include "TKaTeleDetector.h"
#include "TKaTeleFamily.h"

#include "TMemberInspector.h"

#include <cstring>

namespace SetupEvent {

// Detector ids start at 1, pad ids at 0. A hitEvery of zero or less gives no hits; 32 pads with a
// hitEvery of 10 give hits on pads 0, 10, 20 and 30, with values 0, 5, 10 and 15.
inline void AddDetectors(TKaEvent *event, TKaDetFamily *family, Int_t detectors, Int_t pads, Int_t hitEvery)
{
   for (Int_t d = 1; d <= detectors; d++) {
      TKaDetector *det = family->GetDetTypeID() == TKaSarnFamily::kFamID ? (TKaDetector *)new TKaSarnDetector
                                                                          : (TKaDetector *)new TKaTeleDetector;
      det->SetDetID(d);
      det->SetDetTypeID(family->GetDetTypeID());
      det->SetZcent(10.0 * d);
      det->SetThZ(90.0);
      det->SetCut(3.0f);
      det->SetEventPointer(event);
      det->SetupAllData(pads, 0);
      for (Int_t p = 0; p < pads; p++) {
         TKaPad *pad = new TKaPad;
         pad->SetID(p);
         pad->SetPlane(d);
         pad->SetFamily(family->GetDetTypeID());
         // Pads fill rows of 16: pad 35 lies at x 3, y 2.
         pad->SetXcent(p % 16);
         pad->SetYcent(p / 16);
         pad->SetZcent(10.0 * d);
         pad->SetWidth(1.0);
         pad->SetHeight(1.0);
         pad->SetCornersX1(1.0);
         pad->SetCornersY2(1.0);
         det->AddPad(pad, p);
         if (hitEvery > 0 && p % hitEvery == 0) {
            TKaDetHit *hit = new TKaDetHit;
            hit->SetID(p);
            hit->SetValue(0.5f * p);
            hit->SetPad(pad);
            hit->SetDetector(det);
            det->AddDetHit(hit);
         }
      }
      family->AddDetector(det);
   }
}

inline TKaEvent *Build(Int_t detectors, Int_t pads, Int_t hitEvery)
{
   TKaEvent *event = new TKaEvent;
   event->SetSoftware(3);
   event->SetEvent(17);
   event->SetRun(1202);
   event->SetDate(990312);
   event->SetTime(134501);
   TKaDetFamily *families[] = {new TKaSarnFamily, new TKaTeleFamily};
   for (TKaDetFamily *family : families) {
      event->AddFamily(family);
      AddDetectors(event, family, detectors, pads, hitEvery);
   }
   return event;
}

// Objects in the stream of an event drawn with Draw and DrawPoint: lists, families,
// detectors, pads with their outlines and markers, hits.
inline Long64_t CountStreamedObjects(TKaEvent *event)
{
   // Starts with the event and its family list; each family then adds itself and its detector
   // list. For Build(1, 4, 2) once drawn, a family gives 2, its detector 1 + 2 lists + 2 hits, and
   // its pads 4 * 3, so 19, and the event 2 + 2 * 19 = 40.
   Long64_t n = 2;
   event->ResetFamilyIterator();
   while (TKaDetFamily *family = event->GetNextFamily()) {
      n += 2;
      family->ResetDetectorIterator();
      while (TKaDetector *det = family->GetNextDetector()) {
         n += 1 + (det->GetPadList() ? 1 : 0) + (det->GetDetHitList() ? 1 : 0) + det->GetNDetHits();
         det->ResetPadIterator();
         while (TKaPad *pad = det->GetNextPad()) n += 1 + (pad->GetPoly() ? 2 : 0);
      }
   }
   return n;
}

// The value of a pointer member, found by the name ShowMembers gives it.
class PointerMember : public TMemberInspector {
public:
   explicit PointerMember(const char *name) : fName(name) {}
   void Inspect(TClass *, const char *, const char *name, const void *addr) override
   {
      // The name must match in full, including the leading star of a pointer. The address is that
      // of the member, so one dereference gives the pointer it holds.
      if (std::strcmp(name, fName) == 0) fValue = *static_cast<void *const *>(addr);
   }
   const char *fName;
   void       *fValue = nullptr;
};

// Gives null when no member has the name. The cast is unchecked, so T must be the type the member
// points to.
template <class T>
T *PointerOf(TObject *obj, const char *name)
{
   PointerMember finder(name);
   char parent[1] = "";
   obj->ShowMembers(finder, parent);
   return static_cast<T *>(finder.fValue);
}

} // namespace SetupEvent

#endif
