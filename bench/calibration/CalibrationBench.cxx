// Throughput of the calibration pass over a pedestal run against GetNextEvent
// plus FillData on the same file, and the cost of the common-mode correction
// and S/N selection of a signal run over reading it. Both runs are simulated
// on the sample set-up (2142 channels); every figure is the best of a few
// passes, measured side by side in one run.
//
//   bench_calibration [records]     (default 20000 per run)

#include "SimulatedRuns.h"
#include "RunSimulator.h"
#include "SetupFolder.h"

#include "TKaCalibration.h"
#include "TKaCalibrator.h"
#include "TKaDetCalib.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaSignalProcessor.h"
#include "TKaTestData.h"
#include "TObjArray.h"
#include "TKaDetFamily.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Keeps the shortest of the passes, since a delay elsewhere on the machine can only lengthen one.
// With repeat at 0 or below nothing runs and the 1e30 start value comes back.
double Time(int repeat, const std::function<void()> &run)
{
   double best = 1e30;
   for (int i = 0; i < repeat; ++i) {
      const auto start = std::chrono::steady_clock::now();
      run();
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
   }
   return best;
}

} // namespace

int main(int argc, char **argv)
{
   // A count below 200 is raised to 200, and so is text that atoi turns into 0, so the divisions
   // by records in the report never meet zero.
   const long long records = argc > 1 ? std::max(200, std::atoi(argv[1])) : 20000;
   const std::string pedestal = benchruns::Simulate("bench_calibration", norrik::RunSimulation::kPedestalRun, records, 1);
   const std::string signal = benchruns::Simulate("bench_calibration", norrik::RunSimulation::kSignalRun, records, 2);
   std::string error;
   std::unique_ptr<TKaEvent> event = norrik::SetupFolder(NORRIK_DATA_DIR).Build(error);
   if (!event) {
      std::fprintf(stderr, "bench_calibration: %s\n", error.c_str());
      return 1;
   }
   // While failbit is set, insertions into std::cout print nothing; clear() ends this before the
   // report.
   std::cout.setstate(std::ios::failbit); // the reader's notices

   std::unique_ptr<TKaCalibration> calib;
   // Each pass starts from a new calibrator: Begin, then AddRecord as the callback of Read, then
   // Finish. The reset deletes the result of the pass before, so calib ends up owning the last
   // one.
   auto calibrate = [&] {
      TKaCalibrator calibrator;
      TString why;
      calibrator.Begin(event.get(), why);
      benchruns::Read(pedestal, event.get(), [&] { calibrator.AddRecord(); });
      calib.reset(calibrator.Finish(why));
   };
   const double tCalibrate = Time(3, calibrate);
   // Has to follow the timing of calibrate, because calib is null until that has run.
   benchruns::SetPedestals(event.get(), *calib);
   const double tFill = Time(3, [&] { benchruns::Read(pedestal, event.get(), [&] { event->FillData(); }); });

   // The processor gets a bare pointer while calib stays the owner, so another run of calibrate
   // from here on would delete the object behind it.
   TKaSignalProcessor processor(calib.get());
   TString why;
   processor.Bind(event.get(), why);
   long hits = 0;
   // The empty callback leaves the cost of reading alone, the base of both percentages in the
   // report.
   const double tRead = Time(3, [&] { benchruns::Read(signal, event.get(), [] {}); });
   const double tProcess = Time(3, [&] {
      // Zeroed in each pass, so hits holds the count of one pass and not the sum of three.
      hits = 0;
      benchruns::Read(signal, event.get(), [&] {
         processor.Process();
         for (Int_t p = 0; p < processor.GetNPlanes(); ++p) hits += processor.GetNHits(p);
      });
   });
   // Comes after tProcess is taken, so that figure belongs to the method the processor started
   // with. Hits are not counted again here.
   processor.SetCMMethod(TKaSignalProcessor::kCMMedian);
   const double tMedian = Time(3, [&] { benchruns::Read(signal, event.get(), [&] { processor.Process(); }); });
   std::cout.clear();
   std::remove(pedestal.c_str());
   std::remove(signal.c_str());

   std::printf("runs of %lld records, %d channels\n", records, calib->GetNChannels());
   std::printf("pedestal run: GetNextEvent + FillData   %8.1f records/s\n", records / tFill);
   // The record count cancels in the ratio of the two rates, so it is a ratio of times: 1 s for
   // filling and 2 s for calibrating give 0.50.
   std::printf("pedestal run: calibration pass          %8.1f records/s  %5.2f of GetNextEvent + FillData (target >= 0.50)\n",
               records / tCalibrate, tFill / tCalibrate);
   std::printf("signal run:   GetNextEvent              %8.1f records/s\n", records / tRead);
   // With 2.0 s for reading and 2.5 s for processing, 100 * (1.25 - 1) prints as +25%.
   std::printf("signal run:   + common mode (mean), S/N %8.1f records/s  %+5.0f%% over reading (target <= +30%%), %.2f hits/record\n",
               records / tProcess, 100 * (tProcess / tRead - 1), double(hits) / records);
   std::printf("signal run:   + common mode (median)    %8.1f records/s  %+5.0f%% over reading\n", records / tMedian,
               100 * (tMedian / tRead - 1));
   return 0;
}
