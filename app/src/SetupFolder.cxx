#include "SetupFolder.h"

#include "InputFile.h"

#include "TKaEvent.h"
#include "TKaRK53Fam.h"
#include "TKaSarnDetector.h"
#include "TKaSarnFamily.h"
#include "TKaSetup.h"
#include "TKaTeleDetector.h"
#include "TKaTeleFamily.h"

#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace norrik {

namespace {

// The library's readers take file names as non-const C strings.
class CName {
public:
   explicit CName(const std::string &name) : fName(name) {}
   char *Get() { return fName.data(); }
private:
   std::string fName;
};

// Reads a family's description, then hands the family to the event.
bool AddFamilyFrom(TKaEvent &event, TKaDetFamily *family, const std::string &file1,
                   const std::string &file2, std::string &error)
{
   CName name1(file1), name2(file2);
   if (!family->ReadGeometry(name1.Get(), file2.empty() ? nullptr : name2.Get())) {
      delete family;
      error = (file2.empty() ? file1 : file1 + " or " + file2) + ": not a valid description";
      return false;
   }
   event.AddFamily(family);
   return true;
}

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

} // namespace

SetupFolder::SetupFolder(std::string folder) : fFolder(std::move(folder)) {}

std::string SetupFolder::Default()
{
   char self[4096];
   ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
   if (n > 0) {
      std::string exe(self, static_cast<size_t>(n));
      std::string installed = exe.substr(0, exe.rfind('/') + 1) + "../share/norrik/data";
      struct stat info;
      if (stat(installed.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
         return installed;
   }
   return NORRIK_SOURCE_DATA;
}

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
   if (!AddFamilyFrom(*event, new TKaSarnFamily, SarnPadFile(), SarnMapFile(), error) ||
       !AddFamilyFrom(*event, new TKaTeleFamily, TelePadFile(), "", error) ||
       !AddFamilyFrom(*event, new TKaRK53Family, RK53PadFile(), RK53RadiusFile(), error))
      return nullptr;
   TKaSetup setup;
   CName allGeometry(AllGeometryFile());
   setup.SetupGeometry(event.get(), allGeometry.Get());
   PlacePads(*event);
   return event;
}

} // namespace norrik
