// Builds a small event by hand and finds one hit in it.
#include "TKaDetHit.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaPad.h"
#include "TKaSarnFamily.h"

#include <cstdio>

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
   return 0;
}
