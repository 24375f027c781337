#ifndef NORRIK_ANALYSISHISTOGRAMS_H
#define NORRIK_ANALYSISHISTOGRAMS_H

#include <string>

class TH1F;
class TKaClusterFinder;
class TKaTrack;
class TKaTrackFinder;

namespace norrik {

class HistogramList;

// The clusters of one plane: charge, size and count per record, and on a
// strip plane the residual to the tracks.
struct PlaneHistograms {
   TH1F *charge = nullptr, *size = nullptr, *count = nullptr;
   TH1F *residual = nullptr; // strip planes only

   PlaneHistograms(HistogramList &list, int family, int detector, bool strip);
   void FillClusters(const TKaClusterFinder &clusters, int plane);
   void FillResidual(const TKaTrack &track, const TKaTrackFinder &finder, const TKaClusterFinder &clusters, int plane);
   // Empties the residual (the resolutions the tracks are fitted with changed).
   void RestartResidual();
};

// The tracks: chi-square per degree of freedom, slopes and tracks per record.
struct TrackHistograms {
   TH1F *chi2 = nullptr, *slopeX = nullptr, *slopeY = nullptr, *perRecord = nullptr;

   explicit TrackHistograms(HistogramList &list);
   void Fill(const TKaTrack &track);
   // Empties the chi-square (the resolutions the tracks are fitted with changed).
   void RestartChi2();
};

// ", family F detector D", the end of the histograms' titles.
std::string OfDetector(int family, int detector);

} // namespace norrik

#endif
