// Writes the seed corpus of fuzz_tfile: small well-formed files into the folder given.
#include "SetupEvent.h"

#include "TFile.h"
#include "TNamed.h"
#include "TObjArray.h"
#include "TPolyLine3D.h"

#include <string>
#include <sys/stat.h>

int main(int argc, char **argv)
{
   std::string dir = argc > 1 ? argv[1] : "corpus-tfile";
   mkdir(dir.c_str(), 0755);
   {
      TFile file((dir + "/named.root").c_str(), "RECREATE");
      TNamed("n", "t").Write();
      TNamed("n", "second").Write();
   }
   {
      TFile file((dir + "/array.root").c_str(), "RECREATE", "arrays");
      TObjArray array;
      TNamed named("a", "b");
      TPolyLine3D line(3);
      for (int i = 0; i < 3; i++) line.SetPoint(i, i, 2 * i, 3 * i);
      array.Add(&named);
      array.Add(&named);
      array.AddAt(&line, 3);
      array.Write("array", TObject::kSingleKey);
   }
   {
      TFile file((dir + "/empty.root").c_str(), "RECREATE");
   }
   {
      // A small event tree: families, detectors, pads with outlines, hits pointing back.
      TFile file((dir + "/event.root").c_str(), "RECREATE");
      TKaEvent *event = SetupEvent::Build(1, 3, 2);
      event->Draw();
      event->Write("event");
      delete event;
   }
   return 0;
}
