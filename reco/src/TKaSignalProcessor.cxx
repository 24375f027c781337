/*
 * Turns each record's raw values into pedestal- and common-mode-subtracted signals and a list of
 * hit channels per detector plane. Bind copies the calibration into flat arrays per plane; Process
 * then reads each plane's raw data, finds the common mode chip by chip and collects the hits,
 * using a quick screen first and the full calculation where the screen can't decide. The getters
 * read what the latest Process left in the shared work object, while the fired counts add up over
 * records until FlagHotChannels uses them. Bind has to succeed first: without bound planes Process
 * merely counts the record.
 */
#include "TKaSignalProcessor.h"

#include "KaRecoKernels.h"
#include "KaSignalScreen.h"
#include "KaRecoSetup.h"
#include "KaRobust.h"
#include "TKaCalibration.h"
#include "TKaDetCalib.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TKaPad.h"
#include "TMemberInspector.h"

#include <cmath>
#include <limits>
#include <map>
#include <utility>

ClassImp(TKaSignalProcessor)

const Int_t TKaSignalProcessor::kDefaultHotFactor;

namespace {

// One plane's calibration in flat arrays, with the results of its latest record. Good channels
// make up the common mode; selectable ones are the good channels that may also become hits.
struct PlaneWork {
   TKaDetector *det = nullptr;
   TKaDetCalib *calib = nullptr;
   Int_t n = 0, chipSize = 1, nChips = 0;
   float cut = 5;
   std::vector<float> ped, invNoise, window, cm;
   std::vector<unsigned char> good, selectable;
   // What the kernels take: good channels as weights, the bounds of a
   // signal-free raw value and the raw value of a hit (infinite where a
   // channel takes no part), and room for their marks.
   std::vector<float> use, lo, hi, limit;
   std::vector<unsigned char> marks, above;
   // The channels above their cut in the latest record, whereas fired counts hits per channel
   // since Bind.
   std::vector<Int_t> hits;
   std::vector<Long64_t> fired;
   // The same on the raw values as they are: good channels in the set,
   // bounds from the window and the hit limit.
   KaRecoKernels::SignalScreen screen;

   // The last chip may be shorter: with n = 100 and chipSize = 64, chip 1 ends at 100 and not at
   // 128.
   Int_t ChipEnd(Int_t c) const { return std::min((c + 1) * chipSize, n); }
   // Derives the kernel arrays and the screen from ped, window, good and selectable, so it must
   // run again whenever one of these changes. With pedestal 100, noise 2, window 10 and a cut of
   // 5, a channel gets lo = 90, hi = 110 and limit = 110.
   void Prepare()
   {
      const float inf = std::numeric_limits<float>::infinity();
      use.assign(n, 0);
      lo.assign(n, -inf);
      hi.assign(n, inf);
      limit.assign(n, inf);
      for (Int_t i = 0; i < n; ++i) {
         if (good[i]) {
            use[i] = 1;
            lo[i] = ped[i] - window[i];
            hi[i] = ped[i] + window[i];
         }
         // A selectable channel is also good, so invNoise is not zero here.
         if (selectable[i]) limit[i] = ped[i] + cut / invNoise[i];
      }
      marks.assign(n + 8, 0);
      above.assign(n + 8, 0);
      screen.Begin(n, chipSize);
      for (Int_t i = 0; i < n; ++i)
         if (good[i]) {
            screen.SetInSet(i, ped[i]);
            // The lower of the two upper bounds counts, so a value inside is neither cut from the
            // mean nor a hit. With hi = 110 and limit = 106, a value of 108 still has to be looked
            // at.
            screen.SetBounds(i, lo[i], std::min(hi[i], limit[i]));
         }
   }
};

} // namespace

class KaSignalWork {
public:
   // Cuts set for single detectors, by family and detector number; they take the place of fSNCut.
   std::map<std::pair<Int_t, Int_t>, Float_t> cuts;
   std::vector<PlaneWork> planes;
   std::vector<float> scratch;
   Long64_t records = 0;
};

TKaSignalProcessor::TKaSignalProcessor() : TKaSignalProcessor(nullptr) {}

TKaSignalProcessor::TKaSignalProcessor(TKaCalibration *calibration)
   : fCalibration(calibration), fCMMethod(kCMMean), fSNCut(5), fSignalCut(5), fPedFollow(0), fWork(new KaSignalWork)
{
}

// The copy shares the calibration pointer and takes over the settings and the cuts, but no planes:
// it needs its own Bind before it can process.
TKaSignalProcessor::TKaSignalProcessor(const TKaSignalProcessor &o)
   : TObject(o), fCalibration(o.fCalibration), fCMMethod(o.fCMMethod), fSNCut(o.fSNCut), fSignalCut(o.fSignalCut),
     fPedFollow(o.fPedFollow), fWork(new KaSignalWork)
{
   fWork->cuts = o.fWork->cuts;
}

TKaSignalProcessor::~TKaSignalProcessor() { delete fWork; }

void TKaSignalProcessor::SetCalibration(TKaCalibration *calibration)
{
   fCalibration = calibration;
   // The planes point into the old calibration's detector entries, so they go, and Bind is needed
   // again.
   fWork->planes.clear();
}

void TKaSignalProcessor::SetSNCut(Int_t famID, Int_t detID, Float_t cut)
{
   // A cut of zero or less removes the detector's own value, and GetSNCut falls back to fSNCut.
   // Bind copies the cut into the plane, so a change acts from the next Bind on.
   if (cut > 0)
      fWork->cuts[{famID, detID}] = cut;
   else
      fWork->cuts.erase({famID, detID});
}

Float_t TKaSignalProcessor::GetSNCut(Int_t famID, Int_t detID) const
{
   auto it = fWork->cuts.find({famID, detID});
   return it != fWork->cuts.end() ? it->second : fSNCut;
}

// Starts afresh for the event's planes: the counts return to zero and pedestals moved by Process
// are replaced by the calibration's. On failure it returns false with no planes bound.
Bool_t TKaSignalProcessor::Bind(TKaEvent *event, TString &why)
{
   KaSignalWork &w = *fWork;
   w.planes.clear();
   w.records = 0;
   if (!fCalibration) {
      why = "no calibration to process signal records with";
      return kFALSE;
   }
   if (!fCalibration->Matches(event, why)) return kFALSE;
   Int_t most = 0;
   for (const KaRecoSetup::Plane &p : KaRecoSetup::Planes(event)) {
      PlaneWork plane;
      plane.det = p.detector;
      plane.calib = fCalibration->FindDetCalib(p.famID, p.detID);
      plane.n = p.nChannels;
      plane.chipSize = plane.calib->GetChipSize();
      plane.nChips = plane.calib->GetNChips();
      plane.cut = GetSNCut(p.famID, p.detID);
      plane.ped.resize(plane.n);
      plane.invNoise.assign(plane.n, 0);
      plane.window.assign(plane.n, 0);
      plane.good.assign(plane.n, 0);
      plane.selectable.assign(plane.n, 0);
      // Channels count from 0 but pads from the detector's lowest hit number, hence the shift by
      // low below.
      const Int_t low = p.detector->GetHitIDMin();
      for (Int_t i = 0; i < plane.n; ++i) {
         plane.ped[i] = plane.calib->GetPedestal(i);
         const float noise = plane.calib->GetNoise(i);
         // The noise test protects the division below. A channel that fails it keeps window and
         // invNoise at 0.
         plane.good[i] = plane.calib->IsGood(i) && noise > 0;
         if (plane.good[i]) {
            plane.invNoise[i] = 1 / noise;
            plane.window[i] = fSignalCut * noise;
            TKaPad *pad = p.detector->GetPad(i + low);
            // A good channel with a missing or inactive pad still helps to measure the common mode
            // but can't become a hit.
            plane.selectable[i] = pad && pad->IsActive();
         }
      }
      plane.cm.assign(plane.nChips, 0);
      plane.Prepare();
      plane.fired.assign(plane.n, 0);
      most = std::max(most, plane.n);
      w.planes.push_back(std::move(plane));
   }
   w.scratch.reserve(most);
   return kTRUE;
}

namespace {

// The common mode of the chip [begin, end): the median of the good channels'
// pedestal-subtracted values, or their mean (their median when the mean is
// dragged, KaRobust::DraggedMean), then the mean again without the channels
// beyond their window, until it stays.
float ChipCommonMode(PlaneWork &p, const Short_t *raw, Int_t begin, Int_t end, Int_t method, std::vector<float> &scratch,
                     bool &aboveValid)
{
   // Set to true only if the marks in p.above belong to the returned common mode; the median path
   // leaves them unset.
   aboveValid = false;
   if (method == TKaSignalProcessor::kCMMedian)
      return float(KaRobust::MedianDeviation(raw, p.ped.data(), p.use.data(), begin, end, scratch));
   const Int_t len = end - begin;
   Float_t sum = 0, count = 0;
   KaRecoKernels::MaskedSum(raw + begin, p.ped.data() + begin, p.use.data() + begin, len, sum, count);
   // A chip without a usable channel has no mean to take; its common mode is 0.
   if (count == 0) return 0;
   float cm = sum / count;
   unsigned char *out = p.marks.data() + begin;
   // The first pass marks the hits too: without channels outside their
   // window the mean is the common mode and those marks stand.
   if (!KaRecoKernels::MarkOutsideAndAbove(raw + begin, p.lo.data() + begin, p.hi.data() + begin,
                                           p.limit.data() + begin, cm, out, p.above.data() + begin, len)) {
      aboveValid = true;
      return cm;
   }
   aboveValid = false;
   // Pass 0 uses the marks made about the first mean, later passes mark anew about the improved
   // value. With nine deviations of 0, one of 40 and windows of 10, the first mean is 4, the 40 is
   // left out and the next mean is 0, provided the first mean doesn't count as dragged.
   for (int pass = 0; pass < 3; ++pass) {
      if (pass > 0 && !KaRecoKernels::MarkOutside(raw + begin, p.lo.data() + begin, p.hi.data() + begin, cm, out, len))
         break;
      // Each pass starts from the full sum, so a channel left out about an earlier value can come
      // back in.
      double kept = sum;
      Int_t keptN = Int_t(count);
      KaRecoKernels::ForEachMarked(out, len, [&](Int_t j) {
         // A raw value of -1 stands for no value, and bad channels were not summed either; taking
         // them out would spoil the sum and the count.
         if (p.good[begin + j] && raw[begin + j] != -1) {
            kept -= Float_t(raw[begin + j]) - p.ped[begin + j];
            --keptN;
         }
      });
      // A mean pulled far off may have marked the wrong channels, so the median replaces it and
      // the next pass marks about that.
      if (pass == 0 && KaRobust::DraggedMean(keptN, Int_t(count))) {
         cm = float(KaRobust::MedianDeviation(raw, p.ped.data(), p.use.data(), begin, end, scratch));
         continue;
      }
      // With every channel outside, the last common mode stands, and a division by zero is
      // avoided.
      if (keptN == 0) break;
      const float next = float(kept / keptN);
      if (next == cm) break;
      cm = next;
   }
   return cm;
}

// The same as ChipCommonMode with the mean, and the hits of the chip: the
// values within their raw ranges are neither outside their window nor hits
// for any common mode the ranges cover, so only the others are looked at,
// with the same float arithmetic; a chip whose common mode leaves the ranges
// is screened again about it. False when the chip needs the full path: a
// negative raw value, no good channel, a common mode out of reach, or a
// first mean dragged by a large charge.
bool FastChip(PlaneWork &p, const Short_t *raw, Int_t c)
{
   using Screen = KaRecoKernels::SignalScreen;
   const Screen &screen = p.screen;
   if (screen.GetChip(c).state == Screen::kFull) return false;
   // The screen has left its starting value here, so Screen must have run on this record first.
   float cm = p.cm[c];
   const Int_t count = screen.GetSetSize(c);
   for (int pass = 0; pass < 3; ++pass) {
      // Read again in each pass, since Rescreen may have changed the chip's list of outside
      // channels.
      const Screen::Chip chip = screen.GetChip(c);
      double kept = chip.sum;
      Int_t keptN = count;
      const Int_t marked =
         KaRecoKernels::ScreenRange::Exclude(screen.GetOutside(c), chip.nOutside, raw, cm, p.lo.data(), p.hi.data(),
                                             p.use.data(), p.ped.data(), kept, keptN);
      // Giving up here or after Rescreen comes before any hit is stored, so FullChip can redo the
      // chip without storing hits twice.
      if (pass == 0 && KaRobust::DraggedMean(keptN, count)) return false;
      if (!marked || keptN == 0) break;
      const float next = float(kept / keptN);
      if (next == cm) break;
      cm = next;
      // The outside list is complete only for common modes the ranges cover. Without this check a
      // hit could be missing from the list used below.
      if (!screen.Covers(c, cm) && !p.screen.Rescreen(c, raw, cm)) return false;
   }
   const Int_t *outside = screen.GetOutside(c), nOutside = screen.GetChip(c).nOutside;
   for (Int_t k = 0; k < nOutside; ++k) {
      const Int_t i = outside[k];
      if (Float_t(raw[i]) - cm > p.limit[i]) {
         p.hits.push_back(i);
         ++p.fired[i];
      }
   }
   p.cm[c] = cm;
   return true;
}

// Chip c by ChipCommonMode, and its hits.
void FullChip(PlaneWork &p, const Short_t *raw, Int_t c, Int_t method, std::vector<float> &scratch)
{
   const Int_t begin = c * p.chipSize, end = p.ChipEnd(c);
   bool aboveValid = false;
   const float cm = ChipCommonMode(p, raw, begin, end, method, scratch, aboveValid);
   p.cm[c] = cm;
   unsigned char *marks = p.above.data() + begin;
   // If the marks from the common mode calculation already belong to the final value, the second
   // marking is skipped.
   if (aboveValid || KaRecoKernels::MarkAbove(raw + begin, p.limit.data() + begin, cm, marks, end - begin))
      KaRecoKernels::ForEachMarked(marks, end - begin, [&](Int_t j) {
         p.hits.push_back(begin + j);
         ++p.fired[begin + j];
      });
}

} // namespace

void TKaSignalProcessor::Process()
{
   KaSignalWork &w = *fWork;
   ++w.records;
   for (PlaneWork &p : w.planes) {
      const Short_t *raw = p.det->GetRawData();
      // Cleared before the raw data is checked, so a plane without data shows no hits from the
      // record before.
      p.hits.clear();
      if (!raw) continue;
      if (fCMMethod == kCMMean) {
         // The chips all inside have their common mode and no hit.
         const Int_t pending = p.screen.Screen(raw, p.cm.data());
         for (Int_t k = 0; k < pending; ++k) {
            const Int_t c = p.screen.GetPending(k);
            // The quick path returns false with nothing stored for the chip, and the full path
            // then does it.
            if (!FastChip(p, raw, c)) FullChip(p, raw, c, fCMMethod, w.scratch);
         }
      } else
         for (Int_t c = 0; c < p.nChips; ++c) FullChip(p, raw, c, fCMMethod, w.scratch);
      if (fPedFollow > 0) {
         for (Int_t i = 0; i < p.n; ++i) {
            if (!p.good[i] || raw[i] == -1) continue;
            // Pedestals follow slow drifts: a channel within its window moves by a fraction of its
            // signal, so with fPedFollow = 0.01 a signal of 4 shifts it by 0.04. Values outside
            // the window are left out, or real charge would raise the pedestal.
            const float signal = float(raw[i]) - p.ped[i] - p.cm[i / p.chipSize];
            if (std::fabs(signal) < p.window[i]) p.ped[i] += fPedFollow * signal;
         }
         // The bounds and the screen were built from the old pedestals.
         p.Prepare();
      }
   }
}

Long64_t TKaSignalProcessor::GetNRecords() const { return fWork->records; }
Int_t TKaSignalProcessor::GetNPlanes() const { return Int_t(fWork->planes.size()); }

// Gives -1 if the detector isn't bound. The index holds until the planes are bound again.
Int_t TKaSignalProcessor::FindPlane(Int_t famID, Int_t detID) const
{
   for (size_t i = 0; i < fWork->planes.size(); ++i)
      if (fWork->planes[i].calib->GetFamID() == famID && fWork->planes[i].calib->GetDetID() == detID) return Int_t(i);
   return -1;
}

namespace {
// The range check shared by the getters, which turn its null into 0, -1 or a null pointer.
const PlaneWork *PlaneAt(const KaSignalWork &w, Int_t plane)
{
   return plane >= 0 && size_t(plane) < w.planes.size() ? &w.planes[plane] : nullptr;
}
} // namespace

TKaDetector *TKaSignalProcessor::GetDetector(Int_t plane) const
{
   const PlaneWork *p = PlaneAt(*fWork, plane);
   return p ? p->det : nullptr;
}

TKaDetCalib *TKaSignalProcessor::GetDetCalib(Int_t plane) const
{
   const PlaneWork *p = PlaneAt(*fWork, plane);
   return p ? p->calib : nullptr;
}

Float_t TKaSignalProcessor::GetSignal(Int_t plane, Int_t ch) const
{
   const PlaneWork *p = PlaneAt(*fWork, plane);
   const Short_t *raw = p ? p->det->GetRawData() : nullptr;
   // Raw values come from the detector as it is now, the common mode from the last Process; the
   // two fit together only until the detector gets new raw data.
   if (!raw || ch < 0 || ch >= p->n || raw[ch] == -1) return 0;
   return float(raw[ch]) - p->ped[ch] - p->cm[ch / p->chipSize];
}

Float_t TKaSignalProcessor::GetSN(Int_t plane, Int_t ch) const
{
   const PlaneWork *p = PlaneAt(*fWork, plane);
   // A channel that was not good at Bind has invNoise 0, and so a ratio of 0.
   return p && ch >= 0 && ch < p->n ? GetSignal(plane, ch) * p->invNoise[ch] : 0;
}

Float_t TKaSignalProcessor::GetPedestal(Int_t plane, Int_t ch) const
{
   const PlaneWork *p = PlaneAt(*fWork, plane);
   return p && ch >= 0 && ch < p->n ? p->ped[ch] : 0;
}

Float_t TKaSignalProcessor::GetCommonMode(Int_t plane, Int_t chip) const
{
   const PlaneWork *p = PlaneAt(*fWork, plane);
   return p && chip >= 0 && chip < p->nChips ? p->cm[chip] : 0;
}

Int_t TKaSignalProcessor::GetNHits(Int_t plane) const
{
   const PlaneWork *p = PlaneAt(*fWork, plane);
   return p ? Int_t(p->hits.size()) : 0;
}

Int_t TKaSignalProcessor::GetHitChannel(Int_t plane, Int_t hit) const
{
   const PlaneWork *p = PlaneAt(*fWork, plane);
   return p && hit >= 0 && size_t(hit) < p->hits.size() ? p->hits[hit] : -1;
}

Long64_t TKaSignalProcessor::GetNFired(Int_t plane, Int_t ch) const
{
   const PlaneWork *p = PlaneAt(*fWork, plane);
   return p && ch >= 0 && ch < p->n ? p->fired[ch] : 0;
}

// Compares each selectable channel's hit count with the median of its chip. With 1000 records,
// factor 10 and a median of 3, a channel needs more than 30 hits, and more than the floor of 10,
// to be flagged.
Int_t TKaSignalProcessor::FlagHotChannels(Float_t factor)
{
   Int_t flagged = 0;
   // A channel is hot only when it fires in a clear share of the records too.
   const double floor = std::max(1.0, 0.01 * double(fWork->records));
   for (PlaneWork &p : fWork->planes) {
      bool changed = false;
      for (Int_t c = 0; c < p.nChips; ++c) {
         const Int_t begin = c * p.chipSize, end = p.ChipEnd(c);
         std::vector<float> counts;
         for (Int_t i = begin; i < end; ++i)
            if (p.selectable[i]) counts.push_back(float(p.fired[i]));
         // At least 1, so that on a quiet chip with median 0 a few hits don't already make a
         // channel hot.
         const double reference = std::max(KaRobust::Median(counts), 1.0);
         for (Int_t i = begin; i < end; ++i)
            if (p.selectable[i] && p.fired[i] > factor * reference && p.fired[i] > floor) {
               // This writes to the calibration itself; the line below takes the channel out of
               // the bound plane, so a second call doesn't count it again.
               p.calib->AddStatus(i, TKaDetCalib::kHot);
               p.selectable[i] = p.good[i] = 0;
               ++flagged;
               changed = true;
            }
      }
      if (changed) p.Prepare();
   }
   return flagged;
}

// ---- streaming: the settings

void TKaSignalProcessor::Streamer(TBuffer &b)
{
   // Only the four settings are stored, in the same order both ways. The calibration, the cuts of
   // single detectors and the planes are not, so a processor read back needs a calibration and
   // Bind.
   if (b.IsReading()) {
      b.ReadVersion();
      TObject::Streamer(b);
      b >> fCMMethod >> fSNCut >> fSignalCut >> fPedFollow;
      SetCMMethod(fCMMethod);
   } else {
      b.WriteVersion(TKaSignalProcessor::Class());
      TObject::Streamer(b);
      b << fCMMethod << fSNCut << fSignalCut << fPedFollow;
   }
}

void TKaSignalProcessor::ShowMembers(TMemberInspector &insp, char *parent)
{
   TClass *cl = TKaSignalProcessor::Class();
   insp.Inspect(cl, parent, "*fCalibration", &fCalibration);
   insp.Inspect(cl, parent, "fCMMethod", &fCMMethod);
   insp.Inspect(cl, parent, "fSNCut", &fSNCut);
   insp.Inspect(cl, parent, "fSignalCut", &fSignalCut);
   insp.Inspect(cl, parent, "fPedFollow", &fPedFollow);
   insp.Inspect(cl, parent, "*fWork", &fWork);
   TObject::ShowMembers(insp, parent);
}
