/*
 * Turns the detectors of an event into simulated planes and fills raw records from them. Build
 * comes first: it makes the planes family by family, derives the beam from their nominal pads and
 * sorts them along it. Simulate then sends each track through the planes in beam order, leaving
 * deposits, and reads the planes out in family order into the sections of the record. Tracks and
 * readout draw from the same random source, so the order of these steps affects the values.
 */
#include "SimSetup.h"

#include "RawFile.h"

#include "TKaDetFamily.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaPad.h"
#include "TKaRK53Fam.h"
#include "TKaSarnFamily.h"
#include "TKaTeleFamily.h"

#include <algorithm>
#include <cmath>

namespace norrik {

namespace {

const Response kADC = {500, 40, 3.0, 150, 15, 4095, 0};
const Response kVA1 = {40, 8, 2.0, 60, 6, 255, static_cast<int>(RawRecord::kChannelsPerVA1)};
const Response kRK53 = {30, 6, 1.5, 45, 5, 255, 64};
const int kTDCChannels = 12;

std::string PlaneName(int family, int detector)
{
   return std::to_string(family) + ":" + std::to_string(detector);
}

} // namespace

bool SimSetup::CheckNames(TKaEvent &event, const SimPhysics &physics, std::string &error)
{
   std::vector<Misalignment::Plane> planes;
   if (!ListPlanes(event, planes, error))
      return false;
   // Runs parallel to planes. A detector without raw data counts as 0 channels, so any channel
   // number from 0 up is refused on it.
   std::vector<int> channels;
   for (const auto &p : planes) {
      TKaDetector *det = event.GetFamily(p.first)->GetDetector(p.second);
      channels.push_back(det->GetRawData() ? det->GetNChannels() : 0);
   }
   auto plane = [&](int family, int detector) {
      return std::find(planes.begin(), planes.end(), Misalignment::Plane{family, detector}) - planes.begin();
   };
   for (const PlaneSetting *setting :
        {&physics.thickness, &physics.cloud, &physics.crossTalk, &physics.commonMode, &physics.efficiency})
      for (const auto &named : setting->NamedPlanes())
         if (plane(named.first, named.second) == static_cast<long>(planes.size())) {
            error = "the set-up has no plane " + PlaneName(named.first, named.second);
            return false;
         }
   for (const auto *list : {&physics.dead, &physics.noisy, &physics.padEfficiency})
      for (const auto &entry : *list) {
         const ChannelKey &key = entry.first;
         const long p = plane(key.family, key.detector);
         // The missing plane is tested first, because channels[p] would then lie past the end.
         // With 128 channels, 127 passes and 128 is refused.
         if (p == static_cast<long>(planes.size()) || key.channel >= channels[p]) {
            error = "the set-up has no channel " + PlaneName(key.family, key.detector) + ":" +
                    std::to_string(key.channel);
            return false;
         }
      }
   return true;
}

// Appends the planes in family order, with detector ids counted from 1. A family the event lacks
// adds nothing and is no error, but a gap in the ids is. Build needs this check to pass before
// Collect, which uses each detector without testing it for null.
bool SimSetup::ListPlanes(TKaEvent &event, std::vector<Misalignment::Plane> &planes, std::string &error)
{
   for (int id : {TKaSarnFamily::kFamID, TKaTeleFamily::kFamID, TKaRK53Family::kFamID}) {
      TKaDetFamily *family = event.GetFamily(id);
      const int n = family ? family->GetNDetectors() : 0;
      for (int detID = 1; detID <= n; ++detID) {
         if (!family->GetDetector(detID)) {
            error = "family " + std::to_string(id) + " has no detector " + std::to_string(detID) + " of 1 to " +
                    std::to_string(n);
            return false;
         }
         planes.push_back({id, detID});
      }
   }
   return true;
}

bool SimSetup::Collect(TKaEvent &event, int id, const Response &response, const SimPhysics &physics,
                       const Misalignment &misalignment, Family &family, std::string &)
{
   TKaDetFamily *source = event.GetFamily(id);
   const int n = source ? source->GetNDetectors() : 0;
   for (int detID = 1; detID <= n; ++detID) {
      TKaDetector *det = source->GetDetector(detID);
      family.planes.push_back(
         std::make_unique<SimPlane>(id, *det, response, physics, misalignment.For(id, detID)));
      // This total later sizes the family's section of the record, so it must count the same
      // channels that the readout steps over.
      family.channels += family.planes.back()->Readout().Channels();
   }
   return true;
}

std::unique_ptr<SimSetup> SimSetup::Build(TKaEvent &event, const SimPhysics &physics,
                                          const Misalignment &misalignment, std::string &error)
{
   std::vector<Misalignment::Plane> planes;
   if (!ListPlanes(event, planes, error))
      return nullptr;
   std::unique_ptr<SimSetup> setup(new SimSetup);
   if (!setup->Collect(event, TKaSarnFamily::kFamID, kADC, physics, misalignment, setup->fSarn, error) ||
       !setup->Collect(event, TKaTeleFamily::kFamID, kVA1, physics, misalignment, setup->fTele, error) ||
       !setup->Collect(event, TKaRK53Family::kFamID, kRK53, physics, misalignment, setup->fRK53, error))
      return nullptr;
   // With 128 channels to a chip, 384 passes as three chips, while 400 leaves a remainder of 16
   // and is refused.
   if (setup->fTele.channels % RawRecord::kChannelsPerVA1 != 0) {
      error = "the telescope has " + std::to_string(setup->fTele.channels) +
              " channels, not a whole number of VA1 chips of 128";
      return nullptr;
   }
   std::vector<SimVector> normals, targets, all;
   // The families own the planes; fAlongBeam only borrows pointers to them. The beam is aimed with
   // the nominal geometry, whereas the sorting below and the tracking use Placement().
   for (Family *family : {&setup->fSarn, &setup->fTele, &setup->fRK53})
      for (auto &plane : family->planes) {
         setup->fAlongBeam.push_back(plane.get());
         normals.push_back(plane->Nominal().Normal());
         for (const PadLayout::Pad &pad : plane->Layout().Pads()) {
            const SimVector centre = plane->Nominal().Space(pad.centreA, pad.centreB);
            all.push_back(centre);
            if (family == &setup->fSarn)
               targets.push_back(centre);
         }
      }
   // Without pads in the first family the beam is aimed at the pads of all families. A spot of -1
   // stands for one that was not given.
   setup->fBeam = std::make_unique<BeamModel>(normals, targets.empty() ? all : targets,
                                              physics.spotGiven ? physics.spot : -1, physics.divergence,
                                              physics.momentum, physics.Mass());
   const SimVector axis = setup->fBeam->Axis(), centre = setup->fBeam->Centre();
   // Orders planes by the distance of their centres along the axis, so -5 comes before 20. Follow
   // relies on this, as scattering in one plane changes the direction towards the next. Ties keep
   // family order.
   std::stable_sort(setup->fAlongBeam.begin(), setup->fAlongBeam.end(), [&](SimPlane *a, SimPlane *b) {
      return (a->Placement().Centre() - centre).Dot(axis) < (b->Placement().Centre() - centre).Dot(axis);
   });
   setup->fParticle = physics.particle;
   setup->fMomentum = physics.momentum;
   return setup;
}

RunTruth SimSetup::Truth() const
{
   RunTruth truth;
   truth.particle = fParticle;
   truth.momentum = fMomentum;
   for (const Family *family : {&fSarn, &fTele, &fRK53})
      for (const auto &plane : family->planes)
         truth.detectors.push_back(plane->Truth());
   return truth;
}

void SimSetup::Follow(int track, SimVector point, SimVector direction, SimRandom &random, RecordTruth &truth)
{
   // The slopes are stored before any scattering: direction (0.1, 0, 2) gives 0.05 and 0. A
   // direction with z of 0 gets slopes of 0 instead of a division by zero.
   truth.tracks.push_back({point.x, point.y, point.z, direction.z != 0 ? direction.x / direction.z : 0,
                           direction.z != 0 ? direction.y / direction.z : 0});
   for (SimPlane *plane : fAlongBeam) {
      SimVector hit;
      double cosine;
      if (!plane->Placement().Intersect(point, direction, hit, cosine))
         continue;
      plane->Deposit(track, hit, cosine, random, truth);
      // A slanted track crosses more material: at a cosine of 0.5 or -0.5 the path is twice the
      // thickness.
      const double width = fBeam->ScatteringWidth(plane->Thickness() / std::fabs(cosine));
      if (width > 0)
         fBeam->Scatter(direction, width, random);
      // The next leg starts here with the scattered direction. A plane that was missed leaves both
      // unchanged.
      point = hit;
   }
}

void SimSetup::Simulate(bool signal, int tracks, SimRandom &random, RawRecord &record, RecordTruth &truth)
{
   for (int t = 0; signal && t < tracks; ++t) {
      SimVector point, direction;
      fBeam->Track(random, point, direction);
      Follow(t, point, direction, random, truth);
   }
   // The sections keep their sizes from record to record: no clearing, no zero filling.
   record.adc.resize(fSarn.channels);
   record.tdc.resize(kTDCChannels);
   record.va1.resize(fTele.channels);
   record.rk53.resize(fRK53.channels);
   // values is a copy that moves on by each plane's channels: after a plane of 64, the next writes
   // from index 64.
   auto read = [&](Family &family, auto *values) {
      for (auto &plane : family.planes) {
         plane->Read(values, random, truth);
         values += plane->Readout().Channels();
      }
   };
   read(fSarn, record.adc.data());
   for (int c = 0; c < kTDCChannels; ++c) {
      // A Gauss value of 2 gives 1550. Without a signal the value is 4095 and no random number is
      // drawn.
      const double tdc = signal ? std::round(1500 + 25 * random.Gauss()) : 4095;
      record.tdc[c] = static_cast<std::uint16_t>(tdc < 0 ? 0 : tdc > 4095 ? 4095 : tdc);
   }
   read(fTele, record.va1.data());
   read(fRK53, record.rk53.data());
}

} // namespace norrik
