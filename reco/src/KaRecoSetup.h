#ifndef NORRIK_KaRecoSetup
#define NORRIK_KaRecoSetup

// The detector planes of an event's set-up as the calibration sees them, and
// the readout chips of a family.

#include "TKaDetFamily.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaRK53Fam.h"
#include "TKaTeleFamily.h"
#include "TObjArray.h"

#include <vector>

namespace KaRecoSetup {

struct Plane {
   Int_t famID;
   Int_t detID;
   Int_t nChannels;
   TKaDetector *detector;
};

// Every detector of the event that has a raw array, families and detectors in
// list order.
inline std::vector<Plane> Planes(TKaEvent *event)
{
   std::vector<Plane> planes;
   TObjArray *families = event ? event->GetFamilyList() : nullptr;
   if (!families) return planes;
   for (Int_t f = families->LowerBound(); f <= families->GetLast(); ++f) {
      TKaDetFamily *family = dynamic_cast<TKaDetFamily *>(families->UncheckedAt(f));
      TObjArray *detectors = family ? family->GetDetectorList() : nullptr;
      if (!detectors) continue;
      for (Int_t d = detectors->LowerBound(); d <= detectors->GetLast(); ++d) {
         TKaDetector *det = dynamic_cast<TKaDetector *>(detectors->UncheckedAt(d));
         if (det && det->GetRawData() && det->GetNChannels() > 0)
            planes.push_back({family->GetID(), det->GetDetID(), det->GetNChannels(), det});
      }
   }
   return planes;
}

// Channels per readout chip of the ring pad detector's preamplifiers.
const Int_t kChanRK53Chip = 64;

// Channels per readout chip of a family's detectors by default: the VA1 chips
// of the telescope, the preamplifier chips of the ring pad detector, and one
// group for a whole silicon pad detector (0: the whole detector).
inline Int_t DefaultChipSize(Int_t famID)
{
   switch (famID) {
   case TKaTeleFamily::kFamID: return TKaTeleFamily::kChanVA1;
   case TKaRK53Family::kFamID: return kChanRK53Chip;
   default: return 0;
   }
}

} // namespace KaRecoSetup

#endif
