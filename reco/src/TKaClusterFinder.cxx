/*
 * Groups neighbouring channels whose signal stands above the noise into clusters and gives each a
 * charge, a noise and a position on the plane and in space. Bind turns the processor's detectors
 * and calibrations into one PlaneLayout per plane, and Find then reads signals from the same
 * processor and refills the clusters on every call. Strip planes grow clusters along strips sorted
 * by position, while pad planes use precomputed neighbour lists. Strip clusters also fill an eta
 * histogram, which BuildEta turns into a table that later Find calls use to refine positions. Bind
 * must come before Find, and enough Find calls before BuildEta.
 */
#include "TKaClusterFinder.h"

#include "KaPlacement.h"
#include "TKaCluster.h"
#include "TKaDetCalib.h"
#include "TKaSignalProcessor.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TKaDetector.h"
#include "TKaPad.h"
#include "TKaRK53Pad.h"
#include "TKaTeleDetector.h"
#include "TMemberInspector.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

ClassImp(TKaClusterFinder)

namespace {

// Geometry, cuts, calibration and results of one plane, with vectors indexed by channel counted
// from 0. Strip planes fill order and rank, pad planes fill next, and the other kind stays empty.
struct PlaneLayout {
   Int_t famID = 0, detID = 0, n = 0;
   bool strips = false, alongV = false;
   double pitch = 0;
   float seedCut = 5, neighbourCut = 3;
   Int_t clipping = 0; // raw value of a clipped channel; 0: none
   KaPlacement placement;
   std::vector<double> a, b;             // pad centres on the plane's axes
   std::vector<unsigned char> good;      // good channel on an active pad
   std::vector<float> noise;             // per channel (counts)
   std::vector<Int_t> order, rank;       // strips by position, and each strip's place in it
   std::vector<std::vector<Int_t>> next; // pads: neighbours of each pad
   std::vector<TKaCluster> clusters;
   // Set when Find discarded the plane's clusters because there were more than fMaxClusters.
   bool saturated = false;
   // eta per two-strip cluster, and the table of its cumulative distribution
   std::vector<double> etaCounts = std::vector<double>(TKaClusterFinder::kEtaBins, 0.0);
   std::vector<double> etaTable;
};

bool IsBad(const PlaneLayout &p, Int_t channel) { return !p.good[channel]; }

} // namespace

// State held behind fWork. The finder owns this object, but the processor pointer is only borrowed
// and is not deleted here.
class KaClusterWork {
public:
   TKaSignalProcessor *processor = nullptr;
   std::vector<PlaneLayout> planes;
   // Keyed by family and detector; the value is the seed cut followed by the neighbour cut.
   std::map<std::pair<Int_t, Int_t>, std::pair<float, float>> cuts;
   std::map<Int_t, Int_t> clipping; // by family
   // Scratch buffers of Find, kept between calls to reuse their memory.
   std::vector<Int_t> seeds, members;
   std::vector<unsigned char> used;
};

TKaClusterFinder::TKaClusterFinder() : fSeedCut(5), fNeighbourCut(3), fMaxClusters(64), fWork(new KaClusterWork) {}

// A copy gets its own work object with the cuts and clipping values. Processor, planes, clusters
// and eta data are not copied, so Find does nothing on the copy until it is bound.
TKaClusterFinder::TKaClusterFinder(const TKaClusterFinder &other)
   : TObject(other), fSeedCut(other.fSeedCut), fNeighbourCut(other.fNeighbourCut), fMaxClusters(other.fMaxClusters),
     fWork(new KaClusterWork)
{
   fWork->cuts = other.fWork->cuts;
   fWork->clipping = other.fWork->clipping;
}

TKaClusterFinder::~TKaClusterFinder() { delete fWork; }

// Both cuts must be positive; otherwise the plane's entry is removed and it falls back to the
// common cuts. Bind copies the cuts into the planes, so a change here takes effect at the next
// Bind.
void TKaClusterFinder::SetCuts(Int_t famID, Int_t detID, Float_t seed, Float_t neighbour)
{
   if (seed > 0 && neighbour > 0)
      fWork->cuts[{famID, detID}] = {seed, neighbour};
   else
      fWork->cuts.erase({famID, detID});
}

void TKaClusterFinder::SetClipping(Int_t famID, Int_t raw)
{
   if (raw > 0)
      fWork->clipping[famID] = raw;
   else
      fWork->clipping.erase(famID);
   // Planes already bound are updated too, so a new clipping value applies from the next Find
   // without another Bind.
   for (PlaneLayout &p : fWork->planes)
      if (p.famID == famID) p.clipping = std::max(raw, 0);
}

Int_t TKaClusterFinder::GetClipping(Int_t famID) const
{
   const auto it = fWork->clipping.find(famID);
   return it != fWork->clipping.end() ? it->second : 0;
}

namespace {

// Neighbours of each pad: rows and columns of the silicon pad detector, rings
// and sectors of the ring pad detector, shared edges of any other pads.
void FindNeighbours(PlaneLayout &p, const std::vector<TKaPad *> &pads)
{
   p.next.assign(p.n, {});
   // The cast leaves null for missing pads and for pads of another type; two pads are compared by
   // ring and sector only when both are ring pads.
   std::vector<TKaRK53Pad *> rings(p.n, nullptr);
   for (Int_t i = 0; i < p.n; ++i) rings[i] = dynamic_cast<TKaRK53Pad *>(pads[i]);
   for (Int_t i = 0; i < p.n; ++i) {
      if (!pads[i]) continue;
      for (Int_t j = 0; j < p.n; ++j) {
         if (j == i || !pads[j]) continue;
         bool adjacent;
         if (rings[i] && rings[j]) {
            if (rings[i]->GetPadRadius() < 0 || rings[j]->GetPadRadius() < 0) continue;
            // One step in ring or in sector, but not both: (2,5) and (3,5) are neighbours, (2,5)
            // and (3,6) are not.
            adjacent = std::abs(rings[i]->GetPadRadius() - rings[j]->GetPadRadius()) +
                          std::abs(rings[i]->GetPadPhi() - rings[j]->GetPadPhi()) == 1;
         } else {
            const double eps = 1e-6;
            const double dx = std::fabs(p.a[i] - p.a[j]), dy = std::fabs(p.b[i] - p.b[j]);
            const double wx = (pads[i]->GetWidth() + pads[j]->GetWidth()) / 2;
            const double wy = (pads[i]->GetHeight() + pads[j]->GetHeight()) / 2;
            // The centres must lie half the summed sizes apart on one axis and overlap on the
            // other. For 2 by 2 pads, an offset of (2,0) is a shared edge, while (2,2) touches
            // only at a corner and is refused by the eps margin.
            adjacent = (std::fabs(dx - wx) < eps && dy < wy - eps) || (std::fabs(dy - wy) < eps && dx < wx - eps);
         }
         if (adjacent) p.next[i].push_back(j);
      }
   }
}

} // namespace

Bool_t TKaClusterFinder::Bind(TKaSignalProcessor *processor)
{
   // Built aside, because the old planes are still searched below for their eta data.
   std::vector<PlaneLayout> planes;
   fWork->processor = processor;
   if (!processor) {
      // Unbinding with a null processor drops the planes together with their clusters and eta
      // tables.
      fWork->planes.clear();
      return kFALSE;
   }
   for (Int_t k = 0; k < processor->GetNPlanes(); ++k) {
      TKaDetector *det = processor->GetDetector(k);
      TKaDetCalib *calib = processor->GetDetCalib(k);
      PlaneLayout p;
      if (!det || !calib) return kFALSE;
      p.famID = calib->GetFamID();
      p.detID = calib->GetDetID();
      p.n = calib->GetNChannels();
      p.placement = KaPlacement::Of(*det);
      auto cut = fWork->cuts.find({p.famID, p.detID});
      p.seedCut = cut != fWork->cuts.end() ? cut->second.first : fSeedCut;
      p.neighbourCut = cut != fWork->cuts.end() ? cut->second.second : fNeighbourCut;
      p.clipping = GetClipping(p.famID);
      p.a.assign(p.n, 0);
      p.b.assign(p.n, 0);
      p.good.assign(p.n, 0);
      p.noise.assign(p.n, 0);
      std::vector<TKaPad *> pads(p.n, nullptr);
      const Int_t low = det->GetHitIDMin();
      for (Int_t i = 0; i < p.n; ++i) {
         TKaPad *pad = det->GetPad(i + low);
         // Channels without an active pad keep good at 0, so they can neither seed nor join a
         // cluster.
         if (!pad || !pad->IsActive()) continue;
         pads[i] = pad;
         p.a[i] = pad->GetXcentP();
         p.b[i] = pad->GetYcentP();
         p.good[i] = calib->IsGood(i);
         p.noise[i] = calib->GetNoise(i);
      }
      p.strips = dynamic_cast<TKaTeleDetector *>(det) != nullptr;
      if (p.strips) {
         // Strips measure across their narrow side.
         TKaPad *first = nullptr;
         for (TKaPad *pad : pads)
            if (pad) {
               first = pad;
               break;
            }
         // A strip 50 wide and 1 high is narrow along v, so it measures v with a pitch of 1. The
         // first active strip decides for the whole plane.
         p.alongV = first && first->GetHeight() < first->GetWidth();
         p.pitch = first ? std::min(first->GetWidth(), first->GetHeight()) : 0;
         // Only strips with an active pad enter the order, so an inactive strip leaves no gap and
         // its two neighbours become adjacent in rank.
         for (Int_t i = 0; i < p.n; ++i)
            if (pads[i]) p.order.push_back(i);
         const std::vector<double> &x = p.alongV ? p.b : p.a;
         std::stable_sort(p.order.begin(), p.order.end(), [&](Int_t i, Int_t j) { return x[i] < x[j]; });
         // Inverse of order: order[rank[ch]] is ch, and -1 marks channels that are not in the
         // order.
         p.rank.assign(p.n, -1);
         for (size_t r = 0; r < p.order.size(); ++r) p.rank[p.order[r]] = Int_t(r);
      } else {
         FindNeighbours(p, pads);
      }
      // An eta table survives a new binding of the same plane.
      for (const PlaneLayout &old : fWork->planes)
         if (old.famID == p.famID && old.detID == p.detID) {
            p.etaCounts = old.etaCounts;
            p.etaTable = old.etaTable;
         }
      planes.push_back(std::move(p));
   }
   fWork->planes = std::move(planes);
   return kTRUE;
}

Int_t TKaClusterFinder::GetNPlanes() const { return Int_t(fWork->planes.size()); }

Int_t TKaClusterFinder::FindPlane(Int_t famID, Int_t detID) const
{
   for (size_t k = 0; k < fWork->planes.size(); ++k)
      if (fWork->planes[k].famID == famID && fWork->planes[k].detID == detID) return Int_t(k);
   return -1;
}

Int_t TKaClusterFinder::GetFamID(Int_t plane) const
{
   return plane >= 0 && plane < GetNPlanes() ? fWork->planes[plane].famID : 0;
}

Int_t TKaClusterFinder::GetDetID(Int_t plane) const
{
   return plane >= 0 && plane < GetNPlanes() ? fWork->planes[plane].detID : 0;
}

Bool_t TKaClusterFinder::IsStripPlane(Int_t plane) const
{
   return plane >= 0 && plane < GetNPlanes() && fWork->planes[plane].strips;
}

Double_t TKaClusterFinder::GetPitch(Int_t plane) const { return IsStripPlane(plane) ? fWork->planes[plane].pitch : 0; }

Bool_t TKaClusterFinder::GetAxes(Int_t plane, Double_t *centre, Double_t *u, Double_t *v) const
{
   if (plane < 0 || plane >= GetNPlanes()) return kFALSE;
   const KaPlacement &p = fWork->planes[plane].placement;
   const KaVector *from[3] = {&p.centre, &p.u, &p.v};
   Double_t *to[3] = {centre, u, v};
   for (int i = 0; i < 3; ++i)
      if (to[i]) to[i][0] = from[i]->x, to[i][1] = from[i]->y, to[i][2] = from[i]->z;
   return kTRUE;
}

Bool_t TKaClusterFinder::MeasuresV(Int_t plane) const { return IsStripPlane(plane) && fWork->planes[plane].alongV; }

Int_t TKaClusterFinder::GetNClusters(Int_t plane) const
{
   return plane >= 0 && plane < GetNPlanes() ? Int_t(fWork->planes[plane].clusters.size()) : 0;
}

// The pointer refers into the plane's vector, so it is valid only until the next Find or Bind.
const TKaCluster *TKaClusterFinder::GetCluster(Int_t plane, Int_t index) const
{
   if (index < 0 || index >= GetNClusters(plane)) return nullptr;
   return &fWork->planes[plane].clusters[index];
}

Bool_t TKaClusterFinder::IsSaturated(Int_t plane) const
{
   return plane >= 0 && plane < GetNPlanes() && fWork->planes[plane].saturated;
}

namespace {

// The position within the pitch, from 0 (left strip's centre) to 1 (the right
// one's), of a cluster whose two highest neighbouring strips have this eta.
double EtaPosition(const std::vector<double> &table, double eta)
{
   // The table holds bin edges, one more than there are bins. With {0, 0.5, 0.75, 1} and eta 0.5,
   // x is 1.5, i is 1 and the result is 0.5 + 0.25 * 0.5 = 0.625.
   const int bins = Int_t(table.size()) - 1;
   const double x = std::clamp(eta, 0.0, 1.0) * bins;
   // Eta of exactly 1 would give i equal to bins and read past the end of the table, so it uses
   // the last bin.
   const int i = std::min(int(x), bins - 1);
   return table[i] + (table[i + 1] - table[i]) * (x - i);
}

void AddStripCluster(PlaneLayout &p, Int_t plane, const std::vector<Int_t> &members, Int_t flags,
                     TKaSignalProcessor &sp)
{
   const std::vector<double> &x = p.alongV ? p.b : p.a;
   double q = 0, qx = 0, noise2 = 0;
   Int_t seed = -1;
   float seedSN = -1, seedQ = 0;
   const Short_t *raw = p.clipping > 0 ? sp.GetDetector(plane)->GetRawData() : nullptr;
   for (Int_t ch : members) {
      if (raw && raw[ch] >= p.clipping) flags |= TKaCluster::kClipped;
      const float s = sp.GetSignal(plane, ch), sn = sp.GetSN(plane, ch);
      q += s;
      qx += s * x[ch];
      // Channel noises add in quadrature: 3 and 4 counts give 5.
      noise2 += p.noise[ch] * p.noise[ch];
      if (sn > seedSN) seedSN = sn, seed = ch, seedQ = s;
   }
   TKaCluster c;
   c.SetPlane(plane, p.famID, p.detID);
   c.SetSignal(seed, Int_t(members.size()), float(q), seedQ, float(std::sqrt(noise2)));
   // Centre of charge, or the seed's own position when the summed signal is not positive. The eta
   // table may replace it below.
   double pos = q > 0 ? qx / q : x[seed];
   // Eta of the seed and its higher neighbour.
   Int_t left = -1, right = -1;
   const Int_t r = p.rank[seed];
   const Int_t lo = r > 0 ? p.order[r - 1] : -1, hi = r + 1 < Int_t(p.order.size()) ? p.order[r + 1] : -1;
   // Only strips in the cluster count for eta. A bad strip that was stepped over is not a member,
   // so the strip beyond it is not used as the seed's neighbour.
   auto in = [&](Int_t ch) { return ch >= 0 && std::find(members.begin(), members.end(), ch) != members.end(); };
   const float sLo = in(lo) ? sp.GetSignal(plane, lo) : -1e30f, sHi = in(hi) ? sp.GetSignal(plane, hi) : -1e30f;
   if (in(lo) || in(hi)) {
      // A neighbour outside the cluster carries -1e30 and loses to a real one; on a tie the right
      // one wins. Left and right follow position, not channel number.
      if (sHi >= sLo) left = seed, right = hi;
      else left = lo, right = seed;
      // Negative signals are raised to 0 to keep eta between 0 and 1. A left signal of 30 and a
      // right one of 10 give eta 0.25.
      const double qL = std::max(0.0f, sp.GetSignal(plane, left)), qR = std::max(0.0f, sp.GetSignal(plane, right));
      if (qL + qR > 0) {
         const double eta = qR / (qL + qR);
         c.SetEta(float(eta));
         // A clipped strip moves eta off its relation to the position (by up to half a pitch through
         // the table): such clusters keep their centre of charge and stay out of the table.
         if (!(flags & TKaCluster::kClipped)) {
            const int bin = std::min(TKaClusterFinder::kEtaBins - 1, int(eta * TKaClusterFinder::kEtaBins));
            // Counting goes on whether or not a table exists, so a later BuildEta can refine it
            // with more clusters.
            p.etaCounts[bin] += 1;
            if (!p.etaTable.empty()) {
               // Uses the real distance between the two strips: centres at 10 and 11 with a table
               // value of 0.3 give 10.3.
               pos = x[left] + (x[right] - x[left]) * EtaPosition(p.etaTable, eta);
               flags |= TKaCluster::kEtaCorrected;
            }
         }
      }
   }
   flags |= TKaCluster::kStrips;
   if (p.alongV) flags |= TKaCluster::kAlongV;
   c.SetFlags(flags);
   // A strip plane measures one coordinate; the other is set to 0, on the plane's axis through its
   // centre.
   const double u = p.alongV ? 0 : pos, v = p.alongV ? pos : 0;
   c.SetLocal(u, v);
   const KaVector s = p.placement.Space(u, v);
   c.SetSpace(s.x, s.y, s.z);
   p.clusters.push_back(c);
}

} // namespace

void TKaClusterFinder::Find()
{
   KaClusterWork &w = *fWork;
   TKaSignalProcessor *sp = w.processor;
   if (!sp) return;
   for (Int_t k = 0; k < GetNPlanes(); ++k) {
      PlaneLayout &p = w.planes[k];
      p.clusters.clear();
      p.saturated = false;
      w.seeds.clear();
      // The processor's hits hold every seed when its cut is not above the seed cut.
      if (sp->GetSNCut(p.famID, p.detID) <= p.seedCut) {
         for (Int_t h = 0; h < sp->GetNHits(k); ++h) {
            const Int_t i = sp->GetHitChannel(k, h);
            if (i >= 0 && i < p.n && p.good[i] && sp->GetSN(k, i) >= p.seedCut) w.seeds.push_back(i);
         }
      } else {
         for (Int_t i = 0; i < p.n; ++i)
            if (p.good[i] && sp->GetSN(k, i) >= p.seedCut) w.seeds.push_back(i);
      }
      if (w.seeds.empty()) continue;
      // Highest signal to noise first, so the strongest channel starts the cluster and weaker
      // seeds connected to it are absorbed.
      std::sort(w.seeds.begin(), w.seeds.end(), [&](Int_t i, Int_t j) { return sp->GetSN(k, i) > sp->GetSN(k, j); });
      // Shared by all planes and grown to the largest one. Every entry must be 0 when a plane
      // starts, which the fill after the seed loop restores.
      if (Int_t(w.used.size()) < p.n) w.used.assign(p.n, 0);
      auto takes = [&](Int_t ch) { return p.good[ch] && !w.used[ch] && sp->GetSN(k, ch) >= p.neighbourCut; };
      for (Int_t seed : w.seeds) {
         // Already taken by a stronger seed's cluster; a channel belongs to at most one cluster.
         if (w.used[seed]) continue;
         w.members.assign(1, seed);
         w.used[seed] = 1;
         Int_t flags = 0;
         if (p.strips) {
            // Walks from the seed to lower positions, then to higher ones, until a strip fails the
            // neighbour cut or is already used.
            for (int step : {-1, 1}) {
               Int_t r = p.rank[seed];
               for (;;) {
                  const Int_t r1 = r + step;
                  if (r1 < 0 || r1 >= Int_t(p.order.size())) break;
                  const Int_t ch = p.order[r1];
                  if (IsBad(p, ch)) {
                     flags |= TKaCluster::kNextToBad;
                     const Int_t r2 = r1 + step;
                     // One bad strip may be stepped over if the strip behind it qualifies. Only r
                     // moves here; the next round adds that strip. Two bad strips in a row end the
                     // walk, since takes refuses bad channels.
                     if (r2 >= 0 && r2 < Int_t(p.order.size()) && takes(p.order[r2])) {
                        flags |= TKaCluster::kAcrossBad;
                        r = r1;
                        continue;
                     }
                     break;
                  }
                  if (!takes(ch)) break;
                  w.used[ch] = 1;
                  w.members.push_back(ch);
                  r = r1;
               }
            }
            AddStripCluster(p, k, w.members, flags, *sp);
         } else {
            // Members grows inside this loop, so it must go by index: each added pad has its own
            // neighbours examined in turn, until the connected region is exhausted.
            for (size_t m = 0; m < w.members.size(); ++m)
               for (Int_t ch : p.next[w.members[m]]) {
                  if (IsBad(p, ch) && !w.used[ch]) flags |= TKaCluster::kNextToBad;
                  if (takes(ch)) {
                     w.used[ch] = 1;
                     w.members.push_back(ch);
                  }
               }
            double q = 0, qa = 0, qb = 0, noise2 = 0;
            for (Int_t ch : w.members) {
               const float s = sp->GetSignal(k, ch);
               q += s, qa += s * p.a[ch], qb += s * p.b[ch];
               noise2 += p.noise[ch] * p.noise[ch];
            }
            TKaCluster c;
            c.SetPlane(k, p.famID, p.detID);
            c.SetSignal(seed, Int_t(w.members.size()), float(q), sp->GetSignal(k, seed), float(std::sqrt(noise2)));
            c.SetFlags(flags);
            const double u = q > 0 ? qa / q : p.a[seed], v = q > 0 ? qb / q : p.b[seed];
            c.SetLocal(u, v);
            const KaVector s = p.placement.Space(u, v);
            c.SetSpace(s.x, s.y, s.z);
            p.clusters.push_back(c);
         }
      }
      std::fill(w.used.begin(), w.used.begin() + p.n, 0);
      // Too many clusters discard the whole plane, not just the excess; the saturated flag tells
      // this apart from a plane with no clusters.
      if (Int_t(p.clusters.size()) > fMaxClusters) {
         p.clusters.clear();
         p.saturated = true;
      }
   }
}

// Returns how many planes got a table in this call. Clusters already found keep their positions;
// only later Find calls use the new tables.
Int_t TKaClusterFinder::BuildEta(Long64_t minEntries)
{
   Int_t corrected = 0;
   for (PlaneLayout &p : fWork->planes) {
      if (!p.strips) continue;
      double total = 0;
      for (double c : p.etaCounts) total += c;
      // The test against 1 prevents a division by zero when minEntries is 0 or less. A plane with
      // too few entries keeps the table it had.
      if (total < minEntries || total < 1) continue;
      p.etaTable.assign(kEtaBins + 1, 0);
      // Running sum of the bin fractions: counts {2, 1, 1} give {0, 0.5, 0.75, 1}. This maps eta
      // to a position on the assumption that hits are spread evenly between two strips.
      for (int i = 0; i < kEtaBins; ++i) p.etaTable[i + 1] = p.etaTable[i] + p.etaCounts[i] / total;
      ++corrected;
   }
   return corrected;
}

Double_t TKaClusterFinder::GetEtaPosition(Int_t plane, Double_t eta) const
{
   // Table values run from 0 to 1, so -1 clearly means there is no table or no such plane.
   return HasEta(plane) ? EtaPosition(fWork->planes[plane].etaTable, eta) : -1;
}

Bool_t TKaClusterFinder::HasEta(Int_t plane) const
{
   return plane >= 0 && plane < GetNPlanes() && !fWork->planes[plane].etaTable.empty();
}

void TKaClusterFinder::ClearEta()
{
   for (PlaneLayout &p : fWork->planes) {
      p.etaTable.clear();
      p.etaCounts.assign(kEtaBins, 0);
   }
}

// Only the common cuts and the cluster limit are stored. Cuts per plane, clipping values and eta
// data are not, and must be set up again after reading. The reading order must match the writing
// order.
void TKaClusterFinder::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      b.ReadVersion();
      TObject::Streamer(b);
      b >> fSeedCut >> fNeighbourCut >> fMaxClusters;
   } else {
      b.WriteVersion(TKaClusterFinder::Class());
      TObject::Streamer(b);
      b << fSeedCut << fNeighbourCut << fMaxClusters;
   }
}

void TKaClusterFinder::ShowMembers(TMemberInspector &insp, char *parent)
{
   TClass *cl = TKaClusterFinder::Class();
   insp.Inspect(cl, parent, "fSeedCut", &fSeedCut);
   insp.Inspect(cl, parent, "fNeighbourCut", &fNeighbourCut);
   insp.Inspect(cl, parent, "fMaxClusters", &fMaxClusters);
   insp.Inspect(cl, parent, "*fWork", &fWork);
   TObject::ShowMembers(insp, parent);
}
