/*
 * Draws the random numbers of a simulation in two ways. A SimRandom carries state: the constructor
 * spreads a seed over it, and the Gauss and Landau draws take words from Next(), so the order of
 * calls decides what a seed yields. ChannelUniform and ChannelNormal keep no state and hash the
 * salt and channel numbers, so a channel gets the same value however often or late it is asked.
 * The bulk Gauss reads a table that NormalQuantile fills at program start.
 */
#include "SimRandom.h"

#include "SimLandau.h"

#include <cmath>

namespace norrik {

namespace {

// Each step can be undone, so different inputs give different outputs. Mix(0) is 0.
std::uint64_t Mix(std::uint64_t z)
{
   z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
   z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
   return z ^ (z >> 31);
}

std::uint64_t ChannelKey(int family, int detector, int channel)
{
   // Family 1, detector 2, channel 3 give 0x0001000002000003. Keys stay distinct for non-negative
   // detectors and channels below 2^24 and families below 2^15, since callers double the key and
   // lose its top bit.
   return (static_cast<std::uint64_t>(family) << 48) ^ (static_cast<std::uint64_t>(detector) << 24) ^
          static_cast<std::uint64_t>(channel);
}

const double kSqrt2Pi = std::sqrt(8 * std::atan(1.0));

double Density(double x)
{
   return std::exp(-0.5 * x * x) / kSqrt2Pi;
}

} // namespace

// Must stay below kSqrt2Pi: the constructor calls Density, and both are initialised in order of
// definition.
const SimRandom::Table SimRandom::kTable;

SimRandom::Table::Table()
{
   // The mean over [a, b] of the normal density is (phi(a) - phi(b)) / (Phi(b) - Phi(a)).
   double lower = -HUGE_VAL;
   for (unsigned i = 0; i < kIntervals; ++i) {
      const double upper = i + 1 < kIntervals ? NormalQuantile(double(i + 1) / kIntervals) : HUGE_VAL;
      const double dLow = std::isinf(lower) ? 0 : Density(lower), dHigh = std::isinf(upper) ? 0 : Density(upper);
      // Every interval holds probability 1/kIntervals, so dividing by it is this multiplication.
      mean[i] = static_cast<float>((dLow - dHigh) * kIntervals);
      lower = upper;
   }
   edge = NormalQuantile(1 - 1.0 / kIntervals);
}

SimRandom::SimRandom(std::uint64_t seed)
{
   std::uint64_t z = seed;
   // z differs for each word and Mix keeps them different, so at most one word is 0 whatever the
   // seed.
   for (std::uint64_t &s : fState) {
      z += 0x9e3779b97f4a7c15ULL;
      s = Mix(z);
   }
}

double SimRandom::Tail(bool upper)
{
   const double edge = kTable.edge;
   double x, y;
   // Draws x from an exponential of rate edge and keeps it with probability exp(-x*x/2), which
   // leaves the normal tail beyond edge. With x = 0.5, y = 0.1 is redrawn (0.2 < 0.25) and y = 0.2
   // is kept.
   do {
      x = -std::log(1 - Uniform()) / edge;
      y = -std::log(1 - Uniform());
   } while (y + y < x * x);
   return upper ? edge + x : -edge - x;
}

namespace {

// True when one of the five 12-bit fields of the low 60 bits is 0 or 4095:
// its eleven neighbouring-bit differences are all 0. No false negatives, and
// a hit only with such a field present (a borrow starts only at a 0 lane).
bool HasTailField(std::uint64_t bits)
{
   const std::uint64_t lanes = 0x7FF7FF7FF7FF7FFULL, ones = 0x001001001001001ULL, highs = 0x800800800800800ULL;
   const std::uint64_t differences = (bits ^ (bits >> 1)) & lanes;
   return ((differences - ones) & highs) != 0;
}

} // namespace

void SimRandom::Gauss(float *out, int n)
{
   static_assert(kPerWord == 5 && kBits == 12, "five 12-bit numbers a word");
   const unsigned mask = kIntervals - 1;
   int i = 0;
   // For n = 12, two words give ten numbers and the loop at the end draws the other two singly.
   for (; i + kPerWord <= n; i += kPerWord) {
      const std::uint64_t bits = Next();
      float *o = out + i;
      // Tail fields get a table mean here too, replaced below, so this loop needs no branch.
      for (int j = 0; j < kPerWord; ++j)
         o[j] = kTable.mean[unsigned(bits >> (kBits * j)) & mask];
      // The outermost intervals, 0 and 4095, are the tails.
      if (HasTailField(bits))
         for (int j = 0; j < kPerWord; ++j) {
            const unsigned k = unsigned(bits >> (kBits * j)) & mask;
            if (k == 0 || k == mask)
               o[j] = static_cast<float>(Tail(k != 0));
         }
   }
   for (; i < n; ++i)
      out[i] = static_cast<float>(Gauss());
}

double SimRandom::Landau(double peak, double width)
{
   static const LandauQuantiles &quantiles = LandauQuantiles::Get();
   // A quantile equal to kMode lands exactly on peak.
   return peak + width * (quantiles(Next()) - LandauQuantiles::kMode);
}

double ChannelUniform(std::uint64_t salt, int family, int detector, int channel)
{
   // The shift leaves 53 bits, as many as a double holds, so the result is in [0, 1).
   return (Mix(Mix(ChannelKey(family, detector, channel) * 2 + 1) ^ salt) >> 11) * 0x1.0p-53;
}

double ChannelNormal(std::uint64_t salt, int family, int detector, int channel)
{
   const std::uint64_t key = ChannelKey(family, detector, channel) ^ Mix(salt);
   // The added half keeps u1 above 0 and its logarithm finite. u1 and u2 hash different inputs, as
   // the Box-Muller formula needs independent numbers.
   const double u1 = ((Mix(key * 2 + 1) >> 11) + 0.5) * 0x1.0p-53;
   const double u2 = (Mix(key * 2 + 2) >> 11) * 0x1.0p-53;
   return std::sqrt(-2 * std::log(u1)) * std::cos(8 * std::atan(1.0) * u2);
}

double NormalCdf(double x)
{
   // erfc keeps its relative precision far below 0, where 1 + erf would cancel.
   return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

double NormalQuantile(double p)
{
   // Acklam's rational approximation, refined by two Newton steps on erfc.
   static const double a[] = {-3.969683028665376e+01, 2.209460984245205e+02, -2.759285104469687e+02,
                              1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
   static const double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                              6.680131188771972e+01,  -1.328068155288572e+01};
   static const double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                              -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
   static const double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                              3.754408661907416e+00};
   // Written as a negation so that NaN also ends here.
   if (!(p > 0))
      return -HUGE_VAL;
   if (!(p < 1))
      return HUGE_VAL;
   double x;
   if (p < 0.02425) {
      const double q = std::sqrt(-2 * std::log(p));
      x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
          ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
   } else if (p > 1 - 0.02425) {
      // Mirror of the lower tail: p = 0.99 gives minus the value for 0.01.
      const double q = std::sqrt(-2 * std::log(1 - p));
      x = -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
          ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
   } else {
      const double q = p - 0.5, r = q * q;
      x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
          (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
   }
   for (int i = 0; i < 2; ++i)
      x -= (NormalCdf(x) - p) / Density(x);
   return x;
}

} // namespace norrik
