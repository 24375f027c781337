// Feeds one input as a raw file to TKaTestData, with every decoder and a
// small geometry of all three families in place, and reads it record by
// record as an analysis would. The reader's exit(-1) on an inconsistent file
// jumps back here; a crash, a hang or a sanitizer report is a finding.

#include "TBufferFile.h"
#include "TKaDetFamily.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaPad.h"
#include "TKaRK53Fam.h"
#include "TKaSarnDetector.h"
#include "TKaSarnFamily.h"
#include "TKaTeleDetector.h"
#include "TKaTeleFamily.h"
#include "TKaTestData.h"

#include <unistd.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

std::jmp_buf gExitJump;
bool gCatchExit = false;
int gExitStatus = 0;

std::string gPath;
std::ostringstream gSink;

void AddDetector(TKaDetFamily *family, TKaDetector *det, int id, int nchan)
{
   det->SetDetID(id);
   det->SetDetTypeID(family->GetDetTypeID());
   det->SetupAllData(nchan, 0);
   for (int i = 0; i < nchan; ++i)
      det->AddPad(new TKaPad(), i);
   for (int i = 0; i < nchan; ++i)
      det->SetPed(i, 10.0f);
   family->AddDetector(det);
}

// Silicon 1 x 24, telescope 2 x 128, ring pads 16 + 8.
TKaEvent *MakeEvent()
{
   TKaEvent *event = new TKaEvent();
   TKaDetFamily *sarn = new TKaSarnFamily();
   AddDetector(sarn, new TKaSarnDetector(), 1, 24);
   TKaDetFamily *tele = new TKaTeleFamily();
   AddDetector(tele, new TKaTeleDetector(), 1, 128);
   AddDetector(tele, new TKaTeleDetector(), 2, 128);
   TKaDetFamily *rk53 = new TKaRK53Family();
   AddDetector(rk53, new TKaDetector(), 1, 16);
   AddDetector(rk53, new TKaDetector(), 2, 8);
   event->AddFamily(sarn);
   event->AddFamily(tele);
   event->AddFamily(rk53);
   return event;
}

} // namespace

extern "C" void __real_exit(int status);

extern "C" void __wrap_exit(int status)
{
   if (gCatchExit) {
      gCatchExit = false;
      gExitStatus = status;
      std::longjmp(gExitJump, 1);
   }
   __real_exit(status);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
   const char *dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
   gPath = std::string(dir) + "/norrik-fuzz-raw-" + std::to_string(getpid()) + ".dat";
   std::atexit([] { std::remove(gPath.c_str()); });
   // The reader's messages are part of what runs, not of what is shown.
   std::cout.rdbuf(gSink.rdbuf());
   std::cerr.rdbuf(gSink.rdbuf());
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
   {
      std::ofstream out(gPath, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
   }
   gSink.str("");

   TKaEvent *volatile event = MakeEvent();
   TKaTestData *volatile reader = new TKaTestData(&gPath[0]);
   if (setjmp(gExitJump) == 0) {
      gCatchExit = true;
      bool shown = false;
      while (!reader->IsEOF() && reader->GetNextEvent(event)) {
         if (event->GetDataType() == kSIGNAL)
            event->FillData();
         else if (event->GetDataType() == kpedestal)
            event->AddPed();
         if (!shown) {
            reader->ShowHeader();
            shown = true;
         }
      }
      gCatchExit = false;
      // The reader's object stream after whatever it read.
      TBufferFile out(TBuffer::kWrite);
      reader->Streamer(out);
      TBufferFile in(TBuffer::kRead, out.Length(), out.Buffer(), kFALSE);
      TKaTestData copy;
      copy.Streamer(in);
   } else if (gExitStatus != -1) {
      __builtin_trap(); // the reader ends the program with -1 only
   }
   gExitStatus = 0;
   delete reader;
   delete event;
   return 0;
}
