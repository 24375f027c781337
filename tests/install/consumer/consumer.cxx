// Builds a small event by hand and finds one hit in it; fills, draws, writes and reads a
// histogram; calibrates a telescope plane of known noise and reads the calibration file back.
#include "TCanvas.h"
#include "TFile.h"
#include "TH1F.h"
#include "TKaCalibration.h"
#include "TKaCalibrator.h"
#include "TKaDetCalib.h"
#include "TKaDetHit.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaPad.h"
#include "TKaSarnFamily.h"
#include "TKaTeleFamily.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// A telescope plane of 256 strips with pedestal 40 and noise 2 counts,
// calibrated from 500 records and written to a calibration file; the file
// read back gives the mean noise to within 3%.
int Calibrate()
{
   TKaEvent event;
   TKaTeleFamily *family = new TKaTeleFamily;
   TKaDetector *plane = new TKaDetector;
   plane->SetDetID(1);
   plane->SetupAllData(256, 0);
   for (Int_t i = 0; i < 256; i++) plane->AddPad(new TKaPad, i);
   family->AddDetector(plane);
   event.AddFamily(family);
   TKaCalibrator calibrator;
   TString why;
   if (!calibrator.Begin(&event, why)) return std::printf("calibration %s\n", why.Data()), 1;
   unsigned long long state = 12345;
   auto uniform = [&state] {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      return ((state >> 11) + 0.5) * 0x1.0p-53;
   };
   for (int r = 0; r < 500; r++) {
      for (Int_t i = 0; i < 256; i++) {
         const double gauss = std::sqrt(-2 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
         plane->SetRaw(i, Short_t(std::lround(40 + 2 * gauss)));
      }
      calibrator.AddRecord();
   }
   TKaCalibration *calibration = calibrator.Finish(why);
   if (!calibration) return std::printf("calibration %s\n", why.Data()), 1;
   const std::string file = "/tmp/norrik-consumer-" + std::to_string(getpid()) + ".root";
   const bool written = calibration->WriteFile(file.c_str(), why);
   delete calibration;
   TKaCalibration *back = written ? TKaCalibration::ReadFile(file.c_str(), why) : nullptr;
   std::remove(file.c_str());
   if (!back) return std::printf("calibration file %s\n", why.Data()), 1;
   const TKaDetCalib *c = back->FindDetCalib(7, 1);
   std::printf("calibrated channels %d, chips %d, good %d\n", c->GetNChannels(), c->GetNChips(), c->GetNGood());
   std::printf("noise near 2: %s\n", std::fabs(c->GetMeanNoise() - 2) < 0.06 ? "yes" : "no");
   TString differs;
   std::printf("matches its set-up: %s\n", back->Matches(&event, differs) ? "yes" : differs.Data());
   delete back;
   return 0;
}

} // namespace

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
   return Calibrate();
}
