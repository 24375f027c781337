// Redraws an event of the sample set-up and compares allocations and time with the first draw.
// Exits with status 1 when drawing below the event level allocates once outlines and markers exist.
#include "SetupFolder.h"

#include "TCanvas.h"
#include "TError.h"
#include "TKaDetFamily.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TObjArray.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

namespace {

// Raised by the replaced operator new and new[] below; direct malloc calls do not count. There is
// no locking, so the figure is exact only while one thread allocates.
long gAllocations = 0;

// malloc(0) may return null, which would look like a failure here, so a size of 0 asks for one
// byte. Failure throws because this form of operator new must not return null.
void *Allocate(std::size_t size)
{
   ++gAllocations;
   if (void *p = std::malloc(size ? size : 1)) return p;
   throw std::bad_alloc();
}

struct Cost {
   long allocations;
   double seconds;
};

// Allocations and time of one call, the library's messages kept off the terminal.
Cost Measure(const std::function<void()> &action)
{
   std::fflush(stdout);
   // Taken before freopen closes the old descriptor, as this duplicate is the only way back to the
   // terminal.
   const int saved = dup(STDOUT_FILENO);
   FILE *sink = std::freopen("/dev/null", "w", stdout);
   // Read after the redirection, and after the caller has built the std::function, so neither adds
   // to the count.
   const long before = gAllocations;
   const auto start = std::chrono::steady_clock::now();
   action();
   const auto stop = std::chrono::steady_clock::now();
   const long allocations = gAllocations - before;
   // Flushed while stdout still leads to /dev/null; after dup2 the buffered messages would appear
   // on the terminal.
   std::fflush(stdout);
   if (sink && saved >= 0) dup2(saved, STDOUT_FILENO);
   if (saved >= 0) close(saved);
   return {allocations, std::chrono::duration<double>(stop - start).count()};
}

int CountPads(TKaEvent &event)
{
   int pads = 0;
   // The position of the walk is kept in the event, and in each family for its detectors, so both
   // are reset before use and a walk must not be started inside another on the same object.
   event.ResetFamilyIterator();
   while (TKaDetFamily *family = event.GetNextFamily()) {
      family->ResetDetectorIterator();
      while (TKaDetector *detector = family->GetNextDetector()) pads += detector->GetNPads();
   }
   return pads;
}

// Each family drawn again into the current pad after clearing it.
void DrawFamilies(TKaEvent &event, Bool_t points)
{
   // Needs a current pad, so main calls this only after drawing the event. Without the clearing,
   // the pad's list would grow with each round.
   gPad->Clear();
   event.ResetFamilyIterator();
   while (TKaDetFamily *family = event.GetNextFamily()) {
      if (points)
         family->DrawPoint();
      else
         family->Draw();
   }
}

} // namespace

// These replacements have to stand outside the namespace to take effect for the whole program.
// Memory from Allocate comes from malloc, so each form of delete must end in free.
void *operator new(std::size_t size) { return Allocate(size); }
void *operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }

int main(int argc, char **argv)
{
   const std::string folder = argc > 1 ? argv[1] : norrik::SetupFolder::Default();
   // Must be at least 1, since the means below divide by it.
   const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
   std::string error;
   std::unique_ptr<TKaEvent> event;
   // Used only to keep the messages of the build off the terminal; the cost is dropped.
   Measure([&] { event = norrik::SetupFolder(folder).Build(error); });
   if (!event) {
      std::fprintf(stderr, "bench_display: %s\n", error.c_str());
      return 1;
   }
   gErrorIgnoreLevel = kError; // each event draw replaces the canvas of the same name
   const int pads = CountPads(*event);
   std::printf("sample set-up: %d pads, %d redraws\n", pads, rounds);
   bool ok = true;
   for (Bool_t points : {kFALSE, kTRUE}) {
      auto drawEvent = [&] {
         if (points)
            event->DrawPoint();
         else
            event->Draw();
      };
      // Must be the first draw of this kind in the program, or the objects that drawing creates
      // would already exist and the comparison would lose its base.
      const Cost first = Measure(drawEvent);
      // Both hold sums over the rounds and are divided only when printed.
      Cost redraw{0, 0}, below{0, 0};
      for (int i = 0; i < rounds; i++) {
         const Cost c = Measure(drawEvent);
         redraw.allocations += c.allocations;
         redraw.seconds += c.seconds;
      }
      Measure([&] { DrawFamilies(*event, points); }); // the cleared canvas keeps the room of its list
      for (int i = 0; i < rounds; i++) {
         const Cost c = Measure([&] { DrawFamilies(*event, points); });
         below.allocations += c.allocations;
         below.seconds += c.seconds;
      }
      const char *what = points ? "DrawPoint" : "Draw";
      std::printf("%-9s first draw:              %8ld allocations  %8.3f ms\n", what, first.allocations,
                  1e3 * first.seconds);
      // With a first draw of 10 ms and 20 redraws adding up to 40 ms, the mean is 2 ms and the
      // last figure 0.20.
      std::printf("%-9s event redraw (mean):     %8.1f allocations  %8.3f ms  (%.2f of the first)\n", what,
                  (double)redraw.allocations / rounds, 1e3 * redraw.seconds / rounds,
                  redraw.seconds / rounds / first.seconds);
      std::printf("%-9s families into cleared pad: %6.1f allocations  %8.3f ms  (%.2f of the first)\n", what,
                  (double)below.allocations / rounds, 1e3 * below.seconds / rounds,
                  below.seconds / rounds / first.seconds);
      // Tests the sum and not the printed mean: one allocation in 50 rounds prints as 0.0 but
      // still fails. The second kind of drawing cannot set ok back to true.
      if (below.allocations != 0) ok = false;
   }
   std::printf(ok ? "below the event level: no allocation once outlines and markers exist\n"
                  : "below the event level: drawing allocates\n");
   return ok ? 0 : 1;
}
