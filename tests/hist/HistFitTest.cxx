// Fits of the predefined functions to histograms filled from known distributions.
#include "TF1.h"
#include "TH1.h"
#include "TMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

class HistFit : public testing::Test {
protected:
   void SetUp() override { TH1::AddDirectory(kFALSE); }
   void TearDown() override { TH1::AddDirectory(kTRUE); }
};

// A fitted value is within 4 of its fitted errors of the truth (a 6e-5 chance per value of
// failing by chance); the chi-square is within 5 of its standard deviations, √(2 ndf), of ndf.
void ExpectAgrees(const TF1 &f, const double *truth)
{
   for (int i = 0; i < f.GetNpar(); ++i) {
      EXPECT_GT(f.GetParError(i), 0) << f.GetParName(i);
      EXPECT_NEAR(f.GetParameter(i), truth[i], 4 * f.GetParError(i)) << f.GetParName(i);
   }
   EXPECT_NEAR(f.GetChisquare(), f.GetNDF(), 5 * std::sqrt(2.0 * f.GetNDF()));
}

TEST_F(HistFit, GaussianRecoversItsParameters)
{
   const int n = 100000;
   const double mean = 3, sigma = 1.5, width = 0.1;
   TH1F h("h", "gauss", 200, -7, 13);
   std::mt19937_64 random(7);
   std::normal_distribution<double> gauss(mean, sigma);
   for (int i = 0; i < n; ++i) h.Fill(gauss(random));
   ASSERT_EQ(h.Fit("gaus", "Q"), 0);
   const TF1 *f = h.GetFunction("gaus");
   ASSERT_NE(f, nullptr);
   EXPECT_STREQ(f->GetParName(1), "Mean");
   // The height of a bin at the peak: n·width/(σ√2π).
   const double truth[] = {n * width / (sigma * std::sqrt(2 * M_PI)), mean, sigma};
   ExpectAgrees(*f, truth);
   // The fitted mean knows it is good to σ/√n; 10% covers the fluctuation of the error itself.
   EXPECT_NEAR(f->GetParError(1), sigma / std::sqrt(n), 0.1 * sigma / std::sqrt(n));
}

TEST_F(HistFit, LandauRecoversItsParametersByChiSquareAndLikelihood)
{
   // Drawn by accepting uniform points under the density over λ in [-4, 40]; the histogram
   // covers that range, so the fit sees the truncated density exactly.
   const double mpv = 100, sigma = 8, width = 2;
   const int n = 50000;
   TH1D h("h", "landau", 176, mpv - 4 * sigma, mpv + 40 * sigma);
   std::mt19937_64 random(11);
   std::uniform_real_distribution<double> lambda(-4, 40), height(0, 0.181);
   for (int accepted = 0; accepted < n;) {
      const double l = lambda(random);
      if (height(random) < TMath::Landau(l)) h.Fill(mpv + sigma * l), ++accepted;
   }
   // The constant: n·width/σ over the density's integral on the range drawn.
   double integral = 0;
   for (double l = -4; l < 40; l += 1e-3) integral += 1e-3 * TMath::Landau(l + 5e-4);
   const double truth[] = {n * width / (sigma * integral), mpv, sigma};
   for (const char *option : {"Q", "QL"}) {
      SCOPED_TRACE(option);
      TF1 f("f", "landau", mpv - 3 * sigma, mpv + 20 * sigma);
      EXPECT_STREQ(f.GetParName(1), "MPV");
      ASSERT_EQ(h.Fit(&f, option), 0);
      ExpectAgrees(f, truth);
      EXPECT_NEAR(f.GetMaximumX(), mpv - 0.22278 * sigma, 4 * f.GetParError(1) + 4 * f.GetParError(2));
      // Started at its minimum, the fit stays there and says it converged.
      const double found[] = {f.GetParameter(0), f.GetParameter(1), f.GetParameter(2)}, chi2 = f.GetChisquare();
      ASSERT_EQ(h.Fit(&f, option), 0);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(f.GetParameter(i), found[i], 1e-3 * f.GetParError(i)) << i;
      EXPECT_NEAR(f.GetChisquare(), chi2, 1e-6 * chi2);
   }
}

TEST_F(HistFit, RangeLimitsTheBinsFitted)
{
   TH1F h("h", "two peaks", 100, 0, 100);
   std::mt19937_64 random(3);
   std::normal_distribution<double> low(20, 3), high(70, 5);
   for (int i = 0; i < 20000; ++i) h.Fill(low(random)), h.Fill(high(random));
   TF1 f("f", "gaus", 50, 90);
   f.SetParameters(500, 65, 4);
   ASSERT_EQ(h.Fit(&f, "QR"), 0);
   // 20000 entries of σ 5: the mean to 5/√20000 = 0.035, the width to about 0.025.
   EXPECT_NEAR(f.GetParameter(1), 70, 4 * f.GetParError(1));
   EXPECT_NEAR(f.GetParameter(2), 5, 4 * f.GetParError(2));
   EXPECT_EQ(f.GetNDF(), 40 - 3);
}

TEST_F(HistFit, RefusesWhatCannotBeFitted)
{
   TH1F empty("e", "empty", 10, 0, 10);
   testing::internal::CaptureStderr();
   EXPECT_NE(empty.Fit("gaus", "Q"), 0);
   EXPECT_NE(empty.Fit("pol7", "Q"), 0);
   EXPECT_NE(empty.Fit(static_cast<TF1 *>(nullptr), "Q"), 0);
   const std::string messages = testing::internal::GetCapturedStderr();
   EXPECT_NE(messages.find("unknown formula pol7"), std::string::npos) << messages;
   EXPECT_EQ(empty.GetFunction("pol7"), nullptr);
}

} // namespace
