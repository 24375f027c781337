#ifndef NORRIK_SIMSETUP_H
#define NORRIK_SIMSETUP_H

#include "BeamModel.h"
#include "SimPlane.h"

#include <memory>
#include <string>
#include <vector>

class TKaEvent;

namespace norrik {

struct RawRecord;

// The simulated set-up: the planes of the silicon pad detector, the telescope
// and the ring pad detector, each family's in the order of its detector IDs
// (the order of their values in a record), and the beam through them.
class SimSetup {
public:
   // Null with a message when the set-up cannot be simulated (a telescope
   // that is not a whole number of VA1 chips).
   static std::unique_ptr<SimSetup> Build(TKaEvent &event, const SimPhysics &physics,
                                          const Misalignment &misalignment, std::string &error);
   // False with a message when a setting names a plane or channel the set-up lacks.
   static bool CheckNames(TKaEvent &event, const SimPhysics &physics, std::string &error);
   // Every plane as (family, detector).
   static bool ListPlanes(TKaEvent &event, std::vector<Misalignment::Plane> &planes, std::string &error);

   RunTruth Truth() const;
   // Fills the ADC, TDC, VA1 and RK53 sections of a pedestal or signal record
   // and its truth.
   void Simulate(bool signal, int tracks, SimRandom &random, RawRecord &record, RecordTruth &truth);

private:
   struct Family {
      std::vector<std::unique_ptr<SimPlane>> planes;
      long long channels = 0;
   };
   SimSetup() = default;
   bool Collect(TKaEvent &event, int id, const Response &response, const SimPhysics &physics,
                const Misalignment &misalignment, Family &family, std::string &error);
   void Follow(int track, SimVector point, SimVector direction, SimRandom &random, RecordTruth &truth);

   Family fSarn, fTele, fRK53;
   std::vector<SimPlane *> fAlongBeam; // upstream to downstream
   std::unique_ptr<BeamModel> fBeam;
   std::string fParticle;
   double fMomentum = 0;
};

} // namespace norrik

#endif
