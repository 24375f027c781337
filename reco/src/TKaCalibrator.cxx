#include "TKaCalibrator.h"

#include "KaCalibKernels.h"
#include "KaRecoKernels.h"
#include "KaSignalScreen.h"
#include "KaRecoSetup.h"
#include "KaRobust.h"
#include "TKaCalibration.h"
#include "TKaDetCalib.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"

#include <algorithm>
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
   // Those of the chips' records wholly inside their windows are kept in
   // integers until the end (Settle), the others go here at once.
   std::vector<double> sumD, sumD2, sumE, sumE2;
   std::vector<Int_t> used;
   // Per chip: the common mode and the size of the set it came from (those
   // of the integer path in Settle, from s).
   std::vector<double> sumCM, sumCM2, sumInvM, sumInvM2;
   std::vector<Long64_t> nCM;
   std::vector<float> cmRange;   // the distribution of the common mode per chip: its range,
   std::vector<double> cmScale;  // bins per count,
   std::vector<Int_t> cmCounts;  // and counts

   // What the kernels take: the common-mode set as weights, its window as
   // bounds of the raw values, the accepted deviation (infinite outside the
   // set).
   std::vector<float> use, lo, hi, accept;
   std::vector<unsigned char> outside;
   // The same on the raw values as they are.
   KaRecoKernels::SignalScreen screen;
   std::vector<Float_t> firstCM; // per chip, from the screen
   std::vector<double> invSet, invSet2; // per chip 1 / M and 1 / M^2 for the whole set
   std::vector<float> scratch;

   // The integer path. A chip's record wholly inside its windows has the
   // common mode (S - P) / M, S the sum of the set's raw values, P that of
   // their pedestals; with x = raw - base per channel (base the pedestal's
   // nearest whole number) and s = S - S0 (S0 that of P) its sums follow
   // from those of x, x^2 and x s per channel and of s and s^2 per chip.
   std::vector<Short_t> base;
   std::vector<double> setPedestal;  // P per chip
   std::vector<Long64_t> setBase;    // S0 per chip
   std::vector<Long64_t> x1, x2, xs; // per channel
   std::vector<Long64_t> nInside, s1, s2; // per chip
   // Records waiting for their sums: raw values, per chip the rows, s and
   // the common mode's bin of those on the integer path.
   std::vector<Short_t> block;
   std::vector<UChar_t> blockRows;
   std::vector<Short_t> blockSums;
   std::vector<UChar_t> blockBins;
   std::vector<Int_t> nBlockRows;
   Int_t blockRecords = 0;

   Int_t ChipEnd(Int_t c) const { return std::min((c + 1) * chipSize, plane.nChannels); }
};

// Records summed together on the integer path.
const Int_t kBlockRecords = 32;
static_assert(kBlockRecords <= KaCalibKernels::kMaxRows, "the integer sums of a block stay within 32 bits");
static_assert(TKaDetCalib::kCMBins <= 256, "a common mode's bin waits in a byte");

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
   det.screen.Begin(n, det.chipSize);
   det.firstCM.resize(det.nChips);
   for (Int_t i = 0; i < n; ++i)
      if (det.inCM[i]) {
         det.screen.SetInSet(i, det.ped0[i]);
         det.screen.SetBounds(i, det.lo[i], det.hi[i]);
      }
   det.invSet.resize(det.nChips);
   det.invSet2.resize(det.nChips);
   for (Int_t c = 0; c < det.nChips; ++c) {
      const Int_t m = det.screen.GetSetSize(c);
      det.invSet[c] = 1.0 / m;
      det.invSet2[c] = 1.0 / (double(m) * m);
   }
   det.base.resize(n);
   // The nearest whole number, halves away from zero, within [0, 32767]
   // (exact in double, and without a call).
   for (Int_t i = 0; i < n; ++i) det.base[i] = Short_t(std::min(std::max(double(det.ped0[i]) + 0.5, 0.0), 32767.0));
   det.setPedestal.assign(det.nChips, 0);
   for (Int_t i = 0; i < n; ++i)
      if (det.inCM[i]) det.setPedestal[i / det.chipSize] += det.ped0[i];
   det.setBase.resize(det.nChips);
   for (Int_t c = 0; c < det.nChips; ++c) det.setBase[c] = std::llround(det.setPedestal[c]);
}

// allInside: every value of the chip is within its window and not -1. The
// screen has looked at raw.
bool ChipCommonMode(DetPass &det, const Short_t *raw, Int_t begin, Int_t end, double &cm, Int_t &m, bool &allInside);

// The first estimate of a detector from its first records: per channel the
// median and a clipped spread of the raw values, then the common mode per
// chip and record (its set without the dead channels, its windows from the
// raw spreads) and a clipped spread of the corrected values, which set the
// windows and the set (without the noisy channels too) of the pass.
void Estimate(DetPass &det, Long64_t records, double cut, double deadCut, double noisyCut)
{
   const Int_t n = det.plane.nChannels;
   det.ped0.assign(n, 0);
   det.window.assign(n, float(cut * kSpreadFloor));
   std::vector<float> spread(n, 0), values;
   // Per channel the raw values counted per whole number (the range of
   // every channel first), else (a range too wide) listed.
   std::vector<Short_t> low(n), high(n);
   KaCalibKernels::ColumnRanges(det.first.data(), Int_t(records), n, n, low.data(), high.data());
   // Sixteen channels at a time, each record's values of them side by side.
   std::vector<int> counts;
   const Int_t kGroup = 16;
   for (Int_t first = 0; first < n; first += kGroup) {
      const Int_t group = std::min(kGroup, n - first);
      size_t offset[kGroup + 1] = {0};
      for (Int_t j = 0; j < group; ++j) {
         const Int_t i = first + j;
         const bool counted = low[i] <= high[i] && KaRobust::CountedRange(low[i], high[i]);
         offset[j + 1] = offset[j] + (counted ? size_t(high[i] - low[i]) + 1 : 0);
      }
      // A value goes to its count (the channel's first one less its lowest
      // value, plus the value), or, not counted (nothing written, a range
      // too wide), to a count of the channel's own beyond the others.
      const size_t left = offset[group];
      counts.assign(left + group, 0);
      Long64_t at[kGroup];
      bool counted[kGroup];
      for (Int_t j = 0; j < group; ++j) {
         at[j] = Long64_t(offset[j]) - low[first + j];
         counted[j] = offset[j + 1] > offset[j];
      }
      int *const count = counts.data();
      if (group == kGroup && std::all_of(counted, counted + kGroup, [](bool c) { return c; })) {
         // The common case, the channels' loop unrolled.
         for (Long64_t r = 0; r < records; ++r) {
            const Short_t *row = &det.first[size_t(r) * n + first];
#pragma GCC unroll 16
            for (Int_t j = 0; j < kGroup; ++j) {
               const Short_t v = row[j];
               ++count[v != -1 ? size_t(at[j] + v) : left + j];
            }
         }
      } else {
         for (Long64_t r = 0; r < records; ++r) {
            const Short_t *row = &det.first[size_t(r) * n + first];
            for (Int_t j = 0; j < group; ++j) {
               const Short_t v = row[j];
               ++count[v != -1 && counted[j] ? size_t(at[j] + v) : left + j];
            }
         }
      }
      for (Int_t j = 0; j < group; ++j) {
         const Int_t i = first + j;
         KaRobust::Estimate e;
         if (counted[j]) {
            e = KaRobust::ClippedOfCounts(&counts[offset[j]], offset[j + 1] - offset[j], low[i],
                                          size_t(records - counts[left + j]), cut, kSpreadFloor);
         } else if (low[i] <= high[i]) {
            // A range too wide for counts.
            values.clear();
            for (Long64_t r = 0; r < records; ++r) {
               const Short_t v = det.first[size_t(r) * n + i];
               if (v != -1) values.push_back(v);
            }
            e = KaRobust::Clipped(values, cut, kSpreadFloor);
         }
         det.ped0[i] = float(e.mean);
         spread[i] = e.n >= 2 ? float(e.sigma) : 0;
      }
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
   // The corrected values record by record (NaN where nothing was written,
   // rows of a multiple of 8).
   const Int_t stride = (n + 7) / 8 * 8;
   std::unique_ptr<float[]> corrected(new float[size_t(stride) * size_t(records)]);
   for (Long64_t r = 0; r < records; ++r)
      std::fill(&corrected[size_t(r) * stride + n], &corrected[size_t(r + 1) * stride],
                std::numeric_limits<float>::quiet_NaN());
   std::vector<double> cmSum2(det.nChips, 0), mean(n), sigma(n);
   std::vector<Long64_t> taken(n);
   for (Int_t i = 0; i < n; ++i) det.window[i] = float(cut * std::max<double>(spread[i], kSpreadFloor));
   PrepareSet(det);
   for (Long64_t r = 0; r < records; ++r) {
      const Short_t *raw = &det.first[size_t(r) * n];
      det.screen.Screen(raw, det.firstCM.data());
      for (Int_t c = 0; c < det.nChips; ++c) {
         double cm = 0;
         Int_t m = 0;
         bool allInside = false;
         if (!ChipCommonMode(det, raw, c * det.chipSize, det.ChipEnd(c), cm, m, allInside)) cm = 0;
         cmSum2[c] += cm * cm;
         const Int_t begin = c * det.chipSize;
         KaCalibKernels::CorrectedRow(raw + begin, det.ped0.data() + begin, cm, &corrected[size_t(r) * stride + begin],
                                      det.ChipEnd(c) - begin);
      }
   }
   // The corrected values centre on 0 with at most the raw spread.
   for (Int_t i = 0; i < n; ++i) {
      mean[i] = 0;
      sigma[i] = std::max<double>(spread[i], 1);
   }
   KaCalibKernels::ClippedColumns(corrected.get(), Int_t(records), stride, n, cut, kSpreadFloor, mean.data(),
                                  sigma.data(), taken.data());
   for (Int_t i = 0; i < n; ++i) spread[i] = taken[i] >= 2 ? float(sigma[i]) : 0;
   selectByNoise(true);
   for (Int_t i = 0; i < n; ++i) det.window[i] = float(cut * std::max<double>(spread[i], kSpreadFloor));
   PrepareSet(det);
   const size_t nChips = det.nChips;
   for (auto *sums : {&det.sumD, &det.sumD2, &det.sumE, &det.sumE2}) sums->assign(n, 0);
   det.used.assign(n, 0);
   det.sumCM.assign(nChips, 0);
   det.sumCM2.assign(nChips, 0);
   det.sumInvM.assign(nChips, 0);
   det.sumInvM2.assign(nChips, 0);
   det.nCM.assign(nChips, 0);
   // The distributions reach five spreads of the first records' common mode.
   det.cmRange.resize(nChips);
   det.cmScale.resize(nChips);
   for (size_t c = 0; c < nChips; ++c) {
      det.cmRange[c] = float(std::max(5 * std::sqrt(cmSum2[c] / records), 1.0));
      det.cmScale[c] = TKaDetCalib::kCMBins / (2 * double(det.cmRange[c]));
   }
   det.cmCounts.assign(nChips * TKaDetCalib::kCMBins, 0);
   for (auto *sums : {&det.x1, &det.x2, &det.xs}) sums->assign(n, 0);
   for (auto *sums : {&det.nInside, &det.s1, &det.s2}) sums->assign(nChips, 0);
   det.block.resize(size_t(kBlockRecords) * n);
   det.blockRows.resize(size_t(kBlockRecords) * nChips);
   det.blockSums.resize(size_t(kBlockRecords) * nChips);
   det.blockBins.resize(size_t(kBlockRecords) * nChips);
   det.nBlockRows.assign(nChips, 0);
   det.blockRecords = 0;
}

// ChipCommonMode on the raw values as they are: the values within their raw
// ranges are inside their windows for every common mode the ranges cover,
// so only the others are looked at, with the same arithmetic. 1 with the
// common mode, 0 for none, -1 when the chip needs the full path.
int FastChipCommonMode(DetPass &det, const Short_t *raw, Int_t begin, double &cm, Int_t &m, bool &allInside)
{
   using Screen = KaRecoKernels::SignalScreen;
   const Int_t c = begin / det.chipSize, count = det.screen.GetSetSize(c);
   const Screen::Chip &chip = det.screen.GetChip(c);
   if (count < 2 || chip.state == Screen::kFull) return -1;
   allInside = chip.state == Screen::kInside;
   double mean = chip.sum / count;
   m = count;
   if (!allInside) {
      for (int pass = 0; pass < 4; ++pass) {
         const Float_t shift = Float_t(mean);
         if (!det.screen.Covers(c, shift)) return -1;
         double kept = chip.sum;
         Int_t keptN = count;
         if (!KaRecoKernels::ScreenRange::Exclude(det.screen.GetOutside(c), chip.nOutside, raw, shift, det.lo.data(),
                                                  det.hi.data(), det.use.data(), det.ped0.data(), kept, keptN))
            break;
         if (pass == 0 && KaRobust::DraggedMean(keptN, count)) return -1;
         if (keptN < 2) return 0;
         const double next = kept / keptN;
         m = keptN;
         if (next == mean) break;
         mean = next;
      }
   }
   cm = mean;
   return 1;
}

// The common mode of the chip [begin, end) of one record: the mean deviation
// of the channels of the set (their median when most of the set lies beyond
// its windows around that mean), then again without those beyond their
// window, until the mean stays. False when fewer than two channels are left.
bool ChipCommonMode(DetPass &det, const Short_t *raw, Int_t begin, Int_t end, double &cm, Int_t &m, bool &allInside)
{
   allInside = false;
   const int fast = FastChipCommonMode(det, raw, begin, cm, m, allInside);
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
      if (pass == 0 && KaRobust::DraggedMean(keptN, Int_t(count))) {
         mean = KaRobust::MedianDeviation(raw, det.ped0.data(), det.use.data(), begin, end, det.scratch);
         continue;
      }
      if (keptN < 2) return false;
      const double next = kept / keptN;
      m = keptN;
      if (next == mean) break;
      mean = next;
   }
   cm = mean;
   return true;
}

// Adds the waiting records of the integer path to its sums.
void SumBlock(DetPass &det)
{
   const Int_t n = det.plane.nChannels;
   const Short_t *rows[kBlockRecords];
   for (Int_t c = 0; c < det.nChips; ++c) {
      const Int_t records = det.nBlockRows[c];
      if (!records) continue;
      const Int_t begin = c * det.chipSize;
      for (Int_t r = 0; r < records; ++r)
         rows[r] = det.block.data() + size_t(det.blockRows[size_t(c) * kBlockRecords + r]) * n + begin;
      KaCalibKernels::SumRows(rows, &det.blockSums[size_t(c) * kBlockRecords], records, det.base.data() + begin,
                              det.ChipEnd(c) - begin, det.x1.data() + begin, det.x2.data() + begin,
                              det.xs.data() + begin);
      Int_t *counts = &det.cmCounts[size_t(c) * TKaDetCalib::kCMBins];
      const UChar_t *bins = &det.blockBins[size_t(c) * kBlockRecords];
      for (Int_t r = 0; r < records; ++r) ++counts[bins[r]];
      const Short_t *sums = &det.blockSums[size_t(c) * kBlockRecords];
      Long64_t s1 = 0, s2 = 0;
      for (Int_t r = 0; r < records; ++r) {
         s1 += sums[r];
         s2 += Long64_t(sums[r]) * sums[r];
      }
      det.nInside[c] += records;
      det.s1[c] += s1;
      det.s2[c] += s2;
      det.nBlockRows[c] = 0;
   }
   det.blockRecords = 0;
}

// The bin of the common mode cm in the distribution of chip c, clamped to
// the ends: below 1 the first, else the whole part.
inline Int_t CommonModeBin(const DetPass &det, Int_t c, double cm)
{
   return Int_t(std::min(std::max((cm + det.cmRange[c]) * det.cmScale[c], 0.0), double(TKaDetCalib::kCMBins - 1)));
}

// Adds the common mode cm of chip c, from a set of m channels, to its sums.
inline void AddCommonMode(DetPass &det, Int_t c, double cm, Int_t m)
{
   det.sumCM[c] += cm;
   det.sumCM2[c] += cm * cm;
   det.sumInvM[c] += 1.0 / m;
   det.sumInvM2[c] += 1.0 / (double(m) * m);
   ++det.nCM[c];
   ++det.cmCounts[size_t(c) * TKaDetCalib::kCMBins + CommonModeBin(det, c, cm)];
}

// Adds one record's raw values to the sums of a detector.
void Accumulate(DetPass &det, const Short_t *raw)
{
   det.screen.Screen(raw, det.firstCM.data());
   bool waits = false;
   for (Int_t c = 0; c < det.nChips; ++c) {
      const Int_t begin = c * det.chipSize, end = det.ChipEnd(c);
      double cm = 0;
      Int_t m = det.screen.GetSetSize(c);
      const KaRecoKernels::SignalScreen::Chip &chip = det.screen.GetChip(c);
      // The chips wholly inside as FastChipCommonMode takes them, the others through it.
      bool allInside = chip.state == KaRecoKernels::SignalScreen::kInside && m >= 2;
      if (allInside) {
         cm = chip.sum * det.invSet[c];
      } else if (!ChipCommonMode(det, raw, begin, end, cm, m, allInside)) {
         cm = 0;
         m = 0;
         allInside = false;
      }
      if (allInside) {
         // The set's raw sum less S0: the screen's sum is the raw sum less P, exactly.
         const Long64_t sum = Long64_t(chip.sum + det.setPedestal[c]) - det.setBase[c];
         if (std::abs(sum) <= KaCalibKernels::kMaxDeviation) {
            // Its common mode (the whole set's) goes to the sums with s in
            // Settle, to the distribution with the block.
            const size_t at = size_t(c) * kBlockRecords + det.nBlockRows[c]++;
            det.blockRows[at] = UChar_t(det.blockRecords);
            det.blockSums[at] = Short_t(sum);
            det.blockBins[at] = UChar_t(CommonModeBin(det, c, cm));
            waits = true;
            continue;
         }
      }
      if (m > 0) AddCommonMode(det, c, cm, m);
      KaCalibKernels::AccumulateWindowed(raw + begin, det.ped0.data() + begin, det.accept.data() + begin, Float_t(cm),
                                         det.sumD.data() + begin, det.sumD2.data() + begin, det.sumE.data() + begin,
                                         det.sumE2.data() + begin, det.used.data() + begin, end - begin);
   }
   if (!waits) return;
   std::copy(raw, raw + det.plane.nChannels, det.block.begin() + size_t(det.blockRecords) * det.plane.nChannels);
   if (++det.blockRecords == kBlockRecords) SumBlock(det);
}

// The sums of the integer path added to the others, record counts included.
void Settle(DetPass &det)
{
   SumBlock(det);
   for (Int_t c = 0; c < det.nChips; ++c) {
      const Long64_t records = det.nInside[c];
      if (!records) continue;
      const Int_t m = det.screen.GetSetSize(c);
      // The common mode is (s + offset) / m.
      const double offset = double(det.setBase[c]) - det.setPedestal[c];
      const double s1 = double(det.s1[c]), s2 = double(det.s2[c]), n = double(records);
      const double sumCM = (s1 + n * offset) / m;
      const double sumCM2 = (s2 + 2 * offset * s1 + n * offset * offset) / (double(m) * m);
      det.sumCM[c] += sumCM;
      det.sumCM2[c] += sumCM2;
      det.sumInvM[c] += n * det.invSet[c];
      det.sumInvM2[c] += n * det.invSet2[c];
      det.nCM[c] += records;
      for (Int_t i = c * det.chipSize; i < det.ChipEnd(c); ++i) {
         // d = x - delta, delta the pedestal less the base.
         const double delta = double(det.ped0[i]) - det.base[i];
         const double x1 = double(det.x1[i]), x2 = double(det.x2[i]);
         const double sumD = x1 - n * delta;
         const double sumD2 = x2 - 2 * delta * x1 + n * delta * delta;
         const double sumDCM = (double(det.xs[i]) + offset * x1) / m - delta * sumCM;
         det.sumD[i] += sumD;
         det.sumD2[i] += sumD2;
         det.sumE[i] += sumD - sumCM;
         det.sumE2[i] += sumD2 - 2 * sumDCM + sumCM2;
         det.used[i] += Int_t(records);
      }
      det.nInside[c] = det.s1[c] = det.s2[c] = 0;
   }
   for (auto *sums : {&det.x1, &det.x2, &det.xs}) std::fill(sums->begin(), sums->end(), 0);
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
      Float_t counts[TKaDetCalib::kCMBins];
      std::copy_n(&det.cmCounts[size_t(c) * TKaDetCalib::kCMBins], TKaDetCalib::kCMBins, counts);
      calib->SetCMDistribution(c, det.cmRange[c], counts);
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
         Settle(det);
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
