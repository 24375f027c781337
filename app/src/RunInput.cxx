/*
 * Builds the detector set-up, checks a raw file's record headers against it and feeds the records
 * to a visitor. Open prepares a run: without a command from KeepGoing it checks the first record
 * alone, with one it goes to Prepare, which walks the whole file and plans a way round damaged
 * records. ReadAll then reads the sources of that plan, or the raw file itself if there is none,
 * while a second scan checks headers ahead of the reader. The family layouts made by Build are the
 * template; each scan works on its own copy.
 */
#include "RunInput.h"

#include "HeaderLookahead.h"
#include "KaDescriptionFile.h"
#include "Progress.h"
#include "SetupFolder.h"
#include "StandardOutput.h"

#include "TKaDetFamily.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaRK53Fam.h"
#include "TKaSarnFamily.h"
#include "TKaTeleFamily.h"
#include "TKaTestData.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace norrik {

namespace {

} // namespace

// How one family takes the values of its section of a record.
struct RunInput::Layout {
   int id = 0;
   const char *section = "";
   // Grows when Take accepts a surplus, so it depends on the records already seen in the same
   // scan.
   long long channels = 0; // over all detectors
   bool takesSurplus = false;
   // Kept as text and not raised at once, since it matters only if a record has values for this
   // family.
   std::string fault; // why the family cannot take a section at all
   int word = 0;      // the header word of the section's count
   // Values per unit of that header word; VA1 sections are counted in chips, not in channels.
   long long perCount = 1;
};

namespace {

using FamilyLayout = RunInput::Layout;

FamilyLayout LayoutOf(TKaEvent &event, int id, const char *section, int word, long long perCount,
                      bool takesSurplus, const std::string &folder)
{
   FamilyLayout layout;
   layout.word = word;
   layout.perCount = perCount;
   layout.id = id;
   layout.section = section;
   layout.takesSurplus = takesSurplus;
   TKaDetFamily *family = event.GetFamily(id);
   if (!family) {
      layout.fault = "the set-up " + folder + " has no family " + std::to_string(id);
      return layout;
   }
   const int detectors = family->GetNDetectors();
   // Entry 0 stays unused, as detectors count from 1. With as many detectors as numbers, refusing
   // repeats and numbers out of range leaves exactly 1 to N.
   std::vector<bool> seen(detectors + 1, false);
   family->ResetDetectorIterator();
   while (TKaDetector *det = family->GetNextDetector()) {
      int detID = det->GetDetID();
      if (detID < 1 || detID > detectors || seen[detID]) {
         layout.fault = "the set-up " + folder + " numbers the detectors of family " + std::to_string(id) +
                        " other than 1 to " + std::to_string(detectors);
         return layout;
      }
      seen[detID] = true;
      if (!det->GetRawData()) {
         layout.fault = "the set-up " + folder + " places detector " + std::to_string(detID) + " of family " +
                        std::to_string(id) + " without describing its pads";
         return layout;
      }
      layout.channels += det->GetNChannels();
   }
   return layout;
}

// Empty when the family takes a section of `values` values, else the reason. A
// surplus the reader stores in a detector of its own counts from then on.
std::string Take(FamilyLayout &layout, long long values)
{
   // An absent section fits whatever the set-up, even a family with a fault.
   if (values <= 0)
      return "";
   if (layout.fault.empty()) {
      switch (KaRawRecord::SectionFit(layout.channels, values, layout.takesSurplus)) {
      case KaRawRecord::kFills: return "";
      case KaRawRecord::kSurplus:
         // The reader makes room for the surplus: no more than a family can describe.
         if (values > KaDescriptionFile::kMaxChannels)
            return "holds " + std::to_string(values) + " " + layout.section + " values, more than the " +
                   std::to_string(KaDescriptionFile::kMaxChannels) + " channels a family can have";
         // With 100 channels and an accepted surplus of 120 values, later records are compared
         // with 120. This is why a layout must not be shared between scans.
         layout.channels = values;
         return "";
      case KaRawRecord::kMismatch: break;
      }
   }
   std::string holds = "holds " + std::to_string(values) + " " + layout.section + " values";
   if (!layout.fault.empty())
      return holds + ", but " + layout.fault;
   return holds + ", the set-up's family " + std::to_string(layout.id) + " has " +
          std::to_string(layout.channels) + " channels";
}

} // namespace

void RawFacts::Count(const RawHeader &header)
{
   // The first record counted sets the run, so a count of 0 must mean a fresh start.
   if (records == 0)
      firstRun = header[KaRawRecord::kRun];
   ++records;
   int type = header[KaRawRecord::kDataType];
   // Types outside 1 to 4 share slot 0, which TypeName calls other.
   ++byType[type >= 1 && type <= 4 ? type : 0];
}

const char *RawFacts::TypeName(int type)
{
   static const char *const names[5] = {"other", "signal", "pedestal", "calibration", "error"};
   return type >= 0 && type <= 4 ? names[type] : names[0];
}

RunInput::RunInput() = default;
RunInput::~RunInput() = default;

void RunInput::KeepGoing(const std::string &command)
{
   // A command name that is not empty is also the switch that makes Open and Plan pass over
   // damage, so it has to be set before Open.
   fCommand = command;
}

std::vector<std::string> RunInput::Inputs() const
{
   std::vector<std::string> inputs = SetupFolder(fSetupFolder).Files();
   inputs.push_back(fRawFile);
   return inputs;
}

void RunInput::Tell(const std::string &message) const
{
   // Output already written goes out first, so that the message appears after it when both streams
   // share a terminal.
   FlushStandardOutput();
   std::fprintf(stderr, "norrik %s: %s\n", fCommand.c_str(), message.c_str());
}

bool RunInput::Build(const std::string &setupFolder, const std::string &rawFile, std::string &error)
{
   // Opened just for its checks, so that an unusable raw file is reported before the set-up is
   // built.
   RawScanner scanner;
   if (!scanner.Open(rawFile, error))
      return false;
   fEvent = SetupFolder(setupFolder).Build(error);
   if (!fEvent || !fIdentity.Take(setupFolder, *fEvent, error))
      return false;
   fSetupFolder = setupFolder;
   fRawFile = rawFile;
   // The ADC values beyond the silicon geometry are the one surplus the reader takes.
   fLayouts = {LayoutOf(*fEvent, TKaSarnFamily::kFamID, "ADC", KaRawRecord::kNADC, 1, true, setupFolder),
               LayoutOf(*fEvent, TKaTeleFamily::kFamID, "VA1", KaRawRecord::kNVA1, KaRawRecord::kChannelsPerVA1,
                        false, setupFolder),
               LayoutOf(*fEvent, TKaRK53Family::kFamID, "RK53", KaRawRecord::kBytesRK53, 1, false, setupFolder)};
   return true;
}

bool RunInput::NextChecked(RawScanner &scanner, std::vector<Layout> &layouts, RawHeader &header, std::string &error)
{
   if (!scanner.Next(header, error))
      return false;
   // Error records are passed on without comparing their sections with the set-up.
   if (header[KaRawRecord::kDataType] == KaRawRecord::kError)
      return true;
   for (Layout &layout : layouts) {
      const long long count = header[static_cast<KaRawRecord::Word>(layout.word)];
      const std::string why = Take(layout, layout.perCount * KaRawRecord::Present(count));
      if (!why.empty()) {
         // The scanner has already moved past this record, so Records() is its own number, and
         // Plan can carry on with the next one.
         error = fRawFile + ": record " + std::to_string(scanner.Records()) + " " + why;
         return false;
      }
   }
   return true;
}

bool RunInput::Open(const std::string &setupFolder, const std::string &rawFile, std::string &error)
{
   if (!fCommand.empty())
      return Prepare(setupFolder, rawFile, error);
   if (!Build(setupFolder, rawFile, error))
      return false;
   RawScanner scanner;
   std::vector<Layout> layouts = fLayouts;
   RawHeader first;
   if (!scanner.Open(rawFile, error) || !NextChecked(scanner, layouts, first, error)) {
      // False with an empty error is the end of the file, here before the first record.
      if (error.empty())
         error = rawFile + ": holds no records";
      return false;
   }
   fFacts.firstRun = first[KaRawRecord::kRun];
   // An estimate for the progress display, as if all records were as long as the first: 1000000
   // bytes with a first record of 2000 give 500. The scanner has refused sizes below a header, so
   // the divisor is not 0.
   fExpected = scanner.FileSize() / first[KaRawRecord::kNBytes];
   return true;
}

bool RunInput::Prepare(const std::string &setupFolder, const std::string &rawFile, std::string &error)
{
   if (!Build(setupFolder, rawFile, error) || !Plan(error))
      return false;
   // The facts are complete from here on: ReadSource must not count again, and ReadAll holds the
   // reader to their number.
   fChecked = true;
   fExpected = fFacts.records;
   if (fFacts.records == 0) {
      error = rawFile + (fCommand.empty() ? ": holds no records" : ": holds no record that can be read");
      return false;
   }
   return true;
}

namespace {

// Appends the bytes [from, to) of in to out.
bool CopyRange(int in, int out, long long from, long long to)
{
   loff_t at = from;
   while (at < to) {
      ssize_t n = copy_file_range(in, &at, out, nullptr, static_cast<size_t>(to - at), 0);
      // The call moves at on by itself, and out is written at its own file position, so ranges
      // copied in turn end up one after another.
      if (n < 0 && errno == EINTR)
         continue;
      if (n > 0)
         continue;
      // The input ended before the range did, so the copy would be incomplete.
      if (n == 0)
         return false;
      // Where the kernel cannot copy between these files: through memory.
      char buffer[1 << 16];
      const ssize_t got = pread(in, buffer, static_cast<size_t>(std::min<long long>(sizeof buffer, to - at)), at);
      // A short write counts as failure; after a full one the loop tries the kernel copy again
      // from the new place.
      if (got <= 0 || write(out, buffer, static_cast<size_t>(got)) != got)
         return false;
      at += got;
   }
   return true;
}

} // namespace

// Every header in turn. Without keeping going, the first damage is the error;
// with it, the plan of what the reader reads.
bool RunInput::Plan(std::string &error)
{
   RawScanner scanner;
   if (!scanner.Open(fRawFile, error))
      return false;
   std::vector<Layout> layouts = fLayouts;
   const bool keepGoing = !fCommand.empty();
   long long before = 0;       // sound records before the first damage
   RawHeader lastBefore;       // the last of them
   bool damaged = false;
   std::vector<std::pair<long long, long long>> copied; // byte ranges read from the copy
   auto keep = [&](long long from, long long to) {
      // Ranges that touch are joined, so a run of sound records is copied in one piece.
      if (!copied.empty() && copied.back().second == from)
         copied.back().second = to;
      else
         copied.emplace_back(from, to);
   };
   auto firstDamage = [&] {
      if (damaged)
         return;
      damaged = true;
      // The reader looks at the next record's key: the last sound record goes with the copy.
      if (before > 0)
         keep(lastBefore.offset, lastBefore.offset + lastBefore[KaRawRecord::kNBytes]);
   };
   RawHeader header;
   for (;;) {
      // Remembered to tell the two failures apart: a record the set-up refuses has moved the
      // scanner on, a damaged header has not.
      const long long at = scanner.Offset();
      if (NextChecked(scanner, layouts, header, error)) {
         fFacts.Count(header);
         if (!damaged) {
            // Before any damage the original file serves as it is, so records are merely counted
            // and the last one kept.
            ++before;
            lastBefore = header;
         } else {
            keep(header.offset, header.offset + header[KaRawRecord::kNBytes]);
         }
         continue;
      }
      if (error.empty())
         break;
      if (!keepGoing)
         return false;
      firstDamage();
      // A record the set-up cannot take has been walked over already.
      if (scanner.Offset() > at) {
         Tell(error + "; passed over");
      } else if (scanner.SkipDamaged()) {
         Tell(error + "; passed over, the next record is where its size says");
      } else {
         Tell(error + "; the run ends with the record before it");
         break;
      }
      error.clear();
   }
   if (!damaged)
      return true;
   fSources.clear();
   // The last sound record before the damage is read from the copy, where a sound key follows it
   // if more were found. With 1 to 5 sound, 6 damaged and 7 to 9 sound, the original supplies four
   // records and the copy holds 5, 7, 8 and 9.
   if (before > 1)
      fSources.push_back({fRawFile, before - 1});
   // Happens only when no record was sound; Prepare then reports the count of 0.
   if (copied.empty())
      return true;
   if (!fScratch.Create(TemporaryFolder(), error)) {
      error = TemporaryFolder() + ": " + error;
      return false;
   }
   const std::string copy = fScratch.Path() + "/records.raw";
   int in = open(fRawFile.c_str(), O_RDONLY | O_CLOEXEC);
   // O_EXCL insists on a new file, so the copy cannot be mixed with older content.
   int out = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
   bool done = in >= 0 && out >= 0;
   for (const auto &[from, to] : copied)
      done = done && CopyRange(in, out, from, to);
   if (in >= 0)
      close(in);
   // Closing can bring up a write error that was held back, so its result decides too.
   if (out >= 0 && close(out) != 0)
      done = false;
   if (!done) {
      error = copy + ": the sound records cannot be copied: " + std::strerror(errno);
      return false;
   }
   // A count of -1 means reading to the end of the file.
   fSources.push_back({copy, -1});
   return true;
}

bool RunInput::ReadSource(const Source &source, const std::function<void(TKaEvent &)> &visit, Progress &progress,
                          long long &records, std::string &error)
{
   RawScanner scanner;
   if (!scanner.Open(source.path, error))
      return false;
   // From here the layouts and the scanner belong to the checking thread. They are declared before
   // it so that they outlive it.
   std::vector<Layout> layouts = fLayouts;
   // The headers are checked on a thread of their own, ahead of the reader.
   HeaderLookahead checked(
      [&](RawHeader &header, std::string &why) { return NextChecked(scanner, layouts, header, why); },
      source.records);
   TKaTestData reader(const_cast<char *>(source.path.c_str()));
   RawHeader next;
   bool more = checked.Next(next, error);
   for (long long done = 0; more && (source.records < 0 || done < source.records); ++done) {
      const RawHeader current = next;
      // The reader looks at the key of the record after the one it reads: that one is checked first.
      if (source.records < 0 || done + 1 < source.records) {
         more = checked.Next(next, error);
         // Stops before the current record is read, because the reader would look at the key just
         // found bad.
         if (!error.empty())
            return false;
      }
      // A false return counts as the end only if the reader has closed its file; otherwise the
      // record is still counted and visited.
      if (!reader.GetNextEvent(fEvent.get()) && !reader.IsOpen()) {
         error = fRawFile + ": the reader stopped after " + std::to_string(records) + " records";
         return false;
      }
      // After Prepare the facts already hold the whole file, and counting here would double them.
      if (!fChecked)
         fFacts.Count(current);
      visit(*fEvent);
      progress.Update(++records);
   }
   return error.empty();
}

bool RunInput::ReadAll(const std::function<void(TKaEvent &)> &visit, const char *progressLabel,
                       long long &records, std::string &error)
{
   Progress progress(progressLabel, fExpected);
   records = 0;
   // Starts the counts again, so that a second ReadAll does not add to the first, but keeps the
   // run number that Open found.
   if (!fChecked)
      fFacts = RawFacts{0, {}, fFacts.firstRun};
   const std::vector<Source> sources = fSources.empty() ? std::vector<Source>{{fRawFile, -1}} : fSources;
   for (const Source &source : sources)
      if (!ReadSource(source, visit, progress, records, error))
         return false;
   // The records of all sources together must match the plan; in the example of Plan, 4 + 4 make
   // the 8 sound ones.
   if (!fChecked || records == fFacts.records)
      return true;
   error = fRawFile + ": the reader stopped after " + std::to_string(records) + " of " +
           std::to_string(fFacts.records) + " records";
   return false;
}

} // namespace norrik
