/*
 * Builds the telescope detectors from a text file with one record per detector, then places their
 * strips. ReadGeometry does the placing only after the whole read has succeeded, because strip
 * positions depend on the channel count and pitch of each detector.
 */
#include "TKaTeleFamily.h"

#include "KaDescriptionFile.h"
#include "TKaTeleDetector.h"

#include "TBuffer.h"
#include "TMemberInspector.h"

#include <fstream>

ClassImp(TKaTeleFamily)

const Int_t TKaTeleFamily::kFamID;
const Int_t TKaTeleFamily::kChanVA1;

namespace {

const char *const kFamilyName = "Tele";

// One record of the telescope pad description file.
struct StripRecord {
   Int_t fDetID, fChannels;
   Double_t fPitch;

   // True only when all three fields were read.
   Bool_t Read(std::istream &in) { return Bool_t(in >> fDetID >> fChannels >> fPitch); }
};

TKaTeleDetector *NewDetector(const StripRecord &r)
{
   TKaTeleDetector *det = new TKaTeleDetector;
   // Pad IDs start at 0 here, whereas an RK53 detector starts at the pad ID of its first record.
   det->SetupAllData(r.fChannels, 0);
   det->SetDetID(r.fDetID);
   det->SetDetTypeID(TKaTeleFamily::kFamID);
   // FillGeometry uses the pitch as strip spacing and width, and times the channel count as strip
   // height: 128 channels at a pitch of 0.05 give 6.4.
   det->SetPadWidth(r.fPitch);
   return det;
}

void PlaceStrips(TKaTeleFamily *family)
{
   // The walk uses the family's own iterator, which may have been left anywhere by an earlier
   // walk.
   family->ResetDetectorIterator();
   while (TKaDetector *det = family->GetNextDetector()) {
      TKaTeleDetector *tele = dynamic_cast<TKaTeleDetector *>(det);
      if (!tele) continue;
      tele->FillGeometry();
      tele->CalcXYZ(-1);
   }
}

} // namespace

TKaTeleFamily::TKaTeleFamily()
{
   fID = kFamID;
   fDetTypeID = kFamID;
}

TKaTeleFamily::TKaTeleFamily(const TKaTeleFamily &fam) : TKaDetFamily(fam)
{
}

TKaTeleFamily::~TKaTeleFamily()
{
}

// The telescope has one description file; filename2 is not used.
Bool_t TKaTeleFamily::ReadGeometry(Char_t *filename1, Char_t *)
{
   const char *name =
      KaDescriptionFile::NameOrDefault(filename1, "No Tele Pad Description File! Trying:", "Telegeom.dat");
   std::ifstream in;
   if (!KaDescriptionFile::Open(in, name)) return kFALSE;
   if (!KaDescriptionFile::ReadPlaneRecords<StripRecord>(this, in, kFamilyName, NewDetector)) return kFALSE;
   in.close();
   PlaceStrips(this);
   return kTRUE;
}

void TKaTeleFamily::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      b.ReadVersion();
      TKaDetFamily::Streamer(b);
   } else {
      b.WriteVersion(TKaTeleFamily::Class());
      TKaDetFamily::Streamer(b);
   }
}

void TKaTeleFamily::ShowMembers(TMemberInspector &insp, char *parent)
{
   TKaDetFamily::ShowMembers(insp, parent);
}
