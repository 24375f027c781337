// Writes well-formed streams of a small set-up event's objects into a folder,
// as the fuzz target's seed corpus: make_seeds DIR.

#include "FuzzClasses.h"
#include "SetupEvent.h"

#include "TBufferFile.h"
#include "TClass.h"
#include "TKaCalibration.h"
#include "TKaCalibrator.h"
#include "TKaDetCalib.h"
#include "TKaPed.h"
#include "TKaRK53Pad.h"
#include "TKaSignalProcessor.h"
#include "TPolyLine3D.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Builds a small event and some calibration objects, then writes each object twice, once as a
// reference and once keyed. Save puts a selector byte before the stream, made from the class's
// index in FuzzClasses::kNames, so that the fuzz target picks the same class and the same way of
// reading. Files are named after the class, so a second object of one class would replace the
// first.
void Save(const std::string &dir, TObject *obj, Bool_t keyed)
{
   const char *name = obj->ClassName();
   unsigned index = 0;
   while (index < FuzzClasses::kCount && std::strcmp(FuzzClasses::kNames[index], name) != 0) index++;
   // A class absent from kNames has no selector value, so it is skipped without a message.
   if (index == FuzzClasses::kCount) return;
   TBufferFile b(TBuffer::kWrite);
   // The index stays below 0x80, which leaves the top bit free: a keyed TKaDetector, index 2,
   // gives 0x82.
   unsigned char selector = (unsigned char)(index | (keyed ? FuzzClasses::kKeyed : 0));
   b << selector;
   if (keyed) {
      // Mapped before streaming, so that references back to obj resolve to it; the target does the
      // same when reading.
      b.MapObject(obj);
      obj->Streamer(b);
   } else {
      b.WriteObject(obj);
   }
   std::string path = dir + "/" + name + (keyed ? "-keyed" : "");
   if (FILE *f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(b.Buffer(), 1, b.Length(), f);
      std::fclose(f);
   }
}

} // namespace

int main(int argc, char **argv)
{
   if (argc != 2) {
      std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
      return 1;
   }
   TKaEvent *event = SetupEvent::Build(2, 6, 2);
   TKaDetFamily *family = event->GetFamily(TKaSarnFamily::kFamID);
   TKaDetector *det = family->GetDetector(1);
   TKaPad *pad = det->GetPad(0);
   pad->SetPoly(new TPolyLine3D(5));
   TKaPed ped;
   TKaRK53Pad ring;
   TKaCalibration calibration(3);
   TKaDetCalib *detCalib = new TKaDetCalib(7, 1, 256, 128);
   for (Int_t i = 0; i < 256; i++) detCalib->SetChannel(i, 40, 2.2f, 2, 500);
   calibration.AddDetCalib(detCalib);
   TKaCalibrator calibrator;
   TKaSignalProcessor processor;
   TObject *objects[] = {event, family, det, pad, det->GetDetHit(0), &ped, &ring,
                         event->GetFamily(TKaTeleFamily::kFamID)->GetDetector(1), &calibration, detCalib,
                         &calibrator, &processor};
   for (TObject *obj : objects) {
      Save(argv[1], obj, kFALSE);
      Save(argv[1], obj, kTRUE);
   }
   // Deleted only after the loop, because family, det and pad were obtained from it.
   delete event;
   return 0;
}
