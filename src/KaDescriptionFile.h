#ifndef NORRIK_KaDescriptionFile
#define NORRIK_KaDescriptionFile

// Opening and reading the text description files of the geometry readers,
// with the limits that keep a bad file from driving allocations.

#include "KaLimits.h"
#include "KaPadPlacement.h"
#include "TKaDetFamily.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace KaDescriptionFile {

// Detectors one family may hold: far above any test-beam set-up, low enough to
// keep a bad file's pads in memory and quick to build.
const Int_t kMaxDetectors = 256;
using KaLimits::kMaxChannels;

// The given name, or the default one announced on standard output.
inline const char *NameOrDefault(const char *given, const char *tryingLine, const char *fallback)
{
   if (given) return given;
   std::cout << tryingLine << fallback << std::endl;
   return fallback;
}

// Opens name for reading only, so that a missing file is never created. Anything
// but a regular file is refused like a missing one: a folder opens as a stream
// without records, a pipe blocks, a device never ends.
inline Bool_t Open(std::ifstream &in, const char *name)
{
   std::error_code notChecked;
   if (std::filesystem::is_regular_file(name, notChecked)) in.open(name, std::ios::in);
   if (in.is_open()) return kTRUE;
   std::cerr << "Can not open '" << name << "' for input." << std::endl;
   return kFALSE;
}

// Whether family may take one more detector; if not, says so on standard error.
inline Bool_t RoomForDetector(TKaDetFamily *family, const char *familyName, Int_t detID)
{
   if (family->GetNDetectors() < kMaxDetectors) return kTRUE;
   std::cerr << "No room for " << familyName << " detector " << detID << ": a family holds at most "
             << kMaxDetectors << " detectors." << std::endl;
   return kFALSE;
}

// The channels that one reading may still create in a family.
class ChannelBudget {
public:
   ChannelBudget() : fLeft(kMaxChannels) {}

   // Takes n channels for detector detID; false, with a line on standard
   // error, for a negative count or one beyond what is left.
   Bool_t Take(Int_t n, const char *familyName, Int_t detID)
   {
      if (n < 0) {
         std::cerr << "Invalid channel count " << n << " for " << familyName << " detector " << detID << "."
                   << std::endl;
         return kFALSE;
      }
      if (n > fLeft) {
         std::cerr << "Channel count " << n << " for " << familyName << " detector " << detID
                   << " would take the family past " << kMaxChannels << " channels." << std::endl;
         return kFALSE;
      }
      fLeft -= n;
      return kTRUE;
   }

private:
   Int_t fLeft;
};

// Reads the records of a pad description file whose detectors are planes of
// pads 0 .. n-1. A record names a detector (fDetID) and its channel count
// (fChannels); create(record) makes a detector the family lacks, ready to
// be added. Every record adds one pad per channel to its detector. False
// after a count or a detector that the limits refuse.
template <class Record, class Create>
Bool_t ReadPlaneRecords(TKaDetFamily *family, std::istream &in, const char *familyName, Create create)
{
   ChannelBudget budget;
   Record r;
   while (r.Read(in)) {
      if (!budget.Take(r.fChannels, familyName, r.fDetID)) return kFALSE;
      TKaDetector *det = family->GetDetector(r.fDetID);
      if (!det) {
         if (!RoomForDetector(family, familyName, r.fDetID)) return kFALSE;
         det = create(r);
         family->AddDetector(det);
      }
      KaPadPlacement::AddPlanePads(det, r.fChannels, r.fDetID, familyName);
   }
   return kTRUE;
}

} // namespace KaDescriptionFile

#endif
