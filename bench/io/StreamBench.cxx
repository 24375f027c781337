// Writes and reads the sample set-up's event with every pad drawn, and prints
// MB/s and objects/s for both directions; then the same for a synthetic tree
// and one ten times larger, with the ratio of their times (10 when linear).

#include "SetupEvent.h"

#include "TBufferFile.h"
#include "TCanvas.h"
#include "TObjArray.h"
#include "TROOT.h"
#include "TKaRK53Fam.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Speed {
   // Both times are means per repeat, so runs with different repeat counts can be compared.
   double  writeSeconds = 0;
   double  readSeconds = 0;
   Int_t   bytes = 0;
   Long64_t objects = 0;
};

// The clock is read once around the whole loop, which keeps its own cost out of short work.
// repeats must be above 0.
double SecondsFor(const std::function<void()> &work, Int_t repeats)
{
   auto start = std::chrono::steady_clock::now();
   for (Int_t i = 0; i < repeats; i++) work();
   return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
}

// The events read are kept until the end: deleting objects that were drawn is
// the display's business, not the stream's.
Speed Measure(TKaEvent *event, Int_t repeats, std::vector<TObject *> &read)
{
   Speed s;
   s.objects = SetupEvent::CountStreamedObjects(event);
   TBufferFile sample(TBuffer::kWrite);
   // This untimed write gives the byte count and the buffer that every read pass goes through
   // again.
   sample.WriteObject(event);
   s.bytes = sample.Length();
   s.writeSeconds = SecondsFor(
      [&] {
         // Sized from the first write, so the timed one does not spend time growing its buffer.
         TBufferFile out(TBuffer::kWrite, s.bytes);
         out.WriteObject(event);
      },
      repeats);
   s.readSeconds = SecondsFor(
      [&] {
         // kFALSE leaves the memory with sample. If the buffer adopted it, the first pass would
         // free what the next ones read.
         TBufferFile in(TBuffer::kRead, sample.Length(), sample.Buffer(), kFALSE);
         read.push_back(in.ReadObject(TKaEvent::Class()));
      },
      repeats);
   return s;
}

void Report(const char *what, const Speed &s)
{
   // MB means 1e6 bytes: 5,000,000 bytes in 0.05 s print as 100.0 MB/s.
   std::printf("%-28s %9d bytes %8lld objects | write %8.1f MB/s %10.3g objects/s | read %8.1f MB/s %10.3g objects/s\n",
               what, s.bytes, s.objects, s.bytes / s.writeSeconds / 1e6, s.objects / s.writeSeconds,
               s.bytes / s.readSeconds / 1e6, s.objects / s.readSeconds);
}

TKaEvent *SampleEvent()
{
   std::string dir = NORRIK_DATA_DIR;
   auto path = [&](const char *name) { return dir + "/" + name; };
   // Named strings and not temporaries, because ReadGeometry is given a writable pointer to their
   // first character.
   std::string sarn1 = path("Sarngeom.dat"), sarn2 = path("sarnGeometry.dat"), tele = path("Telegeom.dat"),
               rk1 = path("RK53geom.dat"), rk2 = path("RK53.txt");
   TKaEvent *event = new TKaEvent;
   TKaDetFamily *sarn = new TKaSarnFamily, *telescope = new TKaTeleFamily, *ring = new TKaRK53Family;
   // The && stops at the first file set that fails, so later families may stay unread.
   Bool_t ok = sarn->ReadGeometry(&sarn1[0], &sarn2[0]) && telescope->ReadGeometry(&tele[0], nullptr) &&
               ring->ReadGeometry(&rk1[0], &rk2[0]);
   // Done before ok is tested, so on failure the families are already with the event when it is
   // deleted.
   for (TKaDetFamily *family : {sarn, telescope, ring}) event->AddFamily(family);
   if (!ok) {
      delete event;
      return nullptr;
   }
   return event;
}

void DrawAll(TKaEvent *event)
{
   event->Draw();
   event->DrawPoint();
}

} // namespace

int main()
{
   std::vector<TObject *> read;
   // No pointer is kept; the canvas is reached through ROOT's list of canvases, which is emptied
   // at the end.
   new TCanvas("bench_io", "streaming benchmark");
   TKaEvent *sample = SampleEvent();
   if (sample) {
      DrawAll(sample);
      Report("sample set-up, drawn", Measure(sample, 20, read));
   } else {
      std::printf("sample set-up not readable from %s: synthetic trees only\n", NORRIK_DATA_DIR);
   }

   TKaEvent *small = SetupEvent::Build(8, 128, 4);
   TKaEvent *large = SetupEvent::Build(80, 128, 4);
   DrawAll(small);
   DrawAll(large);
   // The large tree gets fewer repeats to limit the run time; the ratio holds because the times
   // are per repeat.
   Speed s1 = Measure(small, 20, read), s10 = Measure(large, 4, read);
   Report("synthetic tree, drawn", s1);
   Report("synthetic tree x10, drawn", s10);
   // The yardstick is the measured ratio of objects: if the large tree has 9.9 times as many, x9.9
   // in time is linear.
   std::printf("x10 tree: %.2f times the objects, write time x%.2f, read time x%.2f (linear: x%.2f)\n",
               double(s10.objects) / s1.objects, s10.writeSeconds / s1.writeSeconds,
               s10.readSeconds / s1.readSeconds, double(s10.objects) / s1.objects);

   // Canvases go before the events they show. A deleted canvas leaves this list, so First() moves
   // on and the loop ends.
   TObjArray *canvases = gROOT->GetListOfCanvases();
   while (TObject *canvas = canvases->First()) delete canvas;
   // Measure handed these over to main, 44 events when the sample was readable and 24 when not. In
   // the latter case sample is null and deleting it does nothing.
   for (TObject *obj : read) delete obj;
   delete sample;
   delete small;
   delete large;
   return 0;
}
