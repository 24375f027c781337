#ifndef NORRIK_RESOLUTIONLEARNER_H
#define NORRIK_RESOLUTIONLEARNER_H

#include <vector>

class TKaClusterFinder;
class TKaTrackFinder;

namespace norrik {

// The telescope planes' resolutions from the unbiased residuals of the tracks
// through every telescope plane, set into the track finder once enough tracks
// are in: per error class of clusters, shared by the planes of one pitch, a
// variance and a term that goes with 1 / (S/N)^2, when the residuals give them
// all; else one resolution per plane.
class ResolutionLearner {
public:
   static const long long kTracks = 2000;
   // The classes again from all tracks once there are this many.
   static const long long kClassTracks = 10000;
   // Clusters of a class on those tracks (planes of one pitch together) for
   // it to have a resolution of its own; the others take the planes' mean.
   static const int kClassClusters = 50;

   // Starts again from this record on (after the positions changed).
   void Restart(long long record);
   // Takes the tracks of the finder's record.
   void Add(const TKaClusterFinder &clusters, TKaTrackFinder &finder, long long record);
   // The record up to which the resolutions set come from; 0: none set.
   long long LearnedAt() const { return fLearnedAt; }
   // Whether they were set per class.
   bool ByClass() const { return fByClass; }
   // Then per pitch of telescope planes the root mean square error of each
   // class's clusters on the learning tracks (mm, by TKaTrackFinder error
   // class; 0 for a class too rare to have its own).
   struct ClassErrors {
      double pitch;
      std::vector<double> rms;
   };
   const std::vector<ClassErrors> &GetClassErrors() const { return fClassErrors; }

private:
   // An unbiased residual and what its expected square is made of: per
   // cluster the (pitch group, class) it is of, the square of its weight in
   // the residual and its 1 / (S/N)^2.
   struct Term {
      int unknown;
      double weight2, inverseSN2;
   };
   struct Residual {
      int plane;
      double r;
      std::vector<Term> terms;
   };
   bool SetByClass(TKaTrackFinder &finder);

   std::vector<double> fSum, fSum2;
   std::vector<int> fGroup;          // pitch group of each plane, -1 for none
   std::vector<double> fPitches;     // of each group
   std::vector<ClassErrors> fClassErrors;
   std::vector<long long> fClusters; // per unknown
   std::vector<Residual> fResiduals;
   double fTracks = 0;
   long long fFrom = 1, fLearnedAt = 0;
   bool fDone = false, fByClass = false;
};

} // namespace norrik

#endif
