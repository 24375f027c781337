#ifndef NORRIK_SIMRANDOM_H
#define NORRIK_SIMRANDOM_H

#include <cstdint>

namespace norrik {

// The run's random numbers, the same for a seed on every machine: the
// xoshiro256** generator (Blackman and Vigna), seeded through splitmix64.
//
// Gauss inverts the normal distribution by a table: 14 bits of a 64-bit word
// pick one of 16384 intervals of equal probability, which gives the mean of
// the normal distribution over that interval; the two outermost intervals
// are sampled exactly (Marsaglia's tail method). Within an interval the
// value is fixed, a step of at most 2e-4 of the width near the centre and
// 0.02 just inside the tails, far below the one count an ADC resolves; the
// mean is exact and the variance 1 to better than 1e-5. One engine call
// gives four numbers.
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
         fBitsLeft = 4;
      }
      const unsigned index = static_cast<unsigned>(fBits & (kIntervals - 1));
      fBits >>= 16;
      --fBitsLeft;
      if (index == 0 || index == kIntervals - 1)
         return Tail(index != 0);
      return kTable.mean[index];
   }
   // n numbers of Gauss, added times scale[i] to values[i], drawn four from
   // one engine call as Gauss draws them.
   void AddGauss(double *values, const double *scale, int n)
   {
      int i = 0;
      for (; fBitsLeft > 0 && i < n; ++i)
         values[i] += scale[i] * Gauss();
      for (; i + 4 <= n; i += 4) {
         const std::uint64_t bits = Next();
         const unsigned k[4] = {static_cast<unsigned>(bits & (kIntervals - 1)),
                                static_cast<unsigned>((bits >> 16) & (kIntervals - 1)),
                                static_cast<unsigned>((bits >> 32) & (kIntervals - 1)),
                                static_cast<unsigned>((bits >> 48) & (kIntervals - 1))};
         for (int j = 0; j < 4; ++j) {
            const double z = k[j] - 1 < kIntervals - 2 ? kTable.mean[k[j]] : Tail(k[j] != 0);
            values[i + j] += scale[i + j] * z;
         }
      }
      for (; i < n; ++i)
         values[i] += scale[i] * Gauss();
   }
   // Moyal's approximation of the Landau distribution: -ln(z^2) for a
   // standard normal z has its peak at 0 and the long tail to high values.
   double Landau(double peak, double width);

private:
   static constexpr unsigned kIntervals = 1u << 14;
   struct Table {
      double mean[kIntervals];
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
