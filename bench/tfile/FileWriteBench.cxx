// Writes a run of drawn set-up events to a framework file, one key per event, and compares
// the time with streaming the same events into memory buffers, measured in the same run.
//   bench_tfile [events] [folder for the file]
// Prints both times and their ratio; the file write should stay within 2 times the memory one.
#include "SetupEvent.h"

#include "TBufferFile.h"
#include "TCanvas.h"
#include "TFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

double Seconds(std::chrono::steady_clock::time_point start)
{
   return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double StreamToMemory(TKaEvent *event, int events, long long &bytes)
{
   bytes = 0;
   auto start = std::chrono::steady_clock::now();
   for (int i = 0; i < events; i++) {
      event->SetEvent(i);
      TBufferFile b(TBuffer::kWrite);
      b.MapObject(event);
      event->Streamer(b);
      bytes += b.Length();
   }
   return Seconds(start);
}

double WriteToFile(TKaEvent *event, int events, const std::string &path)
{
   auto start = std::chrono::steady_clock::now();
   TFile file(path.c_str(), "RECREATE");
   for (int i = 0; i < events; i++) {
      event->SetEvent(i);
      event->Write(Form("event_%d", i));
   }
   file.Close();
   return Seconds(start);
}

} // namespace

int main(int argc, char **argv)
{
   int events = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
   std::string folder = argc > 2 ? argv[2] : "/tmp";
   std::string path = folder + "/bench_tfile_" + std::to_string(getpid()) + ".root";

   TCanvas *canvas = new TCanvas("bench_tfile", "file writing benchmark");
   TKaEvent *event = SetupEvent::Build(6, 256, 4);
   event->Draw();
   event->DrawPoint();

   // Best of three rounds each, alternating, so that both see the same machine state.
   double memory = 1e30, file = 1e30;
   long long bytes = 0;
   for (int round = 0; round < 3; round++) {
      memory = std::min(memory, StreamToMemory(event, events, bytes));
      file = std::min(file, WriteToFile(event, events, path));
   }
   std::remove(path.c_str());
   std::printf("events: %d, %.1f MB streamed\n", events, bytes / 1e6);
   std::printf("stream into memory: %.3f s (%.0f MB/s)\n", memory, bytes / 1e6 / memory);
   std::printf("write to file:      %.3f s (%.0f MB/s)\n", file, bytes / 1e6 / file);
   std::printf("ratio file/memory:  %.2f (limit 2)\n", file / memory);
   delete event;
   delete canvas;
   return 0;
}
