/*
 * Fills a tab-separated table with one line for each hit that the signal records of a raw file
 * yield. SignalJob::Run opens the input, loads the pedestals and sets the cut before it reads any
 * record, because the hits depend on both. Each signal record is then filled and walked by
 * WriteHits, which appends to a buffer going to a pending file or standard output. Counters and
 * the pedestal run stay in the job, where Report picks them up afterwards.
 */
#include "Analysis.h"

#include "EventWalk.h"
#include "InputFile.h"
#include "OutputBuffer.h"
#include "PedestalFiles.h"
#include "PendingFile.h"
#include "StdoutDiversion.h"

#include "TKaDetHit.h"
#include "TKaPad.h"

#include <cstring>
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

// Appends one line per hit in the column order of the header that Run writes, so the two must
// change together. The hits argument is a running total over the records and is not reset here.
void WriteHits(OutputBuffer &out, TKaEvent &event, long long &hits)
{
   const int run = event.GetRun();
   const int number = event.GetEventNumber();
   ForEachDetector(event, [&](TKaDetFamily &family, TKaDetector &detector) {
      detector.ResetDetHitIterator();
      while (TKaDetHit *hit = detector.GetNextDetHit()) {
         TKaPad *pad = hit->GetPad();
         out.Int(run).Char('\t').Int(number).Char('\t').Int(family.GetID()).Char('\t');
         out.Int(detector.GetDetID()).Char('\t').Int(hit->GetID()).Char('\t');
         // A hit without a pad still gets a line: pad -1 and coordinates 0. The -1 is what tells
         // it from a pad that really lies at the origin.
         out.Int(pad ? pad->GetID() : -1).Char('\t').Float(hit->GetValue()).Char('\t');
         out.Fixed(pad ? pad->GetXcent() : 0, 4).Char('\t');
         out.Fixed(pad ? pad->GetYcent() : 0, 4).Char('\t');
         out.Fixed(pad ? pad->GetZcent() : 0, 4).Char('\n');
         ++hits;
      }
   });
}

} // namespace

// Settles which run's pedestals to use and returns it in run. A negative runOrAuto means
// automatic: if run 42 is the only complete one in dir, run becomes 42, while none or several is
// an error.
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
   for (int id : kFamilyIDs) {
      std::string file = PedestalFile(dir, id, static_cast<int>(run));
      // The file must pass the check even when the event has no such family.
      if (!CheckInputFile(file, error))
         return false;
      if (TKaDetFamily *family = event.GetFamily(id))
         family->ReadPedFile(file.data());
   }
   return true;
}

void SetCut(TKaEvent &event, double cut)
{
   ForEachDetector(event, [cut](TKaDetFamily &, TKaDetector &detector) { detector.SetCut(static_cast<Float_t>(cut)); });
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
   if (!input.Prepare(setupFolder, rawFile, error))
      return false;
   long long usedRun = -1;
   if (!ReadPedestals(input.Event(), pedestalFolder, pedestalRun, usedRun, error))
      return false;
   // Keeps the run actually used, so that Report does not print the negative automatic value.
   pedestalRun = usedRun;
   if (cut >= 0)
      SetCut(input.Event(), cut);
   // The default name needs the first run number, known only once the input is prepared: run 7
   // gives Hits_Run7.txt.
   if (hitFile.empty())
      hitFile = "Hits_Run" + std::to_string(input.Facts().firstRun) + ".txt";

   PendingFile file;
   if (!toStdout && !file.Create(hitFile, error))
      return false;
   OutputBuffer out(toStdout ? diversion->OriginalFd() : file.Fd());
   out.Text("run\tevent\tfamily\tdetector\tchannel\tpad\tvalue\tx\ty\tz\n");
   bool readAll = input.ReadAll(
      [&](TKaEvent &event) {
         if (event.GetDataType() != kSIGNAL)
            return;
         event.FillData();
         ++signalRecords;
         WriteHits(out, event, hits);
      },
      "signal", records, error);
   if (!readAll)
      return false;
   // Buffered lines must be out before Commit, and a failed write has to stop the file from being
   // committed.
   if (!out.Flush()) {
      error = (toStdout ? std::string("standard output") : hitFile) + ": " + std::strerror(out.Errno());
      return false;
   }
   return toStdout || file.Commit(error);
}

void SignalJob::Report(FILE *out) const
{
   std::fprintf(out, "signal: %lld signal records of %lld in %s, pedestals of run %lld\n", signalRecords, records,
                rawFile.c_str(), pedestalRun);
   std::fprintf(out, "signal: wrote %lld hits to %s\n", hits, hitFile == "-" ? "standard output" : hitFile.c_str());
}

} // namespace norrik
