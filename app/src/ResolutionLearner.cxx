/*
 * Learns the position resolution of the telescope planes from the residuals of tracks, and sets it
 * in the track finder. Add collects unbiased residuals along with the clusters that contribute to
 * them; SetByClass fits to their squares a constant and a noise term for each class of cluster on
 * planes of equal pitch. Classes and pitch groups share one index, group times kClasses plus
 * class. Where no fit by class is to be had, Add can fall back on the plain variance of each
 * plane.
 */
#include "ResolutionLearner.h"

#include "TKaCluster.h"
#include "TKaClusterFinder.h"
#include "TKaTrack.h"
#include "TKaTrackFinder.h"

#include <cmath>

namespace norrik {

namespace {

const int kClasses = TKaTrackFinder::kErrorClasses;

// Solves a x = b in place (b becomes x); false when singular.
bool SolveLinear(std::vector<std::vector<double>> &a, std::vector<double> &b)
{
   const size_t n = b.size();
   for (size_t c = 0; c < n; ++c) {
      size_t pivot = c;
      for (size_t r = c + 1; r < n; ++r)
         if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
      // Written as a negated comparison so that a NaN pivot is refused as well as a zero one.
      if (!(std::fabs(a[pivot][c]) > 0)) return false;
      std::swap(a[c], a[pivot]);
      std::swap(b[c], b[pivot]);
      // Clears the column in the rows above the pivot too, so the matrix ends up diagonal and one
      // division per row finishes the solution.
      for (size_t r = 0; r < n; ++r) {
         if (r == c) continue;
         const double f = a[r][c] / a[c][c];
         for (size_t k = c; k < n; ++k) a[r][k] -= f * a[c][k];
         b[r] -= f * b[c];
      }
   }
   for (size_t i = 0; i < n; ++i) b[i] /= a[i][i];
   return true;
}

} // namespace

void ResolutionLearner::Restart(long long record)
{
   fDone = false;
   // A count of 0 makes the next accepted record size the sums anew and drop the old residuals, so
   // they need no clearing here.
   fTracks = 0;
   fFrom = record;
}

void ResolutionLearner::Add(const TKaClusterFinder &clusters, TKaTrackFinder &finder, long long record)
{
   if (fDone || record < fFrom) return;
   const int planes = finder.GetNPlanes();
   int telescope = 0;
   for (int k = 0; k < planes; ++k) telescope += finder.IsTelescope(k) && !finder.IsExcluded(k);
   if (fTracks == 0) {
      fSum.assign(planes, 0), fSum2.assign(planes, 0);
      fGroup.assign(planes, -1);
      fPitches.clear();
      for (int k = 0; k < planes; ++k) {
         if (!finder.IsTelescope(k)) continue;
         // Planes whose pitches agree within 1e-9 form one group and pool their clusters. Planes
         // outside the telescope keep group -1.
         size_t g = 0;
         while (g < fPitches.size() && std::fabs(fPitches[g] - clusters.GetPitch(k)) > 1e-9) ++g;
         if (g == fPitches.size()) fPitches.push_back(clusters.GetPitch(k));
         fGroup[k] = int(g);
      }
      fClusters.assign(fPitches.size() * kClasses, 0);
      fResiduals.clear();
   }
   std::vector<double> mix(planes);
   for (int t = 0; t < finder.GetNTracks(); ++t) {
      const TKaTrack &track = *finder.GetTrack(t);
      // Requires a hit on each telescope plane in use, so that the tracks are all measured alike.
      if (track.GetNHits() != telescope) continue;
      auto term = [&](int k, double weight2) {
         const TKaCluster &c = *clusters.GetCluster(k, track.GetCluster(k));
         const double sn = c.GetSN();
         // The variance a cluster adds is weight2 times (a + b times inverseSN2). A cluster
         // without positive signal to noise contributes through a alone.
         return Term{fGroup[k] * kClasses + TKaTrackFinder::ErrorClass(c), weight2, sn > 0 ? 1 / (sn * sn) : 0};
      };
      for (int k = 0; k < planes; ++k) {
         double r, e;
         if (!finder.IsTelescope(k) || !finder.UnbiasedResidual(track, k, r, e)) continue;
         fSum[k] += r, fSum2[k] += r * r;
         if (!finder.ResidualMix(track, k, mix.data())) continue;
         // The plane's own cluster enters with weight 1 and must come first: the counts here and
         // the sums in SetByClass read terms[0] as the cluster being measured.
         Residual residual{k, r, {term(k, 1.0)}};
         for (int j = 0; j < planes; ++j)
            if (mix[j] != 0) residual.terms.push_back(term(j, mix[j] * mix[j]));
         ++fClusters[residual.terms[0].unknown];
         fResiduals.push_back(std::move(residual));
      }
      ++fTracks;
   }
   if (fTracks == kTracks) {
      // First the planes' resolutions, or the classes' when these tracks give them.
      fByClass = SetByClass(finder);
      std::vector<double> variance(planes, 0);
      // Mean of the squares less the square of the mean, so an offset of the plane does not count
      // as spread: residuals 1 and 3 give 5 - 4 = 1.
      for (int k = 0; k < planes; ++k) variance[k] = fSum2[k] / fTracks - std::pow(fSum[k] / fTracks, 2);
      if (fByClass || finder.SetResolutionsFromResiduals(variance.data())) fLearnedAt = record;
   } else if (fTracks >= kClassTracks) {
      fDone = true;
      if (SetByClass(finder)) fByClass = true, fLearnedAt = record;
      // Swapping with an empty vector gives the memory back, which clear would not do.
      std::vector<Residual>().swap(fResiduals);
   }
}

// Each squared residual (less its plane's mean residual) is expected to be
// sum over the track's clusters of weight^2 (a + b / (S/N)^2), a and b those
// of the cluster's class; least squares of the squares, each weighted by
// 1 / (its expectation)^2 (the variance of the square of a normal residual is
// twice that), iterated. An a or b that comes out negative is held at 0. False
// (nothing set) when a class is left with neither.
bool ResolutionLearner::SetByClass(TKaTrackFinder &finder)
{
   const int planes = finder.GetNPlanes();
   const int unknowns = int(fClusters.size());
   std::vector<bool> known(unknowns);
   for (int u = 0; u < unknowns; ++u) known[u] = fClusters[u] >= kClassClusters;
   std::vector<double> mean(planes, 0);
   for (int k = 0; k < planes; ++k) mean[k] = fTracks > 0 ? fSum[k] / fTracks : 0;
   std::vector<const Residual *> used;
   double sumR2 = 0, sumWeights = 0;
   for (const Residual &r : fResiduals) {
      bool all = true;
      for (const Term &t : r.terms) all = all && known[t.unknown];
      // One class with too few clusters rules out the whole residual, since its share of the
      // variance could not be told from the others'.
      if (!all) continue;
      used.push_back(&r);
      sumR2 += std::pow(r.r - mean[r.plane], 2);
      for (const Term &t : r.terms) sumWeights += t.weight2;
   }
   if (used.empty() || !(sumR2 > 0)) return false;
   // Parameters 2u (a) and 2u + 1 (b) of unknown u.
   const int n = 2 * unknowns;
   std::vector<double> p(n, 0.0);
   // Starts with one variance common to the known classes and no noise term: squares summing to
   // 200 over weights summing to 50 start each a at 4.
   for (int u = 0; u < unknowns; ++u) p[2 * u] = known[u] ? sumR2 / sumWeights : 0;
   std::vector<bool> free(n);
   for (int iteration = 0; iteration < 8; ++iteration) {
      // Each round frees the parameters of the known classes again, so one held at 0 earlier can
      // come back under the new weights.
      for (int i = 0; i < n; ++i) free[i] = known[i / 2];
      for (int tries = 0; tries < n; ++tries) {
         std::vector<int> index(n, -1);
         int m = 0;
         for (int i = 0; i < n; ++i)
            if (free[i]) index[i] = m++;
         std::vector<std::vector<double>> a(m, std::vector<double>(m, 0.0));
         std::vector<double> b(m, 0.0), row(n);
         for (const Residual *r : used) {
            std::fill(row.begin(), row.end(), 0.0);
            double expected = 0;
            for (const Term &t : r->terms) {
               // Added up and not assigned, because several clusters of a track can belong to the
               // same class.
               row[2 * t.unknown] += t.weight2, row[2 * t.unknown + 1] += t.weight2 * t.inverseSN2;
               expected += t.weight2 * (p[2 * t.unknown] + p[2 * t.unknown + 1] * t.inverseSN2);
            }
            const double w = 1 / (expected * expected), r2 = std::pow(r->r - mean[r->plane], 2);
            for (int i = 0; i < n; ++i) {
               if (row[i] == 0 || index[i] < 0) continue;
               b[index[i]] += w * row[i] * r2;
               for (int j = 0; j < n; ++j)
                  if (index[j] >= 0) a[index[i]][index[j]] += w * row[i] * row[j];
            }
         }
         // A singular system ends the fit before anything has been set in the finder.
         if (!SolveLinear(a, b)) return false;
         int worst = -1;
         // Of the negative solutions only the lowest is fixed at 0 before solving again; the
         // others may turn positive once it is gone.
         for (int i = 0; i < n; ++i)
            if (index[i] >= 0 && b[index[i]] < 0 && (worst < 0 || b[index[i]] < b[index[worst]])) worst = i;
         for (int i = 0; i < n; ++i) p[i] = index[i] >= 0 ? std::max(0.0, b[index[i]]) : 0;
         if (worst < 0) break;
         free[worst] = false;
      }
      for (int u = 0; u < unknowns; ++u)
         if (known[u] && !(p[2 * u] > 0 || p[2 * u + 1] > 0)) return false;
   }
   // The planes' own resolution, for the classes too rare to have one: the
   // mean variance of their clusters.
   const int groups = unknowns / kClasses;
   std::vector<double> sn2Sum(unknowns, 0.0);
   // Sums over the same clusters that fClusters counts, so the quotient of the two is the mean
   // inverse square of S/N.
   for (const Residual &r : fResiduals) sn2Sum[r.terms[0].unknown] += r.terms[0].inverseSN2;
   fClassErrors.clear();
   for (int g = 0; g < groups; ++g) {
      ClassErrors errors{fPitches[g], std::vector<double>(kClasses, 0.0)};
      for (int c = 0; c < kClasses; ++c) {
         const int u = g * kClasses + c;
         // With a = 4, b = 100 and two clusters of S/N 10 and 5, the sum is 0.05 and the variance
         // 4 + 100 * 0.05 / 2 = 6.5. A class that is not known keeps rms 0.
         if (known[u]) errors.rms[c] = std::sqrt(p[2 * u] + p[2 * u + 1] * sn2Sum[u] / fClusters[u]);
      }
      fClassErrors.push_back(errors);
      double clusters = 0, sum = 0;
      for (int u = g * kClasses; u < (g + 1) * kClasses; ++u)
         if (known[u]) clusters += fClusters[u], sum += fClusters[u] * p[2 * u] + sn2Sum[u] * p[2 * u + 1];
      if (clusters == 0) continue;
      for (int k = 0; k < planes; ++k) {
         if (fGroup[k] != g || finder.IsExcluded(k)) continue;
         // The value for the whole plane goes in first, then the known classes get their own a and
         // b; a at 0 is allowed there if b is positive.
         finder.SetResolution(k, std::sqrt(sum / clusters));
         for (int c = 0; c < kClasses; ++c) {
            const int u = g * kClasses + c;
            if (!known[u]) continue;
            finder.SetResolution(k, c, std::sqrt(p[2 * u]));
            finder.SetNoiseTerm(k, c, p[2 * u + 1]);
         }
      }
   }
   return true;
}

} // namespace norrik
