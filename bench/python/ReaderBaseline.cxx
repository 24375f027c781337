// Reads every record of a raw file with the library's reader on a set-up's
// geometry, with the pedestals of PEDDIR (Ped_Det<family>_Run<run>), twice:
// GetNextEvent alone, then GetNextEvent and FillData. Prints the records and
// the seconds of each pass, the library's own messages kept off the output.
//
//   bench_python_baseline SETUP RAWFILE PEDDIR RUN
#include "PedestalFiles.h"
#include "SetupFolder.h"
#include "StdoutDiversion.h"

#include "TKaDetFamily.h"
#include "TKaEvent.h"
#include "TKaTestData.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
   if (argc != 5) {
      std::fprintf(stderr, "usage: bench_python_baseline SETUP RAWFILE PEDDIR RUN\n");
      return 2;
   }
   long long records = 0;
   double seconds[2] = {};
   int quiet = open("/dev/null", O_WRONLY);
   int out;
   {
      norrik::StdoutDiversion diversion(quiet);
      out = dup(diversion.OriginalFd());
      std::string error;
      std::unique_ptr<TKaEvent> event = norrik::SetupFolder(argv[1]).Build(error);
      if (!event) {
         std::fprintf(stderr, "bench_python_baseline: %s\n", error.c_str());
         return 1;
      }
      for (int id : norrik::kFamilyIDs) {
         std::string file = norrik::PedestalFile(argv[3], id, std::atoi(argv[4]));
         if (!event->GetFamily(id)->ReadPedFile(file.data())) {
            std::fprintf(stderr, "bench_python_baseline: %s cannot be read\n", file.c_str());
            return 1;
         }
      }
      for (int fill = 0; fill < 2; ++fill) {
         records = 0;
         const auto start = std::chrono::steady_clock::now();
         TKaTestData reader(argv[2]);
         while (!reader.IsEOF() && reader.IsOpen()) {
            reader.GetNextEvent(event.get());
            if (fill)
               event->FillData();
            ++records;
         }
         seconds[fill] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }
   }
   dprintf(out, "%lld %.6f %.6f\n", records, seconds[0], seconds[1]);
   return 0;
}
