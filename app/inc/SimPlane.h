#ifndef NORRIK_SIMPLANE_H
#define NORRIK_SIMPLANE_H

#include "ChannelReadout.h"
#include "PadLayout.h"
#include "PlanePlacement.h"
#include "SimTruth.h"

#include <vector>

class TKaDetector;

namespace norrik {

// A detector plane as the simulator sees it: its true placement, its pads,
// its readout, the matter it puts in the beam and how often it sees a particle.
class SimPlane {
public:
   SimPlane(int family, TKaDetector &det, const Response &response, const SimPhysics &physics,
            const PlaneOffset &offset);

   int Family() const { return fFamily; }
   int Detector() const { return fDetector; }
   const PlanePlacement &Nominal() const { return fNominal; }
   const PlanePlacement &Placement() const { return fTrue; }
   const PadLayout &Layout() const { return fLayout; }
   const ChannelReadout &Readout() const { return fReadout; }
   double Thickness() const { return fThickness; }
   // The constants of the plane for the truth.
   DetectorTruth Truth() const;

   // Leaves the charge of a particle crossing the plane at hit with the given
   // cosine to the normal; the crossing and its channels go to the record's truth.
   void Deposit(int track, const SimVector &hit, double cosine, SimRandom &random, RecordTruth &truth);
   // The channel values of one record, written to values; clears the charge.
   template <class T>
   void Read(T *values, SimRandom &random, RecordTruth &truth)
   {
      const size_t chips = truth.commonMode.size();
      truth.commonMode.resize(chips + fReadout.Chips());
      fReadout.Read(fCharge.data(), random, values, truth.commonMode.data() + chips);
      for (int channel : fTouched)
         fCharge[channel] = 0;
      fTouched.clear();
   }

private:
   void AddCharge(int channel, double charge, RecordTruth &truth, size_t first);

   int fFamily, fDetector;
   PlanePlacement fNominal, fTrue;
   PadLayout fLayout;
   ChannelReadout fReadout;
   const Response &fResponse;
   double fThickness, fCloud, fCrossTalk, fEfficiency;
   std::vector<double> fPadEfficiency;
   PlaneOffset fOffset;
   std::vector<double> fCharge;
   std::vector<int> fTouched;
   std::vector<PadLayout::Share> fShares;
};

} // namespace norrik

#endif
