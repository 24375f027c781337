#ifndef NORRIK_RESOLUTIONLEARNER_H
#define NORRIK_RESOLUTIONLEARNER_H

#include <vector>

class TKaTrackFinder;

namespace norrik {

// The telescope planes' resolutions from the unbiased residuals of the tracks
// through every telescope plane, set into the track finder once enough tracks
// are in.
class ResolutionLearner {
public:
   static const long long kTracks = 2000;

   // Starts again from this record on (after the positions changed).
   void Restart(long long record);
   // Takes the tracks of the finder's record.
   void Add(TKaTrackFinder &finder, long long record);
   // The record up to which the resolutions set come from; 0: none set.
   long long LearnedAt() const { return fLearnedAt; }

private:
   std::vector<double> fSum, fSum2;
   double fTracks = 0;
   long long fFrom = 1, fLearnedAt = 0;
   bool fDone = false;
};

} // namespace norrik

#endif
