// norrik headers: the record headers of a raw event file.
#include "Command.h"
#include "Options.h"
#include "RawFileList.h"
#include "RawScanner.h"
#include "StandardOutput.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using norrik::RawHeader;

// The field widths here pair one to one with those of PrintRow's format, 18 columns in the same
// order; a column added, dropped or widened in one must change in the other too, or the titles no
// longer stand over their values.
void PrintTableHead()
{
   std::printf("%8s %12s %8s %6s %8s %8s %6s %4s %8s %6s %6s %6s %6s %6s %6s %6s %6s %6s\n", "record", "offset",
               "software", "run", "event", "date", "time", "type", "bytes", "N_ADC", "N_TDC", "N_VA1", "RK53",
               "N_FADC", "gain", "MAR", "CSR", "N_MIP");
}

void PrintRow(long long number, const RawHeader &h)
{
   // Date and time are padded with zeros, not blanks, because they are digit groups held as plain
   // integers: a time stored as 90500 has lost its leading zero and prints as 090500.
   std::printf("%8lld %12lld %8d %6d %8d %08d %06d %4d %8d %6d %6d %6d %6d %6d %6d %6d %6d %6d\n", number, h.offset,
               h[KaRawRecord::kSoftware], h[KaRawRecord::kRun], h[KaRawRecord::kEvent], h[KaRawRecord::kDate],
               h[KaRawRecord::kTime], h[KaRawRecord::kDataType], h[KaRawRecord::kNBytes], h[KaRawRecord::kNADC],
               h[KaRawRecord::kNTDC], h[KaRawRecord::kNVA1], h[KaRawRecord::kBytesRK53], h[KaRawRecord::kNFADC],
               h[KaRawRecord::kVA1Gain], h[KaRawRecord::kRK53MAR], h[KaRawRecord::kRK53CSR], h[KaRawRecord::kNMIP]);
}

void PrintFull(long long number, const RawHeader &h)
{
   std::printf("Record %lld at byte %lld\n", number, h.offset);
   // Label(w) supplies the text up to the value, so the format adds no separator of its own. The
   // words come in storage order, unlike the selection in PrintRow.
   for (int w = 0; w < KaRawRecord::kHeaderWords; ++w)
      std::printf("%s%d\n", KaRawRecord::Label(w), h.word[w]);
   std::printf("\n");
}

class HeadersCommand : public norrik::Command {
public:
   const char *Name() const override { return "headers"; }
   const char *Summary() const override { return "show the record headers of a raw event file"; }
   int Run(const std::vector<std::string> &args) override
   {
      std::vector<std::string> raws;
      // A count of -1 means no limit. The option accepts 0 and up, so the value cannot be confused
      // with one that was asked for.
      long long first = 1, count = -1;
      bool full = false;
      norrik::Options options(Name(), "RAWFILE...",
                              "Walks the records of RAWFILE by their sizes and shows each header: one line per\n"
                              "record, or with --full the 20 words under the labels of the library's printout.\n"
                              "Stops with an error at the first record that the library's reader would refuse.\n"
                              "Several raw files are shown one after another, each under a heading line\n"
                              "\"==> FILE <==\", with --first and --count counted in each file.\n" +
                                 std::string(norrik::RawFileList::kHelp));
      options.AddArguments("RAWFILE", "raw event files", &raws);
      options.SetRequiredArguments(1);
      options.AddInt("first", "number of the first record to show", 1, 1LL << 62, &first);
      options.AddInt("count", "records to show (default: all)", 0, 1LL << 62, &count);
      options.AddFlag("full", "all 20 header words of each record, one per line", &full);
      norrik::Options::Outcome outcome = options.Parse(args);
      if (outcome != norrik::Options::kRun)
         return norrik::Options::ExitStatus(outcome);

      // The lambda's result is the exit status of one file; Show builds a new scanner on each
      // call, so record numbers start again at 1 in each file and first and count apply to each
      // separately.
      return norrik::RawFileList(raws).ForEach(options, norrik::RawFileList::kHeading,
                                               [&](const std::string &raw, size_t) {
                                                  return Show(raw, first, count, full, options);
                                               });
   }

private:
   // Reads one file from its start, as records can be reached only by walking over those before
   // them. Returns 0, or 1 after one message through options.Fail.
   static int Show(const std::string &raw, long long first, long long count, bool full,
                   const norrik::Options &options)
   {
      norrik::RawScanner scanner;
      std::string error;
      if (!scanner.Open(raw, error)) {
         options.Fail(error);
         return 1;
      }
      RawHeader header;
      long long shown = 0;
      // The count is tested before Next, so no record beyond the last wanted one is read, and
      // damage further on goes unreported. With --first 3 --count 2, records 1 and 2 are read and
      // skipped, 3 and 4 are printed, and the loop ends with shown at 2 before record 5 is
      // touched.
      while ((count < 0 || shown < count) && scanner.Next(header, error)) {
         if (scanner.Records() < first)
            continue;
         // Printing the head with the first row, not ahead of the loop, keeps a file without rows
         // to show free of a bare heading.
         if (!full && shown == 0)
            PrintTableHead();
         if (full)
            PrintFull(scanner.Records(), header);
         else
            PrintRow(scanner.Records(), header);
         ++shown;
      }
      // Rows already printed must leave the buffer before an error message is written, so that the
      // message comes after the records that preceded the failure.
      norrik::FlushStandardOutput();
      // Next returns false both at the end of the file and on a bad record; the error text is what
      // tells the two apart.
      if (!error.empty()) {
         options.Fail(error);
         return 1;
      }
      // Reached once the walk ended without error: with 5 records and --first 9 nothing was shown,
      // which counts as a failure. An empty file fails too, as the default first of 1 exceeds 0
      // records. A count of 0 is exempt because the loop then read nothing and Records() says
      // nothing about the file's length.
      if (first > scanner.Records() && count != 0) {
         options.Fail("there is no record " + std::to_string(first) + ": " + raw + " has " +
                      std::to_string(scanner.Records()) + (scanner.Records() == 1 ? " record" : " records"));
         return 1;
      }
      return 0;
   }
};

NORRIK_REGISTER_COMMAND(HeadersCommand);

} // namespace
