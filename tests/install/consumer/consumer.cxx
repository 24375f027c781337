// Builds a small event by hand and finds one hit in it; fills, draws, writes and reads a histogram.
#include "TCanvas.h"
#include "TFile.h"
#include "TH1F.h"
#include "TKaDetHit.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaPad.h"
#include "TKaSarnFamily.h"

#include <cstdio>
#include <string>
#include <unistd.h>

int main()
{
   TKaEvent event;
   TKaSarnFamily *family = new TKaSarnFamily;
   TKaDetector *detector = new TKaDetector;
   detector->SetDetID(1);
   detector->SetupAllData(4, 0);
   for (Int_t i = 0; i < 4; i++) detector->AddPad(new TKaPad, i);
   family->AddDetector(detector);
   event.AddFamily(family);

   Short_t pedestalRun[4] = {100, 100, 100, 100};
   detector->SetRawData(pedestalRun);
   event.AddPed();
   Short_t signal[4] = {100, 130, 105, 99};
   detector->SetRawData(signal);
   event.FillData();

   std::printf("families %d\n", event.GetNFamily());
   std::printf("channels %d\n", event.GetFamily(5)->GetDetector(1)->GetNChannels());
   std::printf("hits %d\n", detector->GetNDetHits());
   TKaDetHit *hit = detector->GetDetHit(1);
   std::printf("hit value %g\n", hit ? hit->GetValue() : -1.0);

   const std::string base = "/tmp/norrik-consumer-" + std::to_string(getpid());
   {
      TFile file((base + ".root").c_str(), "RECREATE");
      TH1F *h = new TH1F("charge", "charge;ADC;hits", 10, 0, 50);
      for (Short_t v : signal) h->Fill(v - 100);
      TCanvas c;
      h->Draw();
      c.SaveAs((base + ".png").c_str());
      file.Write();
   }
   TFile in((base + ".root").c_str());
   TH1F *read = dynamic_cast<TH1F *>(in.Get("charge"));
   std::printf("histogram entries %g mean %g\n", read ? read->GetEntries() : -1.0, read ? read->GetMean() : -1.0);
   std::printf("picture %s\n", access((base + ".png").c_str(), F_OK) == 0 ? "written" : "missing");
   std::remove((base + ".root").c_str());
   std::remove((base + ".png").c_str());
   return 0;
}
