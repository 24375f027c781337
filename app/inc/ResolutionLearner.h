#ifndef NORRIK_RESOLUTIONLEARNER_H
#define NORRIK_RESOLUTIONLEARNER_H

#include <vector>

class TKaClusterFinder;
class TKaTrackFinder;

namespace norrik {

// The telescope planes' resolutions from the unbiased residuals of the tracks
// through every telescope plane, set into the track finder as the tracks come:
// first one per plane (TKaTrackFinder::SetResolutionsFromResiduals), then in
// kIterations rounds one per plane and error class.
//
// A round fits the squared residuals, mean subtracted per plane, to what they
// are expected to be: the cluster's class variance on its plane plus the
// prediction's, the mix of the class variances of the track's other clusters
// (TKaTrackFinder::UnbiasedResidualMix). Pooled over the planes the class
// variances follow from that alone. Per plane they do up to a shift common to
// a plane's classes where a projection has three planes (their residuals are
// one quantity scaled), so the plane's classes are held weakly to the pooled
// ones: the data decide what they can tell, the pooled values the rest. A
// class with fewer than kMinEntries clusters on a plane takes the pooled value,
// and the plane's own one where the pooled class has too few as well.
class ResolutionLearner {
public:
   static const long long kTracks = 2000;      // for the resolutions per plane
   static const long long kClassTracks = 3000; // for each round per class
   static const int kIterations = 2;
   static const long long kMinEntries = 100;

   // Starts again from this record on (after the positions changed), the
   // class resolutions set back to the planes'.
   void Restart(TKaTrackFinder &finder, long long record);
   // Takes the tracks of the finder's record, their clusters those of clusters.
   void Add(TKaTrackFinder &finder, const TKaClusterFinder &clusters, long long record);
   // The record up to which the resolutions per plane come from; 0: none set.
   long long LearnedAt() const { return fLearnedAt; }
   // The record of the last round per class that set resolutions; 0: none.
   long long ClassesLearnedAt() const { return fClassesLearnedAt; }
   int ClassRounds() const { return fRoundsDone; }

private:
   bool Telescope(TKaTrackFinder &finder, std::vector<int> &planes) const;
   void AddPlanes(TKaTrackFinder &finder, long long record);
   void AddClasses(TKaTrackFinder &finder, const TKaClusterFinder &clusters, long long record);
   bool SolveClasses(TKaTrackFinder &finder);
   // The resolution the finder has now for an unknown.
   double Resolution(const TKaTrackFinder &finder, int unknown) const;

   // per plane
   std::vector<double> fSum, fSum2;
   double fTracks = 0;
   long long fFrom = 1, fLearnedAt = 0, fClassesLearnedAt = 0;
   bool fPlanesDone = false;
   int fRound = 0, fRoundsDone = 0;
   // per class: unknowns (telescope plane, class); normal equations of the
   // squared residuals, their terms kept per measured plane for its mean
   std::vector<int> fUnknownOfPlane; // first unknown of a plane, -1 off the telescope
   int fUnknowns = 0;
   std::vector<double> fA;
   std::vector<std::vector<double>> fRow0, fRow1, fRow2; // per plane: sums of row, row r, row r^2
   std::vector<double> fResidualSum, fResiduals;
   std::vector<long long> fEntries; // clusters of an unknown on its plane
};

} // namespace norrik

#endif
