// Throughput of the whole reconstruction chain (read, calibrate, cluster,
// track, devices) on a signal run of the sample set-up with one track per
// record, against GetNextEvent plus FillData alone on the same file, on one
// core; the time per record of each stage; and the peak memory after a run
// and after one four times as long (flat memory: no growth).
//
//   bench_reco [records]     (default 20000)

#include "SimulatedRuns.h"
#include "RunSimulator.h"
#include "SetupFolder.h"

#include "TKaCalibration.h"
#include "TKaCalibrator.h"
#include "TKaCluster.h"
#include "TKaClusterFinder.h"
#include "TKaDetCalib.h"
#include "TKaDetFamily.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaSignalProcessor.h"
#include "TKaTestData.h"
#include "TKaTrack.h"
#include "TKaTrackFinder.h"
#include "TObjArray.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The highest resident size of the process so far, which Linux gives in KiB. It does not fall when
// memory is freed, so the shorter runs must be measured before the longer one.
long PeakKiB()
{
   rusage usage{};
   getrusage(RUSAGE_SELF, &usage);
   return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
   const long long records = argc > 1 ? std::max(200, std::atoi(argv[1])) : 20000;
   std::cout.setstate(std::ios::failbit); // the set-up's and the reader's notices
   // The last argument is the seed, the run number and part of the file name at once; it must
   // differ between the three runs or they would overwrite each other.
   const std::string pedestal = benchruns::Simulate("bench_reco", norrik::RunSimulation::kPedestalRun, 2000, 1);
   const std::string signal = benchruns::Simulate("bench_reco", norrik::RunSimulation::kSignalRun, records, 2);
   const std::string longer = benchruns::Simulate("bench_reco", norrik::RunSimulation::kSignalRun, 4 * records, 3);
   std::string error;
   std::unique_ptr<TKaEvent> event = norrik::SetupFolder(NORRIK_DATA_DIR).Build(error);
   if (!event) {
      std::fprintf(stderr, "bench_reco: %s\n", error.c_str());
      return 1;
   }
   TKaCalibrator calibrator;
   TString why;
   // Begin comes before the first AddRecord, and Finish after the last. Each record is read into
   // the event given to Begin.
   calibrator.Begin(event.get(), why);
   benchruns::Read(pedestal, event.get(), [&] { calibrator.AddRecord(); });
   std::unique_ptr<TKaCalibration> calib(calibrator.Finish(why));
   // Needed for the FillData comparison; the chain below gets its calibration through the
   // processor instead.
   benchruns::SetPedestals(event.get(), *calib);

   TKaSignalProcessor processor(calib.get());
   // Each stage is bound to the one before it: event, processor, clusters, tracks. For every
   // record the stages must therefore run in this order, or one would work on the previous
   // record's results.
   processor.Bind(event.get(), why);
   TKaClusterFinder clusters;
   clusters.Bind(&processor);
   TKaTrackFinder tracks;
   tracks.Bind(&clusters);
   std::vector<Int_t> devices;
   for (Int_t k = 0; k < clusters.GetNPlanes(); ++k)
      if (!clusters.IsStripPlane(k)) devices.push_back(k);

   enum { kRead, kCalibrate, kCluster, kTrack, kDevices, kStages };
   const char *names[kStages] = {"read", "calibrate", "cluster", "track", "devices"};
   double best[kStages], bestChain = 1e30, bestFill = 1e30;
   long nTracks = 0, matched = 0;
   auto chain = [&](const std::string &file, double *stage) {
      std::fill(stage, stage + kStages, 0.0);
      // Reset on each call, so afterwards they hold the counts of the last file processed.
      nTracks = matched = 0;
      Clock::time_point mark = Clock::now();
      // Charges the time since the previous mark to stage s and moves the mark. No time falls
      // between two laps, so the stages add up to the whole pass.
      auto lap = [&](int s) {
         const Clock::time_point now = Clock::now();
         stage[s] += std::chrono::duration<double>(now - mark).count();
         mark = now;
      };
      benchruns::Read(file, event.get(), [&] {
         // The time since the last lap was spent getting this record; for the first record it
         // includes opening the file.
         lap(kRead);
         processor.Process();
         lap(kCalibrate);
         clusters.Find();
         lap(kCluster);
         tracks.Find();
         lap(kTrack);
         for (Int_t t = 0; t < tracks.GetNTracks(); ++t) {
            ++nTracks;
            for (Int_t k : devices) {
               double u, v, eu, ev, z;
               tracks.Predict(*tracks.GetTrack(t), k, u, v, eu, ev, z);
               for (Int_t i = 0; i < clusters.GetNClusters(k); ++i) {
                  const TKaCluster *c = clusters.GetCluster(k, i);
                  // The break counts a device at most once per track, however many clusters are
                  // near. Offsets of 1 and 2 give a distance of 2.24 and match; 2 and 3 give 3.61
                  // and do not.
                  if (std::hypot(c->GetU() - u, c->GetV() - v) < 3) {
                     ++matched;
                     break;
                  }
               }
            }
         }
         lap(kDevices);
      });
      // What follows the last record, such as finding the end of the file, counts as reading.
      lap(kRead);
   };
   // The two measurements take turns, so a slow spell of the machine is likely to touch both.
   for (int pass = 0; pass < 3; ++pass) {
      const Clock::time_point start = Clock::now();
      benchruns::Read(signal, event.get(), [&] { event->FillData(); });
      bestFill = std::min(bestFill, std::chrono::duration<double>(Clock::now() - start).count());
      double stage[kStages];
      const Clock::time_point chainStart = Clock::now();
      chain(signal, stage);
      const double t = std::chrono::duration<double>(Clock::now() - chainStart).count();
      if (t < bestChain) {
         bestChain = t;
         // The stage times are taken together from the fastest pass, not as a minimum per stage,
         // so they still add up to one real pass.
         std::copy(stage, stage + kStages, best);
      }
   }
   const long peak = PeakKiB();
   double longerStages[kStages];
   chain(longer, longerStages);
   const long peakLonger = PeakKiB();
   std::cout.clear();
   for (const std::string &f : {pedestal, signal, longer}) std::remove(f.c_str());

   std::printf("signal run of %lld records, one track each, %d channels\n", records, calib->GetNChannels());
   std::printf("GetNextEvent + FillData     %9.1f records/s\n", records / bestFill);
   // The ratio of the rates is the inverse ratio of the times: 1.0 s for FillData and 2.5 s for
   // the chain give 0.40.
   std::printf("whole chain                 %9.1f records/s  %5.2f of GetNextEvent + FillData (target >= 0.30)\n",
               records / bestChain, bestFill / bestChain);
   std::printf("tracks %ld, device clusters matched %ld\n", nTracks, matched);
   std::printf("%-12s %12s\n", "stage", "us/record");
   for (int s = 0; s < kStages; ++s) std::printf("%-12s %12.2f\n", names[s], 1e6 * best[s] / records);
   std::printf("peak memory: %ld KiB after %lld records, %ld KiB after %lld more\n", peak, 3 * records, peakLonger,
               4 * records);
   return 0;
}
