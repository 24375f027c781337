#ifndef NORRIK_SIMLANDAU_H
#define NORRIK_SIMLANDAU_H

#include <cstdint>
#include <cstring>
#include <vector>

namespace norrik {

// The quantiles of the standard Landau density phi(l), tabulated once for
// drawing by inversion. A 64-bit word gives a side (its top bit) and v in
// (0, 1/2) from bits 11 to 62; the draw is the quantile at v (lower side) or
// at 1 - v (upper side). Each side is kept on the octaves of v, [2^-(k+2),
// 2^-(k+1)) for k = 0 .. 52, in 256 equal steps each, and interpolated
// linearly: the probability a draw stands for is off by less than 4e-6 of
// itself, near the peak as far up the long tail, and the reach is the
// quantiles 2^-54 and 1 - 2^-54 (l from -4.55 to 1.8e16), so every draw is
// finite.
//
// The table comes from the density (GSL's gsl_ran_landau_pdf) integrated on
// fine grids from both ends: the probability below l from l = -5.5, where it
// is 1e-40, the probability above l from l = 1e20 inwards, where it is
// 1/l + (ln l - 1 + Euler's gamma)/l^2; the two are inverted through a cubic
// interpolation of their logarithms. Built on first use (a few ms).
class LandauQuantiles {
public:
   // Where the standard density peaks.
   static constexpr double kMode = -0.22278298;

   static const LandauQuantiles &Get();

   double operator()(std::uint64_t bits) const
   {
      const double v = static_cast<double>(((bits >> 11) & kMantissa) * 2 + 1) * 0x1.0p-54;
      std::uint64_t b;
      std::memcpy(&b, &v, sizeof b);
      const int octave = 1021 - static_cast<int>(b >> 52);
      const std::uint64_t m = b & kMantissa;
      const unsigned step = static_cast<unsigned>(m >> (52 - kStepBits));
      const double fraction = static_cast<double>(m & kFractionMask) * kFractionScale;
      const double *q = fQuantile[bits >> 63][octave] + step;
      return q[0] + (q[1] - q[0]) * fraction;
   }

private:
   static constexpr int kOctaves = 53, kStepBits = 8, kSteps = 1 << kStepBits;
   static constexpr std::uint64_t kMantissa = (std::uint64_t(1) << 52) - 1;
   static constexpr std::uint64_t kFractionMask = (std::uint64_t(1) << (52 - kStepBits)) - 1;
   static constexpr double kFractionScale = 1.0 / static_cast<double>(std::uint64_t(1) << (52 - kStepBits));

   // Nodes of ln P on a grid of x, with the slope d ln P / dx.
   struct Node {
      double x, lnP, slope;
   };

   LandauQuantiles();
   static double Invert(const std::vector<Node> &nodes, double lnP);

   double fQuantile[2][kOctaves][kSteps + 1];
};

} // namespace norrik

#endif
