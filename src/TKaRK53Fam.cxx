/*
 * Builds the detectors and pads of the RK53 family from two text files, one with the ring radii
 * and one with a record per pad. ReadGeometry reads the radii first, because the corners and
 * height of a pad come from the radii of its ring, then empties the detector list and refills it
 * record by record. A detector is made when its ID first turns up, and its pad IDs start at that
 * of the record. A record whose pad ID does not fit is reported and skipped, while a lack of room
 * for another detector ends the read with false.
 */
#include "TKaRK53Fam.h"

#include "KaDescriptionFile.h"
#include "KaOwnedList.h"
#include "TKaDetector.h"
#include "TKaRK53Pad.h"

#include "TBuffer.h"
#include "TMemberInspector.h"
#include "TObjArray.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>

ClassImp(TKaRK53Family)

const Int_t TKaRK53Family::kFamID;
const Int_t TKaRK53Family::kDataSize;
const Int_t TKaRK53Family::kNumRadius;

namespace {

// Channels of every detector of the family: its pad IDs run from the first
// pad ID of its first record over at most this many values.
const Int_t kPadsPerDetector = 1024;

// One record of the pad description file.
struct PadRecord {
   Int_t fPadID, fChip, fChannel, fRing, fSector;
   Double_t fRadius, fPhi, fPseudorapidity;
   Int_t fDetID;

   // True only when all nine fields were read; the first record for which this fails ends the loop
   // in ReadGeometry.
   Bool_t Read(std::istream &in)
   {
      return Bool_t(in >> fPadID >> fChip >> fChannel >> fRing >> fSector >> fRadius >> fPhi >>
                    fPseudorapidity >> fDetID);
   }
};

// Reads the 22 ring records; false at a record number out of step.
Bool_t ReadRadii(std::istream &in, Double_t *low, Double_t *high)
{
   for (Int_t k = 1; k <= TKaRK53Family::kNumRadius; k++) {
      Int_t number;
      Double_t inner, outer;
      if (!(in >> number >> inner >> outer)) {
         // A short file is tolerated: the stream stays failed, so each remaining ring prints this
         // message and keeps the radii it had, and the result is still true.
         std::cerr << "Not enough lines in RK53 radius description file." << std::endl;
         continue;
      }
      if (number != k) {
         std::cerr << "Error in RK53 radius description file." << std::endl;
         return kFALSE;
      }
      // Records count from 1 and the tables from 0, so record 1 gives the radii of ring 0 and
      // record 22 those of ring 21.
      low[k - 1] = inner;
      high[k - 1] = outer;
   }
   return kTRUE;
}

TKaDetector *NewDetector(Int_t detID, Int_t firstPadID)
{
   TKaDetector *det = new TKaDetector;
   det->SetDetID(detID);
   det->SetDetTypeID(TKaRK53Family::kFamID);
   det->SetupAllData(kPadsPerDetector, firstPadID);
   return det;
}

// Whether a detector whose first record is r can number its pads from r's
// pad ID: the table's ids, and the id below them, must be Int_t values.
Bool_t RoomForPadIDs(const PadRecord &r)
{
   // The last of the 1024 IDs is first + 1023, so the highest first ID allowed is kMaxInt - 1023.
   // kMinInt is refused because the ID below it would not be an Int_t.
   if (r.fPadID > kMinInt && r.fPadID <= kMaxInt - (kPadsPerDetector - 1)) return kTRUE;
   std::cerr << "Pad ID " << r.fPadID << " leaves no room for the " << kPadsPerDetector
             << " pad IDs of RK53 detector " << r.fDetID << ": pad not made." << std::endl;
   return kFALSE;
}

// Whether the record's pad ID lies within the detector's pad IDs.
Bool_t PadIDFits(TKaDetector *det, const PadRecord &r)
{
   // Without a pad list the record's own ID counts as the first one, and the record passes.
   const Int_t first = det->GetPadList() ? det->GetPadList()->LowerBound() : r.fPadID;
   // The difference is taken in Long64_t because two Int_t values far apart would overflow. With
   // first = 2000, the IDs 2000 to 3023 pass and 3024 is refused.
   if (r.fPadID >= first && (Long64_t)r.fPadID - first < kPadsPerDetector) return kTRUE;
   std::cerr << "Pad ID " << r.fPadID << " is outside the pad IDs " << first << " to "
             << (Long64_t)first + kPadsPerDetector - 1 << " of RK53 detector " << r.fDetID
             << ": pad not made." << std::endl;
   return kFALSE;
}

// The annular sector of 2 degrees about the pad's centre azimuth, between
// the ring's inner and outer radius.
void GiveShape(TKaRK53Pad *pad, const PadRecord &r, Double_t inner, Double_t outer)
{
   const Double_t pi = 4.0 * std::atan(1.0);
   // The file gives angles in degrees, while the library functions want radians.
   const Double_t phi = r.fPhi * pi / 180.0;
   const Double_t lower = (r.fPhi - 1.0) * pi / 180.0;
   const Double_t upper = (r.fPhi + 1.0) * pi / 180.0;
   const Double_t x = r.fRadius * std::cos(phi), y = r.fRadius * std::sin(phi);
   pad->SetXcentP(x);
   pad->SetYcentP(y);
   pad->SetXcent(x);
   pad->SetYcent(y);
   pad->SetZcent(0.0);
   // The arc of 2 degrees at the centre radius: 2 * pi / 180 is pi / 90, so a radius of 90 gives a
   // width of about 3.14.
   pad->SetWidth(r.fRadius * pi / 90.0);
   pad->SetHeight(outer - inner);
   // The corners go round the pad: outer radius at the lower and upper angle, then inner radius at
   // the upper and lower angle. TKaPad::Draw joins them by index, so another order would make the
   // outline cross itself.
   pad->SetCornersX0(outer * std::cos(lower));
   pad->SetCornersY0(outer * std::sin(lower));
   pad->SetCornersZ0(0.0);
   pad->SetCornersX1(outer * std::cos(upper));
   pad->SetCornersY1(outer * std::sin(upper));
   pad->SetCornersZ1(0.0);
   pad->SetCornersX2(inner * std::cos(upper));
   pad->SetCornersY2(inner * std::sin(upper));
   pad->SetCornersZ2(0.0);
   pad->SetCornersX3(inner * std::cos(lower));
   pad->SetCornersY3(inner * std::sin(lower));
   pad->SetCornersZ3(0.0);
}

TKaRK53Pad *NewPad(const PadRecord &r, const Double_t *low, const Double_t *high)
{
   TKaRK53Pad *pad = new TKaRK53Pad;
   pad->SetPreampChip(r.fChip);
   pad->SetChipChannel(r.fChannel);
   pad->SetPadRadius(r.fRing);
   pad->SetPadPhi(r.fSector);
   pad->SetCenterRadius(r.fRadius);
   pad->SetCenterPhi(r.fPhi);
   pad->SetPseudorapidity(r.fPseudorapidity);
   pad->SetPlane(r.fDetID);
   // A negative ring makes the pad inactive without a message. A ring of 22 or more would index
   // past the radius tables, so it is reported and made inactive as well. Neither kind gets
   // corners, and both are still returned to be added to the detector.
   if (r.fRing < 0) {
      pad->SetActive(kFALSE);
   } else if (r.fRing >= TKaRK53Family::kNumRadius) {
      std::cerr << "Ring " << r.fRing << " of RK53 pad " << r.fPadID << " is beyond the "
                << TKaRK53Family::kNumRadius << " rings: the pad is taken as dead." << std::endl;
      pad->SetActive(kFALSE);
   } else {
      GiveShape(pad, r, low[r.fRing], high[r.fRing]);
   }
   return pad;
}

} // namespace

// Default rings of 5 units, ring r from 5 (r - 1) to 5 r.
TKaRK53Family::TKaRK53Family()
   : PadRadiiLow(new Double_t[kNumRadius]), PadRadiiHigh(new Double_t[kNumRadius])
{
   fID = kFamID;
   fDetTypeID = kFamID;
   for (Int_t r = 0; r < kNumRadius; r++) {
      PadRadiiLow[r] = 5.0 * (r - 1);
      PadRadiiHigh[r] = 5.0 * r;
   }
}

TKaRK53Family::TKaRK53Family(const TKaRK53Family &fam)
   : TKaDetFamily(fam), PadRadiiLow(new Double_t[kNumRadius]), PadRadiiHigh(new Double_t[kNumRadius])
{
   // The destructor deletes the tables, so a copy needs arrays of its own and may not share those
   // of fam.
   std::copy_n(fam.PadRadiiLow, kNumRadius, PadRadiiLow);
   std::copy_n(fam.PadRadiiHigh, kNumRadius, PadRadiiHigh);
}

TKaRK53Family::~TKaRK53Family()
{
   delete[] PadRadiiLow;
   delete[] PadRadiiHigh;
}

// Both files must open and the ring records must be in step before the old detectors are deleted.
// A false result after that point leaves the list with the detectors made so far.
Bool_t TKaRK53Family::ReadGeometry(Char_t *filename1, Char_t *filename2)
{
   const char *padName =
      KaDescriptionFile::NameOrDefault(filename1, "No RK53 Pad Description File! Trying:", "RK53geom.dat");
   std::ifstream padFile;
   if (!KaDescriptionFile::Open(padFile, padName)) return kFALSE;

   const char *radiusName =
      KaDescriptionFile::NameOrDefault(filename2, "No RK53 Radius description File! Trying:", "RK53.txt");
   std::ifstream radiusFile;
   if (!KaDescriptionFile::Open(radiusFile, radiusName)) return kFALSE;

   if (!ReadRadii(radiusFile, PadRadiiLow, PadRadiiHigh)) return kFALSE;

   // The family is rebuilt from the pad description file alone.
   KaOwnedList::DeleteAll(fDetectorList, fDetectorIterator);
   // The 16 is only the initial capacity; indices start at 0.
   fDetectorList = new TObjArray(16, 0);

   KaDescriptionFile::ChannelBudget budget;
   TKaDetector *current = nullptr;
   PadRecord r;
   while (r.Read(padFile)) {
      // The lookup is needed only when the detector ID changes. Records of one detector may still
      // be scattered over the file, as GetDetector finds it again.
      if (!current || r.fDetID != current->GetDetID()) {
         current = GetDetector(r.fDetID);
         if (!current) {
            // Skipping the record makes no detector, so a later record with the same detector ID
            // can still create it, with its own pad ID as the first.
            if (!RoomForPadIDs(r)) continue;
            // Each detector is charged the full 1024 channels, however few pads follow. Both
            // checks come before the allocation, so a refusal leaves nothing to free.
            if (!budget.Take(kPadsPerDetector, "RK53", r.fDetID) ||
                !KaDescriptionFile::RoomForDetector(this, "RK53", r.fDetID))
               return kFALSE;
            current = NewDetector(r.fDetID, r.fPadID);
            AddDetector(current);
         }
      }
      // Checked before NewPad is called, so that a refused record allocates no pad.
      if (!PadIDFits(current, r)) continue;
      current->AddPad(NewPad(r, PadRadiiLow, PadRadiiHigh), r.fPadID);
   }
   return kTRUE;
}

void TKaRK53Family::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      b.ReadVersion();
      // The radii are not part of the stream: a family that is read keeps the radius tables it had
      // before.
      TKaDetFamily::Streamer(b);
   } else {
      b.WriteVersion(TKaRK53Family::Class());
      TKaDetFamily::Streamer(b);
   }
}

void TKaRK53Family::ShowMembers(TMemberInspector &insp, char *parent)
{
   TClass *cl = TKaRK53Family::Class();
   insp.Inspect(cl, parent, "*PadRadiiLow", &PadRadiiLow);
   insp.Inspect(cl, parent, "*PadRadiiHigh", &PadRadiiHigh);
   TKaDetFamily::ShowMembers(insp, parent);
}
