#ifndef NORRIK_CHANNELREADOUT_H
#define NORRIK_CHANNELREADOUT_H

#include "SimRandom.h"
#include "SimSettings.h"

#include <cmath>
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

   // The values of one record in channel order, appended to out, with the
   // charge of every channel added; the common mode of each chip in chipShift.
   template <class T>
   void Read(const double *charge, SimRandom &random, std::vector<T> &out, double *chipShift)
   {
      const int n = Channels();
      double *level = fLevel.data();
      for (int chip = 0, first = 0; chip < Chips(); ++chip, first += fChipChannels) {
         const double shift = fChipWidth[chip] > 0 ? fChipWidth[chip] * random.Gauss() : 0;
         chipShift[chip] = shift;
         const int last = first + fChipChannels < n ? first + fChipChannels : n;
         for (int i = first; i < last; ++i)
            level[i] = fPedestal[i] + fFollows[i] * shift + charge[i];
      }
      random.AddGauss(level, fNoise.data(), n);
      const size_t base = out.size();
      out.resize(base + n);
      T *values = out.data() + base;
      const double maximum = fMaximum;
      for (int i = 0; i < n; ++i) {
         const double low = level[i] > 0 ? level[i] : 0;
         const double v = low < maximum ? low : maximum;
         values[i] = static_cast<T>(static_cast<int>(v + 0.5));
      }
   }

private:
   std::vector<double> fPedestal, fNoise, fFollows, fChipWidth;
   std::vector<double> fLevel; // of the record being read
   std::vector<std::uint8_t> fStatus;
   int fChipChannels;
   double fMaximum;
};

} // namespace norrik

#endif
