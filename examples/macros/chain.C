// The analysis chain of a test-beam run, as a macro for the norrik prompt:
//
//   norrik prompt -q 'chain.C("data", "ped.raw", "signal.raw", "chain.png")'
//
// or ".x chain.C(...)" at the prompt. Builds the geometry from a set-up folder,
// accumulates pedestals over a pedestal run and writes the pedestal files,
// reads them back to extract the hits of a signal run, and draws the set-up of
// the last event to a picture. Returns the number of hits found.
#include "TCanvas.h"
#include "TKaEvent.h"
#include "TKaRK53Fam.h"
#include "TKaSarnDetector.h"
#include "TKaSarnFamily.h"
#include "TKaSetup.h"
#include "TKaTeleDetector.h"
#include "TKaTeleFamily.h"
#include "TKaTestData.h"
#include "TVirtualPad.h"

#include <cstdio>
#include <string>

namespace chain_macro {

// The library's file operations take writable C strings.
struct FileName {
   std::string text;
   FileName(const std::string &folder, const char *name) : text(folder + "/" + name) {}
   char *Get() { return &text[0]; }
};

TKaEvent *BuildGeometry(const std::string &folder)
{
   FileName sarnPads(folder, "Sarngeom.dat"), sarnMap(folder, "sarnGeometry.dat");
   FileName telePads(folder, "Telegeom.dat"), ringPads(folder, "RK53geom.dat"), rings(folder, "RK53.txt");
   FileName placements(folder, "AllGeometry.dat");

   TKaEvent *event = new TKaEvent;
   TKaSarnFamily *sarn = new TKaSarnFamily;
   TKaTeleFamily *tele = new TKaTeleFamily;
   TKaRK53Family *rk53 = new TKaRK53Family;
   if (!sarn->ReadGeometry(sarnPads.Get(), sarnMap.Get()) || !tele->ReadGeometry(telePads.Get()) ||
       !rk53->ReadGeometry(ringPads.Get(), rings.Get())) {
      printf("chain: the description files of %s are not usable\n", folder.c_str());
      delete sarn;
      delete tele;
      delete rk53;
      delete event;
      return nullptr;
   }
   event->AddFamily(sarn);
   event->AddFamily(tele);
   event->AddFamily(rk53);

   TKaSetup setup;
   setup.SetupGeometry(event, placements.Get());
   // The silicon and telescope pads follow the placements just read.
   sarn->ResetDetectorIterator();
   while (TKaDetector *det = sarn->GetNextDetector()) static_cast<TKaSarnDetector *>(det)->CalcXYZ(sarn);
   tele->ResetDetectorIterator();
   while (TKaDetector *det = tele->GetNextDetector()) static_cast<TKaTeleDetector *>(det)->CalcXYZ();
   return event;
}

int ReadRun(TKaEvent *event, const char *rawFile, bool pedestals)
{
   std::string name = rawFile;
   TKaTestData data(&name[0]);
   int records = 0, hits = 0;
   while (!data.IsEOF() && data.GetNextEvent(event)) {
      records++;
      if (pedestals) {
         event->AddPed();
         continue;
      }
      event->FillData();
      event->ResetFamilyIterator();
      while (TKaDetFamily *family = event->GetNextFamily()) {
         family->ResetDetectorIterator();
         while (TKaDetector *det = family->GetNextDetector()) hits += det->GetNDetHits();
      }
   }
   printf("chain: %d %s records read from %s\n", records, pedestals ? "pedestal" : "signal", rawFile);
   return hits;
}

} // namespace chain_macro

int chain(const char *setupFolder = "data", const char *pedestalRun = "ped.raw",
          const char *signalRun = "signal.raw", const char *picture = "chain.png")
{
   TKaEvent *event = chain_macro::BuildGeometry(setupFolder);
   if (!event) return -1;
   printf("chain: %d families, geometry from %s\n", event->GetNFamily(), setupFolder);

   chain_macro::ReadRun(event, pedestalRun, true);
   // Without a name WritePedFile picks "Ped_Det<family>_Run<run>"; ReadPedFile needs it said.
   event->ResetFamilyIterator();
   while (TKaDetFamily *family = event->GetNextFamily()) family->WritePedFile();
   event->ResetFamilyIterator();
   while (TKaDetFamily *family = event->GetNextFamily()) {
      std::string pedFile = "Ped_Det" + std::to_string(family->GetID()) + "_Run" + std::to_string(event->GetRun());
      family->ReadPedFile(&pedFile[0]);
   }
   const int hits = chain_macro::ReadRun(event, signalRun, false);
   printf("chain: %d hits in the signal run\n", hits);

   event->Draw();
   gPad->SaveAs(picture);
   printf("chain: set-up drawn to %s\n", picture);
   delete event;
   return hits;
}
