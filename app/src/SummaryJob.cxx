#include "Analysis.h"

#include "CalibrationFiles.h"
#include "EventWalk.h"

#include "TKaCalibration.h"
#include "TKaDetCalib.h"

#include <cmath>
#include <map>

namespace norrik {

namespace {

// Mean and spread of one channel's values (Welford's running sums).
struct ChannelStats {
   long long n = 0;
   double mean = 0;
   double m2 = 0;

   void Add(double x)
   {
      ++n;
      double delta = x - mean;
      mean += delta / n;
      m2 += delta * (x - mean);
   }
   double Rms() const { return n > 1 ? std::sqrt(m2 / n) : 0; }
};

// What the summary gathers for one detector.
struct DetectorStats {
   SummaryJob::Detector row;
   std::vector<ChannelStats> pedestalRecords; // raw values
   std::vector<ChannelStats> signalResiduals; // raw minus pedestal of channels without a hit

   static double MeanRms(const std::vector<ChannelStats> &channels)
   {
      double sum = 0;
      long long used = 0;
      for (const ChannelStats &c : channels)
         if (c.n > 1) {
            sum += c.Rms();
            ++used;
         }
      return used ? sum / used : -1;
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
      stats.pedestalRecords.resize(stats.row.channels);
      stats.signalResiduals.resize(stats.row.channels);
      fOrder.push_back(&detector);
      return stats;
   }

   void Pedestal(TKaEvent &event)
   {
      ForEachDetector(event, [this](TKaDetFamily &family, TKaDetector &detector) {
         DetectorStats &stats = Of(family, detector);
         const Short_t *raw = detector.GetRawData();
         for (int i = 0; i < stats.row.channels; ++i)
            if (raw[i] != -1)
               stats.pedestalRecords[i].Add(raw[i]);
      });
   }

   void Signal(TKaEvent &event)
   {
      ForEachDetector(event, [this](TKaDetFamily &family, TKaDetector &detector) {
         DetectorStats &stats = Of(family, detector);
         stats.row.hits += detector.GetNDetHits();
         const Short_t *raw = detector.GetRawData();
         const Float_t *ped = detector.GetPedData();
         if (!ped)
            return;
         const double cut = detector.GetCut();
         for (int i = 0; i < stats.row.channels; ++i) {
            double residual = raw[i] - static_cast<double>(ped[i]);
            if (raw[i] != -1 && residual <= cut)
               stats.signalResiduals[i].Add(residual);
         }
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
         stats.row.noise = DetectorStats::MeanRms(stats.pedestalRecords);
         if (stats.row.noise < 0)
            stats.row.noise = DetectorStats::MeanRms(stats.signalResiduals);
         rows.push_back(stats.row);
      }
      return rows;
   }

private:
   std::map<TKaDetector *, DetectorStats> fStats;
   std::vector<TKaDetector *> fOrder;
};

} // namespace

bool SummaryJob::Run(std::string &error)
{
   RunInput input;
   if (keepGoing)
      input.KeepGoing("summary");
   if (!input.Prepare(setupFolder, rawFile, error))
      return false;
   bool pedestalsKnown = false;
   if (!pedestalFolder.empty()) {
      if (!ReadPedestals(input.Event(), pedestalFolder, pedestalRun, pedestalRun, error))
         return false;
      pedestalsKnown = true;
   }
   if (cut >= 0)
      SetCut(input.Event(), cut);
   std::unique_ptr<TKaCalibration> calibration;
   SNHits snHits;
   if (!calibrationFile.empty()) {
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
      std::fprintf(out, "%6d %8d %8d %10lld %11.3f %10.2f ", d.family, d.id, d.channels, d.hits, perRecord,
                   d.pedestal);
      if (d.noise < 0)
         std::fprintf(out, "%8s\n", "-");
      else
         std::fprintf(out, "%8.2f\n", d.noise);
   }
}

} // namespace norrik
