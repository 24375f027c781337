// The framework's graphics objects: polylines and polymarkers, attributes, the colour table,
// canvases and the current pad, views.

#include "DisplayTesting.h"

#include "TCanvas.h"
#include "TColor.h"
#include "TObjArray.h"
#include "TPad.h"
#include "TPolyLine3D.h"
#include "TPolyMarker3D.h"
#include "TROOT.h"
#include "TView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using DisplayTesting::CanvasTest;

namespace {

// Runs the action and returns what it wrote to stderr. googletest allows one stderr capture at a
// time, so the action must not start another.
std::string CapturedStderr(const std::function<void()> &action)
{
   testing::internal::CaptureStderr();
   action();
   return testing::internal::GetCapturedStderr();
}

} // namespace

TEST(PolyLine3D, HoldsPointsInSinglePrecision)
{
   // The 5 only reserves room. Until a point is set, the last index is -1 and the size 0.
   TPolyLine3D line(5, "");
   EXPECT_EQ(line.GetN(), 5);
   EXPECT_EQ(line.GetLastPoint(), -1);
   EXPECT_EQ(line.Size(), 0);
   const Double_t x = 0.1, y = -12345.6789012345, z = 1e-3;
   line.SetPoint(0, x, y, z);
   // Point 1 is skipped on purpose. Size is the highest index set plus one, so it becomes 3, and
   // the gap counts as a point at the origin.
   line.SetPoint(2, 1, 2, 3);
   EXPECT_EQ(line.GetLastPoint(), 2);
   EXPECT_EQ(line.Size(), 3);
   EXPECT_EQ(line.GetP()[0], (Float_t)x);
   EXPECT_EQ(line.GetP()[1], (Float_t)y);
   EXPECT_EQ(line.GetP()[2], (Float_t)z);
   // This value has more digits than a float keeps, so the comparison fails unless the storage is
   // really single precision.
   EXPECT_NE((Double_t)line.GetP()[1], y); // really stored as float
   EXPECT_EQ(line.GetP()[3], 0.0f);        // point 1 never set
}

TEST(PolyLine3D, GrowsForAPointPastItsSizeAndIgnoresNegativeIndices)
{
   TPolyLine3D line(2);
   line.SetPoint(-1, 9, 9, 9);
   EXPECT_EQ(line.Size(), 0);
   line.SetPoint(0, 1, 1, 1);
   // Setting index 6 in a line made for two points enlarges the buffer. The line then has seven
   // points, and point 6 starts at element 3 x 6 = 18.
   line.SetPoint(6, 7, 8, 9);
   // Only a lower bound is checked, since the buffer may grow by more than the point needs.
   EXPECT_GE(line.GetN(), 7);
   EXPECT_EQ(line.Size(), 7);
   EXPECT_EQ(line.GetP()[0], 1.0f);
   EXPECT_EQ(line.GetP()[18], 7.0f);
   EXPECT_EQ(line.GetP()[20], 9.0f);
   // The next point goes after the highest index set, 6, and the call returns its index, 7.
   EXPECT_EQ(line.SetNextPoint(1, 2, 3), 7);
}

TEST(PolyLine3D, EmptyOrNegativeSizeHoldsNothing)
{
   TPolyLine3D empty(0), negative(-4);
   EXPECT_EQ(empty.GetN(), 0);
   EXPECT_EQ(empty.GetP(), nullptr);
   EXPECT_EQ(negative.GetN(), 0);
   // A line made with a negative size is empty but usable: the first point allocates the buffer.
   negative.SetPoint(0, 1, 2, 3);
   EXPECT_EQ(negative.Size(), 1);
}

TEST(PolyLine3D, CopyIsDeep)
{
   TPolyLine3D line(2, "opt");
   line.SetPoint(0, 1, 2, 3);
   line.SetLineColor(6);
   TPolyLine3D copy(line);
   // The original is changed after the copy was made. A shared buffer would show 9 in the copy.
   line.SetPoint(0, 9, 9, 9);
   EXPECT_EQ(copy.GetP()[0], 1.0f);
   EXPECT_EQ(copy.GetLineColor(), 6);
   EXPECT_EQ(copy.Size(), 1);
   EXPECT_STREQ(copy.GetOption(), "opt");
}

TEST(PolyMarker3D, DefaultsToStyleOneAndStoresFloats)
{
   TPolyMarker3D marker(1);
   EXPECT_EQ(marker.GetMarkerStyle(), 1);
   EXPECT_EQ(marker.GetMarkerColor(), 1);
   EXPECT_STREQ(marker.GetName(), "TPolyMarker3D");
   TPolyMarker3D big(1, 20, "");
   EXPECT_EQ(big.GetMarkerStyle(), 20);
   big.SetPoint(0, 0.3, 0.6, 0.9);
   Double_t x = 0, y = 0, z = 0;
   big.GetPoint(0, x, y, z);
   // The value passes through a float on its way, so the result equals 0.3 rounded to float and
   // widened again, not the double 0.3.
   EXPECT_EQ(x, (Double_t)(Float_t)0.3);
   EXPECT_EQ(z, (Double_t)(Float_t)0.9);
   EXPECT_EQ(big.Size(), 1);
}

TEST(Attributes, DefaultsAndSetters)
{
   TPolyLine3D line(1);
   EXPECT_EQ(line.GetLineColor(), 1);
   EXPECT_EQ(line.GetLineStyle(), 1);
   EXPECT_EQ(line.GetLineWidth(), 1);
   line.SetLineColor(4);
   line.SetLineStyle(2);
   line.SetLineWidth(3);
   EXPECT_EQ(line.GetLineColor(), 4);
   EXPECT_EQ(line.GetLineStyle(), 2);
   EXPECT_EQ(line.GetLineWidth(), 3);
   TPolyMarker3D marker(1);
   marker.SetMarkerColor(7);
   marker.SetMarkerStyle(21);
   marker.SetMarkerSize(2.5);
   EXPECT_EQ(marker.GetMarkerColor(), 7);
   EXPECT_EQ(marker.GetMarkerStyle(), 21);
   EXPECT_FLOAT_EQ(marker.GetMarkerSize(), 2.5f);
}

// Expected components lie between 0 and 1 and are compared with a tolerance of 0.01, since the
// table entries are given here in rounded form.
struct ColorCase {
   Int_t index;
   Float_t r, g, b;
};

class StandardColors : public testing::TestWithParam<ColorCase> {};

TEST_P(StandardColors, MatchTheTable)
{
   const ColorCase c = GetParam();
   // The start value -1 lies outside the valid range, so a component the call leaves unwritten
   // fails even where black is expected.
   Float_t r = -1, g = -1, b = -1;
   TColor::GetRGBOfIndex(c.index, r, g, b);
   EXPECT_NEAR(r, c.r, 0.01) << "index " << c.index;
   EXPECT_NEAR(g, c.g, 0.01) << "index " << c.index;
   EXPECT_NEAR(b, c.b, 0.01) << "index " << c.index;
}

// 51 has hue 274.4, 75 hue 140, 99 hue 5.6, all at lightness 0.5 and full saturation.
INSTANTIATE_TEST_SUITE_P(Table, StandardColors,
                         testing::Values(ColorCase{0, 1, 1, 1}, ColorCase{1, 0, 0, 0}, ColorCase{2, 1, 0, 0},
                                         ColorCase{3, 0, 1, 0}, ColorCase{4, 0, 0, 1}, ColorCase{5, 1, 1, 0},
                                         ColorCase{6, 1, 0, 1}, ColorCase{7, 0, 1, 1},
                                         ColorCase{8, 0.35f, 0.83f, 0.33f}, ColorCase{10, 0.999f, 0.999f, 0.999f},
                                         ColorCase{12, 0.3f, 0.3f, 0.3f}, ColorCase{19, 0.95f, 0.95f, 0.95f},
                                         ColorCase{28, 0.53f, 0.40f, 0.34f}, ColorCase{50, 0.83f, 0.35f, 0.33f},
                                         ColorCase{51, 0.573f, 0, 1}, ColorCase{75, 0, 1, 0.333f},
                                         ColorCase{99, 1, 0.093f, 0}));

// An index outside the table is painted black.
INSTANTIATE_TEST_SUITE_P(Undefined, StandardColors,
                         testing::Values(ColorCase{-1, 0, 0, 0}, ColorCase{100, 0, 0, 0}, ColorCase{5000, 0, 0, 0},
                                         ColorCase{kMaxInt, 0, 0, 0}));

TEST(ColorTable, HoldsIndicesZeroToNinetyNine)
{
   EXPECT_NE(gROOT->GetColor(0), nullptr);
   EXPECT_NE(gROOT->GetColor(99), nullptr);
   // Looking up an index outside the table gives null, whereas GetRGBOfIndex reports black for the
   // same index. Code that needs the object must therefore check the pointer.
   EXPECT_EQ(gROOT->GetColor(100), nullptr);
   EXPECT_EQ(gROOT->GetColor(-3), nullptr);
   EXPECT_EQ(gROOT->GetColor(2)->GetNumber(), 2);
}

TEST(ColorTable, NewColourTakesItsIndex)
{
   // The constructor enters the colour in the global table under its index and the destructor
   // takes it out again. Deleting it here also keeps index 300 from reaching other tests.
   TColor *mine = new TColor(300, 0.2f, 0.4f, 0.6f, "mine");
   EXPECT_EQ(gROOT->GetColor(300), mine);
   Float_t r, g, b;
   TColor::GetRGBOfIndex(300, r, g, b);
   EXPECT_FLOAT_EQ(g, 0.4f);
   delete mine;
   EXPECT_EQ(gROOT->GetColor(300), nullptr);
}

TEST_F(CanvasTest, NewCanvasBecomesTheCurrentPad)
{
   TCanvas *c = new TCanvas("c1", "Everything", 700, 700);
   EXPECT_EQ(gPad, c);
   EXPECT_STREQ(c->GetName(), "c1");
   EXPECT_STREQ(c->GetTitle(), "Everything");
   EXPECT_EQ(c->GetWw(), 700u);
   EXPECT_EQ(c->GetWh(), 700u);
   EXPECT_EQ(gROOT->FindObject("c1"), c);
   EXPECT_EQ(c->GetListOfPrimitives()->GetEntries(), 0);
   EXPECT_EQ(c->GetView(), nullptr);
   EXPECT_EQ(c->GetTheta(), 30);
   EXPECT_EQ(c->GetPhi(), 30);
   // Deleting the current canvas resets gPad and removes the name from the lookup, so neither can
   // lead to the deleted object.
   delete c;
   EXPECT_EQ(gPad, nullptr);
   EXPECT_EQ(gROOT->FindObject("c1"), nullptr);
}

TEST_F(CanvasTest, SameNameDeletesTheOldCanvasWithAWarning)
{
   TCanvas *first = new TCanvas("c1", "first", 700, 700);
   TCanvas *second = nullptr;
   const std::string err = CapturedStderr([&] { second = new TCanvas("c1", "second", 700, 700); });
   EXPECT_EQ(err, "Warning in <TCanvas::Constructor>: Deleting canvas with same name: c1\n");
   // The old canvas is deleted inside the constructor of the new one, whose storage already
   // exists. The addresses therefore cannot coincide, and first is only compared, not used.
   EXPECT_NE(first, second); // not reused
   EXPECT_EQ(gROOT->GetListOfCanvases()->GetEntries(), 1);
   EXPECT_EQ(gROOT->FindObject("c1"), second);
   EXPECT_EQ(gPad, second);
   // A new name leaves the existing canvas alone: there is no warning, and both stay in the list.
   const std::string quiet = CapturedStderr([&] { new TCanvas("c2", "other", 700, 700); });
   EXPECT_EQ(quiet, "");
   EXPECT_EQ(gROOT->GetListOfCanvases()->GetEntries(), 2);
}

// Requested sizes are signed and the resulting ones unsigned, so that zero and negative requests
// can be tested.
struct SizeCase {
   Int_t ww, wh;
   UInt_t expectW, expectH;
};

class CanvasSizes : public CanvasTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(CanvasSizes, AreKeptWithinLimits)
{
   const SizeCase s = GetParam();
   TCanvas c("sized", "", s.ww, s.wh);
   EXPECT_EQ(c.GetWw(), s.expectW);
   EXPECT_EQ(c.GetWh(), s.expectH);
}

// A width of 0 falls back to 700 and a height of -5 to 500, while sizes above 10000 are cut to
// 10000. Tiny positive sizes such as 1 by 2 are kept.
INSTANTIATE_TEST_SUITE_P(Sizes, CanvasSizes,
                         testing::Values(SizeCase{700, 700, 700, 700}, SizeCase{1, 2, 1, 2},
                                         SizeCase{0, -5, 700, 500}, SizeCase{kMaxInt, 50000, 10000, 10000}));

TEST_F(CanvasTest, DrawAppendsToTheCurrentPadWithoutCopying)
{
   TCanvas *c = new TCanvas("c1", "", 300, 300);
   TPolyLine3D line(2);
   TPolyMarker3D marker(1);
   line.Draw("");
   marker.Draw("same");
   // Drawing the same line again adds a second entry with the same pointer. The list holds
   // references, so the objects stay with whoever created them.
   line.Draw("");
   TObjArray *prims = c->GetListOfPrimitives();
   ASSERT_EQ(prims->GetEntries(), 3);
   EXPECT_EQ(prims->At(0), &line);
   EXPECT_EQ(prims->At(1), &marker);
   EXPECT_EQ(prims->At(2), &line);
   // The option is kept by the pad together with the entry, and can be asked for by object.
   EXPECT_STREQ(c->GetPrimitiveOption(&marker), "same");
}

TEST_F(CanvasTest, DeletedPrimitiveLeavesEveryPad)
{
   TCanvas *c = new TCanvas("c1", "", 300, 300);
   TPolyLine3D *line = new TPolyLine3D(2);
   TPolyLine3D keep(2);
   line->Draw();
   keep.Draw();
   line->Draw();
   TCanvas *other = new TCanvas("c2", "", 300, 300);
   line->Draw();
   // The line is listed twice in c1 and once in c2. Its destructor must clear all three entries,
   // not just the first or those of the current pad.
   delete line;
   EXPECT_EQ(c->GetListOfPrimitives()->GetEntries(), 1);
   // Removal leaves an empty slot instead of moving the rest up: keep stays at index 1 although
   // only one entry is left. Loops over primitives must therefore run to GetLast, not to
   // GetEntries.
   EXPECT_EQ(c->GetListOfPrimitives()->IndexOf(&keep), 1);
   EXPECT_EQ(other->GetListOfPrimitives()->GetEntries(), 0);
}

TEST_F(CanvasTest, DrawWithoutAPadMakesTheDefaultCanvas)
{
   TPolyLine3D line(2);
   testing::internal::CaptureStderr();
   // No canvas exists yet, so Draw makes one, reports it and appends the line to it. The message
   // has two spaces after the colon, which the comparison needs.
   line.Draw();
   const std::string err = testing::internal::GetCapturedStderr();
   EXPECT_EQ(err, "Info in <TCanvas::MakeDefCanvas>:  created default TCanvas with name c1\n");
   ASSERT_NE(gPad, nullptr);
   EXPECT_STREQ(gPad->GetName(), "c1");
   EXPECT_EQ(gPad->GetListOfPrimitives()->At(0), &line);
}

TEST_F(CanvasTest, SubPadTakesPrimitivesAfterCd)
{
   TCanvas *c = new TCanvas("c1", "", 400, 400);
   // Corners are fractions of the mother, so half of 400 pixels gives the width of 200 checked
   // below.
   TPad *pad = new TPad("p", "", 0.5, 0.5, 1, 1);
   pad->Draw();
   EXPECT_EQ(c->GetListOfPrimitives()->At(0), pad);
   EXPECT_EQ(pad->GetMother(), c);
   EXPECT_EQ(pad->GetCanvas(), c);
   EXPECT_EQ(pad->GetWw(), 200u);
   // Drawing the sub-pad attaches it to the canvas, but the line goes to the sub-pad only once cd
   // has made it current.
   pad->cd();
   TPolyLine3D line(2);
   line.Draw();
   EXPECT_EQ(pad->GetListOfPrimitives()->At(0), &line);
   EXPECT_EQ(c->GetListOfPrimitives()->GetEntries(), 1);
   EXPECT_EQ(c->cd(1), pad);
   // Deleting the sub-pad while it is current removes it from its mother and hands gPad back to
   // the canvas.
   delete pad;
   EXPECT_EQ(c->GetListOfPrimitives()->GetEntries(), 0);
   EXPECT_EQ(gPad, c);
}

TEST_F(CanvasTest, PadWithCornersOutsideItsMotherIsReported)
{
   new TCanvas("c1", "", 400, 400);
   const Double_t nan = std::numeric_limits<Double_t>::quiet_NaN();
   // Every ordered comparison with NaN is false, so a check that only looks for values below 0 or
   // above 1 would let it through. The constructor has to catch it and name the bad corner.
   const std::string err = CapturedStderr([&] { TPad bad("bad", "", nan, 0, 1, 1); });
   EXPECT_EQ(err, "Error in <TPad::TPad>: illegal bottom left position: x=nan, y=0.000000\n");
}

TEST_F(CanvasTest, ViewTakesThePadAnglesAndAttachesToIt)
{
   TCanvas *c = new TCanvas("c1", "", 700, 700);
   // A new view attaches itself to the current pad and takes its angles from there, so the canvas
   // must exist first.
   TView *view = new TView(1);
   EXPECT_EQ(c->GetView(), view);
   EXPECT_EQ(view->GetSystem(), 1);
   EXPECT_DOUBLE_EQ(view->GetLongitude(), -120);
   EXPECT_DOUBLE_EQ(view->GetLatitude(), 60);
   EXPECT_DOUBLE_EQ(view->GetPsi(), 0);
   view->SetRange(-50, -50, -10, 50, 50, 10);
   Double_t lo[3], hi[3];
   view->GetRange(lo, hi);
   EXPECT_EQ(lo[0], -50);
   EXPECT_EQ(lo[2], -10);
   EXPECT_EQ(hi[1], 50);
   EXPECT_EQ(hi[2], 10);
   // a second view replaces (and deletes) the first
   TView *second = new TView(1);
   EXPECT_EQ(c->GetView(), second);
   // The pad forgets a deleted view, so GetView gives null rather than a pointer to freed memory.
   delete second;
   EXPECT_EQ(c->GetView(), nullptr);
}

TEST_F(CanvasTest, PadAnglesTurnItsView)
{
   TCanvas *c = new TCanvas("c1", "", 700, 700);
   // The angles are set before the view exists and are taken over by its constructor: latitude is
   // 90 - 90 = 0 and longitude -90 - 0 = -90.
   c->SetTheta(90);
   c->SetPhi(0);
   TView *view = new TView(1);
   EXPECT_DOUBLE_EQ(view->GetLatitude(), 0);
   EXPECT_DOUBLE_EQ(view->GetLongitude(), -90);
   // Changing the angle later also turns the view already attached: latitude becomes 90 - 0 = 90.
   c->SetTheta(0);
   EXPECT_DOUBLE_EQ(view->GetLatitude(), 90);
   Int_t irep = 1;
   view->SetView(10, 20, 30, irep);
   EXPECT_EQ(irep, 0);
   EXPECT_DOUBLE_EQ(view->GetLongitude(), 10);
   // An angle that is not a number is refused as a whole: irep turns -1 and the view keeps its
   // earlier longitude of 10.
   view->SetView(std::nan(""), 20, 30, irep);
   EXPECT_EQ(irep, -1);
   EXPECT_DOUBLE_EQ(view->GetLongitude(), 10);
}

TEST(View, ProjectsTheRangeBoxOntoACube)
{
   // This view is made without a canvas, so the projection is tested with no pad involved.
   TView view;
   view.SetRange(-50, -50, -10, 50, 50, 10);
   view.Top(); // seen from +z: x to the right, y up
   // Each axis is scaled by its own half length, 50 for x and y and 10 for z. The corner therefore
   // lands on (1, 1, 1) and the centre on 0, although the box is flat.
   Double_t corner[3] = {50, 50, 10}, centre[3] = {0, 0, 0}, n[3];
   view.WCtoNDC(corner, n);
   EXPECT_NEAR(n[0], 1, 1e-12);
   EXPECT_NEAR(n[1], 1, 1e-12);
   EXPECT_NEAR(n[2], 1, 1e-12);
   view.WCtoNDC(centre, n);
   EXPECT_NEAR(n[0], 0, 1e-12);
   EXPECT_NEAR(n[1], 0, 1e-12);
   view.Front(); // seen from -y: x to the right, z up
   Double_t zTop[3] = {0, 0, 10};
   // From the front, z becomes the vertical axis, so the top of the box at z = 10 projects to 1
   // upwards and 0 sideways.
   view.WCtoNDC(zTop, n);
   EXPECT_NEAR(n[0], 0, 1e-12);
   EXPECT_NEAR(n[1], 1, 1e-12);
   view.Side(); // seen from +x: y to the right, z up
   Double_t yRight[3] = {0, 50, 0};
   view.WCtoNDC(yRight, n);
   EXPECT_NEAR(n[0], 1, 1e-12);
   EXPECT_NEAR(n[1], 0, 1e-12);
}

// Limits are kept as arrays because SetRange also accepts them in that form.
struct BadRange {
   Double_t lo[3], hi[3];
};

class DegenerateRange : public testing::TestWithParam<BadRange> {};

// Scaling divides by the extent of each axis, so an extent of zero, infinity or NaN could spoil
// the result. The view has to give finite numbers for all of these.
TEST_P(DegenerateRange, StillProjectsToFiniteValues)
{
   const BadRange r = GetParam();
   TView view;
   view.SetRange(r.lo, r.hi);
   Double_t p[3] = {1, 2, 3}, n[3];
   view.WCtoNDC(p, n);
   for (Double_t v : n) EXPECT_TRUE(std::isfinite(v));
}

const Double_t kInf = std::numeric_limits<Double_t>::infinity();
const Double_t kNaN = std::numeric_limits<Double_t>::quiet_NaN();

// The cases are a box without extent, one with its limits reversed, one mixing NaN with infinity
// on different axes, and one infinite on both sides of x.
INSTANTIATE_TEST_SUITE_P(Ranges, DegenerateRange,
                         testing::Values(BadRange{{0, 0, 0}, {0, 0, 0}}, BadRange{{50, 50, 10}, {-50, -50, -10}},
                                         BadRange{{kNaN, 0, 0}, {1, kInf, 1}}, BadRange{{-kInf, 0, 0}, {kInf, 1, 1}}));
