#ifndef NORRIK_BENCH_SIMULATED_RUNS
#define NORRIK_BENCH_SIMULATED_RUNS
// What the benchmarks of the analysis share: a run simulated on the sample set-up,
// a pass over a raw file, and a calibration's pedestals put into the core's arrays.

#include "RunSimulator.h"

#include "TKaCalibration.h"
#include "TKaDetCalib.h"
#include "TKaDetFamily.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaTestData.h"
#include "TObjArray.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

namespace benchruns {

// Simulates a run of the sample set-up into /tmp; "program" names the files and messages.
inline std::string Simulate(const std::string &program, norrik::RunSimulation::Kind kind, long long records,
                            int seed)
{
   norrik::RunSimulation sim;
   sim.setupFolder = NORRIK_DATA_DIR;
   sim.outputFile = "/tmp/norrik-" + program + "-" + std::to_string(getpid()) + "-" + std::to_string(seed) + ".raw";
   sim.kind = kind;
   sim.records = records;
   sim.seed = std::uint64_t(seed);
   sim.run = seed;
   std::string error;
   if (!sim.Run(error)) {
      std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
      std::exit(1);
   }
   return sim.outputFile;
}

// Reads every record of path into event, calling visit after each.
inline long Read(const std::string &path, TKaEvent *event, const std::function<void()> &visit)
{
   std::string name = path;
   TKaTestData reader(name.data());
   long records = 0;
   while (!reader.IsEOF() && reader.GetNextEvent(event)) {
      visit();
      ++records;
   }
   return records;
}

// The pedestals of the calibration in the core's arrays, so that FillData
// finds what a signal run would: hits only where there is charge.
inline void SetPedestals(TKaEvent *event, const TKaCalibration &calib)
{
   TObjArray *families = event->GetFamilyList();
   for (Int_t f = 0; f <= families->GetLast(); ++f) {
      auto *family = static_cast<TKaDetFamily *>(families->At(f));
      if (!family) continue;
      TObjArray *dets = family->GetDetectorList();
      for (Int_t d = 0; dets && d <= dets->GetLast(); ++d) {
         auto *det = static_cast<TKaDetector *>(dets->At(d));
         const TKaDetCalib *c = det ? calib.FindDetCalib(family->GetID(), det->GetDetID()) : nullptr;
         for (Int_t i = 0; c && i < c->GetNChannels(); ++i) det->SetPed(i, c->GetPedestal(i));
      }
   }
}

} // namespace benchruns

#endif
