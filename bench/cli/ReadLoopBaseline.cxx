// The yardstick of `norrik signal`: the same set-up and pedestal files, then
// GetNextEvent and FillData on every record, with no checks and no output.
//
//   bench_cli_baseline RAWFILE PEDESTAL_DIR PEDESTAL_RUN
#include "SetupFolder.h"

#include "TKaDetFamily.h"
#include "TKaEvent.h"
#include "TKaTestData.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
   if (argc != 4) {
      std::fprintf(stderr, "usage: bench_cli_baseline RAWFILE PEDESTAL_DIR PEDESTAL_RUN\n");
      return 2;
   }
   std::string error;
   std::unique_ptr<TKaEvent> event = norrik::SetupFolder(norrik::SetupFolder::Default()).Build(error);
   if (!event) {
      std::fprintf(stderr, "bench_cli_baseline: %s\n", error.c_str());
      return 1;
   }
   for (int id : {5, 7, 12}) {
      std::string file = std::string(argv[2]) + "/Ped_Det" + std::to_string(id) + "_Run" + argv[3];
      event->GetFamily(id)->ReadPedFile(file.data());
   }
   TKaTestData reader(argv[1]);
   long hits = 0;
   while (!reader.IsEOF()) {
      if (!reader.GetNextEvent(event.get()) && !reader.IsOpen())
         break;
      event->FillData();
      ++hits;
   }
   std::fprintf(stderr, "bench_cli_baseline: %ld records\n", hits);
   return 0;
}
