#include "ResolutionLearner.h"

#include "TKaCluster.h"
#include "TKaClusterFinder.h"
#include "TKaTrack.h"
#include "TKaTrackFinder.h"

#include <algorithm>
#include <cmath>

namespace norrik {

namespace {

const int kClasses = TKaTrackFinder::kErrorClasses;

// Solves a x = b in place (a n x n, row by row) by elimination with partial
// pivoting; false when a is singular.
bool SolveInPlace(std::vector<double> &a, std::vector<double> &b, int n)
{
   for (int c = 0; c < n; ++c) {
      int pivot = c;
      for (int r = c + 1; r < n; ++r)
         if (std::fabs(a[r * n + c]) > std::fabs(a[pivot * n + c])) pivot = r;
      if (!(std::fabs(a[pivot * n + c]) > 0)) return false;
      if (pivot != c) {
         std::swap_ranges(a.begin() + c * n, a.begin() + (c + 1) * n, a.begin() + pivot * n);
         std::swap(b[c], b[pivot]);
      }
      for (int r = c + 1; r < n; ++r) {
         const double f = a[r * n + c] / a[c * n + c];
         if (f == 0) continue;
         for (int k = c; k < n; ++k) a[r * n + k] -= f * a[c * n + k];
         b[r] -= f * b[c];
      }
   }
   for (int r = n - 1; r >= 0; --r) {
      double s = b[r];
      for (int k = r + 1; k < n; ++k) s -= a[r * n + k] * b[k];
      b[r] = s / a[r * n + r];
   }
   return true;
}

} // namespace

double ResolutionLearner::Resolution(const TKaTrackFinder &finder, int unknown) const
{
   int plane = 0;
   while (plane + 1 < int(fUnknownOfPlane.size()) &&
          (fUnknownOfPlane[plane] < 0 || fUnknownOfPlane[plane] + kClasses <= unknown))
      ++plane;
   return finder.GetResolution(plane, unknown - fUnknownOfPlane[plane]);
}

bool ResolutionLearner::Telescope(TKaTrackFinder &finder, std::vector<int> &planes) const
{
   planes.clear();
   for (int k = 0; k < finder.GetNPlanes(); ++k)
      if (finder.IsTelescope(k) && !finder.IsExcluded(k)) planes.push_back(k);
   return !planes.empty();
}

void ResolutionLearner::Restart(TKaTrackFinder &finder, long long record)
{
   fPlanesDone = false;
   fTracks = 0;
   fFrom = record;
   fRound = 0;
   for (int k = 0; k < finder.GetNPlanes(); ++k)
      if (finder.IsTelescope(k)) finder.SetResolution(k, finder.GetResolution(k));
}

void ResolutionLearner::Add(TKaTrackFinder &finder, const TKaClusterFinder &clusters, long long record)
{
   if (record < fFrom) return;
   if (!fPlanesDone)
      AddPlanes(finder, record);
   else if (fRound < kIterations && fLearnedAt > 0)
      AddClasses(finder, clusters, record);
}

void ResolutionLearner::AddPlanes(TKaTrackFinder &finder, long long record)
{
   const int planes = finder.GetNPlanes();
   int telescope = 0;
   for (int k = 0; k < planes; ++k) telescope += finder.IsTelescope(k) && !finder.IsExcluded(k);
   if (fTracks == 0) fSum.assign(planes, 0), fSum2.assign(planes, 0);
   for (int t = 0; t < finder.GetNTracks(); ++t) {
      const TKaTrack &track = *finder.GetTrack(t);
      if (track.GetNHits() != telescope) continue;
      for (int k = 0; k < planes; ++k) {
         double r, e;
         if (!finder.IsTelescope(k) || !finder.UnbiasedResidual(track, k, r, e)) continue;
         fSum[k] += r, fSum2[k] += r * r;
      }
      ++fTracks;
   }
   if (fTracks < kTracks) return;
   std::vector<double> variance(planes, 0);
   for (int k = 0; k < planes; ++k) variance[k] = fSum2[k] / fTracks - std::pow(fSum[k] / fTracks, 2);
   fPlanesDone = true;
   fTracks = 0;
   if (finder.SetResolutionsFromResiduals(variance.data())) fLearnedAt = record;
}

void ResolutionLearner::AddClasses(TKaTrackFinder &finder, const TKaClusterFinder &clusters, long long record)
{
   const int planes = finder.GetNPlanes();
   std::vector<int> telescope;
   if (!Telescope(finder, telescope)) return;
   if (fTracks == 0) {
      fUnknownOfPlane.assign(planes, -1);
      fUnknowns = 0;
      for (int k : telescope) fUnknownOfPlane[k] = fUnknowns, fUnknowns += kClasses;
      fA.assign(size_t(fUnknowns) * fUnknowns, 0);
      fRow0.assign(planes, std::vector<double>(fUnknowns, 0));
      fRow1 = fRow0, fRow2 = fRow0;
      fResidualSum.assign(planes, 0), fResiduals.assign(planes, 0);
      fEntries.assign(fUnknowns, 0);
   }
   std::vector<double> mix2(planes);
   std::vector<int> unknown(planes);
   std::vector<std::pair<int, double>> row;
   for (int t = 0; t < finder.GetNTracks(); ++t) {
      const TKaTrack &track = *finder.GetTrack(t);
      if (track.GetNHits() != int(telescope.size())) continue;
      for (int j : telescope) {
         const TKaCluster *c = clusters.GetCluster(j, track.GetCluster(j));
         unknown[j] = c ? fUnknownOfPlane[j] + TKaTrackFinder::ErrorClass(*c) : -1;
      }
      for (int k : telescope) {
         double r;
         if (unknown[k] < 0 || !finder.UnbiasedResidualMix(track, k, r, mix2.data())) continue;
         row.assign(1, {unknown[k], 1.0});
         for (int j : telescope)
            if (j != k && unknown[j] >= 0 && mix2[j] > 0) row.push_back({unknown[j], mix2[j]});
         // Each squared residual weighted by the inverse of its variance, 2 v^2 for
         // the variance v the resolutions set now expect of it.
         double expected = 0;
         for (const auto &p : row) expected += p.second * std::pow(Resolution(finder, p.first), 2);
         const double w = 1 / (expected * expected);
         for (const auto &p : row) {
            for (const auto &q : row) fA[size_t(p.first) * fUnknowns + q.first] += w * p.second * q.second;
            const double wp = w * p.second;
            fRow0[k][p.first] += wp, fRow1[k][p.first] += wp * r, fRow2[k][p.first] += wp * r * r;
         }
         fResidualSum[k] += r, fResiduals[k] += 1;
         ++fEntries[unknown[k]];
      }
      ++fTracks;
   }
   if (fTracks < kClassTracks) return;
   fTracks = 0;
   ++fRound;
   if (SolveClasses(finder)) fClassesLearnedAt = record, ++fRoundsDone;
}

bool ResolutionLearner::SolveClasses(TKaTrackFinder &finder)
{
   const int n = fUnknowns;
   std::vector<double> b(n, 0);
   for (size_t k = 0; k < fRow0.size(); ++k) {
      if (fResiduals[k] == 0) continue;
      const double mean = fResidualSum[k] / fResiduals[k];
      for (int u = 0; u < n; ++u) b[u] += fRow2[k][u] - 2 * mean * fRow1[k][u] + mean * mean * fRow0[k][u];
   }
   std::vector<int> planeOf(n);
   double planeVariance = 0; // the planes' own resolutions squared, averaged
   int telescope = 0;
   for (int k = 0; k < int(fUnknownOfPlane.size()); ++k)
      if (fUnknownOfPlane[k] >= 0) {
         for (int e = 0; e < kClasses; ++e) planeOf[fUnknownOfPlane[k] + e] = k;
         planeVariance += std::pow(finder.GetResolution(k), 2), ++telescope;
      }
   planeVariance /= telescope;

   // Pooled over the planes.
   std::vector<double> pooledA(kClasses * kClasses, 0), pooled(kClasses, 0);
   std::vector<long long> pooledEntries(kClasses, 0);
   for (int u = 0; u < n; ++u) {
      pooled[u % kClasses] += b[u];
      pooledEntries[u % kClasses] += fEntries[u];
      for (int v = 0; v < n; ++v) pooledA[(u % kClasses) * kClasses + v % kClasses] += fA[size_t(u) * n + v];
   }
   for (int e = 0; e < kClasses; ++e)
      if (pooledEntries[e] < kMinEntries) {
         // Held at the planes' value.
         const double hold = 1e6 * (pooledA[e * kClasses + e] + 1);
         pooledA[e * kClasses + e] += hold;
         pooled[e] += hold * planeVariance;
      }
   if (!SolveInPlace(pooledA, pooled, kClasses)) return false;

   // Per plane, held weakly to the pooled values, firmly where a plane has
   // too few clusters of a class.
   std::vector<double> a = fA;
   std::vector<double> target(n);
   for (int u = 0; u < n; ++u) {
      const int e = u % kClasses;
      const double planeOwn = std::pow(finder.GetResolution(planeOf[u]), 2);
      target[u] = pooledEntries[e] >= kMinEntries && pooled[e] > 0 ? pooled[e] : planeOwn;
      const double diagonal = a[size_t(u) * n + u];
      const double hold = 1e6 * (diagonal + 1);
      a[size_t(u) * n + u] += hold;
      b[u] += hold * target[u];
   }
   if (!SolveInPlace(a, b, n)) return false;
   for (int u = 0; u < n; ++u)
      finder.SetResolution(planeOf[u], u % kClasses, std::sqrt(b[u] > 0 ? b[u] : target[u]));
   return true;
}

} // namespace norrik
