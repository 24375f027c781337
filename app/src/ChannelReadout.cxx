/*
 * Turns the charge on a detector's channels into digitised values. The constructor fixes each
 * channel's pedestal, noise and status from the settings and its family, detector and number, and
 * Read then adds a random shift per chip and random noise per channel. Both forms of Read share
 * Digitise and differ in the width of the values. They also share the buffer fGauss, so one object
 * must not be read from two threads at once.
 */
#include "ChannelReadout.h"

#include "KaCompilerFeatures.h"

#include <algorithm>

namespace norrik {

namespace {

// Salts of the channel constants; 0 is the pedestal level's.
const std::uint64_t kNoiseSalt = 0x6e6f697365ULL;
const std::uint64_t kStatusSalt = 0x737461747573ULL;

} // namespace

ChannelReadout::ChannelReadout(int family, int detector, int channels, const Response &response,
                               const SimPhysics &physics)
   : fChipChannels(response.chipChannels > 0 ? response.chipChannels : std::max(channels, 1)),
     fMaximum(response.maximum)
{
   const double cm = physics.commonMode.For(family, detector);
   for (int i = 0; i < channels; ++i) {
      fPedestal.push_back(response.pedestal + response.pedestalSpread * ChannelNormal(0, family, detector, i));
      const double spread = 1 + physics.noiseSpread * ChannelNormal(kNoiseSalt, family, detector, i);
      double noise = response.noise * std::max(spread, 0.2);
      const ChannelKey key{family, detector, i};
      ChannelStatus status = kGoodChannel;
      // Explicit lists win over the random rates. One number u serves both rates: with deadRate
      // 0.01 and noisyRate 0.02, 0.005 is dead, 0.025 noisy and 0.5 good.
      if (physics.dead.count(key))
         status = kDeadChannel;
      else if (physics.noisy.count(key))
         status = kNoisyChannel;
      else if (const double u = ChannelUniform(kStatusSalt, family, detector, i); u < physics.deadRate)
         status = kDeadChannel;
      else if (u < physics.deadRate + physics.noisyRate)
         status = kNoisyChannel;
      if (status == kDeadChannel)
         noise *= kDeadNoise;
      else if (status == kNoisyChannel)
         noise *= physics.noisyFactor;
      fNoise.push_back(noise);
      fStatus.push_back(static_cast<std::uint8_t>(status));
      fFollows.push_back(status == kDeadChannel ? 0 : 1);
   }
   // Rounded up, so a partly filled last chip counts: 300 channels at 128 per chip make 3.
   const int chips = channels > 0 ? (channels + fChipChannels - 1) / fChipChannels : 0;
   fChipWidth.assign(chips, cm);
   fGauss.assign(channels, 0.0f);
}

template <class T>
inline __attribute__((always_inline)) void ChannelReadout::Digitise(const double *charge, SimRandom &random, T *values, double *chipShift)
{
   const int n = Channels();
   // chipShift needs room for Chips() values. A chip of zero width draws no random number, so the
   // widths also decide what the channels draw next.
   for (int chip = 0; chip < Chips(); ++chip)
      chipShift[chip] = fChipWidth[chip] > 0 ? fChipWidth[chip] * random.Gauss() : 0;
   random.Gauss(fGauss.data(), n);
   const double *pedestal = fPedestal.data(), *noise = fNoise.data(), *follows = fFollows.data();
   const float *z = fGauss.data();
   const double maximum = fMaximum;
   for (int chip = 0, first = 0; chip < Chips(); ++chip, first += fChipChannels) {
      const double shift = chipShift[chip];
      const int last = std::min(first + fChipChannels, n);
      for (int i = first; i < last; ++i) {
         // The level is clamped to 0 and fMaximum, then rounded by adding 0.5: 3.7 gives 4, -2
         // gives 0. fMaximum must fit in T.
         const double level = pedestal[i] + follows[i] * shift + charge[i] + noise[i] * z[i];
         const double low = level > 0 ? level : 0;
         const double v = low < maximum ? low : maximum;
         values[i] = static_cast<T>(static_cast<int>(v + 0.5));
      }
   }
}

// The readout loop is built for AVX2 too and chosen at load time, where the compiler can.
NORRIK_CPU_CLONES void ChannelReadout::Read(const double *charge, SimRandom &random, std::uint8_t *values,
                                            double *chipShift)
{
   Digitise(charge, random, values, chipShift);
}

NORRIK_CPU_CLONES void ChannelReadout::Read(const double *charge, SimRandom &random, std::uint16_t *values,
                                            double *chipShift)
{
   Digitise(charge, random, values, chipShift);
}

} // namespace norrik
