/*
 * Finds straight tracks through planes that each measure one coordinate, by weighted fits of x =
 * x0 + tx z and y = y0 + ty z. Bind takes the geometry from the cluster finder; Find then combines
 * clusters on four seed planes, adds the nearest clusters of the other planes, refits, and keeps
 * the best candidates that share no cluster. The residual methods refit without the plane under
 * test, and SetResolutionsFromResiduals turns the variances of such residuals into plane
 * resolutions, which weight the later fits. Planes, settings per plane and the latest tracks live
 * in one work object, and Bind must come before the rest.
 */
#include "TKaTrackFinder.h"

#include "KaLineFit.h"
#include "KaPlacement.h"
#include "TKaCluster.h"
#include "TKaClusterFinder.h"
#include "TKaTrack.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"

#include <algorithm>
#include <cmath>
#include <vector>

ClassImp(TKaTrackFinder)

const Int_t TKaTrackFinder::kMaxCombinations;

namespace {

// A plane as the fit sees it. A point (x, y) at the plane's z is measured as dx x + dy y - offset,
// and the sigmas give the weight of that measurement.
struct TrackPlane {
   bool telescope = false, excluded = false;
   double dx = 0, dy = 0;  // measuring direction in space
   double offset = 0;      // the direction times the plane's centre
   double z = 0, sigma = 0;
   double classSigma[TKaTrackFinder::kErrorClasses] = {}; // 0: the plane's sigma, unless classNoise is set
   double classNoise[TKaTrackFinder::kErrorClasses] = {}; // mm^2, times 1 / (S/N)^2
   KaPlacement placement;
};

// Hits repeats the track's hit count as the first key of the sort in Find.
struct Candidate {
   TKaTrack track;
   int hits;
};

} // namespace

class KaTrackWork {
public:
   // Not owned. Clusters are fetched through this pointer in each fit, so the finder must outlive
   // its use here.
   TKaClusterFinder *clusters = nullptr;
   std::vector<TrackPlane> planes;
   std::vector<TKaTrack> tracks;
   std::vector<Candidate> candidates;
   // Find's buffers, kept from record to record
   std::vector<std::vector<Int_t>> groups;
   // Matches groups by index only while Find fills the two; the sort afterwards moves groups
   // alone.
   std::vector<std::pair<double, double>> directions;
   std::vector<Int_t> chosen;
   int outcome = TKaTrackFinder::kNoClusters;
   // Records per outcome, added up over calls of Find; Bind doesn't reset them.
   Long64_t records[TKaTrackFinder::kOutcomes] = {};
};

TKaTrackFinder::TKaTrackFinder()
   : fWindow(0.3), fMaxSlope(0.05), fMaxChi2Ndf(25), fMinPlanes(4), fWork(new KaTrackWork)
{
}

// Copies the cuts only. Planes, resolutions and exclusions stay behind, and the copy needs its own
// Bind.
TKaTrackFinder::TKaTrackFinder(const TKaTrackFinder &other)
   : TObject(other), fWindow(other.fWindow), fMaxSlope(other.fMaxSlope), fMaxChi2Ndf(other.fMaxChi2Ndf),
     fMinPlanes(other.fMinPlanes), fWork(new KaTrackWork)
{
}

TKaTrackFinder::~TKaTrackFinder() { delete fWork; }

// Rebuilds the planes from the cluster finder's geometry. Resolutions, class values and exclusions
// carry over by plane index, so they suit a new binding only if its planes come in the same order.
Bool_t TKaTrackFinder::Bind(TKaClusterFinder *clusters)
{
   KaTrackWork &w = *fWork;
   w.clusters = clusters;
   std::vector<TrackPlane> old = w.planes;
   w.planes.clear();
   if (!clusters) return kFALSE;
   const Int_t n = clusters->GetNPlanes();
   // A track holds one cluster index per plane in a fixed number of places; beyond that nothing is
   // bound.
   if (n > TKaTrack::kMaxPlanes) {
      Error("Bind", "%d planes, more than the %d a track holds", n, TKaTrack::kMaxPlanes);
      return kFALSE;
   }
   for (Int_t k = 0; k < n; ++k) {
      TrackPlane p;
      p.telescope = clusters->IsStripPlane(k);
      double c[3], u[3], v[3];
      clusters->GetAxes(k, c, u, v);
      p.placement.centre = {c[0], c[1], c[2]};
      p.placement.u = {u[0], u[1], u[2]};
      p.placement.v = {v[0], v[1], v[2]};
      // A plane measures along v or u; from here on that axis is what counts for the fit.
      const KaVector &axis = clusters->MeasuresV(k) ? p.placement.v : p.placement.u;
      p.dx = axis.x;
      p.dy = axis.y;
      p.z = c[2];
      // The z part is taken out again, which leaves dx times the centre's x plus dy times its y.
      // With the centre at (10, 5, 200) and the axis along y the offset is 5, so a track at y = 7
      // is measured at 2.
      p.offset = axis.Dot(p.placement.centre) - axis.z * p.z;
      // The spread of a position that is uniform over one pitch: 0.05 gives about 0.0144. A
      // resolution set before takes its place below.
      p.sigma = clusters->GetPitch(k) / std::sqrt(12.0);
      if (size_t(k) < old.size()) {
         p.excluded = old[k].excluded;
         if (old[k].sigma > 0) p.sigma = old[k].sigma;
         std::copy(old[k].classSigma, old[k].classSigma + kErrorClasses, p.classSigma);
         std::copy(old[k].classNoise, old[k].classNoise + kErrorClasses, p.classNoise);
      }
      w.planes.push_back(p);
   }
   return kTRUE;
}

Int_t TKaTrackFinder::GetNPlanes() const { return Int_t(fWork->planes.size()); }
Bool_t TKaTrackFinder::IsTelescope(Int_t plane) const
{
   return plane >= 0 && plane < GetNPlanes() && fWork->planes[plane].telescope;
}
// An excluded plane is left out of Find and of SetResolutionsFromResiduals. Fit doesn't look at
// the flag and uses a cluster it is given for the plane.
void TKaTrackFinder::SetExcluded(Int_t plane, Bool_t excluded)
{
   if (plane >= 0 && plane < GetNPlanes()) fWork->planes[plane].excluded = excluded;
}
Bool_t TKaTrackFinder::IsExcluded(Int_t plane) const
{
   return plane >= 0 && plane < GetNPlanes() && fWork->planes[plane].excluded;
}
Double_t TKaTrackFinder::GetResolution(Int_t plane) const
{
   return plane >= 0 && plane < GetNPlanes() ? fWork->planes[plane].sigma : 0;
}
void TKaTrackFinder::SetResolution(Int_t plane, Double_t sigma)
{
   // Written as a negation so that a sigma that is not a number is refused too.
   if (plane < 0 || plane >= GetNPlanes() || !(sigma > 0)) return;
   TrackPlane &p = fWork->planes[plane];
   p.sigma = sigma;
   // The class values take precedence over the plane's sigma, so they must go or the new value
   // would not be used for their clusters.
   std::fill(p.classSigma, p.classSigma + kErrorClasses, 0.0);
   std::fill(p.classNoise, p.classNoise + kErrorClasses, 0.0);
}

// Sorts clusters by how well their position is known: class 0 for one strip, then kEtaBands
// classes for two strips, kEtaBands for more, and the last for clipped clusters of whatever size.
Int_t TKaTrackFinder::ErrorClass(const TKaCluster &cluster)
{
   if (cluster.HasFlag(TKaCluster::kClipped)) return kErrorClasses - 1;
   if (cluster.GetSize() < 2) return 0;
   // The position follows eta most steeply where one strip takes nearly all
   // the charge, so the noise moves it most there.
   // More strips than two: charge beyond the two that eta reads.
   const double fromEdge = 0.5 - std::fabs(std::clamp(double(cluster.GetEta()), 0.0, 1.0) - 0.5);
   // Bands run from the edges of eta to its middle, so eta and 1 - eta share one. With four bands,
   // eta = 0.3 gives 0.3 * 2 * 4 = 2.4, band 2, which is class 3 for two strips and 7 for more.
   // The clamp is for eta = 0.5, which would give band 4.
   const int band = std::clamp(int(fromEdge * 2 * kEtaBands), 0, kEtaBands - 1);
   return 1 + band + (cluster.GetSize() > 2 ? kEtaBands : 0);
}

Double_t TKaTrackFinder::GetResolution(Int_t plane, Int_t errorClass) const
{
   if (plane < 0 || plane >= GetNPlanes() || errorClass < 0 || errorClass >= kErrorClasses) return 0;
   const TrackPlane &p = fWork->planes[plane];
   // A class counts as set if either of its terms is. With a noise term alone this returns 0,
   // meaning no constant part, and not the plane's sigma.
   return p.classSigma[errorClass] > 0 || p.classNoise[errorClass] > 0 ? p.classSigma[errorClass] : p.sigma;
}

void TKaTrackFinder::SetResolution(Int_t plane, Int_t errorClass, Double_t sigma)
{
   if (plane >= 0 && plane < GetNPlanes() && errorClass >= 0 && errorClass < kErrorClasses && sigma > 0)
      fWork->planes[plane].classSigma[errorClass] = sigma;
}

void TKaTrackFinder::SetNoiseTerm(Int_t plane, Int_t errorClass, Double_t term)
{
   // Zero is allowed here, unlike for a sigma: it switches the noise part off.
   if (plane >= 0 && plane < GetNPlanes() && errorClass >= 0 && errorClass < kErrorClasses && term >= 0)
      fWork->planes[plane].classNoise[errorClass] = term;
}

Double_t TKaTrackFinder::GetNoiseTerm(Int_t plane, Int_t errorClass) const
{
   if (plane < 0 || plane >= GetNPlanes() || errorClass < 0 || errorClass >= kErrorClasses) return 0;
   return fWork->planes[plane].classNoise[errorClass];
}

Double_t TKaTrackFinder::GetError(Int_t plane, const TKaCluster &cluster) const
{
   const Int_t errorClass = ErrorClass(cluster);
   const Double_t sigma = GetResolution(plane, errorClass), term = GetNoiseTerm(plane, errorClass);
   const Double_t sn = cluster.GetSN();
   return term > 0 && sn > 0 ? std::sqrt(sigma * sigma + term / (sn * sn)) : sigma;
}

// ---- fitting

namespace {

// The measurement of plane p as a row of the fit: m + offset = h . (x0, tx, y0, ty).
void Row(const TrackPlane &p, double h[4])
{
   // Follows from putting x = x0 + tx z and y = y0 + ty z into dx x + dy y. The fit is linear
   // because z is fixed at the plane's centre.
   h[0] = p.dx, h[1] = p.dx * p.z, h[2] = p.dy, h[3] = p.dy * p.z;
}

} // namespace

// The coordinate the plane would read for a point in space, relative to its centre; the same
// relation as Row, with the offset taken off.
Double_t TKaTrackFinder::Measure(Int_t plane, Double_t x, Double_t y) const
{
   if (plane < 0 || plane >= GetNPlanes()) return 0;
   const TrackPlane &p = fWork->planes[plane];
   return p.dx * x + p.dy * y - p.offset;
}

// Takes one cluster index per plane, negative for none, and leaves those planes out. The track is
// written only after the fit has been solved, so on false it keeps its earlier contents.
Bool_t TKaTrackFinder::Fit(const Int_t *clusterOfPlane, TKaTrack &track) const
{
   const KaTrackWork &w = *fWork;
   KaLineFit fit;
   const Int_t n = GetNPlanes();
   for (Int_t k = 0; k < n; ++k) {
      const Int_t c = clusterOfPlane[k];
      const TKaCluster *cluster = c >= 0 ? w.clusters->GetCluster(k, c) : nullptr;
      if (!cluster) continue;
      const TrackPlane &p = w.planes[k];
      double h[4];
      Row(p, h);
      const double sigma = GetError(k, *cluster);
      // The offset is added back so that the value matches Row, and the weight is the inverse
      // variance.
      fit.Add(h, cluster->GetMeasured() + p.offset, 1 / (sigma * sigma));
   }
   double par[4], full[4][4], cov[10];
   if (!fit.Solve(par, full)) return kFALSE;
   const int hits = fit.N();
   // The symmetric matrix is packed as its lower triangle row by row: 00, 10, 11, 20 and so on,
   // ten numbers instead of sixteen.
   for (int i = 0, t = 0; i < 4; ++i)
      for (int j = 0; j <= i; ++j) cov[t++] = full[i][j];
   double chi2 = 0;
   track.SetNPlanes(n);
   for (Int_t k = 0; k < n; ++k) {
      const Int_t c = clusterOfPlane[k];
      const TKaCluster *cluster = c >= 0 ? w.clusters->GetCluster(k, c) : nullptr;
      if (!cluster) continue;
      const TrackPlane &p = w.planes[k];
      double h[4];
      Row(p, h);
      const double r = cluster->GetMeasured() + p.offset - (h[0] * par[0] + h[1] * par[1] + h[2] * par[2] + h[3] * par[3]);
      const double sigma = GetError(k, *cluster);
      chi2 += r * r / (sigma * sigma);
      track.SetCluster(k, c);
   }
   // Four parameters are fitted, so four hits leave no degree of freedom and chi2 then says
   // nothing about the quality.
   track.SetFit(par, cov, chi2, hits - 4);
   return kTRUE;
}

// Gives the track's crossing in the plane's own u and v, both of them whichever one the plane
// measures. The track is evaluated at the z of the plane's centre.
Bool_t TKaTrackFinder::Predict(const TKaTrack &track, Int_t plane, Double_t &u, Double_t &v, Double_t &errU,
                               Double_t &errV, Double_t &z) const
{
   if (plane < 0 || plane >= GetNPlanes()) return kFALSE;
   const KaPlacement &pl = fWork->planes[plane].placement;
   z = pl.centre.z;
   const KaVector point{track.GetX(z), track.GetY(z), z};
   pl.Local(point, u, v);
   // Rounding can push a tiny variance below zero, and the square root would then not be a number.
   errU = std::sqrt(std::max(0.0, track.GetVariance(pl.u.x, pl.u.y, z)));
   errV = std::sqrt(std::max(0.0, track.GetVariance(pl.v.x, pl.v.y, z)));
   return kTRUE;
}

// The distance of the plane's cluster from a track refitted without it, so that the cluster can't
// pull the prediction towards itself. The error is that of the prediction alone; the cluster's own
// is not included.
Bool_t TKaTrackFinder::UnbiasedResidual(const TKaTrack &track, Int_t plane, Double_t &residual, Double_t &error) const
{
   const Int_t n = GetNPlanes();
   if (plane < 0 || plane >= n || track.GetCluster(plane) < 0) return kFALSE;
   std::vector<Int_t> chosen(n, -1);
   for (Int_t k = 0; k < n; ++k) chosen[k] = k == plane ? -1 : track.GetCluster(k);
   TKaTrack without;
   // A track with four hits fails here, since the three that remain can't fix four parameters.
   if (!Fit(chosen.data(), without)) return kFALSE;
   const TrackPlane &p = fWork->planes[plane];
   const TKaCluster *c = fWork->clusters->GetCluster(plane, track.GetCluster(plane));
   if (!c) return kFALSE;
   residual = c->GetMeasured() - Measure(plane, without.GetX(p.z), without.GetY(p.z));
   error = std::sqrt(std::max(0.0, without.GetVariance(p.dx, p.dy, p.z)));
   return kTRUE;
}

// Gives the factors with which the other planes' measurements enter the prediction at this plane,
// so residual = own value - sum of mix[k] times value k, up to the offsets. Halfway between two
// planes of the same direction that alone fix that projection, each factor is 0.5. The array needs
// one place per plane, and its contents count only if true is returned.
Bool_t TKaTrackFinder::ResidualMix(const TKaTrack &track, Int_t plane, Double_t *mix) const
{
   const Int_t n = GetNPlanes();
   if (plane < 0 || plane >= n || track.GetCluster(plane) < 0) return kFALSE;
   const KaTrackWork &w = *fWork;
   KaLineFit fit;
   double h[4];
   for (Int_t k = 0; k < n; ++k) {
      const TKaCluster *c = k == plane || track.GetCluster(k) < 0 ? nullptr : w.clusters->GetCluster(k, track.GetCluster(k));
      // First holds the weight of plane k, with 0 for the plane itself and for planes without a
      // cluster; the loop below turns it into the factor.
      mix[k] = c ? 1 / std::pow(GetError(k, *c), 2) : 0;
      // The factors depend on the geometry and weights alone, so 0 can stand in for the measured
      // value.
      if (c) Row(w.planes[k], h), fit.Add(h, 0, mix[k]);
   }
   double par[4], cov[4][4], hp[4];
   if (!fit.Solve(par, cov)) return kFALSE;
   Row(w.planes[plane], hp);
   for (Int_t k = 0; k < n; ++k) {
      if (mix[k] == 0) continue;
      Row(w.planes[k], h);
      double c = 0;
      for (int i = 0; i < 4; ++i)
         for (int j = 0; j < 4; ++j) c += hp[i] * cov[i][j] * h[j];
      // The factor is hp C h_k / sigma_k^2, with C the covariance of the fit without the plane.
      mix[k] *= c;
   }
   return kTRUE;
}

// The same residual from plain arrays, one entry per plane. An error that isn't positive marks a
// plane that takes no part; for the plane under test that means false.
Bool_t TKaTrackFinder::UnbiasedResidual(const Double_t *measured, const Double_t *error, Int_t plane,
                                        Double_t &residual, Double_t &predictionError) const
{
   const Int_t n = GetNPlanes();
   if (plane < 0 || plane >= n || !(error[plane] > 0)) return kFALSE;
   KaLineFit fit;
   double h[4];
   for (Int_t k = 0; k < n; ++k) {
      if (k == plane || !(error[k] > 0)) continue;
      const TrackPlane &p = fWork->planes[k];
      Row(p, h);
      fit.Add(h, measured[k] + p.offset, 1 / (error[k] * error[k]));
   }
   double par[4], cov[4][4];
   if (!fit.Solve(par, cov)) return kFALSE;
   const TrackPlane &p = fWork->planes[plane];
   Row(p, h);
   // The row times the parameters gives the measurement plus the offset, so the offset comes off
   // first.
   double predicted = -p.offset, variance = 0;
   for (int i = 0; i < 4; ++i) {
      predicted += h[i] * par[i];
      for (int j = 0; j < 4; ++j) variance += h[i] * cov[i][j] * h[j];
   }
   residual = measured[plane] - predicted;
   predictionError = std::sqrt(std::max(0.0, variance));
   return kTRUE;
}

// Finds the sigmas that would explain the given variances of unbiased residuals, indexed by plane.
// Each variance is the plane's own sigma squared plus the other planes' shares, which makes a
// linear system in the squares. The factors come from the present sigmas, so the result depends on
// the starting values. The class values are not changed.
Bool_t TKaTrackFinder::SetResolutionsFromResiduals(const Double_t *variance)
{
   const std::vector<TrackPlane> &planes = fWork->planes;
   std::vector<Int_t> used;
   for (Int_t k = 0; k < GetNPlanes(); ++k)
      if (planes[k].telescope && !planes[k].excluded) used.push_back(k);
   const size_t n = used.size();
   // Each fit leaves one plane out, and the four parameters need at least four others.
   if (n < 5) return kFALSE;
   // M s^2 = var, M_kk = 1, M_kj = c_kj^2.
   std::vector<std::vector<double>> m(n, std::vector<double>(n + 1, 0.0));
   for (size_t a = 0; a < n; ++a) {
      const TrackPlane &pk = planes[used[a]];
      KaLineFit fit;
      double h[4];
      for (size_t b = 0; b < n; ++b) {
         if (b == a) continue;
         Row(planes[used[b]], h);
         fit.Add(h, 0, 1 / (planes[used[b]].sigma * planes[used[b]].sigma));
      }
      double par[4], cov[4][4];
      if (!fit.Solve(par, cov)) return kFALSE;
      double hk[4];
      Row(pk, hk);
      for (size_t b = 0; b < n; ++b) {
         if (b == a) {
            // A plane's own measurement enters its residual with factor 1.
            m[a][b] = 1;
            continue;
         }
         const TrackPlane &pj = planes[used[b]];
         Row(pj, h);
         double c = 0;
         for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) c += hk[i] * cov[i][j] * h[j];
         // The same factor as in ResidualMix. Its square carries a plane's variance into the
         // variance of the residual.
         c /= pj.sigma * pj.sigma;
         m[a][b] = c * c;
      }
      // The right-hand side sits in the extra column, so the elimination treats it along with the
      // rows.
      m[a][n] = variance[used[a]];
   }
   // With three planes per projection the residuals of a projection's planes
   // are one quantity scaled, and only a resolution common to the planes can
   // be had: each plane's var_k / sum_j M_kj, averaged.
   const std::vector<std::vector<double>> system = m;
   std::vector<double> s2(n);
   bool solved = true;
   // Elimination with the largest pivot of the column, clearing the rows above as well as below,
   // so that each unknown can be read from its own row afterwards.
   for (size_t c = 0; c < n && solved; ++c) {
      size_t pivot = c;
      for (size_t r = c + 1; r < n; ++r)
         if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) pivot = r;
      // The original diagonal is 1, so a pivot under a millionth means the rows depend on each
      // other and the sigmas can't be told apart.
      if (std::fabs(m[pivot][c]) < 1e-6 * std::fabs(system[c][c])) {
         solved = false;
         break;
      }
      std::swap(m[c], m[pivot]);
      for (size_t r = 0; r < n; ++r) {
         if (r == c) continue;
         const double f = m[r][c] / m[c][c];
         for (size_t k = c; k <= n; ++k) m[r][k] -= f * m[c][k];
      }
   }
   for (size_t a = 0; a < n && solved; ++a) {
      s2[a] = m[a][n] / m[a][a];
      // A squared resolution must be positive; statistical scatter in the variances can give a
      // solution that isn't, and then the common value is used.
      solved = s2[a] > 0;
   }
   if (!solved) {
      double common = 0;
      for (size_t a = 0; a < n; ++a) {
         double row = 0;
         for (size_t b = 0; b < n; ++b) row += system[a][b];
         // If the planes share one s^2, a row reads s^2 times its sum: a row of 1, 0.25 and 0.25
         // with variance 0.0006 gives 0.0004. Dividing by n makes the mean over the rows.
         common += system[a][n] / row / n;
      }
      if (!(common > 0)) return kFALSE;
      s2.assign(n, common);
   }
   // Written only at the very end, so a call that returns false leaves the resolutions as they
   // were.
   for (size_t a = 0; a < n; ++a) fWork->planes[used[a]].sigma = std::sqrt(s2[a]);
   return kTRUE;
}

// ---- finding

Int_t TKaTrackFinder::Find()
{
   KaTrackWork &w = *fWork;
   w.tracks.clear();
   w.candidates.clear();
   // Each return goes through here, so that a record is counted under exactly one outcome.
   auto done = [&](int outcome) {
      w.outcome = outcome;
      ++w.records[outcome];
      return Int_t(w.tracks.size());
   };
   if (!w.clusters) return done(kNoClusters);
   const Int_t n = GetNPlanes();
   // Planes with clusters, grouped by measuring direction.
   std::vector<std::vector<Int_t>> &groups = w.groups;
   std::vector<std::pair<double, double>> &directions = w.directions;
   size_t nGroups = 0;
   int withClusters = 0, total = 0;
   bool saturated = false;
   for (Int_t k = 0; k < n; ++k) {
      const TrackPlane &p = w.planes[k];
      if (!p.telescope || p.excluded) continue;
      // Remembered because saturation can be the reason for missing clusters; it then names the
      // outcome in place of too few clusters or planes.
      saturated |= w.clusters->IsSaturated(k) != 0;
      total += w.clusters->GetNClusters(k);
      if (w.clusters->GetNClusters(k) == 0) continue;
      ++withClusters;
      // The cross product of two unit directions is the sine of their angle, so planes within
      // about 6 degrees share a group, also if one points the opposite way.
      size_t g = 0;
      while (g < nGroups && std::fabs(directions[g].first * p.dy - directions[g].second * p.dx) > 0.1) ++g;
      if (g == nGroups) {
         // The buffers keep their size from earlier records, so only the first nGroups entries
         // belong to this one.
         if (groups.size() == nGroups) groups.emplace_back(), directions.emplace_back();
         groups[g].clear();
         directions[g] = {p.dx, p.dy};
         ++nGroups;
      }
      groups[g].push_back(k);
   }
   if (total == 0) return done(saturated ? kSaturated : kNoClusters);
   if (withClusters < fMinPlanes) return done(saturated ? kSaturated : kTooFewPlanes);
   // Seeds: the group with most planes, and the one most across it.
   std::stable_sort(groups.begin(), groups.begin() + nGroups,
                    [](const auto &x, const auto &y) { return x.size() > y.size(); });
   int across = -1;
   double best = 0.1;
   // Read from the planes, since the sort has moved the groups but not the directions.
   auto dirOf = [&](Int_t k) { return std::make_pair(w.planes[k].dx, w.planes[k].dy); };
   for (size_t g = 1; g < nGroups; ++g) {
      const auto a = dirOf(groups[0][0]), b = dirOf(groups[g][0]);
      const double sine = std::fabs(a.first * b.second - a.second * b.first);
      // Two planes are needed to get a slope in the second direction. The starting value of 0.1
      // rules out groups nearly parallel to the first.
      if (groups[g].size() >= 2 && sine > best) best = sine, across = int(g);
   }
   if (groups[0].size() < 2 || across < 0) return done(kTooFewPlanes);
   // The lowest and highest plane in z: the longest lever arm gives the best slope, and so the
   // best prediction for the planes between.
   auto farthest = [&](const std::vector<Int_t> &g) {
      Int_t lo = g[0], hi = g[0];
      for (Int_t k : g) {
         if (w.planes[k].z < w.planes[lo].z) lo = k;
         if (w.planes[k].z > w.planes[hi].z) hi = k;
      }
      return std::make_pair(lo, hi);
   };
   const auto pa = farthest(groups[0]), pb = farthest(groups[across]);
   const Int_t seeds[4] = {pa.first, pa.second, pb.first, pb.second};
   // Two planes in each of two directions make four measurements, just enough for the four
   // parameters. Groups hold planes with clusters only, so the product isn't zero.
   long long combinations = 1;
   for (Int_t s : seeds) combinations *= w.clusters->GetNClusters(s);
   if (combinations > kMaxCombinations) return done(kTooBusy);
   std::vector<Int_t> &chosen = w.chosen;
   chosen.assign(n, -1);
   TKaTrack track;
   Int_t idx[4] = {0, 0, 0, 0};
   for (long long c = 0; c < combinations; ++c) {
      // Reads c as a number with one digit per seed plane, so each combination comes up once. With
      // 2, 3, 1 and 2 clusters, c = 7 gives the indices 1, 0, 0, 1.
      long long rest = c;
      for (int i = 0; i < 4; ++i) {
         const Int_t m = w.clusters->GetNClusters(seeds[i]);
         idx[i] = Int_t(rest % m);
         rest /= m;
      }
      std::fill(chosen.begin(), chosen.end(), -1);
      for (int i = 0; i < 4; ++i) chosen[seeds[i]] = idx[i];
      if (!Fit(chosen.data(), track)) continue;
      // Drops steep seeds before the costlier search through the other planes.
      if (std::fabs(track.GetTx()) > fMaxSlope || std::fabs(track.GetTy()) > fMaxSlope) continue;
      // The other planes' clusters nearest to the prediction, within the window.
      for (size_t g = 0; g < nGroups; ++g)
         for (Int_t k : groups[g]) {
            // Seed planes keep the cluster of this combination.
            if (chosen[k] >= 0) continue;
            const TrackPlane &p = w.planes[k];
            const double predicted = p.dx * track.GetX(p.z) + p.dy * track.GetY(p.z) - p.offset;
            // Starting from the window makes it the largest distance accepted. A plane with
            // nothing within it stays at -1 and is simply missing from the track.
            double nearest = fWindow;
            for (Int_t j = 0; j < w.clusters->GetNClusters(k); ++j) {
               const double d = std::fabs(w.clusters->GetCluster(k, j)->GetMeasured() - predicted);
               if (d <= nearest) nearest = d, chosen[k] = j;
            }
         }
      // The added clusters change the line, so the fit and the slope cut are repeated with them.
      if (!Fit(chosen.data(), track)) continue;
      if (track.GetNHits() < fMinPlanes) continue;
      // Without a degree of freedom there is no chi2 per ndf to cut on.
      if (track.GetNdf() > 0 && track.GetChi2Ndf() > fMaxChi2Ndf) continue;
      if (std::fabs(track.GetTx()) > fMaxSlope || std::fabs(track.GetTy()) > fMaxSlope) continue;
      w.candidates.push_back({track, track.GetNHits()});
   }
   // Best first: more hits, then smaller chi2, then the flatter track. Hits come first because a
   // track with fewer of them tends to have a smaller chi2.
   std::stable_sort(w.candidates.begin(), w.candidates.end(), [](const Candidate &x, const Candidate &y) {
      if (x.hits != y.hits) return x.hits > y.hits;
      if (x.track.GetChi2() != y.track.GetChi2()) return x.track.GetChi2() < y.track.GetChi2();
      return std::fabs(x.track.GetTx()) + std::fabs(x.track.GetTy()) <
             std::fabs(y.track.GetTx()) + std::fabs(y.track.GetTy());
   });
   // In this order a candidate is kept only if it shares no cluster with one already kept, so the
   // better of two rivals wins. Planes without a cluster don't count as shared.
   for (const Candidate &cand : w.candidates) {
      bool shared = false;
      for (const TKaTrack &t : w.tracks)
         for (Int_t k = 0; k < n && !shared; ++k)
            shared = cand.track.GetCluster(k) >= 0 && cand.track.GetCluster(k) == t.GetCluster(k);
      if (!shared) w.tracks.push_back(cand.track);
   }
   return done(w.tracks.empty() ? kNoCandidate : kTracks);
}

// Before the first call of Find this is kNoClusters.
Int_t TKaTrackFinder::GetOutcome() const { return fWork->outcome; }

Long64_t TKaTrackFinder::GetNRecords(Int_t outcome) const
{
   return outcome >= 0 && outcome < kOutcomes ? fWork->records[outcome] : 0;
}

const char *TKaTrackFinder::OutcomeText(Int_t outcome)
{
   // Indexed by outcome, so the order of the texts must follow that of the outcome constants.
   static const char *const texts[kOutcomes] = {"with tracks", "without clusters", "with too few planes",
                                                "with a saturated plane", "without a track candidate",
                                                "with too many clusters to combine"};
   return outcome >= 0 && outcome < kOutcomes ? texts[outcome] : "?";
}

Int_t TKaTrackFinder::GetNTracks() const { return Int_t(fWork->tracks.size()); }

const TKaTrack *TKaTrackFinder::GetTrack(Int_t i) const
{
   // The pointer is good until the next Find, which empties the list.
   return i >= 0 && i < GetNTracks() ? &fWork->tracks[i] : nullptr;
}

void TKaTrackFinder::Streamer(TBuffer &b)
{
   // Only the four cuts are stored, in the same order both ways. Resolutions and exclusions are
   // not, so a finder read back needs Bind and its settings per plane again.
   if (b.IsReading()) {
      b.ReadVersion();
      TObject::Streamer(b);
      b >> fWindow >> fMaxSlope >> fMaxChi2Ndf >> fMinPlanes;
   } else {
      b.WriteVersion(TKaTrackFinder::Class());
      TObject::Streamer(b);
      b << fWindow << fMaxSlope << fMaxChi2Ndf << fMinPlanes;
   }
}

void TKaTrackFinder::ShowMembers(TMemberInspector &insp, char *parent)
{
   TClass *cl = TKaTrackFinder::Class();
   insp.Inspect(cl, parent, "fWindow", &fWindow);
   insp.Inspect(cl, parent, "fMaxSlope", &fMaxSlope);
   insp.Inspect(cl, parent, "fMaxChi2Ndf", &fMaxChi2Ndf);
   insp.Inspect(cl, parent, "fMinPlanes", &fMinPlanes);
   // The leading asterisk marks a pointer member for ROOT's inspector.
   insp.Inspect(cl, parent, "*fWork", &fWork);
   TObject::ShowMembers(insp, parent);
}
