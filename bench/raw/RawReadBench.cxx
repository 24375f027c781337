// Throughput of the raw reader on a file of records shaped like the sample
// set-up's (data/), measured in one run against
//   - a plain sequential read of the file in 1 MiB blocks (the limit),
//   - NaiveReader, the byte-by-byte algorithm (the baseline).
//
//   bench_raw [RECORDS]     (default 20000 records, about 47 MB)
//   bench_raw --read FILE   reads FILE with GetNextEvent + FillData only,
//                           e.g. to watch the memory used on a large file
//   bench_raw --write FILE [RECORDS]   writes the benchmark's file only

#include "NaiveReader.h"
#include "RawFile.h"

#include "TKaDetFamily.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaRK53Fam.h"
#include "TKaSarnFamily.h"
#include "TKaTeleFamily.h"
#include "TKaTestData.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

std::string DataFile(const char *name)
{
   return std::string(NORRIK_DATA_DIR) + "/" + name;
}

// The sample set-up, every pedestal at 100.
std::unique_ptr<TKaEvent> SampleEvent()
{
   auto event = std::make_unique<TKaEvent>();
   std::string sarn = DataFile("Sarngeom.dat"), map = DataFile("sarnGeometry.dat");
   std::string tele = DataFile("Telegeom.dat");
   std::string rk53 = DataFile("RK53geom.dat"), radii = DataFile("RK53.txt");
   TKaDetFamily *families[] = {new TKaSarnFamily(), new TKaTeleFamily(), new TKaRK53Family()};
   // The && chain stops at the first geometry that cannot be read; the result is looked at only
   // after the families are in the event.
   bool ok = families[0]->ReadGeometry(sarn.data(), map.data()) && families[1]->ReadGeometry(tele.data(), nullptr) &&
             families[2]->ReadGeometry(rk53.data(), radii.data());
   for (TKaDetFamily *family : families) {
      event->AddFamily(family);
      family->ResetDetectorIterator();
      while (TKaDetector *det = family->GetNextDetector())
         for (int i = 0; i < det->GetNChannels(); ++i)
            det->SetPed(i, 100.0f);
   }
   if (!ok) {
      std::cerr << "bench_raw: cannot read the sample set-up in " << NORRIK_DATA_DIR << "\n";
      std::exit(1);
   }
   return event;
}

// Sums the channels over the family's detectors. The iterator is kept in the family, so it is
// reset first; otherwise the sum would start wherever the last loop stopped.
long Channels(TKaEvent *event, int familyID)
{
   TKaDetFamily *family = event->GetFamily(familyID);
   long sum = 0;
   family->ResetDetectorIterator();
   while (TKaDetector *det = family->GetNextDetector())
      sum += det->GetNChannels();
   return sum;
}

// Pedestal-like noise with a few particles in silicon and telescope.
std::string WriteRun(const std::string &path, int records, long adc, long va1, long rk53)
{
   // The fixed seed makes repeated runs of one build write the same records. The noise mean of 100
   // equals the pedestal that SampleEvent sets, so plain noise lies around zero after subtraction.
   std::mt19937 random(1997);
   std::normal_distribution<double> noise(100.0, 2.0);
   // Cut at 0 before the conversion, since a negative value would wrap to a large unsigned one;
   // the fraction is dropped, so 101.7 becomes 101.
   auto value = [&] { return int(std::max(0.0, noise(random))); };
   norrik::RawFileWriter out(path);
   for (int n = 0; n < records; ++n) {
      norrik::RawRecord rec;
      rec[rec.kRun] = 42;
      rec[rec.kEvent] = n + 1;
      // The section sizes come from the geometry, because NaiveReader stores a section only when
      // its length equals the family's channel count and otherwise reads past it.
      rec.adc.resize(std::size_t(adc));
      rec.tdc.resize(12);
      rec.va1.resize(std::size_t(va1));
      rec.rk53.resize(std::size_t(rk53));
      for (auto &v : rec.adc) v = std::uint16_t(value());
      for (auto &v : rec.tdc) v = std::uint16_t(value());
      for (auto &v : rec.va1) v = std::uint8_t(value());
      for (auto &v : rec.rk53) v = std::uint8_t(value());
      for (int hit = 0; hit < 3; ++hit) {
         // 400 is 300 above the pedestal and fits the 16-bit ADC values; VA1 values have 8 bits,
         // so 220 stays under their limit of 255. Two draws may pick the same channel, leaving
         // fewer than three hits.
         rec.adc[random() % rec.adc.size()] = 400;
         rec.va1[random() % rec.va1.size()] = 220;
      }
      rec.FillCounts();
      out.Write(rec);
   }
   // Closed before returning, so that the caller can measure and read a finished file.
   out.Close();
   return path;
}

// Best of `repeat` runs, in seconds.
double Time(int repeat, const std::function<void()> &run)
{
   // Starts above any real time, so the first run replaces it. The minimum is taken because other
   // work on the machine can only make a run slower.
   double best = 1e30;
   for (int i = 0; i < repeat; ++i) {
      const auto start = std::chrono::steady_clock::now();
      run();
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
   }
   return best;
}

void PlainRead(const std::string &path)
{
   std::ifstream in(path, std::ios::binary);
   std::vector<char> block(1 << 20);
   unsigned long sum = 0;
   // The last block is usually short: read() then fails but gcount() is above 0. A file of 2.5 MiB
   // gives two full blocks and one of half a MiB, and the next call ends the loop with 0.
   while (in.read(block.data(), std::streamsize(block.size())) || in.gcount() > 0) {
      for (std::streamsize i = 0; i < in.gcount(); i += 64)
         sum += (unsigned char)block[std::size_t(i)];
   }
   // Using the sum keeps the loop above from being optimized away.
   if (sum == 1)
      std::cerr << "";
}

// Counts the records for which GetNextEvent returned true; main compares this with the number
// written. One event is refilled for each record, so FillData has to run before the next read.
long Reader(const std::string &path, TKaEvent *event, bool fill)
{
   std::string name = path;
   TKaTestData reader(name.data());
   long records = 0;
   while (!reader.IsEOF() && reader.GetNextEvent(event)) {
      if (fill)
         event->FillData();
      ++records;
   }
   return records;
}

long Naive(const std::string &path, TKaEvent *event)
{
   NaiveReader reader(path);
   long records = 0;
   while (!reader.IsEOF() && reader.GetNextEvent(event))
      ++records;
   return records;
}

} // namespace

int main(int argc, char **argv)
{
   if (argc == 3 && std::string(argv[1]) == "--read") {
      std::unique_ptr<TKaEvent> event = SampleEvent();
      std::printf("%ld records read\n", Reader(argv[2], event.get(), true));
      return 0;
   }
   const bool writeOnly = argc >= 3 && std::string(argv[1]) == "--write";
   // The record count is the fourth argument after --write and the first one otherwise. Text that
   // is not a number gives 0 from atoi, which the next line raises to 1.
   const char *count = writeOnly ? (argc > 3 ? argv[3] : nullptr) : (argc > 1 ? argv[1] : nullptr);
   const int records = count ? std::max(1, std::atoi(count)) : 20000;
   std::unique_ptr<TKaEvent> event = SampleEvent();
   // The same family IDs as in NaiveReader's table of sections: 5 for ADC, 7 for VA1, 12 for RK53.
   const long adc = Channels(event.get(), 5), va1 = Channels(event.get(), 7), rk53 = Channels(event.get(), 12);
   if (writeOnly) {
      WriteRun(argv[2], records, adc, va1, rk53);
      return 0;
   }
   // The process ID keeps two benchmarks running at once from sharing a file.
   const std::string path = "/tmp/norrik-bench-raw-" + std::to_string(getpid()) + ".dat";
   WriteRun(path, records, adc, va1, rk53);
   std::ifstream probe(path, std::ios::binary | std::ios::ate);
   const double megabytes = double(probe.tellg()) / 1e6;

   long read = 0, naive = 0, filled = 0;
   // The reader's own "Last Event" line each pass is not part of the report.
   std::cout.setstate(std::ios::failbit);
   // Every pass reads the same file, and both readers fill the same event. The counts kept are
   // those of the last pass of each.
   const double tPlain = Time(5, [&] { PlainRead(path); });
   const double tNaive = Time(2, [&] { naive = Naive(path, event.get()); });
   const double tRead = Time(5, [&] { read = Reader(path, event.get(), false); });
   const double tFill = Time(5, [&] { filled = Reader(path, event.get(), true); });
   std::cout.clear();
   // Removed before the counts are checked, so a failed run leaves no file behind either.
   std::remove(path.c_str());

   // A reader that stopped early would look faster than it is, so no rates are printed unless all
   // three counts agree.
   if (read != records || filled != records || naive != records) {
      std::cerr << "bench_raw: records read " << read << ", " << filled << ", naive " << naive << " of " << records
                << "\n";
      return 1;
   }
   std::printf("raw file: %d records of %ld ADC, 12 TDC, %ld VA1, %ld RK53 channels, %.1f MB\n", records, adc, va1,
               rk53, megabytes);
   const struct {
      const char *name;
      double seconds;
   } rows[] = {{"plain read (limit)", tPlain},
               {"byte-by-byte reader (baseline)", tNaive},
               {"GetNextEvent", tRead},
               {"GetNextEvent + FillData", tFill}};
   // With 0.01 s for the plain read, 0.04 s for a row and 1 s for the baseline, that row shows
   // 0.250 of plain read and 25.0 x baseline.
   for (const auto &row : rows)
      std::printf("%-32s %9.1f MB/s  %6.3f of plain read  %7.1f x baseline\n", row.name, megabytes / row.seconds,
                  tPlain / row.seconds, tNaive / row.seconds);
   return 0;
}
