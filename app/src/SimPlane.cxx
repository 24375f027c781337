/*
 * Turns a particle's crossing of one detector plane into charge on its readout channels, with a
 * record of what truly happened. The constructor lays out the detector's active pads by channel
 * and looks up the efficiencies, charge cloud and cross-talk of this plane. For each hit, Deposit
 * finds the pad struck, draws whether it is seen and with what charge, and spreads that charge
 * through AddCharge, which adds to both the plane's channel sums and the truth record.
 */
#include "SimPlane.h"

#include "TKaDetector.h"
#include "TKaPad.h"
#include "TKaRK53Pad.h"

#include <cmath>

namespace norrik {

namespace {

int ChannelsOf(TKaDetector &det)
{
   return det.GetRawData() ? det.GetNChannels() : 0;
}

void AddPad(PadLayout &layout, TKaPad *pad, int channel)
{
   if (!pad || !pad->IsActive())
      return;
   if (auto *ring = dynamic_cast<TKaRK53Pad *>(pad)) {
      const double rOut = std::hypot(ring->GetCornersX0(), ring->GetCornersY0());
      const double rIn = std::hypot(ring->GetCornersX3(), ring->GetCornersY3());
      const double low = std::atan2(ring->GetCornersY0(), ring->GetCornersX0());
      double high = std::atan2(ring->GetCornersY1(), ring->GetCornersX1());
      const double turn = 8 * std::atan(1.0);
      // Angles from atan2 end at pi, so a sector across the negative x axis has its end below its
      // start: from 3.0 to -3.0 becomes 3.0 to about 3.28.
      while (high < low)
         high += turn;
      if (rOut > rIn && high > low)
         layout.AddSector(channel, rIn, rOut, low, high, pad->GetXcentP(), pad->GetYcentP());
   } else if (pad->GetWidth() > 0 && pad->GetHeight() > 0) {
      layout.AddRectangle(channel, pad->GetXcentP(), pad->GetYcentP(), pad->GetWidth() / 2, pad->GetHeight() / 2);
   }
}

} // namespace

SimPlane::SimPlane(int family, TKaDetector &det, const Response &response, const SimPhysics &physics,
                   const PlaneOffset &offset)
   : fFamily(family), fDetector(det.GetDetID()), fNominal(det), fTrue(fNominal.Moved(offset)),
     fReadout(family, det.GetDetID(), ChannelsOf(det), response, physics), fResponse(response),
     fThickness(physics.thickness.For(family, fDetector)), fCloud(physics.cloud.For(family, fDetector)),
     fCrossTalk(physics.crossTalk.For(family, fDetector)), fEfficiency(physics.efficiency.For(family, fDetector)),
     fOffset(offset)
{
   const int channels = ChannelsOf(det);
   const int low = det.GetHitIDMin();
   for (int i = 0; i < channels; ++i) {
      // Channels count from 0 here while pads are looked up from the detector's lowest hit ID:
      // with a lowest ID of 1, channel 0 is pad 1.
      AddPad(fLayout, det.GetPad(i + low), i);
      auto given = physics.padEfficiency.find({family, fDetector, i});
      fPadEfficiency.push_back(given == physics.padEfficiency.end() ? 1.0 : given->second);
   }
   fLayout.Index();
   fCharge.assign(channels, 0.0);
}

DetectorTruth SimPlane::Truth() const
{
   DetectorTruth t;
   t.family = fFamily;
   t.detector = fDetector;
   t.pedestal = fReadout.Pedestal();
   t.noise = fReadout.Noise();
   t.status = fReadout.Status();
   t.chipChannels = fReadout.ChipChannels();
   t.commonModeWidth = fReadout.ChipWidth();
   t.efficiency = fEfficiency;
   t.padEfficiency = fPadEfficiency;
   t.thickness = fThickness;
   t.offset = fOffset;
   return t;
}

// Charge for a dead channel or one beyond either end is dropped. The search starts at first, the
// crossing's own first share, so repeated charge on a channel merges within a crossing but not
// between crossings.
inline __attribute__((always_inline)) void SimPlane::AddCharge(int channel, double charge, RecordTruth &truth, size_t first)
{
   if (channel < 0 || channel >= static_cast<int>(fCharge.size()) || fReadout.Dead(channel) || charge <= 0)
      return;
   // Only positive charge gets this far, so a sum of zero means the channel is not yet listed.
   if (fCharge[channel] == 0)
      fTouched.push_back(channel);
   fCharge[channel] += charge;
   for (size_t i = first; i < truth.shares.size(); ++i)
      if (truth.shares[i].channel == channel) {
         truth.shares[i].charge += charge;
         return;
      }
   truth.shares.push_back({channel, charge});
}

void SimPlane::Deposit(int track, const SimVector &hit, double cosine, SimRandom &random, RecordTruth &truth)
{
   CrossingTruth crossing{track, fFamily, fDetector, -1, 0, 0, hit.x, hit.y, hit.z, 0, false,
                          static_cast<int>(truth.shares.size()), 0};
   fTrue.Local(hit, crossing.u, crossing.v);
   const PadLayout::Point point = fLayout.At(crossing.u, crossing.v);
   const int struck = crossing.pad = fLayout.ChannelAt(point);
   // A random number is drawn only when the efficiency is below 1, so the setting also changes the
   // sequence later draws see.
   bool detected = struck >= 0 && (fEfficiency >= 1 || random.Uniform() < fEfficiency);
   if (detected) {
      // The path through the plane grows as the track tilts: a cosine of 0.5 doubles the charge.
      const double charge = random.Landau(fResponse.peak, fResponse.width) / std::fabs(cosine);
      detected = fPadEfficiency[struck] >= 1 || random.Uniform() < fPadEfficiency[struck];
      if (detected) {
         crossing.charge = charge;
         fShares.clear();
         fLayout.Shares(point, fCloud, fShares);
         const size_t first = truth.shares.size();
         for (const PadLayout::Share &share : fShares) {
            const double q = charge * share.fraction;
            // With q 100 and cross-talk 0.1, 80 stays and 10 goes to each neighbour by channel
            // number.
            AddCharge(share.channel, q * (1 - 2 * fCrossTalk), truth, first);
            if (fCrossTalk > 0) {
               AddCharge(share.channel - 1, q * fCrossTalk, truth, first);
               AddCharge(share.channel + 1, q * fCrossTalk, truth, first);
            }
         }
      }
   }
   crossing.detected = detected;
   // Undetected crossings are recorded too, with zero charge and no shares.
   crossing.shares = static_cast<int>(truth.shares.size()) - crossing.firstShare;
   truth.crossings.push_back(crossing);
}

} // namespace norrik
