// Every output of the calibration pass and of the signal processing on
// simulated runs of the sample set-up, printed as text so that two builds can
// be compared (run.sh): per channel pedestal, raw noise, noise, records used
// and status, per chip the common-mode spread and distribution; per signal
// record and plane the common mode of every chip and the S/N hits, with the
// mean and the median common mode and with pedestals that follow.
//
//   calibration_outputs [records]     (default 3000 per run)

#include "SimulatedRuns.h"
#include "RunSimulator.h"
#include "SetupFolder.h"

#include "TKaCalibration.h"
#include "TKaCalibrator.h"
#include "TKaDetCalib.h"
#include "TKaEvent.h"
#include "TKaSignalProcessor.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace {

void PrintCalibration(const TKaCalibration &calib)
{
   for (Int_t d = 0; d < calib.GetNDetCalibs(); ++d) {
      const TKaDetCalib *c = calib.GetDetCalib(d);
      std::printf("detector %d:%d channels %d chips %d\n", c->GetFamID(), c->GetDetID(), c->GetNChannels(),
                  c->GetNChips());
      for (Int_t i = 0; i < c->GetNChannels(); ++i)
         std::printf("ch %d %.9g %.9g %.9g %d %d\n", i, c->GetPedestal(i), c->GetRawNoise(i), c->GetNoise(i),
                     c->GetNUsed(i), c->GetStatus(i));
      for (Int_t chip = 0; chip < c->GetNChips(); ++chip) {
         std::printf("chip %d %.9g %.9g", chip, c->GetCMSpread(chip), c->GetCMRange(chip));
         for (Int_t b = 0; b < TKaDetCalib::kCMBins; ++b) std::printf(" %g", c->GetCMCount(chip, b));
         std::printf("\n");
      }
   }
}

void PrintRecord(const TKaSignalProcessor &processor, Long64_t record)
{
   for (Int_t p = 0; p < processor.GetNPlanes(); ++p) {
      std::printf("rec %lld plane %d cm", record, p);
      for (Int_t chip = 0; chip < processor.GetDetCalib(p)->GetNChips(); ++chip)
         std::printf(" %.9g", processor.GetCommonMode(p, chip));
      std::printf(" hits");
      for (Int_t h = 0; h < processor.GetNHits(p); ++h) std::printf(" %d", processor.GetHitChannel(p, h));
      std::printf("\n");
   }
}

} // namespace

int main(int argc, char **argv)
{
   const long long records = argc > 1 ? std::max(200, std::atoi(argv[1])) : 3000;
   std::string error;
   std::unique_ptr<TKaEvent> event = norrik::SetupFolder(NORRIK_DATA_DIR).Build(error);
   if (!event) {
      std::fprintf(stderr, "calibration_outputs: %s\n", error.c_str());
      return 1;
   }
   auto simulate = [&](norrik::RunSimulation::Kind kind, long long n, int seed, double bad) {
      norrik::RunSimulation sim;
      sim.setupFolder = NORRIK_DATA_DIR;
      sim.outputFile = "/tmp/norrik-calibration_outputs-" + std::to_string(getpid()) + "-" + std::to_string(seed) + ".raw";
      sim.kind = kind;
      sim.records = n;
      sim.seed = std::uint64_t(seed);
      sim.run = seed;
      sim.tracks = 2;
      sim.physics.deadRate = sim.physics.noisyRate = bad;
      if (!sim.Run(error)) {
         std::fprintf(stderr, "calibration_outputs: %s\n", error.c_str());
         std::exit(1);
      }
      return sim.outputFile;
   };
   std::unique_ptr<TKaCalibration> calib;
   // A run with bad channels, one without and one shorter than the first estimate.
   const struct {
      long long records;
      int seed;
      double bad;
   } runs[] = {{records, 11, 0.02}, {records, 12, 0}, {150, 13, 0.02}};
   for (const auto &r : runs) {
      const std::string file = simulate(norrik::RunSimulation::kPedestalRun, r.records, r.seed, r.bad);
      std::cout.setstate(std::ios::failbit); // the reader's notices
      TKaCalibrator calibrator;
      TString why;
      calibrator.Begin(event.get(), why);
      benchruns::Read(file, event.get(), [&] { calibrator.AddRecord(); });
      std::unique_ptr<TKaCalibration> made(calibrator.Finish(why));
      std::cout.clear();
      std::remove(file.c_str());
      std::printf("pedestal run %d: %s\n", r.seed, made ? "calibrated" : why.Data());
      if (!made) return 1;
      PrintCalibration(*made);
      if (!calib) calib = std::move(made);
   }
   const std::string signal = simulate(norrik::RunSimulation::kSignalRun, records, 21, 0.02);
   const struct {
      const char *name;
      Int_t method;
      Float_t follow;
   } ways[] = {{"mean", TKaSignalProcessor::kCMMean, 0}, {"median", TKaSignalProcessor::kCMMedian, 0},
               {"mean, pedestals following", TKaSignalProcessor::kCMMean, 0.01f}};
   for (const auto &way : ways) {
      std::printf("signal run, %s\n", way.name);
      TKaSignalProcessor processor(calib.get());
      processor.SetCMMethod(way.method);
      processor.SetPedFollow(way.follow);
      processor.SetSNCut(7, 0, 4);
      TString why;
      if (!processor.Bind(event.get(), why)) {
         std::fprintf(stderr, "calibration_outputs: %s\n", why.Data());
         return 1;
      }
      std::cout.setstate(std::ios::failbit);
      Long64_t record = 0;
      benchruns::Read(signal, event.get(), [&] {
         processor.Process();
         PrintRecord(processor, record++);
      });
      std::cout.clear();
      for (Int_t p = 0; p < processor.GetNPlanes(); ++p)
         for (Int_t i = 0; i < processor.GetDetCalib(p)->GetNChannels(); ++i)
            std::printf("plane %d ch %d fired %lld pedestal %.9g\n", p, i, processor.GetNFired(p, i),
                        processor.GetPedestal(p, i));
   }
   std::remove(signal.c_str());
   return 0;
}
