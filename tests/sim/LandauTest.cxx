// The deposited charge against the Landau distribution, computed here from its
// definition: phi(l) = (1/pi) Int_0^inf exp(-t ln t - l t) sin(pi t) dt, so the
// probability above l is (1/pi) Int_0^inf exp(-t ln t - l t) sin(pi t) / t dt.
#include "SimLandau.h"
#include "SimRandom.h"
#include "SimulatedRun.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_integration.h>
#include <gsl/gsl_multifit.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// (1/pi) Int_0^inf exp(-t ln t - l t) sin(pi t) t^power dt, for l >= -3.5 (the
// integrand is below 1e-20 beyond t = 100 there).
double LandauIntegral(double l, int power)
{
   struct Arguments {
      double l;
      int power;
   } arguments{l, power};
   gsl_function f;
   f.function = [](double t, void *p) {
      const auto &a = *static_cast<Arguments *>(p);
      return std::exp(-t * std::log(t) - a.l * t) * std::sin(M_PI * t) * std::pow(t, a.power);
   };
   f.params = &arguments;
   gsl_integration_workspace *w = gsl_integration_workspace_alloc(2000);
   double result = 0, error = 0;
   gsl_error_handler_t *handler = gsl_set_error_handler_off();
   // Far up the tail the integrand lives below t = 1 / l.
   double points[] = {0, std::min(1.0, 30 / std::max(l, 1.0)), 100};
   gsl_integration_qagp(&f, points, 3, 1e-300, 1e-11, 2000, w, &result, &error);
   gsl_set_error_handler(handler);
   gsl_integration_workspace_free(w);
   EXPECT_LT(error, 1e-8 * std::max(std::fabs(result), 1e-3)) << "l = " << l;
   return result / M_PI;
}

double Above(double l)
{
   return LandauIntegral(l, -1);
}

// The probability below l, for l >= -3.5.
double Below(double l)
{
   return 1 - Above(l);
}

// Where phi' = -(1/pi) Int t exp(...) sin(pi t) dt changes sign.
double Mode()
{
   double low = -1, high = 0.5;
   while (high - low > 1e-10) {
      const double middle = 0.5 * (low + high);
      (LandauIntegral(middle, 1) < 0 ? low : high) = middle;
   }
   return 0.5 * (low + high);
}

// The probability above x for Moyal's density with its peak at 0: x = -ln z^2, z normal.
double MoyalAbove(double x)
{
   return std::erf(std::exp(-0.5 * x) / std::sqrt(2.0));
}

// Where a cubic fitted to the histogram's bins (Poisson weights) peaks, and the
// error of that place from the fit's covariance.
struct Peak {
   double place, error;
};

Peak CubicPeak(const std::vector<double> &centre, const std::vector<double> &count)
{
   const size_t n = centre.size();
   gsl_matrix *x = gsl_matrix_alloc(n, 4), *cov = gsl_matrix_alloc(4, 4);
   gsl_vector *y = gsl_vector_alloc(n), *w = gsl_vector_alloc(n), *c = gsl_vector_alloc(4);
   for (size_t i = 0; i < n; ++i) {
      for (size_t k = 0; k < 4; ++k)
         gsl_matrix_set(x, i, k, std::pow(centre[i], double(k)));
      gsl_vector_set(y, i, count[i]);
      gsl_vector_set(w, i, 1 / std::max(count[i], 1.0));
   }
   double chi2 = 0;
   gsl_multifit_linear_workspace *work = gsl_multifit_linear_alloc(n, 4);
   gsl_multifit_wlinear(x, w, y, c, cov, &chi2, work);
   gsl_multifit_linear_free(work);
   // The root of c1 + 2 c2 u + 3 c3 u^2 next to -c1 / (2 c2).
   const double c1 = gsl_vector_get(c, 1), c2 = gsl_vector_get(c, 2), c3 = gsl_vector_get(c, 3);
   double u = -c1 / (2 * c2);
   for (int i = 0; i < 20; ++i)
      u -= (c1 + 2 * c2 * u + 3 * c3 * u * u) / (2 * c2 + 6 * c3 * u);
   // du = -(dc1 + 2u dc2 + 3u^2 dc3) / (2 c2 + 6 c3 u)
   const double g[4] = {0, 1, 2 * u, 3 * u * u}, d = 2 * c2 + 6 * c3 * u;
   double var = 0;
   for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b)
         var += g[a] * g[b] * gsl_matrix_get(cov, a, b);
   gsl_matrix_free(x);
   gsl_matrix_free(cov);
   gsl_vector_free(y);
   gsl_vector_free(w);
   gsl_vector_free(c);
   return {u, std::sqrt(var) / std::fabs(d)};
}

} // namespace

TEST(LandauCharge, FollowsTheLandauDistributionWithItsPeakAtTheSetting)
{
   const double mode = Mode();
   EXPECT_NEAR(mode, norrik::LandauQuantiles::kMode, 1e-7);

   const double peak = 150, width = 15;
   const long n = 1L << 22;
   std::vector<double> u(n); // in widths from the peak
   norrik::SimRandom random(17);
   for (double &x : u)
      x = (random.Landau(peak, width) - peak) / width;
   std::sort(u.begin(), u.end());
   auto fractionAbove = [&](double x) { return double(u.end() - std::upper_bound(u.begin(), u.end(), x)) / n; };

   // Dvoretzky-Kiefer-Wolfowitz: the empirical distribution is further than
   // eps from the true one anywhere with probability at most 2 exp(-2 n eps^2);
   // 1e-9 here, which gives eps = 2.3e-3. Checked on a grid fine enough to
   // see any difference of that size.
   const double eps = std::sqrt(std::log(2 / 1e-9) / (2.0 * n));
   double worst = 0, worstAt = 0, moyal = 0;
   for (double x = -3.2; x < 1000; x += x < 10 ? 0.02 : x < 100 ? 0.5 : 10) {
      const double truth = Above(x + mode), d = std::fabs(fractionAbove(x) - truth);
      if (d > worst)
         worst = d, worstAt = x;
      moyal = std::max(moyal, std::fabs(MoyalAbove(x) - truth));
   }
   std::printf("largest distance from the Landau distribution %.2e at %.2f widths (bound %.2e; Moyal's %.3f)\n",
               worst, worstAt, eps, moyal);
   EXPECT_LT(worst, eps);
   EXPECT_GT(moyal, 10 * eps);

   // The long tail, in binomial errors: Moyal's would be far off (P(u > 10) = 0.0054).
   for (double x : {3.0, 10.0, 100.0, 1000.0}) {
      const double p = Above(x + mode), sigma = std::sqrt(p * (1 - p) / n);
      EXPECT_NEAR(fractionAbove(x), p, 5 * sigma) << "above " << x << " widths";
      EXPECT_GT(std::fabs(MoyalAbove(x) - p), 20 * sigma) << "above " << x << " widths";
   }

   // The most probable value: a cubic through a fine histogram within 0.8 widths of the peak
   // (on the exact density the cubic's peak lies 0.003 widths off, a third of its error here).
   std::vector<double> centre, count;
   const double bin = 0.02;
   for (double low = -0.8; low < 0.8 - 1e-9; low += bin) {
      centre.push_back(low + bin / 2);
      count.push_back(double(std::lower_bound(u.begin(), u.end(), low + bin) - std::lower_bound(u.begin(), u.end(), low)));
   }
   const Peak found = CubicPeak(centre, count);
   std::printf("most probable value %.4f +- %.4f widths from the setting\n", found.place, found.error);
   EXPECT_LT(std::fabs(found.place), 4 * found.error);
   EXPECT_LT(found.error, 0.02);
}

// The tabulated quantile of a word against the probability the word stands for
// (its side, and v in (0, 1/2) from its bits 11 to 62): relative errors of the
// probability below (lower side) or above (upper side).
TEST(LandauCharge, TabulatedQuantilesInvertTheDistribution)
{
   const norrik::LandauQuantiles &q = norrik::LandauQuantiles::Get();
   const std::uint64_t top = std::uint64_t(1) << 63;
   double worstLower = 0, worstUpper = 0;
   for (int octave = 0; octave < 53; ++octave)
      for (int k = 0; k < 7; ++k) {
         // v = 2^-(octave+2) (1 + (k + 0.37) / 7), between the table's nodes.
         const double v = std::ldexp(1 + (k + 0.37) / 7, -(octave + 2));
         const std::uint64_t r = static_cast<std::uint64_t>(std::ldexp(v, 53));
         const double vWord = (double(r) * 2 + 1) * 0x1.0p-54;
         const double lower = q(r << 11), upper = q(top | (r << 11));
         // Below l = -3.2 (probability 1.5e-5) the integral's 1e-11 is too coarse for 1 - Above.
         if (lower >= -3.2)
            worstLower = std::max(worstLower, std::fabs(Below(lower) / vWord - 1));
         if (upper < 1e12)
            worstUpper = std::max(worstUpper, std::fabs(Above(upper) / vWord - 1));
      }
   // Linear steps of 1/256 of an octave: 1 / (8 256^2) = 1.9e-6 in the tail, where l ~ 1/v.
   std::printf("largest relative error of the probability: below %.2e, above %.2e\n", worstLower, worstUpper);
   EXPECT_LT(worstLower, 1e-5);
   EXPECT_LT(worstUpper, 1e-5);
}

TEST(LandauCharge, ExtremeWordsGiveFiniteOrderedQuantiles)
{
   const norrik::LandauQuantiles &q = norrik::LandauQuantiles::Get();
   const std::uint64_t top = std::uint64_t(1) << 63, low = top - 1;
   // The lower side rises with the word, the upper side falls; both meet at the median.
   const double lowest = q(0), lowerMedian = q(low), upperMedian = q(top | low), highest = q(top);
   for (double v : {lowest, lowerMedian, upperMedian, highest})
      EXPECT_TRUE(std::isfinite(v)) << v;
   EXPECT_GT(lowest, -5);
   EXPECT_LT(lowest, -4);
   EXPECT_GT(highest, 1e15);
   const double median = 1.3558; // Above(1.3558) = 0.5
   EXPECT_NEAR(Above(median), 0.5, 1e-4);
   EXPECT_NEAR(lowerMedian, median, 1e-3);
   EXPECT_NEAR(upperMedian, median, 1e-3);
   double last = -HUGE_VAL;
   for (std::uint64_t k = 0; k <= 4096; ++k) {
      // Words spread over the side's range, densest at both tails.
      const double v = q(k * (low / 4096));
      EXPECT_GE(v, last);
      last = v;
   }
   last = HUGE_VAL;
   for (int shift = 0; shift < 63; ++shift) {
      const double v = q(top | (std::uint64_t(1) << shift));
      EXPECT_LE(v, last);
      last = v;
   }
}

TEST(LandauCharge, SimulatedCrossingsCarryLandauCharges)
{
   norrik::RunSimulation sim;
   sim.records = 10000;
   sim.seed = 23;
   simtest::SimulatedRun run;
   simtest::Simulate(sim, run);
   // The silicon pads (family 5): most probable charge 150, width 15 counts;
   // the beam's divergence of 2 mrad changes the path by less than 1e-5.
   long crossings = 0, above = 0;
   for (const norrik::RecordTruth &r : run.truth.records)
      for (const norrik::CrossingTruth &c : r.crossings)
         if (c.family == 5 && c.detected) {
            ++crossings;
            above += c.charge > 150 + 10 * 15;
         }
   ASSERT_GT(crossings, 9000);
   const double p = Above(10 + norrik::LandauQuantiles::kMode), sigma = std::sqrt(p * (1 - p) / crossings);
   EXPECT_NEAR(double(above) / crossings, p, 5 * sigma);
}
