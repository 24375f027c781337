// Simulating a signal run against reading the same run back through the
// library (GetNextEvent + FillData with the pedestals of a pedestal run), side
// by side in one process, in turns; the median of the ratios is the figure
// (the target: no more than 5).
//
//   bench_sim [RECORDS [TRACKS [ROUNDS]]]     (default 20000 records, 3 tracks, 7 rounds)
#include "Analysis.h"
#include "RunSimulator.h"
#include "SetupFolder.h"
#include "StdoutDiversion.h"

#include "TKaEvent.h"
#include "TKaTestData.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
   return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

bool Simulate(const std::string &file, norrik::RunSimulation::Kind kind, long long records, int tracks, int run)
{
   norrik::RunSimulation sim;
   sim.setupFolder = norrik::SetupFolder::Default();
   sim.outputFile = file;
   sim.kind = kind;
   sim.records = records;
   sim.tracks = tracks;
   sim.run = run;
   // A fixed seed, so each round simulates with the same settings and the times can be compared.
   sim.seed = 2;
   std::string error;
   if (!sim.Run(error)) {
      std::fprintf(stderr, "bench_sim: %s\n", error.c_str());
      return false;
   }
   return true;
}

// Building the set-up and loading the pedestals happen here, so they are part of the read-back
// time. On failure -1 is returned, which main's comparison with the record count turns into a
// failed run.
long long ReadBack(const std::string &file, const std::string &pedestals)
{
   std::string error;
   std::unique_ptr<TKaEvent> event = norrik::SetupFolder(norrik::SetupFolder::Default()).Build(error);
   long long pedestalRun = 1;
   if (!event || !norrik::ReadPedestals(*event, pedestals, 1, pedestalRun, error)) {
      std::fprintf(stderr, "bench_sim: %s\n", error.c_str());
      return -1;
   }
   TKaTestData reader(const_cast<char *>(file.c_str()));
   long long records = 0;
   while (!reader.IsEOF()) {
      // A false return alone does not end the loop: while the file is open the record is still
      // filled and counted. Only a closed file stops it before the end.
      if (!reader.GetNextEvent(event.get()) && !reader.IsOpen())
         break;
      event->FillData();
      ++records;
   }
   return records;
}

} // namespace

int main(int argc, char **argv)
{
   const long long records = argc > 1 ? std::atoll(argv[1]) : 20000;
   const int tracks = argc > 2 ? std::atoi(argv[2]) : 3;
   const int rounds = argc > 3 ? std::atoi(argv[3]) : 7;
   const std::string dir = std::filesystem::temp_directory_path() / ("bench_sim." + std::to_string(getpid()));
   std::filesystem::create_directories(dir);
   const std::string pedestal = dir + "/ped.raw", signal = dir + "/sig.raw";
   bool ok;
   {
      // Standard output goes to descriptor 2 until the block ends, which keeps the library's
      // messages out of the report.
      norrik::StdoutDiversion quiet(2);
      ok = Simulate(pedestal, norrik::RunSimulation::kPedestalRun, 200, 0, 1);
      norrik::PedestalJob job;
      job.rawFile = pedestal;
      job.setupFolder = norrik::SetupFolder::Default();
      job.outputFolder = dir;
      std::string error;
      // The pedestals are made from the run just simulated and written to dir, where ReadBack
      // looks for them. The job is skipped if the simulation failed.
      ok = ok && job.Run(error);
   }
   std::vector<double> ratios, simulate, read;
   for (int round = 0; ok && round < rounds; ++round) {
      auto start = std::chrono::steady_clock::now();
      {
         norrik::StdoutDiversion quiet(2);
         // Each round writes to the same path, so the folder holds one signal file at a time.
         ok = Simulate(signal, norrik::RunSimulation::kSignalRun, records, tracks, 2);
      }
      simulate.push_back(Seconds(start));
      start = std::chrono::steady_clock::now();
      long long n;
      {
         norrik::StdoutDiversion quiet(2);
         n = ReadBack(signal, dir);
      }
      read.push_back(Seconds(start));
      ok = ok && n == records;
      // Both times come from the same round, so a change in the machine's speed between rounds
      // largely cancels out.
      ratios.push_back(simulate.back() / read.back());
   }
   // Taken before the folder is removed, and only after success, since file_size throws if the
   // file does not exist.
   const auto size = ok ? std::filesystem::file_size(signal) : 0;
   std::filesystem::remove_all(dir);
   if (!ok) {
      std::fprintf(stderr, "bench_sim: failed\n");
      return 1;
   }
   // Takes a copy, so sorting leaves the caller's rounds in order. Seven values give index 3, the
   // middle one; four give index 2, the upper of the two middle ones.
   auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
   };
   std::printf("signal run: %lld records, %d tracks each, %llu bytes, %d rounds\n", records, tracks,
               static_cast<unsigned long long>(size), rounds);
   std::printf("simulate   %.3f s (median)\nread back  %.3f s (median, GetNextEvent + FillData)\n", median(simulate),
               median(read));
   // The median of the ratios can differ from the ratio of the medians: 2, 6 and 9 s against 1, 2
   // and 6 s give ratios 2, 3 and 1.5, median 2, while the medians 6 and 2 would give 3.
   std::printf("ratio simulate / read back: %.2f (median; min %.2f, max %.2f; target <= 5)\n", median(ratios),
               *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
   return 0;
}
