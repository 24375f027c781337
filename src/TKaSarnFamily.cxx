/*
 * Builds the Sarnex detectors from two text files, one with a record per detector and one with the
 * row and column of each channel. ReadGeometry opens both files before it changes the family,
 * creates the detectors, fills their maps and places the pads last, since the positions are
 * computed from the maps. A step that fails returns false and skips those after it.
 */
#include "TKaSarnFamily.h"

#include "KaDescriptionFile.h"
#include "KaSizedArray.h"
#include "TKaSarnDetector.h"

#include "TBuffer.h"
#include "TMemberInspector.h"

#include <fstream>
#include <iostream>

ClassImp(TKaSarnFamily)

const Int_t TKaSarnFamily::kFamID;

namespace {

const char *const kFamilyName = "Sarnex";

// One record of the pad description file.
struct PadRecord {
   Int_t fDetID, fChannels, fRows, fCols;
   Double_t fPadWidth, fPadHeight;

   // True only when all six fields were read.
   Bool_t Read(std::istream &in)
   {
      return Bool_t(in >> fDetID >> fChannels >> fRows >> fCols >> fPadWidth >> fPadHeight);
   }
};

TKaSarnDetector *NewDetector(const PadRecord &r)
{
   TKaSarnDetector *det = new TKaSarnDetector;
   det->SetupAllData(r.fChannels, 0);
   // Uses the same count as the channel data, so that each channel has a map entry, at row 0 and
   // column 0 until ReadMapping sets it.
   det->SetupRowCol(r.fChannels);
   det->SetDetID(r.fDetID);
   det->SetDetTypeID(TKaSarnFamily::kFamID);
   det->SetNRows(r.fRows);
   det->SetNCols(r.fCols);
   det->SetPadWidth(r.fPadWidth);
   det->SetPadHeight(r.fPadHeight);
   return det;
}

// Reads the channel map of detectors 1 .. N in turn, one record per channel.
// Records for channels beyond a detector's map arrays are read and dropped.
Bool_t ReadMapping(TKaSarnFamily *family, std::istream &in)
{
   const Int_t ndet = family->GetNDetectors();
   for (Int_t k = 1; k <= ndet; k++) {
      TKaDetector *det = family->GetDetector(k);
      if (!det) {
         std::cerr << "No Sarnex detector " << k << ": its channels are not mapped." << std::endl;
         continue;
      }
      // A detector of another class has no maps. Its mapped count of 0 keeps sarn from being used
      // while null, and its records are still read, so that the stream stays in step for the next
      // detector.
      TKaSarnDetector *sarn = dynamic_cast<TKaSarnDetector *>(det);
      const Int_t mapped = sarn ? KaSizedArray::Length(sarn->GetRowData()) : 0;
      const Int_t n = det->GetNChannels();
      for (Int_t j = 1; j <= n; j++) {
         Int_t channel, col, row;
         if (!(in >> channel >> col >> row)) {
            // The stream stays failed after this, so each remaining channel prints the message and
            // keeps its map entry, and the result is still true.
            std::cerr << "Not enough lines in Sarnex map description file." << std::endl;
            continue;
         }
         // Channel numbers start again at 1 for each detector and must rise without gaps; channel
         // 1 goes to map index 0.
         if (channel != j) {
            std::cerr << "Error in Sarnex pad description file." << std::endl;
            return kFALSE;
         }
         if (j <= mapped) {
            sarn->SetRow(j - 1, row);
            sarn->SetCol(j - 1, col);
         }
      }
   }
   return kTRUE;
}

void PlacePads(TKaSarnFamily *family)
{
   // The iterator is part of the family, so it has to be reset first, and nothing inside the loop
   // may start another walk with it.
   family->ResetDetectorIterator();
   while (TKaDetector *det = family->GetNextDetector()) {
      TKaSarnDetector *sarn = dynamic_cast<TKaSarnDetector *>(det);
      if (!sarn) continue;
      // The centres in the plane come first; CalcXYZ then takes the pads from there into space.
      sarn->FillGeometry(family);
      sarn->CalcXYZ(family, -1);
   }
}

} // namespace

TKaSarnFamily::TKaSarnFamily()
{
   fID = kFamID;
   fDetTypeID = kFamID;
}

TKaSarnFamily::TKaSarnFamily(const TKaSarnFamily &fam) : TKaDetFamily(fam)
{
}

TKaSarnFamily::~TKaSarnFamily()
{
}

Bool_t TKaSarnFamily::ReadGeometry(char *filename1, char *filename2)
{
   const char *padName =
      KaDescriptionFile::NameOrDefault(filename1, "No Sarnex Pad Description File! Trying:", "Sarngeom.dat");
   std::ifstream padFile;
   if (!KaDescriptionFile::Open(padFile, padName)) return kFALSE;

   const char *mapName = KaDescriptionFile::NameOrDefault(
      filename2, "No Sarnex mapping description File! Trying:", "sarnGeometry.dat");
   std::ifstream mapFile;
   if (!KaDescriptionFile::Open(mapFile, mapName)) return kFALSE;

   if (!KaDescriptionFile::ReadPlaneRecords<PadRecord>(this, padFile, kFamilyName, NewDetector)) return kFALSE;
   padFile.close();
   if (!ReadMapping(this, mapFile)) return kFALSE;
   PlacePads(this);
   return kTRUE;
}

void TKaSarnFamily::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      b.ReadVersion();
      // The family adds only its version number to the stream; the data is that of the base class.
      TKaDetFamily::Streamer(b);
   } else {
      b.WriteVersion(TKaSarnFamily::Class());
      TKaDetFamily::Streamer(b);
   }
}

void TKaSarnFamily::ShowMembers(TMemberInspector &insp, char *parent)
{
   TKaDetFamily::ShowMembers(insp, parent);
}
