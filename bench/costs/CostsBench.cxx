// Cost per unit of work at several sizes, measured in one run:
//  1. deleting a drawn event with its canvases open, against deleting it with them closed
//     (per drawn object; linear when the per-object cost stays flat);
//  2. writing and reading a drawn event through an object buffer (per object);
//  3. building a detector's pad table with SetupAllData and AddPad (per pad).
// Each table ends with the ratio of the largest size's cost per unit to the smallest's.
//   bench_costs [seconds per measurement, default 0.2] [tables to run, default 123]

#include "SetupEvent.h"

#include "TBufferFile.h"
#include "TCanvas.h"
#include "TError.h"
#include "TObjArray.h"
#include "TROOT.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double gBudget = 0.2; // seconds of work per measurement

double Since(Clock::time_point start)
{
   return std::chrono::duration<double>(Clock::now() - start).count();
}

// Median of the timed part of rounds: prepare() runs untimed before each work().
double MedianSeconds(const std::function<void()> &prepare, const std::function<void()> &work,
                     const std::function<void()> &after)
{
   std::vector<double> times;
   double total = 0;
   while ((total < gBudget && times.size() < 200) || times.size() < 3) {
      prepare();
      const auto start = Clock::now();
      work();
      const double t = Since(start);
      after();
      times.push_back(t);
      total += t;
   }
   std::sort(times.begin(), times.end());
   return times[times.size() / 2];
}

// Runs action with the library's lines on standard output thrown away.
void Quietly(const std::function<void()> &action)
{
   std::fflush(stdout);
   const int saved = dup(STDOUT_FILENO);
   FILE *sink = std::freopen("/dev/null", "w", stdout);
   action();
   std::fflush(stdout);
   if (sink && saved >= 0) dup2(saved, STDOUT_FILENO);
   if (saved >= 0) close(saved);
}

void CloseCanvases()
{
   TObjArray *canvases = gROOT->GetListOfCanvases();
   while (TObject *canvas = canvases->First()) delete canvas;
}

// A synthetic event of two families of detectors x 128 pads, a hit every four pads,
// every pad drawn as outline (canvas c1) and as point (canvas c2).
TKaEvent *DrawnEvent(Int_t detectors)
{
   TKaEvent *event = SetupEvent::Build(detectors, 128, 4);
   Quietly([&] {
      event->Draw();
      event->DrawPoint();
   });
   return event;
}

Long64_t CountDrawn()
{
   Long64_t n = 0;
   TObjArray *canvases = gROOT->GetListOfCanvases();
   for (Int_t i = 0; i <= canvases->GetAbsLast(); i++)
      if (auto *pad = static_cast<TVirtualPad *>(canvases->UncheckedAt(i)))
         n += pad->GetListOfPrimitives()->GetEntries();
   return n;
}

struct Row {
   Long64_t units;
   double   first, second; // seconds per unit
};

void PrintRatio(const char *what, const std::vector<Row> &rows, double Row::*cost)
{
   std::printf("  %s: largest / smallest cost per unit = %.2f (flat: 1)\n", what,
               rows.back().*cost / rows.front().*cost);
}

void RemovalFromPads()
{
   std::printf("1. Deleting a drawn event (Draw and DrawPoint), ns per drawn object\n");
   std::printf("  %10s %16s %16s %8s\n", "drawn", "canvases open", "canvases closed", "ratio");
   std::vector<Row> rows;
   for (Int_t detectors : {2, 4, 8, 16, 32}) {
      TKaEvent *event = nullptr;
      Long64_t drawn = 0;
      const double open = MedianSeconds(
         [&] {
            event = DrawnEvent(detectors);
            drawn = CountDrawn();
         },
         [&] { delete event; }, CloseCanvases);
      const double closed = MedianSeconds(
         [&] {
            event = DrawnEvent(detectors);
            CloseCanvases();
         },
         [&] { delete event; }, [] {});
      rows.push_back({drawn, open / drawn, closed / drawn});
      std::printf("  %10lld %16.1f %16.1f %8.2f\n", drawn, 1e9 * open / drawn, 1e9 * closed / drawn, open / closed);
   }
   PrintRatio("canvases open", rows, &Row::first);
}

void Streaming()
{
   std::printf("2. Streaming a drawn event through an object buffer, ns per object\n");
   std::printf("  %10s %12s %12s %12s\n", "objects", "bytes", "write", "read");
   std::vector<Row> rows;
   for (Int_t detectors : {2, 8, 32, 128}) {
      TKaEvent *event = DrawnEvent(detectors);
      CloseCanvases();
      const Long64_t objects = SetupEvent::CountStreamedObjects(event);
      TBufferFile sample(TBuffer::kWrite);
      sample.WriteObject(event);
      const Int_t bytes = sample.Length();
      const double write = MedianSeconds(
         [] {},
         [&] {
            TBufferFile out(TBuffer::kWrite, bytes);
            out.WriteObject(event);
         },
         [] {});
      TObject *read = nullptr;
      const double readTime = MedianSeconds(
         [] {},
         [&] {
            TBufferFile in(TBuffer::kRead, bytes, sample.Buffer(), kFALSE);
            read = in.ReadObject(TKaEvent::Class());
         },
         [&] { delete read; });
      delete event;
      rows.push_back({objects, write / objects, readTime / objects});
      std::printf("  %10lld %12d %12.1f %12.1f\n", objects, bytes, 1e9 * write / objects, 1e9 * readTime / objects);
   }
   PrintRatio("write", rows, &Row::first);
   PrintRatio("read", rows, &Row::second);
}

void PadTables()
{
   std::printf("3. Pad table build (SetupAllData, then AddPad of every pad), ns per pad\n");
   std::printf("  %10s %12s\n", "pads", "build");
   std::vector<Row> rows;
   for (Int_t pads : {1024, 2048, 4096, 8192, 16384}) {
      TKaDetector *det = nullptr;
      const double build = MedianSeconds(
         [&] { det = new TKaDetector; },
         [&] {
            det->SetupAllData(pads);
            for (Int_t i = 0; i < pads; i++) det->AddPad(new TKaPad(), i);
         },
         [&] { delete det; });
      rows.push_back({pads, build / pads, 0});
      std::printf("  %10d %12.1f\n", pads, 1e9 * build / pads);
   }
   PrintRatio("build", rows, &Row::first);
}

} // namespace

int main(int argc, char **argv)
{
   if (argc > 1) gBudget = std::atof(argv[1]);
   const std::string tables = argc > 2 ? argv[2] : "123";
   gErrorIgnoreLevel = kError; // each event draw replaces the canvases of the same names
   if (tables.find('1') != std::string::npos) RemovalFromPads();
   if (tables.find('2') != std::string::npos) Streaming();
   if (tables.find('3') != std::string::npos) PadTables();
   return 0;
}
