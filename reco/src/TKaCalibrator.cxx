#include "TKaCalibrator.h"

#include "KaRecoSetup.h"
#include "KaRobust.h"
#include "TKaCalibration.h"
#include "TKaDetCalib.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"

#include <cmath>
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

   std::vector<float> d; // deviations of the current record

   Int_t ChipEnd(Int_t c) const { return std::min((c + 1) * chipSize, plane.nChannels); }
};

// Mean of the deviations d of the channels in the set over [begin, end),
// iterated without those beyond their window; m gets the size of the set.
// False when fewer than two channels are left.
bool CommonMode(const float *d, const unsigned char *inSet, const float *window, const unsigned char *valid,
                Int_t begin, Int_t end, double &cm, Int_t &m)
{
   double sum = 0;
   m = 0;
   for (Int_t i = begin; i < end; ++i)
      if (inSet[i] && valid[i]) {
         sum += d[i];
         ++m;
      }
   if (m < 2) return false;
   cm = sum / m;
   for (int pass = 0; pass < 4; ++pass) {
      sum = 0;
      Int_t kept = 0;
      for (Int_t i = begin; i < end; ++i)
         if (inSet[i] && valid[i] && std::fabs(d[i] - cm) < window[i]) {
            sum += d[i];
            ++kept;
         }
      if (kept < 2) return false;
      cm = sum / kept;
      if (kept == m) break;
      m = kept;
   }
   return true;
}

} // namespace

class KaCalibWork {
public:
   std::map<std::pair<Int_t, Int_t>, Int_t> chipSizes; // (family, detector or 0) -> channels per chip
   std::vector<DetPass> dets;
   TKaEvent *event = nullptr; // the event the reader fills (not owned)
   Int_t run = 0;             // of the last record
   Long64_t records = 0;
   bool estimated = false;
   std::vector<unsigned char> valid; // scratch: raw value present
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
   Int_t most = 0;
   for (const KaRecoSetup::Plane &p : KaRecoSetup::Planes(event)) {
      DetPass det;
      det.plane = p;
      det.chipSize = GetChipSize(p.famID, p.detID, p.nChannels);
      det.nChips = (p.nChannels + det.chipSize - 1) / det.chipSize;
      det.first.reserve(size_t(p.nChannels) * size_t(fFirstRecords));
      det.d.resize(p.nChannels);
      fWork->dets.push_back(std::move(det));
      most = std::max(most, p.nChannels);
   }
   fWork->valid.resize(most);
   if (fWork->dets.empty()) {
      why = "the set-up has no detector with channels to calibrate";
      return kFALSE;
   }
   return kTRUE;
}

namespace {

// The first estimate of a detector from its first records.
void Estimate(DetPass &det, Long64_t records, double cut, double deadCut, double noisyCut, std::vector<unsigned char> &valid)
{
   const Int_t n = det.plane.nChannels;
   det.ped0.assign(n, 0);
   det.window.assign(n, float(cut * kSpreadFloor));
   det.inCM.assign(n, 0);
   std::vector<float> raw0(n, 0), values;
   values.reserve(records);
   for (Int_t i = 0; i < n; ++i) {
      values.clear();
      for (Long64_t r = 0; r < records; ++r) {
         const Short_t v = det.first[size_t(r) * n + i];
         if (v != -1) values.push_back(v);
      }
      KaRobust::Estimate e = KaRobust::Clipped(values, cut, kSpreadFloor);
      det.ped0[i] = float(e.mean);
      raw0[i] = e.n >= 2 ? float(e.sigma) : 0;
   }
   // Channels far from their chip's median take no part in the common mode.
   auto selectByNoise = [&](const std::vector<float> &noise, bool alsoNoisy) {
      for (Int_t c = 0; c < det.nChips; ++c) {
         std::vector<float> chip;
         for (Int_t i = c * det.chipSize; i < det.ChipEnd(c); ++i)
            if (noise[i] > 0) chip.push_back(noise[i]);
         const double median = KaRobust::Median(chip);
         for (Int_t i = c * det.chipSize; i < det.ChipEnd(c); ++i) {
            const bool ok = noise[i] > 0 && noise[i] >= deadCut * median && (!alsoNoisy || noise[i] <= noisyCut * median);
            det.inCM[i] = det.inCM[i] && ok;
         }
      }
   };
   det.inCM.assign(n, 1);
   selectByNoise(raw0, false);
   for (Int_t i = 0; i < n; ++i) det.window[i] = float(cut * std::max<double>(raw0[i], kSpreadFloor));
   // Two rounds: common mode with the raw spreads, then with the corrected ones.
   for (int round = 0; round < 2; ++round) {
      std::vector<std::vector<float>> corrected(n);
      for (Long64_t r = 0; r < records; ++r) {
         const Short_t *raw = &det.first[size_t(r) * n];
         for (Int_t i = 0; i < n; ++i) {
            valid[i] = raw[i] != -1;
            det.d[i] = float(raw[i] - det.ped0[i]);
         }
         for (Int_t c = 0; c < det.nChips; ++c) {
            double cm = 0;
            Int_t m = 0;
            if (!CommonMode(det.d.data(), det.inCM.data(), det.window.data(), valid.data(), c * det.chipSize,
                            det.ChipEnd(c), cm, m))
               cm = 0;
            for (Int_t i = c * det.chipSize; i < det.ChipEnd(c); ++i)
               if (valid[i]) corrected[i].push_back(float(det.d[i] - cm));
         }
      }
      std::vector<float> noise0(n, 0);
      for (Int_t i = 0; i < n; ++i) {
         KaRobust::Estimate e = KaRobust::Clipped(corrected[i], cut, kSpreadFloor);
         noise0[i] = e.n >= 2 ? float(e.sigma) : 0;
         det.window[i] = float(cut * std::max<double>(noise0[i], kSpreadFloor));
      }
      selectByNoise(noise0, true);
   }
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
}

// Adds one record's raw values to the sums of a detector.
void Accumulate(DetPass &det, const Short_t *raw, unsigned char *valid)
{
   const Int_t n = det.plane.nChannels;
   const float *ped0 = det.ped0.data();
   float *d = det.d.data();
   for (Int_t i = 0; i < n; ++i) {
      valid[i] = raw[i] != -1;
      d[i] = float(raw[i]) - ped0[i];
   }
   for (Int_t c = 0; c < det.nChips; ++c) {
      const Int_t begin = c * det.chipSize, end = det.ChipEnd(c);
      double cm = 0;
      Int_t m = 0;
      if (CommonMode(d, det.inCM.data(), det.window.data(), valid, begin, end, cm, m)) {
         det.sumCM[c] += cm;
         det.sumCM2[c] += cm * cm;
         det.sumInvM[c] += 1.0 / m;
         det.sumInvM2[c] += 1.0 / (double(m) * m);
         ++det.nCM[c];
      } else {
         cm = 0;
      }
      const float fcm = float(cm);
      for (Int_t i = begin; i < end; ++i) {
         if (!valid[i]) continue;
         const float e = d[i] - fcm;
         if (det.inCM[i] && !(std::fabs(e) < det.window[i])) continue;
         det.sumD[i] += d[i];
         det.sumD2[i] += double(d[i]) * d[i];
         det.sumE[i] += e;
         det.sumE2[i] += double(e) * e;
         ++det.used[i];
      }
   }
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
         Estimate(det, w.records, fSignalCut, fDeadCut, fNoisyCut, w.valid);
         for (Long64_t r = 0; r < w.records; ++r)
            Accumulate(det, &det.first[size_t(r) * det.plane.nChannels], w.valid.data());
         std::vector<Short_t>().swap(det.first);
      }
      w.estimated = true;
      return;
   }
   for (DetPass &det : w.dets) Accumulate(det, det.plane.detector->GetRawData(), w.valid.data());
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
            Estimate(det, w.records, fSignalCut, fDeadCut, fNoisyCut, w.valid);
            for (Long64_t r = 0; r < w.records; ++r)
               Accumulate(det, &det.first[size_t(r) * det.plane.nChannels], w.valid.data());
         }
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
