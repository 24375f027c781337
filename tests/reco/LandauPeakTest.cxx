// The most probable charge from a Landau fit on charges drawn from a true
// Landau density, as the analysis books them (200 bins from 0 to 400 counts).

#include "LandauPeak.h"

#include "TH1F.h"
#include "TMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// n charges of a Landau density with its maximum at mode and width sigma
// (TMath::Landau's location lies 0.22278 sigma above the maximum), drawn by
// accepting uniform points under the density over lambda in [-4, 60].
// Charges above clip are booked at clip, as a channel at the end of its
// range books them.
void FillLandau(TH1F &h, double mode, double sigma, int n, unsigned seed, double clip = HUGE_VAL)
{
   std::mt19937_64 random(seed);
   std::uniform_real_distribution<double> lambda(-4, 60), height(0, 0.181);
   const double location = mode + 0.22278 * sigma;
   for (int accepted = 0; accepted < n;) {
      const double l = lambda(random);
      if (height(random) < TMath::Landau(l)) h.Fill(std::min(location + sigma * l, clip)), ++accepted;
   }
}

// A fit is good when its chi-square lies within five standard deviations
// (sqrt(2 ndf)) of ndf.
bool GoodFit(const norrik::LandauPeak &peak)
{
   return peak.chi2 < peak.ndf + 5 * std::sqrt(2.0 * peak.ndf);
}

} // namespace

// The silicon pads' and the ring pads' charges (most probable 150 and 45,
// widths 15 and 5). The mode is held to four of its fitted errors.
TEST(LandauPeak, IsTheMaximumOfTheDensityNotItsLocation)
{
   struct Case {
      double mode, sigma;
      int n;
   };
   for (const Case &c : {Case{150, 15, 20000}, Case{45, 5, 5000}, Case{150, 15, 2000}}) {
      SCOPED_TRACE(c.mode);
      TH1F h("charge", "charge", 200, 0, 400);
      h.SetDirectory(nullptr);
      FillLandau(h, c.mode, c.sigma, c.n, 5);
      const norrik::LandauPeak peak = norrik::FitLandauPeak(h);
      ASSERT_TRUE(peak.ok);
      std::printf("mode %.2f +- %.2f (true %.0f), chi2/ndf %.1f/%d\n", peak.mode, peak.error, c.mode, peak.chi2,
                  peak.ndf);
      EXPECT_NEAR(peak.mode, c.mode, 4 * peak.error);
      EXPECT_GT(peak.error, 0);
      EXPECT_TRUE(GoodFit(peak));
   }
}

// The ring pads' one-byte channels clip 225 counts above their pedestal: the
// charges beyond pile up in one bin, which the fit must end before.
TEST(LandauPeak, EndsBeforeTheChargesOfClippedChannels)
{
   TH1F h("charge", "charge", 200, 0, 400);
   h.SetDirectory(nullptr);
   FillLandau(h, 45, 5, 20000, 7, 225);
   const norrik::LandauPeak whole = norrik::FitLandauPeak(h);
   const norrik::LandauPeak unclipped = norrik::FitLandauPeak(h, 200);
   std::printf("whole tail: mode %.2f +- %.2f, chi2/ndf %.1f/%d; up to 200: mode %.2f +- %.2f, chi2/ndf %.1f/%d\n",
               whole.mode, whole.error, whole.chi2, whole.ndf, unclipped.mode, unclipped.error, unclipped.chi2,
               unclipped.ndf);
   ASSERT_TRUE(unclipped.ok);
   EXPECT_NEAR(unclipped.mode, 45, 4 * unclipped.error);
   EXPECT_TRUE(GoodFit(unclipped));
   EXPECT_FALSE(GoodFit(whole));
}

TEST(LandauPeak, NeedsAHundredEntries)
{
   TH1F h("charge", "charge", 200, 0, 400);
   h.SetDirectory(nullptr);
   FillLandau(h, 150, 15, 99, 6);
   EXPECT_FALSE(norrik::FitLandauPeak(h).ok);
}
