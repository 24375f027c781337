#ifndef NORRIK_SIMSETTINGS_H
#define NORRIK_SIMSETTINGS_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace norrik {

// Families by number or short name: 5 or "sarn" (silicon pad detector), 7 or
// "tele" (telescope), 12 or "rk53" (ring pad detector). -1 for any other text.
int FamilyOfName(const std::string &name);
const char *FamilyName(int family);

// A setting for every plane, overridden per family and per plane:
// "0.05", "tele=0.05", "0.99,tele:2=0.9,rk53=1".
class PlaneSetting {
public:
   explicit PlaneSetting(double all = 0) : fAll(all) {}
   PlaneSetting &Family(int family, double value)
   {
      fFamily[family] = value;
      return *this;
   }
   // False with a message naming the bad part.
   bool Parse(const std::string &text, std::string &error);
   double For(int family, int detector) const;
   // Every value given, for range checks; the planes named, to check that they exist.
   std::vector<double> Values() const;
   std::vector<std::pair<int, int>> NamedPlanes() const;

private:
   double fAll;
   std::map<int, double> fFamily;
   std::map<std::pair<int, int>, double> fPlane;
};

// Channels named as FAMILY:DETECTOR:CHANNEL, with a value where the setting
// has one ("7:1:12,sarn:1:3" or "12:1:40=0.5").
struct ChannelKey {
   int family, detector, channel;
   bool operator<(const ChannelKey &o) const
   {
      return family != o.family ? family < o.family : detector != o.detector ? detector < o.detector : channel < o.channel;
   }
};
bool ParseChannelList(const std::string &text, bool withValues, std::map<ChannelKey, double> &out,
                      std::string &error);

// The physics of a simulated run. Defaults and where they come from:
// - 120 GeV pions, the hadron beam of the SPS test-beam lines, whose
//   scattering in the set-up is negligible;
// - thickness 300 um of silicon = 0.3 / 93.7 X0 (X0 of silicon 9.37 cm);
// - charge cloud 5 um: the diffusion of the carriers drifting through
//   300 um at 100 V (d * sqrt(kT / qV) for charge made uniformly in depth);
// - cross-talk 5 % to each neighbouring telescope strip, none on pads;
// - noise spread 10 % between the channels of a detector;
// - common mode per chip of half the family's noise;
// - no dead or noisy channels, full efficiency, perfect alignment.
struct SimPhysics {
   std::string particle = "pion";
   double momentum = 120;    // GeV
   double spot = 0;          // mm, beam spot width in each transverse direction
   bool spotGiven = false;   // else half the spread of the silicon pads
   double divergence = 2;    // mrad, per transverse direction
   PlaneSetting thickness{0.3 / 93.7}; // radiation lengths
   PlaneSetting cloud{0.005};          // mm, width of the charge cloud
   PlaneSetting crossTalk = PlaneSetting(0).Family(7, 0.05); // fraction to each next strip
   double noiseSpread = 0.1;                                 // relative spread of the channels' noise
   PlaneSetting commonMode = PlaneSetting(0).Family(5, 1.5).Family(7, 1.0).Family(12, 0.75); // counts
   double deadRate = 0, noisyRate = 0;
   double noisyFactor = 5; // noise of a noisy channel in units of its own
   std::map<ChannelKey, double> dead, noisy;
   PlaneSetting efficiency{1};
   std::map<ChannelKey, double> padEfficiency;
   std::string misalignmentFile;
   double shiftWidth = 0;    // mm, along each plane axis
   double rotationWidth = 0; // mrad, about the beam
   std::uint64_t misalignmentSeed = 1;

   // False with a message for a setting that makes no sense on its own.
   bool Check(std::string &error) const;
   // The mass of the particle in GeV, or a negative number for an unknown one.
   double Mass() const;
};

} // namespace norrik

#endif
