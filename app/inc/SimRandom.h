#ifndef NORRIK_SIMRANDOM_H
#define NORRIK_SIMRANDOM_H

#include <cstdint>

namespace norrik {

// The run's random numbers, the same for a seed on every machine: the
// xoshiro256** generator (Blackman and Vigna), seeded through splitmix64.
//
// Gauss inverts the normal distribution by a table: 12 bits of a 64-bit word
// pick one of 4096 intervals of equal probability, which gives the mean of
// the normal distribution over that interval; the two outermost intervals
// (beyond 3.4 widths) are sampled exactly (Marsaglia's tail method). Within
// an interval the value is fixed: the steps are 6e-4 of the width near the
// centre and 0.1 just inside the tails, below the one count an ADC resolves
// at the noise of these detectors (1.5 to 3 counts); the mean is exact and
// the variance 1 to within 2e-4. One engine call gives five numbers, and the
// table stays in the first-level cache.
class SimRandom {
public:
   explicit SimRandom(std::uint64_t seed);

   std::uint64_t Next()
   {
      const std::uint64_t result = Rotate(fState[1] * 5, 7) * 9;
      const std::uint64_t t = fState[1] << 17;
      fState[2] ^= fState[0];
      fState[3] ^= fState[1];
      fState[1] ^= fState[2];
      fState[0] ^= fState[3];
      fState[2] ^= t;
      fState[3] = Rotate(fState[3], 45);
      return result;
   }
   double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
   double Gauss()
   {
      if (fBitsLeft == 0) {
         fBits = Next();
         fBitsLeft = kPerWord;
      }
      const unsigned index = static_cast<unsigned>(fBits & (kIntervals - 1));
      fBits >>= kBits;
      --fBitsLeft;
      if (index - 1 >= kIntervals - 2)
         return Tail(index != 0);
      return kTable.mean[index];
   }
   // n numbers as Gauss draws them, five from each engine call.
   void Gauss(float *out, int n);
   // A Landau-distributed number whose most probable value is peak:
   // peak + width (l - LandauQuantiles::kMode) for l drawn from the standard
   // Landau density, one engine call each. In the terms of the framework's
   // TMath::Landau(x, location, sigma), whose maximum lies at
   // location - 0.22278 sigma: location = peak + 0.22278 width, sigma = width.
   double Landau(double peak, double width);

private:
   static constexpr int kBits = 12, kPerWord = 64 / kBits;
   static constexpr unsigned kIntervals = 1u << kBits;
   struct Table {
      float mean[kIntervals];
      double edge; // where the upper tail starts
      Table();
   };
   static const Table kTable;

   static std::uint64_t Rotate(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
   double Tail(bool upper);

   std::uint64_t fState[4];
   std::uint64_t fBits = 0;
   int fBitsLeft = 0;
};

// Numbers fixed by a channel alone (the same in every run of a set-up), for
// the channel constants: a standard normal and a uniform number in [0, 1),
// independent for every salt.
double ChannelNormal(std::uint64_t salt, int family, int detector, int channel);
double ChannelUniform(std::uint64_t salt, int family, int detector, int channel);

// The standard normal's cumulative distribution and its inverse.
double NormalCdf(double x);
double NormalQuantile(double p);

} // namespace norrik

#endif
