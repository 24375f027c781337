#include "Analysis.h"

#include "CalibrationFiles.h"
#include "EventWalk.h"

#include "TKaCalibration.h"
#include "TKaDetCalib.h"

#include <cmath>
#include <map>

namespace norrik {

namespace {

// Adds raw[i] to the sums of channel i where it is not -1 and at most most[i]
// (where it is not -1, for most null). Free of branches, so that it runs in
// vector registers, and built for the processors with AVX2 too. Counts and
// sums are 32 bits wide: a caller folds them into wider ones before 65536 calls.
__attribute__((target_clones("avx2", "default"), optimize("tree-vectorize"))) void
Accumulate(const Short_t *__restrict raw, const int *__restrict most, size_t n, int *__restrict count,
           int *__restrict sum, long long *__restrict squares)
{
   if (most) {
      for (size_t i = 0; i < n; ++i) {
         const int r = raw[i];
         const int take = -static_cast<int>((r != -1) & (r <= most[i]));
         count[i] -= take;
         sum[i] += r & take;
         squares[i] += (r * r) & take;
      }
   } else {
      for (size_t i = 0; i < n; ++i) {
         const int r = raw[i];
         const int take = -static_cast<int>(r != -1);
         count[i] -= take;
         sum[i] += r & take;
         squares[i] += (r * r) & take;
      }
   }
}

// Spread of the values of every channel of a detector. Raw values are whole
// numbers, so the sums of the values and of their squares are kept exactly in
// integers, with no division per value; the values of a block are all measured
// from one offset per channel (the pedestal subtracted while they were taken).
// Closing a block merges it into the running mean and second moment (Chan's
// rule), as a new offset begins.
class ChannelSpreads {
public:
   void Resize(size_t channels)
   {
      fCount.assign(channels, 0);
      fSum.assign(channels, 0);
      fNarrowCount.assign(channels, 0);
      fNarrowSum.assign(channels, 0);
      fNarrowCalls = 0;
      fSumSquares.assign(channels, 0);
      fOffset.assign(channels, 0);
      fClosed.assign(channels, Moments{});
   }

   // Takes raw[i] where it is not -1 and at most most[i] (every value for none).
   void AddAtMost(const Short_t *raw, const int *most)
   {
      Accumulate(raw, most, fCount.size(), fNarrowCount.data(), fNarrowSum.data(), fSumSquares.data());
      if (++fNarrowCalls == 65535)
         Widen();
   }
   void Add(const Short_t *raw) { AddAtMost(raw, nullptr); }
   // Closes the open blocks; the next values are measured from offset.
   void NewOffsets(const Float_t *offset)
   {
      Widen();
      for (size_t i = 0; i < fCount.size(); ++i) {
         Close(i);
         fOffset[i] = offset[i];
      }
   }

   // Mean over the channels with two values or more of their RMS; -1 for none.
   double MeanRms()
   {
      Widen();
      double sum = 0;
      long long used = 0;
      for (size_t i = 0; i < fCount.size(); ++i) {
         const Moments all = Merged(i);
         if (all.n > 1) {
            sum += std::sqrt(all.m2 / static_cast<double>(all.n));
            ++used;
         }
      }
      return used ? sum / used : -1;
   }

private:
   struct Moments {
      long long n = 0;
      double mean = 0;
      double m2 = 0;
   };

   // Folds the 32-bit counts and sums into the wide ones.
   void Widen()
   {
      for (size_t i = 0; i < fCount.size(); ++i) {
         fCount[i] += fNarrowCount[i];
         fSum[i] += fNarrowSum[i];
         fNarrowCount[i] = 0;
         fNarrowSum[i] = 0;
      }
      fNarrowCalls = 0;
   }

   Moments Merged(size_t i) const
   {
      Moments all = fClosed[i];
      const long long count = fCount[i];
      if (count == 0)
         return all;
      // Exact in 128 bits: count * sum of squares - sum^2 = count^2 * variance.
      const __int128 spread =
         static_cast<__int128>(count) * fSumSquares[i] - static_cast<__int128>(fSum[i]) * fSum[i];
      const double c = static_cast<double>(count);
      const double blockMean = static_cast<double>(fSum[i]) / c - fOffset[i];
      const double blockM2 = static_cast<double>(spread) / c;
      const double total = static_cast<double>(all.n) + c;
      const double delta = blockMean - all.mean;
      all.mean += delta * c / total;
      all.m2 += blockM2 + delta * delta * static_cast<double>(all.n) * c / total;
      all.n += count;
      return all;
   }
   void Close(size_t i)
   {
      fClosed[i] = Merged(i);
      fCount[i] = 0;
      fSum[i] = 0;
      fSumSquares[i] = 0;
   }

   // The open blocks.
   std::vector<long long> fCount, fSum, fSumSquares;
   std::vector<int> fNarrowCount, fNarrowSum; // taken since the last Widen
   int fNarrowCalls = 0;
   std::vector<double> fOffset;
   std::vector<Moments> fClosed;
};

// What the summary gathers for one detector.
struct DetectorStats {
   SummaryJob::Detector row;
   ChannelSpreads pedestalRecords; // raw values
   ChannelSpreads signalResiduals; // raw minus pedestal of channels without a hit
   long long pedestalsSeen = -1;   // the pedestal records before the current offsets
   double cut = 0;
   std::vector<int> mostBelowCut;  // the largest raw value of each channel within the cut

   // The largest whole r with r - pedestal <= cut (in double, as the hit search
   // compares), for every channel.
   void SetThresholds(const Float_t *ped, double newCut)
   {
      cut = newCut;
      mostBelowCut.resize(row.channels);
      for (int i = 0; i < row.channels; ++i) {
         const double pedestal = ped[i];
         const double top = std::floor(pedestal + cut);
         long long most = top > 40000 ? 40000 : top < -40000 ? -40000 : static_cast<long long>(top);
         while (most < 40000 && (most + 1) - pedestal <= cut)
            ++most;
         while (most > -40000 && most - pedestal > cut)
            --most;
         mostBelowCut[i] = static_cast<int>(most);
      }
   }
};

class SummaryCollector {
public:
   DetectorStats &Of(TKaDetFamily &family, TKaDetector &detector)
   {
      auto found = fStats.find(&detector);
      if (found != fStats.end())
         return found->second;
      DetectorStats &stats = fStats[&detector];
      stats.row.family = family.GetID();
      stats.row.id = detector.GetDetID();
      stats.row.channels = detector.GetRawData() ? detector.GetNChannels() : 0;
      stats.pedestalRecords.Resize(stats.row.channels);
      stats.signalResiduals.Resize(stats.row.channels);
      fOrder.push_back(&detector);
      return stats;
   }

   // After AddPed on a pedestal record: the pedestals have moved.
   void Pedestal(TKaEvent &event)
   {
      ++fPedestalRecords;
      ForEachDetector(event, [this](TKaDetFamily &family, TKaDetector &detector) {
         DetectorStats &stats = Of(family, detector);
         stats.pedestalRecords.Add(detector.GetRawData());
      });
   }

   void Signal(TKaEvent &event)
   {
      ForEachDetector(event, [this](TKaDetFamily &family, TKaDetector &detector) {
         DetectorStats &stats = Of(family, detector);
         stats.row.hits += detector.GetNDetHits();
         const Float_t *ped = detector.GetPedData();
         if (!ped)
            return;
         const double cut = detector.GetCut();
         if (stats.pedestalsSeen != fPedestalRecords) {
            stats.signalResiduals.NewOffsets(ped);
            stats.pedestalsSeen = fPedestalRecords;
            stats.SetThresholds(ped, cut);
         } else if (cut != stats.cut) {
            stats.SetThresholds(ped, cut);
         }
         stats.signalResiduals.AddAtMost(detector.GetRawData(), stats.mostBelowCut.data());
      });
   }

   std::vector<SummaryJob::Detector> Rows(TKaEvent &event)
   {
      ForEachDetector(event, [this](TKaDetFamily &family, TKaDetector &detector) { Of(family, detector); });
      std::vector<SummaryJob::Detector> rows;
      for (TKaDetector *detector : fOrder) {
         DetectorStats &stats = fStats[detector];
         const Float_t *ped = detector->GetPedData();
         double sum = 0;
         for (int i = 0; ped && i < stats.row.channels; ++i)
            sum += ped[i];
         stats.row.pedestal = stats.row.channels ? sum / stats.row.channels : 0;
         stats.row.noise = stats.pedestalRecords.MeanRms();
         if (stats.row.noise < 0)
            stats.row.noise = stats.signalResiduals.MeanRms();
         rows.push_back(stats.row);
      }
      return rows;
   }

private:
   std::map<TKaDetector *, DetectorStats> fStats;
   std::vector<TKaDetector *> fOrder;
   long long fPedestalRecords = 0;
};

} // namespace

bool SummaryJob::Run(std::string &error)
{
   RunInput input;
   if (keepGoing)
      input.KeepGoing("summary");
   if (!input.Prepare(setupFolder, rawFile, error))
      return false;
   pedestalsKnown = false;
   if (!pedestalFolder.empty()) {
      if (!ReadPedestals(input.Event(), pedestalFolder, pedestalRun, pedestalRun, error))
         return false;
      pedestalsKnown = true;
   }
   SetCuts(input.Event(), cut);
   std::unique_ptr<TKaCalibration> calibration;
   SNHits snHits;
   if (!calibrationFile.empty()) {
      pedestalsKnown = true;
      calibration = LoadCalibration(calibrationFile, input.Event(), error);
      if (!calibration || !snHits.Bind(input.Event(), *calibration, snCut, error))
         return false;
   }
   SummaryCollector collector;
   long long records = 0;
   bool readAll = input.ReadAll(
      [&](TKaEvent &event) {
         if (event.GetDataType() == kpedestal) {
            event.AddPed();
            pedestalsKnown = true;
            collector.Pedestal(event);
         } else if (event.GetDataType() == kSIGNAL && calibration) {
            snHits.Fill();
            ++signalRecordsAnalysed;
            collector.Signal(event);
         } else if (event.GetDataType() == kSIGNAL && pedestalsKnown) {
            event.FillData();
            ++signalRecordsAnalysed;
            collector.Signal(event);
         }
      },
      "summary", records, error);
   if (!readAll)
      return false;
   facts = input.Facts();
   detectors = collector.Rows(input.Event());
   if (calibration)
      for (Detector &row : detectors)
         if (const TKaDetCalib *c = calibration->FindDetCalib(row.family, row.id)) {
            row.pedestal = c->GetMeanPedestal();
            row.noise = c->GetMeanNoise();
         }
   return true;
}

void SummaryJob::Report(FILE *out) const
{
   std::fprintf(out, "Summary of %s\n", rawFile.c_str());
   std::fprintf(out, "Records read: %lld\n", facts.records);
   for (int type = 1; type <= 4; ++type)
      std::fprintf(out, "  %-12s %lld\n", RawFacts::TypeName(type), facts.byType[type]);
   if (facts.byType[0])
      std::fprintf(out, "  %-12s %lld\n", RawFacts::TypeName(0), facts.byType[0]);
   std::fprintf(out, "Signal records analysed for hits: %lld\n", signalRecordsAnalysed);
   std::fprintf(out, "%6s %8s %8s %10s %11s %10s %8s\n", "family", "detector", "channels", "hits", "hits/record",
                "pedestal", "noise");
   for (const Detector &d : detectors) {
      double perRecord = signalRecordsAnalysed ? static_cast<double>(d.hits) / signalRecordsAnalysed : 0;
      std::fprintf(out, "%6d %8d %8d %10lld %11.3f ", d.family, d.id, d.channels, d.hits, perRecord);
      if (pedestalsKnown)
         std::fprintf(out, "%10.2f ", d.pedestal);
      else
         std::fprintf(out, "%10s ", "-");
      if (d.noise < 0)
         std::fprintf(out, "%8s\n", "-");
      else
         std::fprintf(out, "%8.2f\n", d.noise);
   }
   if (!pedestalsKnown)
      std::fprintf(out,
                   "No pedestals: %s has no pedestal records and neither --pedestal-dir nor --calibration was\n"
                   "given, so no record was searched for hits and the pedestal and noise columns are empty.\n",
                   rawFile.c_str());
}

} // namespace norrik
