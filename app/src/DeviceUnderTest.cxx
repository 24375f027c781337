/*
 * Measures how often a detector plane has a cluster where a track predicts one. The constructor
 * books the histograms, Match runs once per track and fills tracks and matches under the predicted
 * position, and Finish, called after the last track, divides the two and fits the charge peak. The
 * pad layout built from the detector's geometry turns a predicted point into a channel, and that
 * channel number is the common index of the calibration, the histograms and the result.
 */
#include "DeviceUnderTest.h"

#include "AnalysisHistograms.h"
#include "ChannelRange.h"
#include "HistogramList.h"

#include "TH1D.h"
#include "TH1F.h"
#include "TH2F.h"
#include "TKaCluster.h"
#include "TKaClusterFinder.h"
#include "TKaDetCalib.h"
#include "TKaDetector.h"
#include "TKaPad.h"
#include "TKaRK53Pad.h"
#include "TKaTrackFinder.h"

#include <algorithm>
#include <cmath>

namespace norrik {

namespace {

// Binomial error of m of n, never below that of one more or one less.
double BinomialError(double m, double n)
{
   // With m = n = 100 the usual term e * (1 - e) is 0, so 1 / n takes over and the error is
   // sqrt(0.01 / 100) = 0.01 instead of zero. n must not be zero; both callers check that first.
   const double e = m / n;
   return std::sqrt(std::max(e * (1 - e), 1.0 / n) / n);
}

// The largest cluster charge that no channel at the end of its range can have
// cut short: a channel clips at its raw full scale (ClippingRaw), less its
// pedestal and a common mode of up to three spreads.
double UnclippedCharge(const TKaDetCalib &calib)
{
   const double fullScale = ClippingRaw(calib.GetFamID());
   // Zero means no known full scale, so no charge is excluded. The same infinite limit results
   // when no channel is good.
   if (fullScale == 0) return HUGE_VAL;
   double lowest = HUGE_VAL;
   for (int i = 0; i < calib.GetNChannels(); ++i)
      if (calib.IsGood(i))
         lowest = std::min(lowest, fullScale - calib.GetPedestal(i) - 3 * calib.GetCMSpread(calib.GetChip(i)));
   return lowest;
}

} // namespace

double DeviceEfficiency::Error() const
{
   return predicted > 0 ? BinomialError(double(matched), double(predicted)) : 0.0;
}

PadLayout DeviceLayout(TKaDetector &det)
{
   PadLayout layout;
   const int low = det.GetHitIDMin();
   for (int i = 0; i < det.GetNChannels(); ++i) {
      // Pad IDs start at the detector's lowest hit ID while channels start at 0; the layout stores
      // the channel i, which is what ChannelAt gives back to Match.
      TKaPad *pad = det.GetPad(i + low);
      if (!pad || !pad->IsActive()) continue;
      if (auto *ring = dynamic_cast<TKaRK53Pad *>(pad)) {
         const double rOut = std::hypot(ring->GetCornersX0(), ring->GetCornersY0());
         const double rIn = std::hypot(ring->GetCornersX3(), ring->GetCornersY3());
         const double lo = std::atan2(ring->GetCornersY0(), ring->GetCornersX0());
         // atan2 jumps from pi to -pi, so a sector across that line would end before it starts.
         // From 170 to -170 degrees, hi becomes 190 after one full turn (8 * atan(1) is two pi).
         double hi = std::atan2(ring->GetCornersY1(), ring->GetCornersX1());
         while (hi < lo) hi += 8 * std::atan(1.0);
         if (rOut > rIn) layout.AddSector(i, rIn, rOut, lo, hi, pad->GetXcentP(), pad->GetYcentP());
      } else if (pad->GetWidth() > 0 && pad->GetHeight() > 0) {
         layout.AddRectangle(i, pad->GetXcentP(), pad->GetYcentP(), pad->GetWidth() / 2, pad->GetHeight() / 2);
      }
   }
   layout.Index();
   return layout;
}

DeviceUnderTest::DeviceUnderTest(int plane, TKaDetector &detector, TKaDetCalib &calib,
                                 const PlaneHistograms &clusters, HistogramList &list)
   : fPlane(plane), fCalib(&calib), fLayout(DeviceLayout(detector)), fCharge(clusters.charge)
{
   fResult.family = calib.GetFamID();
   fResult.detector = calib.GetDetID();
   const std::string id = std::to_string(fResult.family) + "_" + std::to_string(fResult.detector);
   const std::string of = OfDetector(fResult.family, fResult.detector);
   const int n = calib.GetNChannels();
   // Bins are centred on the channel numbers: channel 0 fills bin 1, which is why Finish takes b -
   // 1 as the channel.
   fPredicted = list.Book("predicted_" + id, "Tracks at each pad" + of + ";channel;tracks", n, -0.5, n - 0.5);
   fMatched = list.Book("matched_" + id, "Tracks with a cluster at each pad" + of + ";channel;tracks", n, -0.5, n - 0.5);
   fEfficiency = list.Book("efficiency_" + id, "Efficiency per pad" + of + ";channel;efficiency", n, -0.5, n - 0.5);
   fResidualU = list.Book("residual_u_" + id, "Residual along u" + of + ";cluster - track [mm];tracks", 200, -5, 5);
   fResidualV = list.Book("residual_v_" + id, "Residual along v" + of + ";cluster - track [mm];tracks", 200, -5, 5);
   // Made in this order, written in the order added.
   fMap = new TH2F(("map_tracks_" + id).c_str(), ("Tracks" + of + ";u [mm];v [mm]").c_str(), 100, -50, 50, 100, -50, 50);
   fMapMatched = new TH2F(("map_matched_" + id).c_str(), ("Efficiency map" + of + ";u [mm];v [mm]").c_str(), 100, -50,
                          50, 100, -50, 50);
   fMapEfficiency = new TH2F(("map_efficiency_" + id).c_str(), ("Efficiency" + of + ";u [mm];v [mm]").c_str(), 100, -50,
                             50, 100, -50, 50);
   fPadCharge = new TH2F(("pad_charge_" + id).c_str(),
                         ("Charge of the matched cluster per pad" + of + ";channel;charge [ADC counts]").c_str(), n, -0.5,
                         n - 0.5, 200, 0, 400);
   fMapEfficiency->SetStats(kFALSE);
   list.Add(fPadCharge);
   list.Add(fMapEfficiency);
   list.Add(fMap);
   list.Add(fMapMatched);
}

void DeviceUnderTest::Match(const TKaTrack &track, const TKaTrackFinder &finder, const TKaClusterFinder &clusters,
                            double window)
{
   double u, v, eu, ev, z;
   finder.Predict(track, fPlane, u, v, eu, ev, z);
   const int pad = fLayout.ChannelAt(u, v);
   // Tracks that miss the active pads or point at a bad channel leave here, before anything is
   // filled, so they do not lower the efficiency.
   if (pad < 0 || !fCalib->IsGood(pad)) return;
   fPredicted->Fill(pad);
   fMap->Fill(u, v);
   const TKaCluster *best = nullptr;
   // Starting at the window makes one comparison do both jobs: a cluster counts only within the
   // window and only if none before it was nearer. With a window of 2 mm and clusters at 1.5 and
   // 0.8 mm, the second wins; at equal distances the later one does.
   double nearest = window;
   for (int i = 0; i < clusters.GetNClusters(fPlane); ++i) {
      const TKaCluster *c = clusters.GetCluster(fPlane, i);
      const double dist = std::hypot(c->GetU() - u, c->GetV() - v);
      if (dist <= nearest) nearest = dist, best = c;
   }
   if (!best) return;
   // Filled at the predicted pad even if the cluster lies on its neighbour. Matches in a bin
   // therefore cannot exceed its tracks, and BinomialError gets an efficiency of at most 1.
   fMatched->Fill(pad);
   fPadCharge->Fill(pad, best->GetCharge());
   fMapMatched->Fill(u, v);
   fResidualU->Fill(best->GetU() - u);
   fResidualV->Fill(best->GetV() - v);
}

void DeviceUnderTest::Finish(HistogramList &list)
{
   fResult.pads.clear();
   for (int b = 1; b <= fPredicted->GetNbinsX(); ++b) {
      const double n = fPredicted->GetBinContent(b), m = fMatched->GetBinContent(b);
      // Pads without a predicted track get no entry in the result, which also avoids dividing by
      // zero.
      if (n <= 0) continue;
      DeviceEfficiency::Pad pad;
      pad.channel = b - 1;
      pad.predicted = (long long)n;
      pad.matched = (long long)m;
      pad.efficiency = m / n;
      pad.error = BinomialError(m, n);
      fEfficiency->SetBinContent(b, pad.efficiency);
      fEfficiency->SetBinError(b, pad.error);
      fResult.pads.push_back(pad);
   }
   DeviceEfficiency::Map &map = fResult.map;
   map.nu = fMap->GetNbinsX(), map.nv = fMap->GetNbinsY();
   map.uLow = fMap->GetXaxis()->GetXmin(), map.uHigh = fMap->GetXaxis()->GetXmax();
   map.vLow = fMap->GetYaxis()->GetXmin(), map.vHigh = fMap->GetYaxis()->GetXmax();
   // Flat arrays with v running fastest: with 100 bins in v, bin (2, 3) is stored at 1 * 100 + 2 =
   // 102. Underflow and overflow bins are not copied, so tracks beyond the histogram's edges are
   // missing from the map but still count in the totals below.
   map.tracks.assign(size_t(map.nu) * map.nv, 0);
   map.matched.assign(size_t(map.nu) * map.nv, 0);
   for (int bx = 1; bx <= map.nu; ++bx)
      for (int by = 1; by <= map.nv; ++by) {
         const double n = fMap->GetBinContent(bx, by), m = fMapMatched->GetBinContent(bx, by);
         map.tracks[size_t(bx - 1) * map.nv + by - 1] = n;
         map.matched[size_t(bx - 1) * map.nv + by - 1] = m;
         if (n > 0) fMapEfficiency->SetBinContent(bx, by, m / n);
      }
   fResult.predicted = (long long)fPredicted->GetEntries();
   fResult.matched = (long long)fMatched->GetEntries();
   // The limit keeps clusters that a clipped channel may have cut short from shaping the fitted
   // peak.
   fResult.charge = FitLandauPeak(*fCharge, UnclippedCharge(*fCalib));
   if (!fResult.charge.ok) return;
   const std::string id = std::to_string(fResult.family) + "_" + std::to_string(fResult.detector);
   auto *mpv = new TH1D(("charge_mpv_" + id).c_str(),
                        ("Most probable cluster charge of device " + std::to_string(fResult.family) + ":" +
                         std::to_string(fResult.detector) + " (Landau fit);;charge [ADC counts]").c_str(),
                        1, 0, 1);
   mpv->SetBinContent(1, fResult.charge.mode);
   mpv->SetBinError(1, fResult.charge.error);
   mpv->SetEntries(1);
   list.Add(mpv);
}

} // namespace norrik
