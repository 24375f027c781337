#ifndef NORRIK_CHANNELREADOUT_H
#define NORRIK_CHANNELREADOUT_H

#include "SimRandom.h"
#include "SimSettings.h"

#include <cstdint>
#include <vector>

namespace norrik {

// How the readout of a family answers, in counts: pedestal levels, noise and
// the charge of a minimum ionising particle at normal incidence; values are
// clamped to 0 .. maximum.
struct Response {
   double pedestal;
   double pedestalSpread;
   double noise;
   double peak;
   double width;
   double maximum;
   int chipChannels; // channels per readout chip sharing one common mode; 0: the whole detector
};

enum ChannelStatus { kGoodChannel = 0, kDeadChannel = 1, kNoisyChannel = 2 };

// The channels of one detector plane: a pedestal and a noise of their own
// (fixed by the channel, the same in every run of a set-up), a status, and the
// readout chips whose common mode moves all their channels together. A dead
// channel reads its pedestal with a tenth of the noise and no common mode, and
// gets no charge; a noisy one has its noise times the noisy factor.
class ChannelReadout {
public:
   static constexpr double kDeadNoise = 0.1;

   ChannelReadout(int family, int detector, int channels, const Response &response, const SimPhysics &physics);

   int Channels() const { return static_cast<int>(fPedestal.size()); }
   int Chips() const { return static_cast<int>(fChipWidth.size()); }
   int ChipChannels() const { return fChipChannels; }
   const std::vector<double> &Pedestal() const { return fPedestal; }
   const std::vector<double> &Noise() const { return fNoise; }
   const std::vector<std::uint8_t> &Status() const { return fStatus; }
   const std::vector<double> &ChipWidth() const { return fChipWidth; }
   bool Dead(int channel) const { return fStatus[channel] == kDeadChannel; }

   // The values of one record in channel order, written to values, with the
   // charge of every channel added; the common mode of each chip in chipShift.
   void Read(const double *charge, SimRandom &random, std::uint8_t *values, double *chipShift);
   void Read(const double *charge, SimRandom &random, std::uint16_t *values, double *chipShift);

private:
   template <class T>
   void Digitise(const double *charge, SimRandom &random, T *values, double *chipShift);

   std::vector<double> fPedestal, fNoise, fFollows, fChipWidth;
   std::vector<std::uint8_t> fStatus;
   std::vector<float> fGauss; // the noise of the record being read, in units of each channel's
   int fChipChannels;
   double fMaximum;
};

} // namespace norrik

#endif
