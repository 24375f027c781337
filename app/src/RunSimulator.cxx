/*
 * Simulates a detector run and writes it as a raw file, with an optional account of the truth
 * behind it. Run first builds the set-up, its misalignment and the simulation, then checks that
 * the outputs would not overwrite the inputs, and only then starts on the records. One record
 * object passes through the simulation, the header words, the writer and the truth sink in turn,
 * and the outputs are committed after the loop. The clock that stamps the records also serves the
 * date check.
 */
#include "RunSimulator.h"

#include "PendingFile.h"
#include "RawFile.h"
#include "SetupFolder.h"

#include "SimSetup.h"
#include "SetupIdentity.h"
#include "TruthFile.h"

#include "TKaEvent.h"

#include <filesystem>
#include <memory>

namespace norrik {

namespace {

// Civil dates and times of the header clock.
class Clock {
public:
   // A rate of zero or less counts as 1, so At can divide by it.
   Clock(int date, int time, int rate) : fRate(rate > 0 ? rate : 1)
   {
      fDay = DaysFromCivil(date / 10000, date / 100 % 100, date % 100);
      fSecond = time / 10000 * 3600 + time / 100 % 100 * 60 + time % 100;
   }
   // Record 0 has the start time, and the clock moves on one second every fRate records. Starting
   // at 235959 with rate 2, record 2 gives 86399 + 1 = 86400 seconds, so the day goes up by one
   // and the time becomes 0.
   void At(long long record, int &date, int &time) const
   {
      long long seconds = fSecond + record / fRate;
      long long day = fDay + seconds / 86400;
      seconds %= 86400;
      long long y, m, d;
      CivilFromDays(day, y, m, d);
      date = static_cast<int>(y * 10000 + m * 100 + d);
      time = static_cast<int>(seconds / 3600 * 10000 + seconds / 60 % 60 * 100 + seconds % 60);
   }
   // Years are counted from March, so that the leap day comes last and one formula gives the month
   // starts; the final constant makes 1970-01-01 day 0. A day past the month's end runs on into
   // the next month, which IsValidDate relies on.
   static long long DaysFromCivil(long long y, long long m, long long d)
   {
      y -= m <= 2;
      long long era = (y >= 0 ? y : y - 399) / 400;
      long long yoe = y - era * 400;
      long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
      long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
      return era * 146097 + doe - 719468;
   }
   static void CivilFromDays(long long z, long long &y, long long &m, long long &d)
   {
      z += 719468;
      long long era = (z >= 0 ? z : z - 146096) / 146097;
      long long doe = z - era * 146097;
      long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
      long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
      long long mp = (5 * doy + 2) / 153;
      d = doy - (153 * mp + 2) / 5 + 1;
      m = mp + (mp < 10 ? 3 : -9);
      y = yoe + era * 400 + (m <= 2);
   }

private:
   int fRate;
   long long fDay;
   long long fSecond;
};

const int kSoftwareVersion = 3;

} // namespace

bool IsValidDate(long long date)
{
   long long y = date / 10000, m = date / 100 % 100, d = date % 100;
   if (date < 19000101 || date > 99991231 || m < 1 || m > 12 || d < 1)
      return false;
   long long yy, mm, dd;
   // The round trip catches days the month lacks: 20230230 comes back as 2 March.
   Clock::CivilFromDays(Clock::DaysFromCivil(y, m, d), yy, mm, dd);
   return yy == y && mm == m && dd == d;
}

bool IsValidTime(long long time)
{
   // The upper bound limits the hours; 126000 passes it but fails on its 60 minutes.
   return time >= 0 && time <= 235959 && time / 100 % 100 < 60 && time % 100 < 60;
}

bool RunSimulation::Run(std::string &error)
{
   if (!physics.Check(error))
      return false;
   std::unique_ptr<TKaEvent> event = SetupFolder(setupFolder).Build(error);
   if (!event)
      return false;
   Misalignment misalignment;
   // Needed either way: a misalignment file is checked against these planes, and without a file
   // Draw works on them.
   std::vector<Misalignment::Plane> planes;
   if (!SimSetup::ListPlanes(*event, planes, error)) {
      error = setupFolder + ": " + error;
      return false;
   }
   if (!SimSetup::CheckNames(*event, physics, error) ||
       (!physics.misalignmentFile.empty() &&
        (!misalignment.Read(physics.misalignmentFile, error) || !misalignment.CheckPlanes(planes, error))))
      return false;
   if (physics.misalignmentFile.empty())
      misalignment.Draw(planes, physics.shiftWidth, physics.rotationWidth, physics.misalignmentSeed);
   std::unique_ptr<SimSetup> setup = SimSetup::Build(*event, physics, misalignment, error);
   if (!setup) {
      error = setupFolder + ": " + error;
      return false;
   }
   const Clock clock(date, time, rate);

   std::vector<std::string> inputs = SetupFolder(setupFolder).Files();
   if (!physics.misalignmentFile.empty())
      inputs.push_back(physics.misalignmentFile);
   std::unique_ptr<TruthFile> truthOut;
   if (!truthFile.empty()) {
      std::error_code ec1, ec2;
      // Resolved paths are compared, so two spellings of one path are caught even before the file
      // exists.
      if (std::filesystem::weakly_canonical(truthFile, ec1) == std::filesystem::weakly_canonical(outputFile, ec2)) {
         error = truthFile + ": is the raw file too; choose another truth file";
         return false;
      }
      std::vector<std::string> others = inputs;
      others.push_back(outputFile);
      truthOut.reset(new TruthFile);
      SetupIdentity identity;
      if (!CheckOutputIsNoInput(truthFile, others, error) || !identity.Take(setupFolder, *event, error) ||
          !truthOut->Create(truthFile, identity, error))
         return false;
   }
   // A truth file takes precedence over the caller's sink; with neither, sink is null and no truth
   // is kept.
   TruthSink *const sink = truthOut ? truthOut.get() : truth;
   PendingFile file;
   if (!CheckOutputIsNoInput(outputFile, inputs, error) ||
       !file.CreateForWriter(outputFile, PendingFile::kInOrder, error))
      return false;
   RawFileWriter writer(file.TempPath());
   RunTruth runTruth = setup->Truth();
   runTruth.run = run;
   runTruth.seed = seed;
   if (sink)
      sink->Begin(runTruth);
   SimRandom random(seed);
   const long long total = records + errorRecords;
   // Spreads the error records evenly: 10 records and 2 errors make a total of 12, with errors at
   // 12 / 3 = 4 and 2 * 12 / 3 = 8. After the last one, -1 matches no index.
   long long nextError = errorRecords ? total / (errorRecords + 1) : -1;
   long long errorsDone = 0;
   RawRecord record;
   RecordTruth recordTruth;
   for (long long i = 0; i < total; ++i) {
      // The same record serves the whole loop, so header words from the previous pass must go
      // first.
      record.words = RawRecord().words;
      recordTruth.Clear();
      const bool isError = i == nextError;
      if (isError) {
         // Simulate is not called for an error record, so the previous record's data would
         // otherwise stay in these arrays.
         record.adc.clear();
         record.tdc.clear();
         record.va1.clear();
         record.rk53.clear();
         ++errorsDone;
         nextError = errorsDone < errorRecords ? (errorsDone + 1) * total / (errorRecords + 1) : -1;
         record[RawRecord::kDataType] = RawRecord::kError;
         record.extra.assign(16, 0xEE);
      } else {
         const bool signal = kind == kSignalRun;
         record[RawRecord::kDataType] = signal ? RawRecord::kSignal : RawRecord::kPedestal;
         record.extra.clear();
         // Only Simulate is given random, so error records in between do not advance it.
         setup->Simulate(signal, tracks, random, record, recordTruth);
         record[RawRecord::kVA1Gain] = 1;
         record[RawRecord::kRK53MAR] = static_cast<int>(record.rk53.size());
         record[RawRecord::kNMIP] = signal ? tracks : 0;
      }
      record[RawRecord::kSoftware] = kSoftwareVersion;
      record[RawRecord::kRun] = run;
      record[RawRecord::kEvent] = static_cast<int>(i + 1);
      // Error records count in i too, so they take up event numbers and clock time like the
      // others.
      clock.At(i, record[RawRecord::kDate], record[RawRecord::kTime]);
      record.FillCounts();
      writer.Write(record);
      if (sink) {
         recordTruth.event = record[RawRecord::kEvent];
         recordTruth.type = record[RawRecord::kDataType];
         sink->Record(recordTruth);
      }
   }
   if (!writer.Close()) {
      error = outputFile + ": cannot be written";
      return false;
   }
   if (sink && !sink->Finish(error))
      return false;
   written = total;
   // The truth is committed first: if that fails, the raw file's commit is skipped. Both wait
   // until Close and Finish have succeeded.
   return (!truthOut || truthOut->Commit(error)) && file.Commit(error);
}

void RunSimulation::Report(FILE *out) const
{
   // The temporary string behind c_str() lives until fprintf returns.
   std::fprintf(out, "simulate: wrote %lld %s records%s of run %d to %s (seed %llu)\n", records,
                kind == kSignalRun ? "signal" : "pedestal",
                errorRecords ? (" and " + std::to_string(errorRecords) + " error records").c_str() : "", run,
                outputFile.c_str(), static_cast<unsigned long long>(seed));
   if (!truthFile.empty())
      std::fprintf(out, "simulate: wrote the truth of run %d to %s\n", run, truthFile.c_str());
}

} // namespace norrik
