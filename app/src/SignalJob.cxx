#include "Analysis.h"

#include "CalibrationFiles.h"
#include "EventWalk.h"
#include "HitTree.h"
#include "InputFile.h"
#include "OutputBuffer.h"
#include "PedestalFiles.h"
#include "PendingFile.h"
#include "SetupFolder.h"
#include "StdoutDiversion.h"
#include "BatchChannel.h"
#include "WorkerThread.h"

#include "TKaCalibration.h"
#include "TKaDetHit.h"
#include "TKaPad.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <functional>
#include <thread>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <cstring>
#include <map>
#include <memory>
#include <unistd.h>

namespace norrik {

namespace {

std::string RunList(const std::vector<int> &runs)
{
   std::string list;
   for (int run : runs)
      list += (list.empty() ? "" : ", ") + std::to_string(run);
   return list;
}

// Hands batches from one thread to a worker thread that handles them in the
// order given. A few batches at most are in flight: the giver waits for a
// spent one, which comes back for reuse.
template <class Batch>
class Handoff {
public:
   explicit Handoff(std::function<void(Batch &)> handle)
      : fHandle(std::move(handle)), fWorker(StartWorkerThread("norrik-writer", [this] { Work(); }))
   {
   }
   Handoff(const Handoff &) = delete;
   Handoff &operator=(const Handoff &) = delete;
   ~Handoff() { Finish(); }

   // A batch to fill, as the handler left it.
   std::unique_ptr<Batch> Take() { return fChannel.TakeSpare(); }
   void Give(std::unique_ptr<Batch> batch) { fChannel.Send(std::move(batch)); }

   // Returns when every batch given has been handled.
   void Finish()
   {
      if (!fWorker.joinable())
         return;
      fChannel.Close();
      fWorker.join();
   }

private:
   void Work()
   {
      while (std::unique_ptr<Batch> batch = fChannel.Receive()) {
         fHandle(*batch);
         fChannel.Recycle(std::move(batch));
      }
   }

   std::function<void(Batch &)> fHandle;
   BatchChannel<Batch, 4> fChannel;
   std::thread fWorker; // last: started when everything it uses is made
};

// The hit table: one line per hit. What a line says of its pad never changes
// during a run, so each pad's part of the line is formatted once. The reading
// thread only gathers each hit's texts and value; the lines are formatted and
// written on a thread of their own.
class HitTable {
public:
   // The buffer is borrowed and must outlive the table. The header goes in here, ahead of the
   // first hit.
   explicit HitTable(OutputBuffer &out) : fOut(out)
   {
      fOut.Text("run\tevent\tfamily\tdetector\tchannel\tpad\tvalue\tx\ty\tz\n");
   }

   void Write(TKaEvent &event)
   {
      if (!fBatch)
         fBatch = fWriter.Take();
      Batch &batch = *fBatch;
      batch.records.emplace_back();
      Record &record = batch.records.back();
      char *end = std::to_chars(record.text, record.text + 20, event.GetRun()).ptr;
      *end++ = '\t';
      end = std::to_chars(end, record.text + 44, event.GetEventNumber()).ptr;
      *end++ = '\t';
      record.size = static_cast<size_t>(end - record.text);
      const auto index = static_cast<std::uint32_t>(batch.records.size() - 1);
      ForEachDetector(event, [&](TKaDetFamily &family, TKaDetector &detector) {
         ChannelTexts *channels = nullptr;
         ForEachIn<TKaDetHit>(detector.GetDetHitList(), [&](TKaDetHit &hit) {
            if (!channels)
               channels = &Channels(detector);
            const int channel = hit.GetID();
            const float value = hit.GetValue();
            // Only the channel's bit is read here: its texts are for the writing thread.
            if (channels->Ready(channel))
               batch.Add({&channels->texts[static_cast<size_t>(channel)], value, index});
            else
               batch.Add({MakePad(family, detector, *channels, channel, &hit), value, index});
         });
      });
      if (batch.count >= kBatchLines)
         Send();
   }

   // Returns when every line is in the output buffer.
   void Finish()
   {
      Send();
      fWriter.Finish();
   }

   long long Hits() const { return fHits; }

private:
   static constexpr size_t kLongestValue = 64; // what FormatFixed4 may write
   static constexpr size_t kBatchLines = 1 << 15;

   // Texts are copied in whole chunks of fixed size, which the compiler does
   // without a call; sources are readable and destinations have room up to
   // the next chunk, and what a chunk copies past a text is written over next.
   static constexpr size_t kChunk = 32;
   // Rounds up to a multiple of 32: 0 stays 0, 32 stays 32, 33 becomes 64.
   static size_t Chunked(size_t size) { return (size + kChunk - 1) / kChunk * kChunk; }
   static char *CopyChunks(char *at, const char *text, size_t size)
   {
      // A text of 40 characters is copied as 64 bytes, but the returned end is at + 40.
      for (size_t done = 0; done < size; done += kChunk)
         std::memcpy(at + done, text + done, kChunk);
      return at + size;
   }

   struct Texts {
      const char *before;
      size_t beforeSize;
      const char *after;
      size_t afterSize;
   };

   // "run event " of a record.
   struct Record {
      char text[kChunk * 2];
      size_t size;
   };
   struct PadText;
   struct Apart;
   // Where the texts of a hit's pad are: in its channel's line or, marked by
   // the lowest bit, kept apart; one word, so that a line takes 16 bytes.
   class PadSource {
   public:
      PadSource() = default;
      PadSource(const PadText *text) : fAt(reinterpret_cast<std::uintptr_t>(text)) {}
      PadSource(const Apart *apart) : fAt(reinterpret_cast<std::uintptr_t>(apart) | 1) {}
      Texts View() const
      {
         return fAt & 1 ? reinterpret_cast<const Apart *>(fAt & ~std::uintptr_t(1))->View()
                        : reinterpret_cast<const PadText *>(fAt)->View();
      }

   private:
      std::uintptr_t fAt = 0;
   };
   // One hit's line to be written.
   struct Line {
      PadSource pad;
      float value;
      std::uint32_t record; // in its batch
   };
   static_assert(sizeof(Line) == 16, "lines of 16 bytes");
   // Lines in a plain array, so that adding one is a store and a count.
   struct Batch {
      std::vector<Record> records;
      std::unique_ptr<Line[]> lines;
      size_t count = 0;
      size_t room = 0;

      void Add(const Line &line)
      {
         if (count == room)
            Grow();
         lines[count++] = line;
      }
      __attribute__((noinline)) void Grow()
      {
         const size_t more = room ? 2 * room : kBatchLines + kBatchLines / 4;
         std::unique_ptr<Line[]> grown(new Line[more]);
         std::copy(lines.get(), lines.get() + count, grown.get());
         lines = std::move(grown);
         room = more;
      }
   };

   struct LineRange {
      const Line *first, *last;
      const Line *begin() const { return first; }
      const Line *end() const { return last; }
   };
   static LineRange Lines(const Batch &batch) { return {batch.lines.get(), batch.lines.get() + batch.count}; }

   void Send()
   {
      if (!fBatch)
         return;
      fHits += static_cast<long long>(fBatch->count);
      fWriter.Give(std::move(fBatch));
   }

   // On the writing thread.
   void WriteLines(Batch &batch)
   {
      for (const Line &line : Lines(batch)) {
         const Record &record = batch.records[line.record];
         const Texts pad = line.pad.View();
         char *at = fOut.Room(sizeof record.text + Chunked(pad.beforeSize) + Chunked(pad.afterSize) + kLongestValue);
         at = CopyChunks(at, record.text, record.size);
         at = CopyChunks(at, pad.before, pad.beforeSize);
         at = FormatFixed4(at, line.value);
         fOut.Used(CopyChunks(at, pad.after, pad.afterSize));
      }
      batch.count = 0;
      batch.records.clear();
   }

   // "family detector channel pad " and " x y z" of one channel's line, side
   // by side in one cache line, which is all a hit reads of its channel; texts
   // too long for it are kept apart, padded to whole chunks. Made once on the
   // reading thread, before any line that shows them is handed over.
   struct alignas(64) PadText {
      // The 62 characters and the two size bytes fill the 64 bytes exactly. No real size can reach
      // 62 + 1, which leaves 255 free as the mark kApart.
      static constexpr size_t kRoom = 62;
      static constexpr unsigned char kApart = 255;
      char room[kRoom] = {};
      unsigned char beforeSize = 0; // 0 until the texts are made
      unsigned char afterSize = 0;

      Texts View() const { return {room, beforeSize, room + beforeSize, afterSize}; }
   };
   static_assert(sizeof(PadText) == 64, "one cache line per channel");

   // A detector's channel texts, and a bit per channel whose texts are made in place.
   struct ChannelTexts {
      std::vector<PadText> texts;
      std::vector<std::uint64_t> ready;

      explicit ChannelTexts(size_t channels) : texts(channels), ready((channels + 63) / 64) {}
      bool Ready(int channel) const
      {
         const auto c = static_cast<size_t>(channel);
         return c < texts.size() && (ready[c / 64] >> (c % 64) & 1) != 0;
      }
      void SetReady(size_t channel) { ready[channel / 64] |= std::uint64_t(1) << (channel % 64); }
   };

   // The detectors come in the same order at every record, so the search
   // starts after the one found last.
   ChannelTexts &Channels(TKaDetector &detector)
   {
      for (size_t k = 0; k < fPads.size(); ++k) {
         size_t at = fLastFound + 1 + k;
         if (at >= fPads.size())
            at -= fPads.size();
         if (fPads[at].first == &detector) {
            fLastFound = at;
            return fPads[at].second;
         }
      }
      fPads.emplace_back(&detector, ChannelTexts(detector.GetNChannels() > 0 ? detector.GetNChannels() : 0));
      fLastFound = fPads.size() - 1;
      return fPads.back().second;
   }

   // The texts of a channel met for the first time, or kept apart.
   __attribute__((noinline)) PadSource MakePad(TKaDetFamily &family, TKaDetector &detector, ChannelTexts &channels,
                                               int channel, TKaDetHit *hit)
   {
      const std::pair<TKaDetector *, int> key(&detector, channel);
      const bool listed = channel >= 0 && channel < static_cast<int>(channels.texts.size());
      PadText *text = listed ? &channels.texts[static_cast<size_t>(channel)] : nullptr;
      if (!text || text->beforeSize == PadText::kApart) {
         const auto kept = fApart.find(key);
         if (kept != fApart.end())
            return &kept->second;
      }
      TKaPad *pad = hit->GetPad();
      std::string before = std::to_string(family.GetID()) + "\t" + std::to_string(detector.GetDetID()) + "\t" +
                           std::to_string(channel) + "\t" + std::to_string(pad ? pad->GetID() : -1) + "\t";
      char after[256];
      char *end = after;
      for (double coordinate : {pad ? pad->GetXcent() : 0, pad ? pad->GetYcent() : 0, pad ? pad->GetZcent() : 0}) {
         *end++ = '\t';
         end = FormatFixed4(end, coordinate);
      }
      *end++ = '\n';
      const size_t afterSize = static_cast<size_t>(end - after);
      if (text && before.size() + afterSize <= PadText::kRoom &&
          before.size() + Chunked(afterSize) <= sizeof(PadText)) {
         std::memcpy(text->room, before.data(), before.size());
         std::memcpy(text->room + before.size(), after, afterSize);
         text->beforeSize = static_cast<unsigned char>(before.size());
         text->afterSize = static_cast<unsigned char>(afterSize);
         channels.SetReady(static_cast<size_t>(channel));
         return text;
      }
      Apart &apart = fApart[key];
      apart.text.assign(Chunked(before.size()) + Chunked(afterSize), '\0');
      std::memcpy(&apart.text[0], before.data(), before.size());
      std::memcpy(&apart.text[Chunked(before.size())], after, afterSize);
      apart.beforeSize = before.size();
      apart.afterSize = afterSize;
      if (text)
         text->beforeSize = PadText::kApart;
      return &apart;
   }

   OutputBuffer &fOut;
   // By detector, then by channel.
   std::deque<std::pair<TKaDetector *, ChannelTexts>> fPads;
   size_t fLastFound = 0;
   // Texts too long for a channel's line, and those of channels beyond the
   // detector's count, by detector and channel.
   struct Apart {
      std::string text; // each part padded to whole chunks
      size_t beforeSize = 0;
      size_t afterSize = 0;

      Texts View() const { return {text.data(), beforeSize, text.data() + Chunked(beforeSize), afterSize}; }
   };
   std::map<std::pair<TKaDetector *, int>, Apart> fApart;
   long long fHits = 0;
   std::unique_ptr<Batch> fBatch; // being filled
   Handoff<Batch> fWriter{[this](Batch &batch) { WriteLines(batch); }}; // last: its thread uses the rest
};

} // namespace

// A negative runOrAuto asks for the run to be found in the folder, which works only if exactly one
// complete run is there. The run used is returned in run.
bool ReadPedestals(TKaEvent &event, const std::string &dir, long long runOrAuto, long long &run,
                   std::string &error)
{
   run = runOrAuto;
   if (run < 0) {
      std::vector<int> runs = CompletePedestalRuns(dir);
      if (runs.empty()) {
         error = dir + ": no pedestal files Ped_Det5_Run<N>, Ped_Det7_Run<N> and Ped_Det12_Run<N> "
                       "(written by 'norrik pedestal')";
         return false;
      }
      if (runs.size() > 1) {
         error = dir + ": pedestal files of several runs (" + RunList(runs) + "); choose one with --pedestal-run";
         return false;
      }
      run = runs.front();
   }
   // Held until the function returns, so it spans the check and the read of every family's file.
   PedestalFolderLock lock(dir, PedestalFolderLock::kRead);
   for (int id : kFamilyIDs) {
      std::string file = PedestalFile(dir, id, static_cast<int>(run));
      // The file has to pass this check even when the event has no such family; only the content
      // check and the read depend on the family.
      if (!CheckInputFile(file, error))
         return false;
      TKaDetFamily *family = event.GetFamily(id);
      if (family && !CheckPedestalFile(*family, file, error))
         return false;
      if (family)
         family->ReadPedFile(file.data());
   }
   return true;
}

void SetCut(TKaEvent &event, double cut)
{
   ForEachDetector(event, [cut](TKaDetFamily &, TKaDetector &detector) { detector.SetCut(static_cast<Float_t>(cut)); });
}

// A family's own cut wins over the common one. Without either, the detector keeps the cut it has:
// "7:4.5" changes family 7 alone, as Parse leaves all at -1.
void SetCuts(TKaEvent &event, const HitCuts &cuts)
{
   ForEachDetector(event, [&cuts](TKaDetFamily &family, TKaDetector &detector) {
      const auto own = cuts.byFamily.find(family.GetID());
      if (own != cuts.byFamily.end())
         detector.SetCut(static_cast<Float_t>(own->second));
      else if (cuts.all >= 0)
         detector.SetCut(static_cast<Float_t>(cuts.all));
   });
}

// Takes one number for all families, or a list such as "5:3,7:4.5". The two forms do not mix, so
// "3,7:4.5" is refused. After a failure the members may hold part of the text.
bool HitCuts::Parse(const std::string &text)
{
   auto number = [](const std::string &part, double &value) {
      char *end = nullptr;
      errno = 0;
      value = std::strtod(part.c_str(), &end);
      // Negative numbers are refused because -1 in all means that no common cut was given.
      return !part.empty() && errno == 0 && *end == '\0' && std::isfinite(value) && value >= 0;
   };
   all = -1;
   byFamily.clear();
   if (text.find(':') == std::string::npos)
      return number(text, all);
   size_t start = 0;
   // The <= lets a trailing comma produce an empty last item, which is then refused: in "5:3," the
   // second item starts at 4, the size of the text.
   while (start <= text.size()) {
      size_t comma = text.find(',', start);
      if (comma == std::string::npos)
         comma = text.size();
      const std::string item = text.substr(start, comma - start);
      const size_t colon = item.find(':');
      if (colon == std::string::npos || colon == 0)
         return false;
      char *end = nullptr;
      errno = 0;
      const long family = std::strtol(item.c_str(), &end, 10);
      double value = 0;
      // The number must end exactly at the colon and fit an int. A failed emplace means that the
      // family was named twice.
      if (errno != 0 || end != item.c_str() + colon || family < 0 || family > 2147483647L ||
          !number(item.substr(colon + 1), value) || !byFamily.emplace(static_cast<int>(family), value).second)
         return false;
      start = comma + 1;
   }
   return true;
}

bool SignalJob::Run(std::string &error)
{
   const bool toStdout = hitFile == "-";
   // With the table on standard output the library's messages go to standard error.
   std::unique_ptr<StdoutDiversion> diversion;
   if (toStdout) {
      diversion = std::make_unique<StdoutDiversion>(STDERR_FILENO);
      if (diversion->OriginalFd() < 0) {
         error = "standard output cannot be set aside";
         return false;
      }
   }
   RunInput input;
   if (keepGoing)
      input.KeepGoing("signal");
   if (!input.Open(setupFolder, rawFile, error))
      return false;
   std::unique_ptr<TKaCalibration> calibration;
   SNHits snHits;
   if (!calibrationFile.empty()) {
      calibration = LoadCalibration(calibrationFile, input.Event(), error);
      if (!calibration || !snHits.Bind(input.Event(), *calibration, snCut, error))
         return false;
   } else {
      long long usedRun = -1;
      if (!ReadPedestals(input.Event(), pedestalFolder, pedestalRun, usedRun, error))
         return false;
      pedestalRun = usedRun;
   }
   SetCuts(input.Event(), cut);
   const bool withTable = treeFile.empty() || !hitFile.empty();
   if (withTable && hitFile.empty())
      hitFile = "Hits_Run" + std::to_string(input.Facts().firstRun) + ".txt";

   std::vector<std::string> inputs = input.Inputs();
   for (int id : kFamilyIDs)
      inputs.push_back(PedestalFile(pedestalFolder, id, static_cast<int>(pedestalRun)));
   PendingFile file;
   if (withTable && !toStdout && (!CheckOutputIsNoInput(hitFile, inputs, error) || !file.Create(hitFile, error)))
      return false;
   std::unique_ptr<HitTree> tree;
   if (!treeFile.empty()) {
      tree = std::make_unique<HitTree>();
      if (!CheckOutputIsNoInput(treeFile, inputs, error) || !tree->Create(treeFile, input.Identity(), error))
         return false;
   }
   OutputBuffer out(!withTable ? -1 : toStdout ? diversion->OriginalFd() : file.Fd());
   std::unique_ptr<HitTable> table;
   if (withTable)
      table = std::make_unique<HitTable>(out);
   bool readAll = input.ReadAll(
      [&](TKaEvent &event) {
         if (event.GetDataType() != kSIGNAL)
            return;
         if (calibration)
            snHits.Fill();
         else
            event.FillData();
         ++signalRecords;
         if (table)
            table->Write(event);
         if (tree)
            tree->Fill(event);
      },
      "signal", records, error);
   if (table) {
      table->Finish();
      hits = table->Hits();
   }
   if (tree) {
      treeEntries = tree->Entries();
      treeHits = tree->Hits();
   }
   if (!readAll) {
      if (table && toStdout && out.Flush() && signalRecords > 0)
         error += "; the hits of the " + std::to_string(signalRecords) +
                  " signal records before it are on standard output already";
      return false;
   }
   if (table && !out.Flush()) {
      error = (toStdout ? std::string("standard output") : hitFile) + ": " + std::strerror(out.Errno());
      return false;
   }
   if (tree && !tree->Commit(error))
      return false;
   return !table || toStdout || file.Commit(error);
}

void SignalJob::Report(FILE *out) const
{
   if (calibrationFile.empty())
      std::fprintf(out, "signal: %lld signal records of %lld in %s, pedestals of run %lld\n", signalRecords, records,
                   rawFile.c_str(), pedestalRun);
   else
      std::fprintf(out, "signal: %lld signal records of %lld in %s, calibration %s, hits above S/N %s\n",
                   signalRecords, records, rawFile.c_str(), calibrationFile.c_str(), snCut.c_str());
   // Run fills in a default name when it writes a table, so an empty name here means that no table
   // was written.
   if (!hitFile.empty())
      std::fprintf(out, "signal: wrote %lld hits to %s\n", hits, hitFile == "-" ? "standard output" : hitFile.c_str());
   if (!treeFile.empty())
      std::fprintf(out, "signal: wrote tree hits of %lld entries (%lld hits) to %s\n", treeEntries, treeHits,
                   treeFile.c_str());
}

} // namespace norrik
