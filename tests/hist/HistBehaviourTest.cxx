// Filling, statistics and arithmetic of histograms, against values worked out by hand.
#include "TH1.h"
#include "TH2.h"
#include "TProfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>

namespace {

// AddDirectory is a process-wide switch, so it is set before and put back after each test. With it
// off, no directory holds the histograms: those on the stack can reuse names such as "h", and
// clones and projections belong to the test.
class HistBehaviour : public testing::Test {
protected:
   void SetUp() override { TH1::AddDirectory(kFALSE); }
   void TearDown() override { TH1::AddDirectory(kTRUE); }
};

TEST_F(HistBehaviour, FixedBinsFollowTheFrameworkFormula)
{
   TH1F h("h", "t", 10, 0, 10);
   // Ten bins of width 1 give bin = 1 + int(x), with 0 for underflow and 11 for overflow. A lower
   // edge belongs to its bin and an upper edge to the next, so 1 gives 2 and 10 gives 11. At
   // ±1e300 the range must be tested before any conversion to int, which could not hold the value.
   struct Case {
      double x;
      int bin;
   } cases[] = {{-1e-9, 0}, {0, 1}, {0.999, 1}, {1, 2}, {9.999999, 10}, {10, 11}, {1e300, 11}, {-1e300, 0}};
   for (const Case &c : cases) EXPECT_EQ(h.FindBin(c.x), c.bin) << c.x;
   EXPECT_DOUBLE_EQ(h.GetBinCenter(3), 2.5);
   EXPECT_DOUBLE_EQ(h.GetXaxis()->GetBinLowEdge(3), 2);
   EXPECT_DOUBLE_EQ(h.GetXaxis()->GetBinUpEdge(3), 3);
   EXPECT_DOUBLE_EQ(h.GetBinWidth(3), 1);
   // The ten bins plus underflow and overflow.
   EXPECT_EQ(h.GetNcells(), 12);
}

TEST_F(HistBehaviour, VariableBinsSearchTheEdges)
{
   // Five edges make four bins of unequal width. Bin 3 is [3, 7), with its centre at 5, so x = 3
   // already falls in it, while the last edge, 15, is overflow.
   const double edges[] = {0, 1, 3, 7, 15};
   TH1D h("v", "t", 4, edges);
   EXPECT_TRUE(h.GetXaxis()->IsVariableBinSize());
   EXPECT_EQ(h.FindBin(0.5), 1);
   EXPECT_EQ(h.FindBin(3), 3);
   EXPECT_EQ(h.FindBin(14.9), 4);
   EXPECT_EQ(h.FindBin(15), 5);
   EXPECT_DOUBLE_EQ(h.GetBinCenter(3), 5);
   EXPECT_DOUBLE_EQ(h.GetBinWidth(4), 8);
   EXPECT_DOUBLE_EQ(h.GetXaxis()->GetXmax(), 15);
}

// The annotated example of the format notes: entries 7, sum of weights 5 (two fills outside).
TEST_F(HistBehaviour, StatisticsCountOnlyFillsInRange)
{
   TH1F h("h1", "a TH1F", 10, 0, 10);
   for (double x : {0.5, 1.5, 1.6, 7.2, 9.9, -1.0, 12.0}) h.Fill(x);
   EXPECT_EQ(h.GetEntries(), 7);
   EXPECT_EQ(h.GetBinContent(0), 1);
   EXPECT_EQ(h.GetBinContent(2), 2);
   EXPECT_EQ(h.GetBinContent(11), 1);
   // The five fills in range sum to 0.5 + 1.5 + 1.6 + 7.2 + 9.9 = 20.7 and their squares to
   // 154.91. The fills at -1 and 12 raise only the entries and the outer bins.
   EXPECT_DOUBLE_EQ(h.GetMean(), 20.7 / 5);
   EXPECT_DOUBLE_EQ(h.GetStdDev(), std::sqrt(154.91 / 5 - (20.7 / 5) * (20.7 / 5)));
   EXPECT_DOUBLE_EQ(h.Integral(), 5);
   EXPECT_DOUBLE_EQ(h.GetSumOfWeights(), 5);
   EXPECT_EQ(h.GetSumw2N(), 0); // no sum of squares until asked for
   // Without stored squares the error is the square root of the content, here two fills.
   EXPECT_DOUBLE_EQ(h.GetBinError(2), std::sqrt(2.0));
}

TEST_F(HistBehaviour, NonFiniteFillsGoWhereTheBinSearchPutsThem)
{
   const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
   TH1D h("h", "t", 4, 0, 4);
   h.Fill(1.5);
   EXPECT_EQ(h.Fill(nan), -1);
   EXPECT_EQ(h.Fill(inf), -1);
   EXPECT_EQ(h.Fill(-inf), -1);
   EXPECT_EQ(h.GetBinContent(5), 2); // NaN and +inf in the overflow
   EXPECT_EQ(h.GetBinContent(0), 1);
   EXPECT_EQ(h.GetEntries(), 4);
   // Only the fill at 1.5 reached the sums; one NaN added to them would make the mean NaN.
   EXPECT_DOUBLE_EQ(h.GetMean(), 1.5);
   // A NaN weight lands in its bin as any weight does.
   h.Fill(2.5, nan);
   EXPECT_TRUE(std::isnan(h.GetBinContent(3)));
   TH2F h2("h2", "t", 2, 0, 2, 2, 0, 2);
   EXPECT_EQ(h2.Fill(nan, 0.5), -1);
   // The NaN in x selects the x overflow, bin 3 of a two-bin axis, while y = 0.5 still selects y
   // bin 1.
   EXPECT_EQ(h2.GetBinContent(3, 1), 1);
   TH1I hi("hi", "t", 2, 0, 2);
   hi.Fill(0.5, nan); // integer cells take nothing from NaN
   hi.Fill(0.5, 1e30);
   // A weight too large for the cell stops at the largest 32-bit integer instead of wrapping
   // round.
   EXPECT_EQ(hi.GetBinContent(1), 2147483647);
}

// After each fill the sums are, bit for bit, those of the fills that count added in order: a
// NaN or infinity outside the axis never reaches them, and sums at -0.0 (as PutStats or a file
// can give them) stay -0.0 until a fill counts (the fill adds to the sums without a branch);
// with overflows counted they take every fill.
TEST_F(HistBehaviour, SumsAreExactlyThoseOfTheFillsThatCount)
{
   const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
   const double xs[] = {5.0, -inf, nan, inf, -0.0, 0.1, -1.0, 0.7, 1.0, 1e300, 0.3, -1e-300};
   const double ys[] = {0.25, -0.0, 0.5, 0.5, nan, 0.2, 0.9, -2.0, 0.1, 0.3, inf, 0.4};
   // Adding +0.0 to -0.0 gives +0.0, so a fill outside the axis that added plain zeros would
   // change the sign bit and fail the comparison below.
   const double start[TH1::kNstat] = {1, 1, -0.0, -0.0, -0.0, -0.0, -0.0};
   for (TH1::EStatOverflows overflows : {TH1::kIgnore, TH1::kConsider}) {
      const bool consider = overflows == TH1::kConsider;
      TH1F h1f("h1f", "t", 8, -1, 1);
      TH1D h1d("h1d", "t", 8, -1, 1);
      TH1I h1i("h1i", "t", 8, -1, 1);
      TH2F h2f("h2f", "t", 8, -1, 1, 4, 0, 1);
      TH2D h2d("h2d", "t", 8, -1, 1, 4, 0, 1);
      for (TH1 *h : std::initializer_list<TH1 *>{&h1f, &h1d, &h1i, &h2f, &h2d}) {
         auto *h2 = dynamic_cast<TH2 *>(h);
         // One dimension keeps the sums of w, w², wx and wx²; two dimensions add wy, wy² and wxy.
         const int nsums = h2 ? 7 : 4;
         double stats[TH1::kNstat], expected[TH1::kNstat];
         std::memcpy(stats, start, sizeof(stats));
         std::memcpy(expected, start, sizeof(expected));
         h->PutStats(stats);
         h->SetStatOverflows(overflows);
         for (size_t i = 0; i < std::size(xs); i++) {
            const double x = xs[i], y = ys[i];
            // NaN fails both comparisons, so it never counts by range. The fill at x = -0.0 with y
            // = NaN counts in one dimension but not in two.
            const bool counts = (x >= -1 && x < 1 && (!h2 || (y >= 0 && y < 1))) || consider;
            const double add[7] = {1, 1, x, x * x, y, y * y, x * y};
            for (int k = 0; k < nsums && counts; k++) expected[k] += add[k];
            h2 ? h2->Fill(x, y) : h->Fill(x);
            // Reading the sums after each fill lets a failure name the fill that caused it.
            h->GetStats(stats);
            for (int k = 0; k < nsums; k++) // the same bits (-0.0 is not 0.0), or NaN for NaN
               EXPECT_TRUE(std::isnan(expected[k]) ? std::isnan(stats[k])
                                                   : std::memcmp(&stats[k], &expected[k], sizeof(double)) == 0)
                  << h->GetName() << (consider ? ", overflows counted" : "") << ", fill " << i << ": sum " << k
                  << " is " << stats[k] << ", expected " << expected[k];
         }
         EXPECT_EQ(h->GetEntries(), 12) << h->GetName();
      }
   }
}

TEST_F(HistBehaviour, FirstWeightOtherThanOneTurnsOnSumOfSquaresFromContents)
{
   TH1D h("h", "t", 3, 0, 3);
   h.Fill(0.5);
   h.Fill(0.5);
   EXPECT_EQ(h.GetSumw2N(), 0);
   h.Fill(1.5, 2);
   // Three bins plus underflow and overflow. The squares start from the contents, so the two
   // earlier unit fills give bin 1 a sum of 2 and an error of √2.
   ASSERT_EQ(h.GetSumw2N(), 5);
   EXPECT_DOUBLE_EQ(h.GetBinError(1), std::sqrt(2.0));
   EXPECT_DOUBLE_EQ(h.GetBinError(2), 2);
   h.Fill(1.5, 1);
   EXPECT_DOUBLE_EQ(h.GetBinError(2), std::sqrt(5.0));
   // Squared sum of weights over sum of squares: (1 + 1 + 2 + 1)² / (1 + 1 + 4 + 1) = 25/7.
   EXPECT_DOUBLE_EQ(h.GetEffectiveEntries(), 5.0 * 5.0 / 7.0);
}

TEST_F(HistBehaviour, ScaleTurnsOnSumOfSquaresFirstAndKeepsMeanAndEntries)
{
   TH1F h("h", "t", 4, 0, 4);
   for (double x : {0.5, 1.5, 1.5, 3.5}) h.Fill(x);
   double mean = h.GetMean(), rms = h.GetStdDev();
   h.Scale(0.5);
   ASSERT_EQ(h.GetSumw2N(), 6);
   EXPECT_DOUBLE_EQ(h.GetBinContent(2), 1);
   // The squares, 2 before scaling, become 0.25 · 2 = 0.5, an error of 0.71. Had they been started
   // after scaling, from a content of 1, the error would be 1.
   EXPECT_DOUBLE_EQ(h.GetBinError(2), 0.5 * std::sqrt(2.0));
   EXPECT_DOUBLE_EQ(h.GetMean(), mean);
   EXPECT_DOUBLE_EQ(h.GetStdDev(), rms);
   EXPECT_EQ(h.GetEntries(), 4);
   EXPECT_DOUBLE_EQ(h.Integral(), 2);
}

TEST_F(HistBehaviour, AddKeepsStatisticsAsOneFilledHistogramWould)
{
   TH1D a("a", "t", 10, 0, 10), b("b", "t", 10, 0, 10), all("all", "t", 10, 0, 10);
   for (int i = 0; i < 50; i++) {
      // x runs from -2 to 16.13, so both outer bins are filled too, and the loop over bins 0 to 11
      // compares them.
      double x = 0.37 * i - 2;
      (i % 2 ? a : b).Fill(x);
      all.Fill(x);
   }
   a.Add(&b);
   EXPECT_EQ(a.GetEntries(), all.GetEntries());
   EXPECT_DOUBLE_EQ(a.GetMean(), all.GetMean());
   EXPECT_DOUBLE_EQ(a.GetStdDev(), all.GetStdDev());
   for (int bin = 0; bin <= 11; bin++) EXPECT_EQ(a.GetBinContent(bin), all.GetBinContent(bin));
   // Same range but five bins instead of ten: Add must report an error, captured here to be
   // checked.
   TH1D other("o", "t", 5, 0, 10);
   testing::internal::CaptureStderr();
   a.Add(&other);
   EXPECT_NE(testing::internal::GetCapturedStderr().find("Error in <TH1D::Add>"), std::string::npos);
}

TEST_F(HistBehaviour, DivideWithBinomialErrorsGivesEfficiencies)
{
   TH1D pass("p", "t", 2, 0, 2), total("t", "t", 2, 0, 2), eff("e", "t", 2, 0, 2);
   for (int i = 0; i < 100; i++) {
      total.Fill(0.5);
      if (i < 80) pass.Fill(0.5);
      total.Fill(1.5);
      pass.Fill(1.5);
   }
   eff.Divide(&pass, &total, 1, 1, "B");
   EXPECT_DOUBLE_EQ(eff.GetBinContent(1), 0.8);
   // Bin 1 passes 80 of 100, giving √(0.8 · 0.2 / 100) = 0.04. In bin 2 everything passes, so the
   // binomial error is 0.
   EXPECT_NEAR(eff.GetBinError(1), std::sqrt(0.8 * 0.2 / 100), 1e-12);
   EXPECT_EQ(eff.GetBinContent(2), 1);
   EXPECT_EQ(eff.GetBinError(2), 0);
   // Without "B" the errors of a ratio of independent counts.
   eff.Divide(&pass, &total);
   // This gives 0.8 · 0.15 = 0.12, three times the binomial error, because the passing counts are
   // treated as independent of the total.
   EXPECT_NEAR(eff.GetBinError(1), 0.8 * std::sqrt(1.0 / 80 + 1.0 / 100), 1e-12);
}

TEST_F(HistBehaviour, TitleSetsAxisTitles)
{
   TH2F h("h", "Hit map;x [mm];y [mm]", 2, 0, 1, 2, 0, 1);
   EXPECT_STREQ(h.GetTitle(), "Hit map");
   EXPECT_STREQ(h.GetXaxis()->GetTitle(), "x [mm]");
   EXPECT_STREQ(h.GetYaxis()->GetTitle(), "y [mm]");
   // Nothing stands before the first semicolon, so the title is empty and the x axis still gets
   // its text.
   TH1F g("g", ";charge [ADC]", 1, 0, 1);
   EXPECT_STREQ(g.GetTitle(), "");
   EXPECT_STREQ(g.GetXaxis()->GetTitle(), "charge [ADC]");
}

TEST_F(HistBehaviour, MaximumMinimumResetAndClone)
{
   TH1F h("h", "t", 5, 0, 5);
   h.Fill(1.5, 3);
   h.Fill(3.5, -2);
   h.Fill(7, 100); // overflow: not a displayed bin
   EXPECT_EQ(h.GetMaximum(), 3);
   EXPECT_EQ(h.GetMinimum(), -2);
   EXPECT_EQ(h.GetMaximumBin(), 2);
   h.SetMaximum(10);
   // A maximum that has been set replaces the one found from the contents.
   EXPECT_EQ(h.GetMaximum(), 10);
   std::unique_ptr<TH1F> copy(static_cast<TH1F *>(h.Clone("copy")));
   EXPECT_STREQ(copy->GetName(), "copy");
   EXPECT_EQ(copy->GetBinContent(2), 3);
   // The weight of -2 adds 4 to the sum of squares, so the error is 2 although the content is
   // negative.
   EXPECT_EQ(copy->GetBinError(4), 2);
   EXPECT_EQ(copy->GetEntries(), 3);
   h.Reset();
   EXPECT_EQ(h.GetEntries(), 0);
   EXPECT_EQ(h.GetBinContent(2), 0);
   EXPECT_EQ(copy->GetBinContent(2), 3);
}

TEST_F(HistBehaviour, TwoDimensionalGlobalBinsAndStatistics)
{
   TH2D h("h", "t", 3, 0, 3, 2, 0, 2);
   // The global bin is x + (nx + 2) · y, outer bins included: 2 + 5 · 1 = 7.
   EXPECT_EQ(h.GetBin(2, 1), 7);
   int bx, by, bz;
   h.GetBinXYZ(7, bx, by, bz);
   EXPECT_EQ(bx, 2);
   EXPECT_EQ(by, 1);
   h.Fill(1.5, 0.5);
   h.Fill(2.5, 1.5, 3);
   EXPECT_EQ(h.GetBinContent(2, 1), 1);
   EXPECT_EQ(h.GetBinContent(3, 2), 3);
   // The means weight each fill: (1.5 + 7.5) / 4 = 2.25 in x and (0.5 + 4.5) / 4 = 1.25 in y.
   EXPECT_DOUBLE_EQ(h.GetMean(1), (1.5 + 3 * 2.5) / 4);
   EXPECT_DOUBLE_EQ(h.GetMean(2), (0.5 + 3 * 1.5) / 4);
   EXPECT_DOUBLE_EQ(h.Integral(), 4);
   // The arguments are bin ranges, first and last included: x bin 3 only, y bins 1 to 2.
   EXPECT_DOUBLE_EQ(h.Integral(3, 3, 1, 2), 3);
   std::unique_ptr<TH1D> px(h.ProjectionX());
   EXPECT_EQ(px->GetBinContent(3), 3);
   // The projection carries the squares along: one fill of weight 3 gives √9 = 3, not √3.
   EXPECT_DOUBLE_EQ(px->GetBinError(3), 3);
}

TEST_F(HistBehaviour, ProfileMeansAndErrorOnTheMean)
{
   TProfile p("p", "t", 2, 0, 2);
   for (double y : {1.0, 2.0, 3.0, 6.0}) p.Fill(0.5, y);
   p.Fill(1.5, 4);
   EXPECT_DOUBLE_EQ(p.GetBinContent(1), 3);
   EXPECT_DOUBLE_EQ(p.GetBinEntries(1), 4);
   // spread = sqrt(50/4 - 9) = sqrt(3.5); error on the mean = spread / sqrt(4)
   EXPECT_DOUBLE_EQ(p.GetBinError(1), std::sqrt(3.5) / 2);
   EXPECT_DOUBLE_EQ(p.GetBinContent(2), 4);
   // A single fill has no spread, so its error is 0.
   EXPECT_EQ(p.GetBinError(2), 0);
   EXPECT_EQ(p.GetEntries(), 5);
   EXPECT_DOUBLE_EQ(p.GetMean(2), 16.0 / 5);
   // With option "s" the error is the spread itself, not divided by √4.
   TProfile s("s", "t", 2, 0, 2, "s");
   for (double y : {1.0, 2.0, 3.0, 6.0}) s.Fill(0.5, y);
   EXPECT_DOUBLE_EQ(s.GetBinError(1), std::sqrt(3.5));
   // The last two numbers limit y to 0 .. 5; a fill outside is refused with -1 and does not count
   // as an entry.
   TProfile limited("l", "t", 2, 0, 2, 0, 5);
   EXPECT_EQ(limited.Fill(0.5, 6), -1);
   EXPECT_EQ(limited.GetEntries(), 0);
}

} // namespace
