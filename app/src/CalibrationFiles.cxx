/*
 * Reads a calibration file, checks it against an event's set-up, prints it as a table and turns
 * signals above a cut into detector hits. LoadCalibration hands out an object only after the file,
 * its content and its match to the set-up have all passed. SNHits::Bind must have returned true
 * before Fill is called, since Fill works through the processor that Bind makes. Failures come
 * back as nullptr or false with the reason in the caller's error string.
 */
#include "CalibrationFiles.h"

#include "InputFile.h"
#include "SimSettings.h"

#include "TKaCalibration.h"
#include "TKaDetCalib.h"
#include "TKaDetFamily.h"
#include "TKaDetHit.h"
#include "TKaDetector.h"
#include "TKaPad.h"
#include "TKaSignalProcessor.h"

namespace norrik {

std::string CalibrationFile(const std::string &dir, int run)
{
   return dir + "/Calib_Run" + std::to_string(run) + ".root";
}

std::unique_ptr<TKaCalibration> LoadCalibration(const std::string &file, TKaEvent &event, std::string &error)
{
   if (!CheckInputFile(file, error))
      return nullptr;
   TString why;
   // The unique_ptr takes the object at once, so the early return for a set-up that does not match
   // frees it.
   std::unique_ptr<TKaCalibration> calibration(TKaCalibration::ReadFile(file.c_str(), why));
   if (!calibration) {
      error = file + ": not a calibration file (" + why.Data() + ")";
      return nullptr;
   }
   if (!calibration->Matches(&event, why)) {
      error = file + ": calibration of another set-up: " + why.Data();
      return nullptr;
   }
   return calibration;
}

void PrintCalibrationTable(const TKaCalibration &calibration, FILE *out)
{
   std::fprintf(out, "%6s %8s %8s %10s %8s %9s %9s %5s %5s\n", "family", "detector", "channels", "pedestal", "noise",
                "raw-noise", "cm-spread", "dead", "noisy");
   for (int d = 0; d < calibration.GetNDetCalibs(); ++d) {
      const TKaDetCalib *c = calibration.GetDetCalib(d);
      if (!c)
         continue;
      // The mean raw noise is summed here over good channels only: good channels at 2 and 3 beside
      // a bad one at 40 print 2.50. With no good channel the table shows 0 instead of dividing by
      // zero.
      double raw = 0;
      int good = 0;
      for (int i = 0; i < c->GetNChannels(); ++i)
         if (c->IsGood(i)) {
            raw += c->GetRawNoise(i);
            ++good;
         }
      std::fprintf(out, "%6d %8d %8d %10.2f %8.2f %9.2f %9.2f %5d %5d\n", c->GetFamID(), c->GetDetID(),
                   c->GetNChannels(), c->GetMeanPedestal(), c->GetMeanNoise(), good ? raw / good : 0.0,
                   c->GetMeanCMSpread(), c->GetNWith(TKaDetCalib::kDead), c->GetNWith(TKaDetCalib::kNoisy));
      const int noData = c->GetNWith(TKaDetCalib::kNoData);
      if (noData)
         std::fprintf(out, "%6s %8s %d channels without usable records\n", "", "", noData);
   }
}

SNHits::SNHits() = default;
SNHits::~SNHits() = default;

bool SNHits::Bind(TKaEvent &event, TKaCalibration &calibration, const std::string &cuts, std::string &error)
{
   // The cut of a default-made processor is the value the setting starts from before the text is
   // parsed.
   PlaneSetting setting(TKaSignalProcessor().GetSNCut());
   if (!setting.Parse(cuts, error)) {
      error = "--sn-cut: " + error;
      return false;
   }
   // Written as a negation so that NaN is refused along with zero and negative cuts.
   for (double cut : setting.Values())
      if (!(cut > 0)) {
         error = "--sn-cut: " + cuts + ": every cut must be above 0";
         return false;
      }
   // The loop that sets the cuts asks only for detectors of the calibration, so a cut for an
   // unknown plane would be dropped without a word if it were not refused here.
   for (const auto &plane : setting.NamedPlanes())
      if (!calibration.FindDetCalib(plane.first, plane.second)) {
         error = "--sn-cut: " + cuts + ": the set-up has no detector " + std::to_string(plane.second) + " of family " +
                 std::to_string(plane.first);
         return false;
      }
   fProcessor = std::make_unique<TKaSignalProcessor>(&calibration);
   for (int d = 0; d < calibration.GetNDetCalibs(); ++d)
      if (const TKaDetCalib *c = calibration.GetDetCalib(d))
         fProcessor->SetSNCut(c->GetFamID(), c->GetDetID(),
                              static_cast<Float_t>(setting.For(c->GetFamID(), c->GetDetID())));
   TString why;
   if (!fProcessor->Bind(&event, why)) {
      error = why.Data();
      return false;
   }
   return true;
}

void SNHits::Fill()
{
   // Process comes first, because the hit lists and signals read below are its results.
   fProcessor->Process();
   for (int p = 0; p < fProcessor->GetNPlanes(); ++p) {
      TKaDetector *detector = fProcessor->GetDetector(p);
      // Hit channels count from 0 but pads from the detector's lowest ID: with a lowest ID of 1,
      // channel 5 is pad 6, while the hit's own ID stays 5.
      const int low = detector->GetHitIDMin();
      for (int h = 0; h < fProcessor->GetNHits(p); ++h) {
         const int channel = fProcessor->GetHitChannel(p, h);
         auto *hit = new TKaDetHit;
         hit->SetPad(detector->GetPad(channel + low));
         hit->SetValue(fProcessor->GetSignal(p, channel));
         hit->SetID(channel);
         hit->SetDetector(detector);
         detector->AddDetHit(hit);
      }
   }
}

} // namespace norrik
