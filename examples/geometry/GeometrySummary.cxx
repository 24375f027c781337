// Builds the geometry of a test-beam set-up from its six description files
// and prints its families, detectors and channels.
//
//   geometry_summary [folder]     (default: the shipped data/ folder)
//
// The order is that of every analysis: each family reads its own files and
// joins the event; the all-geometry file then places every detector; last,
// the silicon and telescope pads follow that placement.

#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaRK53Fam.h"
#include "TKaSarnDetector.h"
#include "TKaSarnFamily.h"
#include "TKaSetup.h"
#include "TKaTeleDetector.h"
#include "TKaTeleFamily.h"

#include <cstdio>
#include <deque>
#include <string>


namespace {

// Paths of the folder's files, as the readers take them (non-const char*).
class Folder {
public:
   explicit Folder(std::string dir) : fDir(std::move(dir)) {}
   char *File(const char *name)
   {
      fNames.push_back(fDir + "/" + name);
      return fNames.back().data();
   }

private:
   std::string fDir;
   std::deque<std::string> fNames; // growing keeps the names handed out in place
};

Bool_t ReadFamilies(TKaEvent &event, Folder &folder)
{
   TKaSarnFamily *sarn = new TKaSarnFamily;
   TKaTeleFamily *tele = new TKaTeleFamily;
   TKaRK53Family *rk53 = new TKaRK53Family;
   // Each family joins the event, read or not, so that the event deletes it.
   const Bool_t read = sarn->ReadGeometry(folder.File("Sarngeom.dat"), folder.File("sarnGeometry.dat")) &&
                       tele->ReadGeometry(folder.File("Telegeom.dat")) &&
                       rk53->ReadGeometry(folder.File("RK53geom.dat"), folder.File("RK53.txt"));
   event.AddFamily(sarn);
   event.AddFamily(tele);
   event.AddFamily(rk53);
   return read;
}

// The pads of the silicon and telescope planes follow their placement.
void PlacePads(TKaEvent &event)
{
   TKaDetFamily *sarn = event.GetFamily(TKaSarnFamily::kFamID);
   sarn->ResetDetectorIterator();
   while (TKaDetector *det = sarn->GetNextDetector())
      if (TKaSarnDetector *pads = dynamic_cast<TKaSarnDetector *>(det)) pads->CalcXYZ(nullptr);

   TKaDetFamily *tele = event.GetFamily(TKaTeleFamily::kFamID);
   tele->ResetDetectorIterator();
   while (TKaDetector *det = tele->GetNextDetector())
      if (TKaTeleDetector *strips = dynamic_cast<TKaTeleDetector *>(det)) strips->CalcXYZ();
}

void PrintSummary(TKaEvent &event)
{
   std::printf("\n%d families\n", event.GetNFamily());
   event.ResetFamilyIterator();
   while (TKaDetFamily *family = event.GetNextFamily()) {
      std::printf("family %2d %-14s %d detector(s)\n", family->GetID(), family->ClassName(),
                  family->GetNDetectors());
      family->ResetDetectorIterator();
      while (TKaDetector *det = family->GetNextDetector())
         std::printf("  detector %d: %4d channels, centre (%g, %g, %g)\n", det->GetDetID(), det->GetNChannels(),
                     det->GetXcent(), det->GetYcent(), det->GetZcent());
   }
}

} // namespace

int main(int argc, char **argv)
{
   Folder folder(argc > 1 ? argv[1] : NORRIK_DATA_DIR);
   TKaEvent event;
   if (!ReadFamilies(event, folder)) {
      std::fprintf(stderr, "geometry_summary: the description files could not be read\n");
      return 1;
   }
   TKaSetup().SetupGeometry(&event, folder.File("AllGeometry.dat"));
   PlacePads(event);
   PrintSummary(event);
   return 0;
}
