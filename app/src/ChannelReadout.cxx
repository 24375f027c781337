#include "ChannelReadout.h"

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
   const int chips = channels > 0 ? (channels + fChipChannels - 1) / fChipChannels : 0;
   fChipWidth.assign(chips, cm);
   fLevel.assign(channels, 0.0);
}

} // namespace norrik
