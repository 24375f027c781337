// Writes the seed corpus of fuzz_tfile: small well-formed files into the folder given.
#include "SetupEvent.h"

#include "TFile.h"
#include "TH1.h"
#include "TH2.h"
#include "TTree.h"

#include <string>
#include "TNamed.h"
#include "TObjArray.h"
#include "TPolyLine3D.h"
#include "TProfile.h"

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
      // One histogram of each class, weighted and not, with fixed and variable bins.
      TFile file((dir + "/histograms.root").c_str(), "RECREATE");
      const double edges[] = {0, 1, 3, 7};
      auto *h1 = new TH1F("h1", "h;x;y", 8, 0, 8);
      auto *h2 = new TH1D("h2", "weighted", 3, edges);
      auto *h3 = new TH1I("h3", "ints", 4, 0, 4);
      auto *m = new TH2F("m", "map", 3, 0, 3, 2, 0, 2);
      auto *d = new TH2D("d", "map d", 2, 0, 2, 2, 0, 2);
      auto *p = new TProfile("p", "profile", 4, 0, 4);
      for (int i = 0; i < 20; i++) {
         h1->Fill(0.4 * i);
         h2->Fill(0.3 * i, 1.5);
         h3->Fill(0.2 * i);
         m->Fill(0.15 * i, 0.1 * i);
         d->Fill(0.1 * i, 0.1 * i, 2);
         p->Fill(0.2 * i, i);
      }
      file.Write();
   }
   {
      // A small event tree: families, detectors, pads with outlines, hits pointing back.
      TFile file((dir + "/event.root").c_str(), "RECREATE");
      TKaEvent *event = SetupEvent::Build(1, 3, 2);
      event->Draw();
      event->Write("event");
      delete event;
   }
   for (Int_t compression : {0, 101}) {
      // Trees: a counter, an array it counts, a fixed array and two scalars, over several baskets.
      TFile file((dir + "/tree" + std::to_string(compression) + ".root").c_str(), "RECREATE");
      file.SetCompressionSettings(compression);
      TTree tree("t", "seed tree");
      Int_t n = 0;
      Float_t v[4] = {0};
      Short_t a[2] = {0};
      Long64_t l = 0;
      Bool_t o = kFALSE;
      tree.Branch("n", &n, "n/I", 200);
      tree.Branch("v", v, "v[n]/F", 200);
      tree.Branch("a", a, "a[2]/S", 200);
      tree.Branch("l", &l, "l/L", 200);
      tree.Branch("o", &o, "o/O", 200);
      for (Int_t e = 0; e < 60; e++) {
         n = e % 5;
         for (Int_t j = 0; j < n; j++) v[j] = e + 0.5f * j;
         a[0] = (Short_t)e;
         a[1] = (Short_t)-e;
         l = -((Long64_t)e << 40);
         o = e % 2;
         tree.Fill();
      }
      tree.Write();
   }
   return 0;
}
