/*
 * Turns a folder of six geometry files into a TKaEvent with its detectors placed. Build checks the
 * files, reads three detector families, places the detectors from one common file, works out the
 * pads and has CheckBuilt test the result. The order matters: the detectors have to be in the
 * event before they can be marked unplaced, and marked before the placement is read, so that
 * CheckBuilt can tell which ones no record reached. Build returns null with a message in error
 * when a step fails.
 */
#include "SetupFolder.h"

#include "EventWalk.h"
#include "InputFile.h"

#include "TKaEvent.h"
#include "TKaPad.h"
#include "TKaRK53Fam.h"
#include "TKaSarnDetector.h"
#include "TKaSarnFamily.h"
#include "TKaSetup.h"
#include "TKaTeleDetector.h"
#include "TKaTeleFamily.h"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace norrik {

namespace {

// The library's readers take file names as non-const C strings.
class CName {
public:
   explicit CName(const std::string &name) : fName(name) {}
   // Points into this object's own copy, so the CName has to outlive the call that uses it.
   char *Get() { return fName.data(); }
private:
   std::string fName;
};

// Reads a family's description, then hands the family to the event.
bool AddFamilyFrom(TKaEvent &event, TKaDetFamily *family, const std::string &file1,
                   const std::string &file2, std::string &error)
{
   CName name1(file1), name2(file2);
   // An empty file2 means that the family has a single file; the reader then gets a null pointer.
   if (!family->ReadGeometry(name1.Get(), file2.empty() ? nullptr : name2.Get())) {
      // The family is not yet handed to the event, so it has to be deleted here.
      delete family;
      error = (file2.empty() ? file1 : file1 + " or " + file2) + ": not a valid description";
      return false;
   }
   event.AddFamily(family);
   return true;
}

// Has to follow SetupGeometry, which places the detectors, and precede CheckBuilt, which tests the
// pad positions. The walk's position is kept in the family, hence the reset before each loop.
void PlacePads(TKaEvent &event)
{
   if (auto *sarn = dynamic_cast<TKaSarnFamily *>(event.GetFamily(TKaSarnFamily::kFamID))) {
      sarn->ResetDetectorIterator();
      while (TKaDetector *det = sarn->GetNextDetector())
         if (auto *pads = dynamic_cast<TKaSarnDetector *>(det))
            pads->CalcXYZ(sarn, -1);
   }
   if (TKaDetFamily *tele = event.GetFamily(TKaTeleFamily::kFamID)) {
      tele->ResetDetectorIterator();
      while (TKaDetector *det = tele->GetNextDetector())
         if (auto *strips = dynamic_cast<TKaTeleDetector *>(det))
            strips->CalcXYZ(-1);
   }
}

// A detector not yet placed: no placement record carries this family number.
const int kUnplaced = -1;

void MarkUnplaced(TKaEvent &event)
{
   ForEachDetector(event, [](TKaDetFamily &, TKaDetector &detector) { detector.SetDetTypeID(kUnplaced); });
}

std::string Describe(TKaDetFamily &family, TKaDetector &detector)
{
   return "detector " + std::to_string(detector.GetDetID()) + " of family " + std::to_string(family.GetID());
}

// How many records of `fields` numbers, all finite, the file holds before
// its first shorter or unreadable one (as the library's reader reads them).
long long CountRecords(const std::string &file, int fields)
{
   // Line breaks do not count, since >> skips white space: with 3 fields, "1 2 3 4 5" is one
   // record. A file that cannot be opened gives 0.
   std::ifstream in(file);
   long long records = 0;
   for (;;) {
      for (int f = 0; f < fields; ++f) {
         double value;
         if (!(in >> value) || !std::isfinite(value))
            return records;
      }
      ++records;
   }
}

bool Finite(std::initializer_list<double> values)
{
   for (double value : values)
      if (!std::isfinite(value))
         return false;
   return true;
}

} // namespace

SetupFolder::SetupFolder(std::string folder) : fFolder(std::move(folder)) {}

std::string SetupFolder::Default()
{
   char self[4096];
   // readlink adds no terminating zero, so the string is built from the returned length.
   ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
   if (n > 0) {
      std::string exe(self, static_cast<size_t>(n));
      // A program /usr/local/bin/app leads to /usr/local/bin/../share/norrik/data. If that is no
      // folder, the path compiled in as NORRIK_SOURCE_DATA is used.
      std::string installed = exe.substr(0, exe.rfind('/') + 1) + "../share/norrik/data";
      struct stat info;
      if (stat(installed.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
         return installed;
   }
   return NORRIK_SOURCE_DATA;
}

// Both "data" and "data/" give "data/RK53.txt"; an empty folder gives the bare name, which is
// looked up in the working directory.
std::string SetupFolder::Path(const char *name) const
{
   if (fFolder.empty())
      return name;
   if (fFolder.back() == '/')
      return fFolder + name;
   return fFolder + "/" + name;
}

std::string SetupFolder::SarnPadFile() const { return Path("Sarngeom.dat"); }
std::string SetupFolder::SarnMapFile() const { return Path("sarnGeometry.dat"); }
std::string SetupFolder::TelePadFile() const { return Path("Telegeom.dat"); }
std::string SetupFolder::RK53PadFile() const { return Path("RK53geom.dat"); }
std::string SetupFolder::RK53RadiusFile() const { return Path("RK53.txt"); }
std::string SetupFolder::AllGeometryFile() const { return Path("AllGeometry.dat"); }

// Check tests these files and RunSimulation::Run keeps its outputs off them, so a further file
// that Build comes to read belongs here too.
std::vector<std::string> SetupFolder::Files() const
{
   return {SarnPadFile(), SarnMapFile(), TelePadFile(), RK53PadFile(), RK53RadiusFile(), AllGeometryFile()};
}

bool SetupFolder::Check(std::string &error) const
{
   for (const std::string &file : Files())
      if (!CheckInputFile(file, error))
         return false;
   return true;
}

std::unique_ptr<TKaEvent> SetupFolder::Build(std::string &error) const
{
   if (!Check(error))
      return nullptr;
   auto event = std::make_unique<TKaEvent>();
   // The chain stops at the first failure, so the later families are then not even created.
   if (!AddFamilyFrom(*event, new TKaSarnFamily, SarnPadFile(), SarnMapFile(), error) ||
       !AddFamilyFrom(*event, new TKaTeleFamily, TelePadFile(), "", error) ||
       !AddFamilyFrom(*event, new TKaRK53Family, RK53PadFile(), RK53RadiusFile(), error))
      return nullptr;
   MarkUnplaced(*event);
   TKaSetup setup;
   CName allGeometry(AllGeometryFile());
   setup.SetupGeometry(event.get(), allGeometry.Get());
   PlacePads(*event);
   if (!CheckBuilt(*event, error))
      return nullptr;
   return event;
}

// What the library's readers only warn of, or pass over: a family without
// detectors, a detector left unplaced, a position that is not a number,
// channels without a pad in the readout map, rings without radii.
bool SetupFolder::CheckBuilt(TKaEvent &event, std::string &error) const
{
   const std::pair<int, std::string> padFiles[] = {
      {TKaSarnFamily::kFamID, SarnPadFile()}, {TKaTeleFamily::kFamID, TelePadFile()}, {TKaRK53Family::kFamID, RK53PadFile()}};
   for (const auto &[id, file] : padFiles) {
      TKaDetFamily *family = event.GetFamily(id);
      if (!family || family->GetNDetectors() == 0) {
         error = file + ": describes no detector of family " + std::to_string(id);
         return false;
      }
   }
   // error doubles as the stop flag of the walk: once it holds a message the later detectors are
   // passed over, and the first fault is the one reported. It therefore has to be empty when Build
   // is called.
   long long sarnChannels = 0;
   ForEachDetector(event, [&](TKaDetFamily &family, TKaDetector &detector) {
      if (!error.empty())
         return;
      if (detector.GetDetTypeID() == kUnplaced)
         error = AllGeometryFile() + ": does not place " + Describe(family, detector);
      else if (!Finite({detector.GetXcent(), detector.GetYcent(), detector.GetZcent(), detector.GetThX(),
                        detector.GetPhX(), detector.GetThY(), detector.GetPhY(), detector.GetThZ(), detector.GetPhZ()}))
         error = AllGeometryFile() + ": places " + Describe(family, detector) + " at a position that is not a number";
      if (!error.empty())
         return;
      if (family.GetID() == TKaSarnFamily::kFamID)
         sarnChannels += detector.GetNChannels();
      ForEachIn<TKaPad>(detector.GetPadList(), [&](TKaPad &pad) {
         if (error.empty() && !Finite({pad.GetXcent(), pad.GetYcent(), pad.GetZcent()}))
            for (const auto &[id, file] : padFiles)
               if (id == family.GetID())
                  error = file + ": pad " + std::to_string(pad.GetID()) + " of " + Describe(family, detector) +
                          " lies at a position that is not a number";
      });
   });
   if (!error.empty())
      return false;
   // Too few records fail and extra ones pass: for 100 channels, 99 records are refused and 120
   // accepted. Counting ends at the first unreadable number, so one bad entry also discounts the
   // records after it.
   const long long mapped = CountRecords(SarnMapFile(), 3);
   if (mapped < sarnChannels) {
      error = SarnMapFile() + ": maps " + std::to_string(mapped) + " of the " + std::to_string(sarnChannels) +
              " channels of family " + std::to_string(TKaSarnFamily::kFamID) + " to pads";
      return false;
   }
   // Three numbers per ring, counted in the same way against kNumRadius.
   const long long rings = CountRecords(RK53RadiusFile(), 3);
   if (rings < TKaRK53Family::kNumRadius) {
      error = RK53RadiusFile() + ": gives the radii of " + std::to_string(rings) + " of the " +
              std::to_string(TKaRK53Family::kNumRadius) + " rings";
      return false;
   }
   return true;
}

} // namespace norrik
