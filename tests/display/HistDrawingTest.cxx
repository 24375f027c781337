// Histograms drawn on pads: canvases and divisions, what each option paints, axis ticks.
#include "DisplayTesting.h"

#include "TColor.h"
#include "TGaxis.h"
#include "TH1.h"
#include "TH2.h"
#include "TProfile.h"
#include "TStyle.h"

#include <cmath>
#include <limits>
#include <memory>

using DisplayTesting::CanvasTest;
using DisplayTesting::Picture;
using DisplayTesting::Rgb;

namespace {

const Rgb kHistogramBlue{0, 0, 153}, kFrameBlack{0, 0, 0};

class HistDrawing : public CanvasTest {
protected:
   void SetUp() override
   {
      // The base set-up runs first. With AddDirectory off, histograms do not register with a
      // current directory, so those made on the stack belong to their test's scope alone and
      // several tests can reuse the name h.
      CanvasTest::SetUp();
      TH1::AddDirectory(kFALSE);
   }
   void TearDown() override
   {
      // Both settings are global and would leak into the next test. Restoring them here, not at
      // the end of a test body, also covers a test that an ASSERT ends early.
      TH1::AddDirectory(kTRUE);
      gStyle->SetOptStat(1111);
      CanvasTest::TearDown();
   }
   Picture Save(TCanvas &c, const char *name)
   {
      // The whole of stderr must be this one line, so a warning raised while painting fails the
      // test as well. EXPECT is needed because ASSERT cannot be used in a function that returns a
      // value.
      testing::internal::CaptureStderr();
      c.SaveAs(Scratch(name).c_str());
      EXPECT_EQ(testing::internal::GetCapturedStderr(),
                std::string("Info in <TCanvas::Print>: png file ") + Scratch(name) + " has been created\n");
      return Picture(Scratch(name));
   }
};

TEST_F(HistDrawing, DefaultCanvasIsC1AndDividesIntoNumberedPads)
{
   // Made with new because the constructor of the second c1 deletes this canvas; a stack object
   // would be destroyed twice.
   TCanvas *c = new TCanvas;
   EXPECT_STREQ(c->GetName(), "c1");
   EXPECT_EQ(gPad, c);
   EXPECT_EQ(c->GetWw(), 700u);
   c->Divide(2, 2);
   EXPECT_EQ(gPad, c);
   // Divide leaves the canvas current and cd moves gPad. Pads are numbered along rows from the
   // top, so pad 3 of 2 x 2 is the lower left one and both its low edges lie near 0.
   TVirtualPad *third = c->cd(3);
   ASSERT_NE(third, nullptr);
   EXPECT_STREQ(third->GetName(), "c1_3");
   EXPECT_EQ(gPad, third);
   EXPECT_LT(third->GetXlowNDC(), 0.1);
   EXPECT_LT(third->GetYlowNDC(), 0.1);
   EXPECT_EQ(c->cd(5), nullptr);
   testing::internal::CaptureStderr();
   TCanvas again; // replaces the first c1
   EXPECT_EQ(testing::internal::GetCapturedStderr(),
             "Warning in <TCanvas::Constructor>: Deleting canvas with same name: c1\n");
   EXPECT_EQ(gPad, &again);
}

TEST_F(HistDrawing, OutlineAxesAndStatisticsBox)
{
   TH1F h("h", "Noise;noise [ADC];channels", 20, -5, 5);
   // The sine times 4 stays within -4..4, inside the axis range -5..5, so no entry falls into
   // underflow or overflow.
   for (int i = 0; i < 200; i++) h.Fill(std::sin(0.3 * i) * 4);
   TCanvas c("c", "c", 700, 500);
   h.Draw();
   Picture with = Save(c, "stats.png");
   EXPECT_GT(with.Count(kHistogramBlue, 60), 300); // the outline, in the framework's histogram blue
   h.SetStats(kFALSE);
   Picture without = Save(c, "nostats.png");
   // The box's outline and its texts are black: fewer black pixels without it.
   EXPECT_GT(with.Count(kFrameBlack, 60), without.Count(kFrameBlack, 60) + 200);
   h.SetStats(kTRUE);
   // The histogram's own flag is on again, so only the style can hide the box now. The count must
   // equal that of the picture made with the flag off.
   gStyle->SetOptStat(0);
   Picture styled = Save(c, "optstat0.png");
   EXPECT_EQ(styled.Count(kFrameBlack, 60), without.Count(kFrameBlack, 60));
}

TEST_F(HistDrawing, ColzPaintsThePaletteAndBoxDoesNot)
{
   TH2F h("m", "Hit map;x;y", 20, 0, 20, 10, 0, 10);
   // Each cell is filled once at its centre with weight 1 + i * j, from 1 to 1 + 19 * 9 = 172, so
   // no cell is empty and the contents span the levels.
   for (int i = 0; i < 20; i++)
      for (int j = 0; j < 10; j++) h.Fill(i + 0.5, j + 0.5, 1 + i * j);
   TCanvas c("c", "c", 700, 500);
   h.Draw("COLZ");
   Picture colz = Save(c, "colz.png");
   // The colours of the lowest and the highest of the 20 levels (colours 53 and 99 of the
   // spectrum 51..99) appear: cells and the palette's bands.
   Float_t r, g, b;
   // The spectrum's 49 colours have indices 0 to 48, so index 2 is colour 51 + 2 = 53 and index 48
   // is the last, 99.
   TColor::GetRGBOfIndex(gStyle->GetColorPalette(2), r, g, b);
   const Rgb violet{int(255 * r), int(255 * g), int(255 * b)};
   TColor::GetRGBOfIndex(gStyle->GetColorPalette(48), r, g, b);
   const Rgb red{int(255 * r), int(255 * g), int(255 * b)};
   EXPECT_GT(colz.Count(violet, 10), 500);
   EXPECT_GT(colz.Count(red, 10), 100);
   // Drawing without SAME clears the pad first, so no red cell or palette band may survive from
   // the COLZ picture.
   h.Draw("BOX");
   Picture box = Save(c, "box.png");
   EXPECT_EQ(box.Count(red, 10), 0);
   EXPECT_GT(box.Count(kHistogramBlue, 60), 500);
}

// Contents that a log scale cannot show, NaN and infinite contents, an empty histogram, a
// profile: each is painted (the file written) without trouble, in every format.
TEST_F(HistDrawing, AwkwardContentsAndEveryFormat)
{
   const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
   TH1D h("h", "awkward", 5, 0, 5);
   h.SetBinContent(1, -3);
   h.SetBinContent(2, 0);
   h.SetBinContent(3, nan);
   h.SetBinContent(4, inf);
   h.SetBinContent(5, 1e-300);
   TH1F empty("e", "empty", 10, 0, 1);
   TProfile p("p", "profile", 4, 0, 4);
   // Two entries in the first bin, 3 and 5, give a mean of 4 with a spread; the other three bins
   // stay empty.
   p.Fill(0.5, 3);
   p.Fill(0.5, 5);
   TCanvas c("c", "c", 600, 400);
   c.Divide(3, 1);
   c.cd(1)->SetLogy();
   h.Draw("E");
   c.cd(2);
   empty.Draw();
   c.cd(3);
   p.Draw();
   // The same histogram is painted a second time, now on a linear scale and as a line. SAME keeps
   // the profile's frame instead of clearing the pad.
   h.Draw("SAME L");
   for (const char *name : {"awkward.png", "awkward.svg", "awkward.pdf"}) {
      testing::internal::CaptureStderr();
      c.SaveAs(Scratch(name).c_str());
      std::string err = testing::internal::GetCapturedStderr();
      EXPECT_NE(err.find("has been created"), std::string::npos) << err;
   }
   EXPECT_EQ(DisplayTesting::ReadFile(Scratch("awkward.pdf")).compare(0, 5, "%PDF-"), 0);
   EXPECT_NE(DisplayTesting::ReadFile(Scratch("awkward.svg")).find("<svg"), std::string::npos);
}

TEST_F(HistDrawing, AxisTicksAreRoundSteps)
{
   struct Case {
      double lo, hi;
      std::vector<std::string> labels;
      // The power of ten taken out of the labels: with exponent 6, the tick at 2e6 is labelled 2.
      int exponent;
   } cases[] = {
      {0, 10, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, 0},
      {0, 1234, {"0", "200", "400", "600", "800", "1000", "1200"}, 0},
      {-0.5, 0.5, {"-0.5", "-0.4", "-0.3", "-0.2", "-0.1", "0", "0.1", "0.2", "0.3", "0.4", "0.5"}, 0},
      {-3.7, 11.2, {"-2", "0", "2", "4", "6", "8", "10"}, 0},
      {0, 2e6, {"0", "0.2", "0.4", "0.6", "0.8", "1", "1.2", "1.4", "1.6", "1.8", "2"}, 6},
   };
   for (const Case &c : cases) {
      // 510 asks for at most 10 primary divisions, each split in 5. For -3.7..11.2 a tenth of the
      // width is 1.49, rounded up to a step of 2, and the ticks are the multiples inside the
      // range, -2 to 10.
      TGaxis::Ticks t = TGaxis::LinearTicks(c.lo, c.hi, 510);
      std::vector<std::string> labels;
      for (const TString &l : t.fLabels) labels.push_back(l.Data());
      EXPECT_EQ(labels, c.labels) << c.lo << " " << c.hi;
      EXPECT_EQ(t.fExponent, c.exponent);
   }
   TGaxis::Ticks log = TGaxis::LogTicks(1, 1000);
   std::vector<std::string> labels;
   for (const TString &l : log.fLabels) labels.push_back(l.Data());
   EXPECT_EQ(labels, (std::vector<std::string>{"1", "10", "100", "1000"}));
   // Each of the three decades has minor ticks at 2 to 9 times its start, 8 per decade.
   EXPECT_EQ(log.fMinor.size(), 3u * 8);
   TGaxis::Ticks wide = TGaxis::LogTicks(1e-8, 1, 2);
   EXPECT_EQ(wide.fLabels.front(), "10^{-8}");
   // Eight decades with five labels means one at every second decade.
   EXPECT_EQ(wide.fLabels.size(), 5u);
   EXPECT_TRUE(TGaxis::LinearTicks(1, 1, 510).fMajor.empty());
   EXPECT_TRUE(TGaxis::LinearTicks(0, std::numeric_limits<double>::quiet_NaN(), 510).fMajor.empty());
}

} // namespace
