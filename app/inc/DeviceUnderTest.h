#ifndef NORRIK_DEVICEUNDERTEST_H
#define NORRIK_DEVICEUNDERTEST_H

#include "AnalysisJob.h"
#include "PadLayout.h"

class TH1F;
class TH2F;
class TKaClusterFinder;
class TKaDetCalib;
class TKaDetector;
class TKaTrack;
class TKaTrackFinder;

namespace norrik {

class HistogramList;
struct PlaneHistograms;

// A pad detector measured with the telescope's tracks: the pad each track
// points at, the nearest cluster within a window matched to it, and from
// those the efficiency per pad and on the device's axes, the residuals and the
// charge of the matched clusters.
class DeviceUnderTest {
public:
   DeviceUnderTest(int plane, TKaDetector &detector, TKaDetCalib &calib, const PlaneHistograms &clusters,
                   HistogramList &list);

   int GetPlane() const { return fPlane; }
   // Counts a track pointing at a good pad and matches it to a cluster.
   void Match(const TKaTrack &track, const TKaTrackFinder &finder, const TKaClusterFinder &clusters, double window);
   // Efficiencies and the charge fit, once every track is in; a histogram of
   // the fitted most probable charge goes into the list.
   void Finish(HistogramList &list);
   const DeviceEfficiency &Result() const { return fResult; }
   TH2F *EfficiencyMap() const { return fMapEfficiency; }
   TH1F *ResidualU() const { return fResidualU; }

private:
   int fPlane;
   TKaDetCalib *fCalib;
   PadLayout fLayout;
   TH1F *fCharge;
   TH1F *fPredicted, *fMatched, *fEfficiency, *fResidualU, *fResidualV;
   TH2F *fMap, *fMapMatched, *fMapEfficiency, *fPadCharge;
   DeviceEfficiency fResult;
};

// The active pads of a detector on its own axes.
PadLayout DeviceLayout(TKaDetector &detector);

} // namespace norrik

#endif
