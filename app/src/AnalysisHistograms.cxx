/*
 * Books the cluster, residual and track histograms of an analysis in a shared HistogramList and
 * fills them from the finders' results for the current record. The number of tracks per record is
 * only booked here; the caller fills it. The restart methods empty the histograms that depend on
 * the resolutions, so that filling can begin again.
 */
#include "AnalysisHistograms.h"

#include "HistogramList.h"

#include "TH1F.h"
#include "TKaCluster.h"
#include "TKaClusterFinder.h"
#include "TKaTrack.h"
#include "TKaTrackFinder.h"

namespace norrik {

std::string OfDetector(int family, int detector)
{
   return ", family " + std::to_string(family) + " detector " + std::to_string(detector);
}

PlaneHistograms::PlaneHistograms(HistogramList &list, int family, int detector, bool strip)
{
   const std::string id = std::to_string(family) + "_" + std::to_string(detector);
   const std::string of = OfDetector(family, detector);
   charge = list.Book("charge_" + id, "Cluster charge" + of + ";charge [ADC counts];clusters", 200, 0, 400);
   size = list.Book("size_" + id, "Cluster size" + of + ";channels;clusters", 10, 0.5, 10.5);
   // Bins are one wide and centred on whole numbers: 3 clusters fall in 2.5 to 3.5, and 20 or more
   // go to the overflow.
   count = list.Book("nclusters_" + id, "Clusters per record" + of + ";clusters;records", 20, -0.5, 19.5);
   if (strip)
      residual = list.Book("residual_" + id, "Track residual" + of + ";measured - track [mm];clusters", 200, -0.1, 0.1);
}

void PlaneHistograms::FillClusters(const TKaClusterFinder &clusters, int plane)
{
   count->Fill(clusters.GetNClusters(plane));
   for (int i = 0; i < clusters.GetNClusters(plane); ++i) {
      charge->Fill(clusters.GetCluster(plane, i)->GetCharge());
      size->Fill(clusters.GetCluster(plane, i)->GetSize());
   }
}

void PlaneHistograms::FillResidual(const TKaTrack &track, const TKaTrackFinder &finder,
                                   const TKaClusterFinder &clusters, int plane)
{
   // A track without a cluster on this plane adds nothing, nor does a plane without a residual
   // histogram.
   const TKaCluster *c = clusters.GetCluster(plane, track.GetCluster(plane));
   if (!c || !residual) return;
   double u, v, eu, ev, z;
   finder.Predict(track, plane, u, v, eu, ev, z);
   residual->Fill(c->GetMeasured() - (clusters.MeasuresV(plane) ? v : u));
}

void PlaneHistograms::RestartResidual()
{
   if (residual) residual->Reset();
}

TrackHistograms::TrackHistograms(HistogramList &list)
{
   chi2 = list.Book("chi2ndf", "Track #chi^{2}/ndf;#chi^{2}/ndf;tracks", 100, 0, 10);
   slopeX = list.Book("slope_x", "Track slope dx/dz;dx/dz [mrad];tracks", 100, -10, 10);
   slopeY = list.Book("slope_y", "Track slope dy/dz;dy/dz [mrad];tracks", 100, -10, 10);
   perRecord = list.Book("ntracks", "Tracks per record;tracks;records", 10, -0.5, 9.5);
}

void TrackHistograms::Fill(const TKaTrack &track)
{
   // Chi-square per degree of freedom is undefined at ndf 0; such a track still enters the slopes.
   if (track.GetNdf() > 0) chi2->Fill(track.GetChi2Ndf());
   // To mrad: a slope of 0.002 is filled as 2, and the axis ends at 0.01 either way.
   slopeX->Fill(1000 * track.GetTx());
   slopeY->Fill(1000 * track.GetTy());
}

void TrackHistograms::RestartChi2() { chi2->Reset(); }

} // namespace norrik
