/*
 * Reads the all-geometry file and gives the detectors of an event their position and angles. For
 * each record SetupGeometry finds or creates the family, then the detector, and applies the
 * placement, so it works on an event with families already read as well as on an empty one. Only
 * telescope and RK53 families and detectors are created here; a detector of another family must
 * exist already. The first record that cannot be served ends the run, and placements made before
 * it stay.
 */
#include "TKaSetup.h"

#include "KaDescriptionFile.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaRK53Fam.h"
#include "TKaSarnFamily.h"
#include "TKaTeleDetector.h"
#include "TKaTeleFamily.h"

#include "TBuffer.h"
#include "TMemberInspector.h"

#include <cctype>
#include <fstream>
#include <iostream>

ClassImp(TKaSetup)

namespace {

// Passes over one word of the input, however long; false at its end.
Bool_t SkipWord(std::istream &in)
{
   in >> std::ws;
   Bool_t any = kFALSE;
   // The characters are dropped one by one, so a label of whatever length needs no buffer. The end
   // of input is tested before isspace, and peek leaves the blank after the word unread.
   for (int c = in.peek(); c != std::char_traits<char>::eof() && !std::isspace(c); c = in.peek()) {
      in.get();
      any = kTRUE;
   }
   return any;
}

// One record of the all-geometry file: label, family, detector, placement.
struct PlacementRecord {
   Int_t fFamID, fDetID;
   Double_t fXcent, fYcent, fZcent, fThX, fPhX, fThY, fPhY, fThZ, fPhZ;

   // The label is dropped, then eleven numbers must follow. A record cut short gives false, so it
   // is never applied in part.
   Bool_t Read(std::istream &in)
   {
      return SkipWord(in) && (in >> fFamID >> fDetID >> fXcent >> fYcent >> fZcent >> fThX >> fPhX >> fThY >>
                              fPhY >> fThZ >> fPhZ);
   }

   void ApplyTo(TKaDetector *det) const
   {
      // Replaces the placement the detector had; when two records name the same detector, the
      // later one counts.
      det->SetDetTypeID(fFamID);
      det->SetXcent(fXcent);
      det->SetYcent(fYcent);
      det->SetZcent(fZcent);
      det->SetThX(fThX);
      det->SetPhX(fPhX);
      det->SetThY(fThY);
      det->SetPhY(fPhY);
      det->SetThZ(fThZ);
      det->SetPhZ(fPhZ);
   }
};

// The family of the record, created when the event lacks it; null for a
// family that this driver does not create.
TKaDetFamily *FamilyFor(TKaEvent *event, Int_t famID)
{
   TKaDetFamily *family = event->GetFamily(famID);
   if (family) return family;
   if (famID == TKaTeleFamily::kFamID) {
      std::cout << "Creating the Telescope Family" << std::endl;
      family = new TKaTeleFamily;
   } else if (famID == TKaRK53Family::kFamID) {
      std::cout << "Creating the RK53 Family" << std::endl;
      family = new TKaRK53Family;
   } else {
      std::cerr << "Invalid Detector Family ID number" << std::endl;
      std::cerr << "FamID " << famID << " is undefined." << std::endl;
      return nullptr;
   }
   // The family joins the event before its detector is looked up, so it stays there even when no
   // detector can be made.
   event->AddFamily(family);
   return family;
}

// The detector of the record, created in the telescope and ring pad
// families when missing; null when it cannot be had.
TKaDetector *DetectorFor(TKaDetFamily *family, Int_t famID, Int_t detID)
{
   TKaDetector *det = family->GetDetector(detID);
   if (det) return det;
   // Reached when the family exists but lacks the detector, for example a Sarnex ID that its own
   // description file did not give.
   if (famID != TKaTeleFamily::kFamID && famID != TKaRK53Family::kFamID) {
      std::cerr << "Error in code." << std::endl;
      std::cerr << "FamID" << famID << " is undefined." << std::endl;
      return nullptr;
   }
   const char *familyName = famID == TKaTeleFamily::kFamID ? "Tele" : "RK53";
   // Checked before the allocation, so that a refusal leaves nothing to free.
   if (!KaDescriptionFile::RoomForDetector(family, familyName, detID)) return nullptr;
   // The detector gets an ID but no channels here, unlike those made by ReadGeometry of the
   // families, which call SetupAllData.
   det = famID == TKaTeleFamily::kFamID ? new TKaTeleDetector : new TKaDetector;
   det->SetDetID(detID);
   family->AddDetector(det);
   return det;
}

} // namespace

TKaSetup::TKaSetup()
{
}

TKaSetup::TKaSetup(const TKaSetup &setup) : TObject(setup)
{
}

TKaSetup::~TKaSetup()
{
}

void TKaSetup::Print()
{
   // Lists the numbers that stand for the families in the geometry file, in the field after the
   // label.
   std::cout << "Sarn " << TKaSarnFamily::kFamID << std::endl;
   std::cout << "Tele " << TKaTeleFamily::kFamID << std::endl;
   std::cout << "RK53 " << TKaRK53Family::kFamID << std::endl;
}

void TKaSetup::SetupGeometry(TKaEvent *event, char *filename1)
{
   if (!event) {
      Error("SetupGeometry", "no event to set up");
      return;
   }
   const char *name = KaDescriptionFile::NameOrDefault(filename1, "No Geometry File! Trying:", "AllGeometry.dat");
   std::ifstream in;
   if (!KaDescriptionFile::Open(in, name)) return;
   std::cout << "File openend sucessfully" << std::endl;
   std::cout << "About to ReadFile" << std::endl;

   Int_t count = 0;
   PlacementRecord r;
   // Ends at the first record that cannot be read in full, normally at the end of the file. Fields
   // may be split over lines, so count numbers records rather than lines.
   while (r.Read(in)) {
      count++;
      std::cout << "analysing line # " << count << std::endl;
      TKaDetFamily *family = FamilyFor(event, r.fFamID);
      // Returning here leaves out the closing summary; the stream closes itself when it goes out
      // of scope.
      if (!family) return;
      TKaDetector *det = DetectorFor(family, r.fFamID, r.fDetID);
      if (!det) return;
      r.ApplyTo(det);
   }
   in.close();
   std::cout << "Done Setting UP" << std::endl;
   std::cout << "Families Created:" << event->GetNFamily() << std::endl;
   // Adds up the two families that can be created here, including detectors they had before the
   // call; Sarnex detectors are not counted.
   std::cout << "Detectors Created:"
             << event->GetNFamilyMembers(TKaTeleFamily::kFamID) + event->GetNFamilyMembers(TKaRK53Family::kFamID)
             << std::endl;
}

void TKaSetup::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      b.ReadVersion();
      TObject::Streamer(b);
   } else {
      b.WriteVersion(TKaSetup::Class());
      TObject::Streamer(b);
   }
}

void TKaSetup::ShowMembers(TMemberInspector &insp, char *parent)
{
   TObject::ShowMembers(insp, parent);
}
