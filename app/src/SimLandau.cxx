#include "SimLandau.h"

#include <gsl/gsl_randist.h>

#include <cmath>

namespace norrik {

namespace {

constexpr double kEulerGamma = 0.57721566490153286;

// The integral of the density over [a, b] by 8-point Gauss-Legendre.
double Integral(double a, double b)
{
   static const double node[] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
   static const double weight[] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
   const double centre = 0.5 * (a + b), half = 0.5 * (b - a);
   double sum = 0;
   for (int i = 0; i < 4; ++i)
      sum += weight[i] * (gsl_ran_landau_pdf(centre - half * node[i]) + gsl_ran_landau_pdf(centre + half * node[i]));
   return sum * half;
}

} // namespace

const LandauQuantiles &LandauQuantiles::Get()
{
   static const LandauQuantiles quantiles;
   return quantiles;
}

// The x where the cubic Hermite interpolation of ln P through the nodes
// reaches lnP; the nodes' ln P rise or fall monotonically.
double LandauQuantiles::Invert(const std::vector<Node> &nodes, double lnP)
{
   const bool rising = nodes.back().lnP > nodes.front().lnP;
   size_t low = 0, high = nodes.size() - 1;
   while (high - low > 1) {
      const size_t middle = (low + high) / 2;
      if ((nodes[middle].lnP <= lnP) == rising)
         low = middle;
      else
         high = middle;
   }
   const Node &a = nodes[low], &b = nodes[high];
   const double h = b.x - a.x;
   // Hermite basis on t in [0, 1]; Newton steps kept inside the bracket.
   const double sa = h * a.slope, sb = h * b.slope;
   double lo = 0, hi = 1, t = (lnP - a.lnP) / (b.lnP - a.lnP);
   for (int i = 0; i < 50; ++i) {
      const double t2 = t * t, t3 = t2 * t;
      const double value = (2 * t3 - 3 * t2 + 1) * a.lnP + (t3 - 2 * t2 + t) * sa + (3 * t2 - 2 * t3) * b.lnP +
                           (t3 - t2) * sb - lnP;
      const double slope = (6 * t2 - 6 * t) * (a.lnP - b.lnP) + (3 * t2 - 4 * t + 1) * sa + (3 * t2 - 2 * t) * sb;
      ((value < 0) == rising ? lo : hi) = t;
      const double next = t - value / slope;
      const double step = next > lo && next < hi ? next : 0.5 * (lo + hi);
      const bool converged = std::fabs(step - t) < 1e-13;
      t = step;
      if (converged)
         break;
   }
   return a.x + t * h;
}

LandauQuantiles::LandauQuantiles()
{
   // Lower: x = l from -5.5 to 3, P the probability below l; far to the left
   // the density is sqrt(s / 2 pi) exp(-s) with s = exp(-1 - l), whose
   // integral is erfc(sqrt(s)) / sqrt(2).
   // The nodes hold P itself until the logarithms are taken below.
   const double lowerStart = -5.5, lowerStep = 0.01;
   const size_t lowerAtOne = 650; // l = 1
   std::vector<Node> lower(851);
   double below = std::erfc(std::sqrt(std::exp(-1 - lowerStart))) / std::sqrt(2.0);
   for (size_t i = 0; i < lower.size(); ++i) {
      const double l = lowerStart + lowerStep * i;
      if (i > 0)
         below += Integral(lower[i - 1].x, l);
      lower[i] = {l, below, gsl_ran_landau_pdf(l) / below};
   }
   // Upper: x = ln l from 0 to 46, P the probability above l.
   const double upperStep = 0.04;
   std::vector<Node> upper(1151);
   double above = 0;
   for (size_t i = upper.size(); i-- > 0;) {
      const double x = upperStep * i, l = std::exp(x);
      if (i + 1 == upper.size())
         above = 1 / l + (std::log(l) - 1 + kEulerGamma) / (l * l);
      else
         above += Integral(l, std::exp(upper[i + 1].x));
      upper[i] = {x, above, -l * gsl_ran_landau_pdf(l) / above};
   }
   // Both meet at l = 1 (upper node 0); their sum there is the density's
   // normalisation.
   const double lnTotal = std::log(lower[lowerAtOne].lnP + upper[0].lnP);
   for (Node &n : lower)
      n.lnP = std::log(n.lnP) - lnTotal;
   for (Node &n : upper)
      n.lnP = std::log(n.lnP) - lnTotal;

   for (int k = 0; k < kOctaves; ++k)
      for (int j = 0; j <= kSteps; ++j) {
         const double lnV = std::log1p(double(j) / kSteps) - (k + 2) * std::log(2.0);
         fQuantile[0][k][j] = Invert(lower, lnV);
         fQuantile[1][k][j] = std::exp(Invert(upper, lnV));
      }
}

} // namespace norrik
