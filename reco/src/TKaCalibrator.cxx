#include "TKaCalibrator.h"

#include "KaRecoKernels.h"
#include "KaRecoSetup.h"
#include "KaRobust.h"
#include "TKaCalibration.h"
#include "TKaDetCalib.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <utility>

ClassImp(TKaCalibrator)

const Int_t TKaCalibrator::kDefaultMinRecords;
const Int_t TKaCalibrator::kDefaultFirstRecords;

namespace {

// Spreads below this (in counts) are not resolved by integer raw values; the
// first estimate's windows never get narrower.
const double kSpreadFloor = 0.5;

// Raw values are whole counts: rounding adds a uniform error of variance 1/12
// to every value (Sheppard's correction), which the noise figures leave out.
const double kRounding = 1.0 / 12;

// One detector during the pass.
struct DetPass {
   KaRecoSetup::Plane plane;
   Int_t chipSize = 0;
   Int_t nChips = 0;

   std::vector<Short_t> first; // raw values of the first records, record by record

   // The first estimate.
   std::vector<float> ped0;    // pedestal
   std::vector<float> window;  // accepted corrected deviation
   std::vector<unsigned char> inCM; // channel takes part in the common mode

   // Sums over the accepted values: d = raw - ped0, e = d - common mode.
   std::vector<double> sumD, sumD2, sumE, sumE2;
   std::vector<Int_t> used;
   // Per chip: the common mode and the size of the set it came from.
   std::vector<double> sumCM, sumCM2, sumInvM, sumInvM2;
   std::vector<Long64_t> nCM;
   std::vector<float> cmRange, cmCounts; // the distribution of the common mode per chip

   // What the kernels take: the common-mode set as weights, its window as
   // bounds of the raw values, the accepted deviation (infinite outside the
   // set), and the sums of the last records in single precision.
   std::vector<float> use, lo, hi, accept;
   std::vector<float> partD, partD2, partE, partE2, partUsed;
   std::vector<unsigned char> outside;
   Int_t partRecords = 0;
   // The same on the raw values as they are: the set, the ranges of its
   // windows, per chip its size and the sum of its pedestals.
   std::vector<Short_t> useRaw;
   KaRecoKernels::RawRanges ranges;
   std::vector<Int_t> setSize;
   std::vector<double> setPedestal;
   std::vector<UInt_t> outsideBits;

   Int_t ChipEnd(Int_t c) const { return std::min((c + 1) * chipSize, plane.nChannels); }
};

// Records summed in single precision before they go into the double sums.
const Int_t kPartRecords = 64;

} // namespace

class KaCalibWork {
public:
   std::map<std::pair<Int_t, Int_t>, Int_t> chipSizes; // (family, detector or 0) -> channels per chip
   std::vector<DetPass> dets;
   TKaEvent *event = nullptr; // the event the reader fills (not owned)
   Int_t run = 0;             // of the last record
   Long64_t records = 0;
   bool estimated = false;
};

TKaCalibrator::TKaCalibrator()
   : fMinRecords(kDefaultMinRecords), fFirstRecords(kDefaultFirstRecords), fSignalCut(5), fDeadCut(0.5),
     fNoisyCut(2), fWork(new KaCalibWork)
{
}

TKaCalibrator::TKaCalibrator(const TKaCalibrator &o)
   : TObject(o), fMinRecords(o.fMinRecords), fFirstRecords(o.fFirstRecords), fSignalCut(o.fSignalCut),
     fDeadCut(o.fDeadCut), fNoisyCut(o.fNoisyCut), fWork(new KaCalibWork)
{
   fWork->chipSizes = o.fWork->chipSizes;
}

TKaCalibrator::~TKaCalibrator() { delete fWork; }

void TKaCalibrator::SetMinRecords(Int_t n) { fMinRecords = std::max(n, 2); }
void TKaCalibrator::SetFirstRecords(Int_t n) { fFirstRecords = std::max(n, 2); }

void TKaCalibrator::SetChipSize(Int_t famID, Int_t detID, Int_t channels)
{
   fWork->chipSizes[{famID, detID}] = std::max(channels, 0);
}

Int_t TKaCalibrator::GetChipSize(Int_t famID, Int_t detID, Int_t nChannels) const
{
   auto it = fWork->chipSizes.find({famID, detID});
   if (it == fWork->chipSizes.end()) it = fWork->chipSizes.find({famID, 0});
   const Int_t size = it != fWork->chipSizes.end() ? it->second : KaRecoSetup::DefaultChipSize(famID);
   return size > 0 && size < nChannels ? size : nChannels;
}

Bool_t TKaCalibrator::Begin(TKaEvent *event, TString &why)
{
   fWork->dets.clear();
   fWork->event = event;
   fWork->run = 0;
   fWork->records = 0;
   fWork->estimated = false;
   for (const KaRecoSetup::Plane &p : KaRecoSetup::Planes(event)) {
      DetPass det;
      det.plane = p;
      det.chipSize = GetChipSize(p.famID, p.detID, p.nChannels);
      det.nChips = (p.nChannels + det.chipSize - 1) / det.chipSize;
      det.first.reserve(size_t(p.nChannels) * size_t(fFirstRecords));
      fWork->dets.push_back(std::move(det));
   }
   if (fWork->dets.empty()) {
      why = "the set-up has no detector with channels to calibrate";
      return kFALSE;
   }
   return kTRUE;
}

namespace {

// The kernels' view of the common-mode set and windows.
void PrepareSet(DetPass &det)
{
   const Int_t n = det.plane.nChannels;
   const float inf = std::numeric_limits<float>::infinity();
   det.use.assign(n, 0);
   det.lo.assign(n, -inf);
   det.hi.assign(n, inf);
   det.accept.assign(n, inf);
   for (Int_t i = 0; i < n; ++i)
      if (det.inCM[i]) {
         det.use[i] = 1;
         det.lo[i] = det.ped0[i] - det.window[i];
         det.hi[i] = det.ped0[i] + det.window[i];
         det.accept[i] = det.window[i];
      }
   det.outside.assign(n + 8, 0);
   det.useRaw.assign(n, 0);
   det.ranges.Resize(n);
   det.setSize.assign(det.nChips, 0);
   det.setPedestal.assign(det.nChips, 0);
   det.outsideBits.assign((det.chipSize + 15) / 16, 0);
   for (Int_t i = 0; i < n; ++i)
      if (det.inCM[i]) {
         det.useRaw[i] = 1;
         det.ranges.Set(i, det.lo[i], det.hi[i]);
         ++det.setSize[i / det.chipSize];
         det.setPedestal[i / det.chipSize] += det.ped0[i];
      }
}

// allInside: every value of the chip is within its window and not -1.
bool ChipCommonMode(DetPass &det, const Short_t *raw, Int_t begin, Int_t end, double &cm, Int_t &m, bool &allInside);

// The first estimate of a detector from its first records: per channel the
// median and a clipped spread of the raw values, then twice the common mode
// per chip and record and a clipped spread of the corrected values, the set
// of the common mode chosen from the spreads of the round before.
void Estimate(DetPass &det, Long64_t records, double cut, double deadCut, double noisyCut)
{
   const Int_t n = det.plane.nChannels;
   det.ped0.assign(n, 0);
   det.window.assign(n, float(cut * kSpreadFloor));
   std::vector<float> spread(n, 0), values;
   values.reserve(records);
   for (Int_t i = 0; i < n; ++i) {
      values.clear();
      for (Long64_t r = 0; r < records; ++r) {
         const Short_t v = det.first[size_t(r) * n + i];
         if (v != -1) values.push_back(v);
      }
      KaRobust::Estimate e = KaRobust::Clipped(values, cut, kSpreadFloor);
      det.ped0[i] = float(e.mean);
      spread[i] = e.n >= 2 ? float(e.sigma) : 0;
   }
   // Channels far from their chip's median take no part in the common mode.
   det.inCM.assign(n, 1);
   auto selectByNoise = [&](bool alsoNoisy) {
      for (Int_t c = 0; c < det.nChips; ++c) {
         std::vector<float> chip;
         for (Int_t i = c * det.chipSize; i < det.ChipEnd(c); ++i)
            if (spread[i] > 0) chip.push_back(spread[i]);
         const double median = KaRobust::Median(chip);
         for (Int_t i = c * det.chipSize; i < det.ChipEnd(c); ++i) {
            const bool ok = spread[i] > 0 && spread[i] >= deadCut * median && (!alsoNoisy || spread[i] <= noisyCut * median);
            det.inCM[i] = det.inCM[i] && ok;
         }
      }
   };
   selectByNoise(false);
   std::vector<float> corrected(size_t(n) * size_t(records));
   std::vector<double> cmSum2(det.nChips, 0);
   for (int round = 0; round < 2; ++round) {
      for (Int_t i = 0; i < n; ++i) det.window[i] = float(cut * std::max<double>(spread[i], kSpreadFloor));
      PrepareSet(det);
      std::vector<Long64_t> count(n, 0);
      for (Long64_t r = 0; r < records; ++r) {
         const Short_t *raw = &det.first[size_t(r) * n];
         for (Int_t c = 0; c < det.nChips; ++c) {
            double cm = 0;
            Int_t m = 0;
            bool allInside = false;
            if (!ChipCommonMode(det, raw, c * det.chipSize, det.ChipEnd(c), cm, m, allInside)) cm = 0;
            if (round == 1) cmSum2[c] += cm * cm;
            for (Int_t i = c * det.chipSize; i < det.ChipEnd(c); ++i)
               if (raw[i] != -1) corrected[size_t(i) * records + count[i]++] = float(raw[i] - det.ped0[i] - cm);
         }
      }
      // The corrected values centre on 0 with at most the spread of the round before.
      for (Int_t i = 0; i < n; ++i) {
         values.assign(corrected.begin() + size_t(i) * records, corrected.begin() + size_t(i) * records + count[i]);
         KaRobust::Estimate e = KaRobust::ClippedFrom(values, 0, std::max<double>(spread[i], 1), cut, kSpreadFloor);
         spread[i] = e.n >= 2 ? float(e.sigma) : 0;
      }
      selectByNoise(true);
   }
   for (Int_t i = 0; i < n; ++i) det.window[i] = float(cut * std::max<double>(spread[i], kSpreadFloor));
   PrepareSet(det);
   const size_t nChips = det.nChips;
   det.sumD.assign(n, 0);
   det.sumD2.assign(n, 0);
   det.sumE.assign(n, 0);
   det.sumE2.assign(n, 0);
   det.used.assign(n, 0);
   det.sumCM.assign(nChips, 0);
   det.sumCM2.assign(nChips, 0);
   det.sumInvM.assign(nChips, 0);
   det.sumInvM2.assign(nChips, 0);
   det.nCM.assign(nChips, 0);
   // The distributions reach five spreads of the first records' common mode.
   det.cmRange.resize(nChips);
   for (size_t c = 0; c < nChips; ++c) det.cmRange[c] = float(std::max(5 * std::sqrt(cmSum2[c] / records), 1.0));
   det.cmCounts.assign(nChips * TKaDetCalib::kCMBins, 0);
   for (auto *part : {&det.partD, &det.partD2, &det.partE, &det.partE2, &det.partUsed}) part->assign(n, 0);
   det.partRecords = 0;
}

// Adds the single-precision sums to the double ones.
void Flush(DetPass &det)
{
   for (size_t i = 0; i < det.partD.size(); ++i) {
      det.sumD[i] += det.partD[i];
      det.sumD2[i] += det.partD2[i];
      det.sumE[i] += det.partE[i];
      det.sumE2[i] += det.partE2[i];
      det.used[i] += Int_t(det.partUsed[i]);
   }
   for (auto *part : {&det.partD, &det.partD2, &det.partE, &det.partE2, &det.partUsed})
      std::fill(part->begin(), part->end(), 0.f);
   det.partRecords = 0;
}

// The common mode of the chip [begin, end) of one record: the mean deviation
// of the channels of the set, then again without those beyond their window,
// until the mean stays. False when fewer than two channels are left.
// ChipCommonMode on the raw values as they are: the values within their raw
// ranges are inside their windows for every common mode the ranges cover,
// so only the others are looked at, with the same arithmetic. 1 with the
// common mode, 0 for none, -1 when the chip needs the full path.
int FastChipCommonMode(DetPass &det, const Short_t *raw, Int_t begin, Int_t end, double &cm, Int_t &m, bool &allInside)
{
   const Int_t len = end - begin, chip = begin / det.chipSize, count = det.setSize[chip];
   if (count < 2) return -1;
   double sum = 0;
   float first = 0;
   Int_t shift = 0;
   const Int_t screened = KaRecoKernels::ScreenChip(raw + begin, det.useRaw.data() + begin, count, det.setPedestal[chip],
                                                    det.ranges, begin, len, sum, first, shift, det.outsideBits.data());
   if (screened < 0) return -1;
   allInside = screened == 0;
   double mean = sum / count;
   m = count;
   if (screened > 0)
      for (int pass = 0; pass < 4; ++pass) {
         const Float_t shiftF = Float_t(mean);
         if (!KaRecoKernels::RawRanges::Covers(shift, shiftF)) return -1;
         double kept = sum;
         Int_t keptN = count, marked = 0;
         KaRecoKernels::ForEachOutside(det.outsideBits.data(), len, [&](Int_t j) {
            const Int_t i = begin + j;
            const Float_t x = Float_t(raw[i]) - shiftF;
            if (x < det.lo[i] || x > det.hi[i]) {
               ++marked;
               if (det.use[i] > 0) {
                  kept -= Float_t(raw[i]) - det.ped0[i];
                  --keptN;
               }
            }
         });
         if (!marked) break;
         if (keptN < 2) return 0;
         const double next = kept / keptN;
         m = keptN;
         if (next == mean) break;
         mean = next;
      }
   cm = mean;
   return 1;
}

bool ChipCommonMode(DetPass &det, const Short_t *raw, Int_t begin, Int_t end, double &cm, Int_t &m, bool &allInside)
{
   allInside = false;
   const int fast = FastChipCommonMode(det, raw, begin, end, cm, m, allInside);
   if (fast >= 0) return fast > 0;
   const Int_t len = end - begin;
   Float_t sum = 0, count = 0;
   KaRecoKernels::MaskedSum(raw + begin, det.ped0.data() + begin, det.use.data() + begin, len, sum, count);
   if (count < 2) return false;
   double mean = double(sum) / count;
   m = Int_t(count);
   for (int pass = 0; pass < 4; ++pass) {
      unsigned char *out = det.outside.data() + begin;
      if (!KaRecoKernels::MarkOutside(raw + begin, det.lo.data() + begin, det.hi.data() + begin, Float_t(mean), out, len))
         break;
      double kept = sum;
      Int_t keptN = Int_t(count);
      KaRecoKernels::ForEachMarked(out, len, [&](Int_t j) {
         if (det.use[begin + j] > 0 && raw[begin + j] != -1) {
            kept -= Float_t(raw[begin + j]) - det.ped0[begin + j];
            --keptN;
         }
      });
      if (keptN < 2) return false;
      const double next = kept / keptN;
      m = keptN;
      if (next == mean) break;
      mean = next;
   }
   cm = mean;
   return true;
}

// Adds one record's raw values to the sums of a detector.
void Accumulate(DetPass &det, const Short_t *raw)
{
   for (Int_t c = 0; c < det.nChips; ++c) {
      const Int_t begin = c * det.chipSize, end = det.ChipEnd(c);
      double cm = 0;
      Int_t m = 0;
      bool allInside = false;
      if (ChipCommonMode(det, raw, begin, end, cm, m, allInside)) {
         det.sumCM[c] += cm;
         det.sumCM2[c] += cm * cm;
         det.sumInvM[c] += 1.0 / m;
         det.sumInvM2[c] += 1.0 / (double(m) * m);
         ++det.nCM[c];
         const Int_t bins = TKaDetCalib::kCMBins;
         const Int_t bin = Int_t(std::floor((cm + det.cmRange[c]) / (2 * det.cmRange[c]) * bins));
         ++det.cmCounts[size_t(c) * bins + std::min(std::max(bin, 0), bins - 1)];
      } else {
         cm = 0;
         allInside = false;
      }
      if (allInside)
         KaRecoKernels::AccumulateAll(raw + begin, det.ped0.data() + begin, Float_t(cm), det.partD.data() + begin,
                                      det.partD2.data() + begin, det.partE.data() + begin, det.partE2.data() + begin,
                                      det.partUsed.data() + begin, end - begin);
      else
         KaRecoKernels::Accumulate(raw + begin, det.ped0.data() + begin, det.accept.data() + begin, Float_t(cm),
                                det.partD.data() + begin, det.partD2.data() + begin, det.partE.data() + begin,
                                det.partE2.data() + begin, det.partUsed.data() + begin, end - begin);
   }
   if (++det.partRecords == kPartRecords) Flush(det);
}

double Variance(double sum, double sum2, Long64_t n)
{
   if (n < 2) return 0;
   const double mean = sum / n;
   return std::max(sum2 / n - mean * mean, 0.0) * n / (n - 1);
}

// The calibration of a detector from its sums.
TKaDetCalib *Conclude(const DetPass &det, Long64_t records, Int_t minRecords, double deadCut, double noisyCut)
{
   const Int_t n = det.plane.nChannels;
   auto *calib = new TKaDetCalib(det.plane.famID, det.plane.detID, n, det.chipSize);
   calib->SetNRecords(Int_t(std::min<Long64_t>(records, kMaxInt)));
   std::vector<double> corrected(n, 0), raw(n, 0);
   for (Int_t c = 0; c < det.nChips; ++c) {
      const Int_t begin = c * det.chipSize, end = det.ChipEnd(c);
      // The common mode is the mean of M channels, the channel itself among
      // them: its corrected variance is V = s^2 (1 - 2/M) + T/M^2, T the sum
      // of the variances of the set, and the variance of the common mode is
      // the true one plus T/M^2. Both are undone here with the mean 1/M and
      // 1/M^2 over the records. T holds the rounding of the values, which
      // the common mode carries too; the channels' figures are given without it.
      const Long64_t nCM = det.nCM[c];
      const double a = nCM ? det.sumInvM[c] / nCM : 0;
      const double b = nCM ? det.sumInvM2[c] / nCM : 0;
      double sumV = 0;
      for (Int_t i = begin; i < end; ++i)
         if (det.inCM[i] && det.used[i] >= 2) sumV += Variance(det.sumE[i], det.sumE2[i], det.used[i]);
      const bool undo = nCM > 0 && 1 - 2 * a > 0.05;
      const double t = undo ? sumV / (1 - a) : 0;
      for (Int_t i = begin; i < end; ++i) {
         const Int_t used = det.used[i];
         if (used < std::max(minRecords, 2)) continue;
         const double v = Variance(det.sumE[i], det.sumE2[i], used);
         const double s2 = !undo ? v : det.inCM[i] ? (v - t * b) / (1 - 2 * a) : v - t * b;
         corrected[i] = std::sqrt(std::max(s2 - kRounding, 0.0));
         raw[i] = std::sqrt(std::max(Variance(det.sumD[i], det.sumD2[i], used) - kRounding, 0.0));
         calib->SetChannel(i, float(det.ped0[i] + det.sumD[i] / used), float(raw[i]), float(corrected[i]), used);
         calib->SetStatus(i, 0);
      }
      const double cmVar = Variance(det.sumCM[c], det.sumCM2[c], nCM) - t * b;
      calib->SetCMSpread(c, float(std::sqrt(std::max(cmVar, 0.0))));
      calib->SetCMDistribution(c, det.cmRange[c], &det.cmCounts[size_t(c) * TKaDetCalib::kCMBins]);
   }
   // Bad channels against the medians of their chip.
   for (Int_t c = 0; c < det.nChips; ++c) {
      const Int_t begin = c * det.chipSize, end = det.ChipEnd(c);
      std::vector<float> noise, spread;
      for (Int_t i = begin; i < end; ++i)
         if (calib->GetStatus(i) == 0) {
            noise.push_back(float(corrected[i]));
            spread.push_back(float(raw[i]));
         }
      const double medNoise = KaRobust::Median(noise), medRaw = KaRobust::Median(spread);
      for (Int_t i = begin; i < end; ++i) {
         if (calib->GetStatus(i) != 0) continue;
         if (corrected[i] < deadCut * medNoise || raw[i] < deadCut * medRaw) calib->AddStatus(i, TKaDetCalib::kDead);
         if (corrected[i] > noisyCut * medNoise) calib->AddStatus(i, TKaDetCalib::kNoisy);
      }
   }
   return calib;
}

} // namespace

void TKaCalibrator::AddRecord()
{
   KaCalibWork &w = *fWork;
   if (w.dets.empty()) return;
   ++w.records;
   w.run = w.event->GetRun();
   if (!w.estimated) {
      for (DetPass &det : w.dets) {
         const Short_t *raw = det.plane.detector->GetRawData();
         det.first.insert(det.first.end(), raw, raw + det.plane.nChannels);
      }
      if (w.records < fFirstRecords) return;
      for (DetPass &det : w.dets) {
         Estimate(det, w.records, fSignalCut, fDeadCut, fNoisyCut);
         for (Long64_t r = 0; r < w.records; ++r)
            Accumulate(det, &det.first[size_t(r) * det.plane.nChannels]);
         std::vector<Short_t>().swap(det.first);
      }
      w.estimated = true;
      return;
   }
   for (DetPass &det : w.dets) Accumulate(det, det.plane.detector->GetRawData());
}

Long64_t TKaCalibrator::GetNRecords() const { return fWork->records; }

TKaCalibration *TKaCalibrator::Finish(TString &why)
{
   KaCalibWork &w = *fWork;
   std::unique_ptr<TKaCalibration> calib;
   if (w.dets.empty()) {
      why = "no calibration pass was begun";
   } else if (w.records < fMinRecords) {
      why.Form("a pedestal run of %lld records is too short to estimate the noise: %d records at least", w.records,
               fMinRecords);
   } else {
      calib.reset(new TKaCalibration(w.run));
      calib->SetNRecords(Int_t(std::min<Long64_t>(w.records, kMaxInt)));
      for (DetPass &det : w.dets) {
         if (!w.estimated) {
            Estimate(det, w.records, fSignalCut, fDeadCut, fNoisyCut);
            for (Long64_t r = 0; r < w.records; ++r) Accumulate(det, &det.first[size_t(r) * det.plane.nChannels]);
         }
         Flush(det);
         calib->AddDetCalib(Conclude(det, w.records, fMinRecords, fDeadCut, fNoisyCut));
      }
   }
   w.dets.clear();
   w.records = 0;
   w.estimated = false;
   return calib.release();
}

// ---- streaming: the settings

void TKaCalibrator::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      b.ReadVersion();
      TObject::Streamer(b);
      b >> fMinRecords >> fFirstRecords >> fSignalCut >> fDeadCut >> fNoisyCut;
   } else {
      b.WriteVersion(TKaCalibrator::Class());
      TObject::Streamer(b);
      b << fMinRecords << fFirstRecords << fSignalCut << fDeadCut << fNoisyCut;
   }
}

void TKaCalibrator::ShowMembers(TMemberInspector &insp, char *parent)
{
   TClass *cl = TKaCalibrator::Class();
   insp.Inspect(cl, parent, "fMinRecords", &fMinRecords);
   insp.Inspect(cl, parent, "fFirstRecords", &fFirstRecords);
   insp.Inspect(cl, parent, "fSignalCut", &fSignalCut);
   insp.Inspect(cl, parent, "fDeadCut", &fDeadCut);
   insp.Inspect(cl, parent, "fNoisyCut", &fNoisyCut);
   insp.Inspect(cl, parent, "*fWork", &fWork);
   TObject::ShowMembers(insp, parent);
}
