#include "ResolutionLearner.h"

#include "TKaTrack.h"
#include "TKaTrackFinder.h"

#include <cmath>

namespace norrik {

void ResolutionLearner::Restart(long long record)
{
   fDone = false;
   fTracks = 0;
   fFrom = record;
}

void ResolutionLearner::Add(TKaTrackFinder &finder, long long record)
{
   if (fDone || record < fFrom) return;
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
   fDone = true;
   if (finder.SetResolutionsFromResiduals(variance.data())) fLearnedAt = record;
}

} // namespace norrik
