// Drawing the library's objects: outlines and markers of pads, colours, the cascade with its
// messages, the event's canvases and views, and who owns what.

#include "DisplayTesting.h"
#include "KaModelTesting.h"

#include "TCanvas.h"
#include "TKaDetFamily.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaPad.h"
#include "TKaRK53Pad.h"
#include "TKaSarnDetector.h"
#include "TKaTeleDetector.h"
#include "TObjArray.h"
#include "TPolyLine3D.h"
#include "TPolyMarker3D.h"
#include "TROOT.h"
#include "TView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using DisplayTesting::CanvasTest;
using DisplayTesting::Picture;
using KaTesting::Capture;

namespace {

// Corners and centre of a square pad of side 2 around (x, y, z), in the plane z.
void Place(TKaPad *pad, Double_t x, Double_t y, Double_t z)
{
   // The corners lie 2.2 apart in x and 2.6 in y, and each has its own z, so no two corners share
   // all coordinates. A swapped corner or a mixed-up axis therefore shows in the point-by-point
   // comparison of the outline.
   pad->SetCornersX0(x - 1.1); pad->SetCornersY0(y - 1.3); pad->SetCornersZ0(z + 0.01);
   pad->SetCornersX1(x + 1.1); pad->SetCornersY1(y - 1.3); pad->SetCornersZ1(z + 0.02);
   pad->SetCornersX2(x + 1.1); pad->SetCornersY2(y + 1.3); pad->SetCornersZ2(z + 0.03);
   pad->SetCornersX3(x - 1.1); pad->SetCornersY3(y + 1.3); pad->SetCornersZ3(z + 0.04);
   pad->SetXcent(x);
   pad->SetYcent(y);
   pad->SetZcent(z);
}

// A detector whose pads are placed in a row at height z; its plane number is its ID.
TKaDetector *PlacedDetector(Int_t id, Int_t npads, Double_t z, TKaDetector *det = nullptr)
{
   // Without a detector the helper makes one and calls itself once more. The second call gets a
   // detector and goes on to the placing below.
   if (!det) return PlacedDetector(id, npads, z, KaTesting::MakeDetector(id, npads));
   det->SetDetID(id);
   // A detector that already has a pad list keeps it. Only a bare one, such as a new
   // TKaSarnDetector, is set up here for npads pads.
   if (!det->GetPadList()) det->SetupAllData(npads, 0);
   for (Int_t i = 0; i < npads; i++) {
      TKaPad *pad = det->GetPad(i);
      if (!pad) {
         // Gaps in the list are filled with plain pads. Their plane is set to the detector ID
         // because a pad drawn with a colour below one takes its plane number as colour.
         pad = new TKaPad();
         pad->SetPlane(id);
         det->AddPad(pad, i);
      }
      // Pads are 2.2 wide and stand 3.0 apart, so neighbours leave a gap of 0.8: pad 0 is centred
      // at x = -20, pad 1 at -17, pad 2 at -14.
      Place(pad, -20 + 3.0 * i, 0, z);
   }
   // The caller must take ownership: the tests put the result in a unique_ptr or hand it to a
   // family.
   return det;
}

// Returns null when there is no current pad. The tests use the result without checking, so they
// need a canvas first.
TObjArray *Primitives()
{
   return gPad ? gPad->GetListOfPrimitives() : nullptr;
}

// Looks at the newest primitive, so it must be called right after DrawPoint. The result is null if
// the newest object is not a marker.
TPolyMarker3D *LastMarker()
{
   return dynamic_cast<TPolyMarker3D *>(Primitives()->Last());
}

// Fixture with one canvas as current pad and one pad on plane 6, placed but not yet drawn. Nothing
// is built in SetUp, so each test sees the first Draw itself.
class PadDrawing : public CanvasTest {
protected:
   void SetUp() override
   {
      CanvasTest::SetUp();
      fCanvas = new TCanvas("mine", "", 300, 300);
      fPad.SetPlane(6);
      // The x and z values carry more digits than a Float_t can hold, so the expectations must
      // cast to Float_t before comparing exactly.
      Place(&fPad, 1.123456789, -2.5, 7.000000123);
   }
   TCanvas *fCanvas = nullptr;
   TKaPad fPad;
};

} // namespace

TEST_F(PadDrawing, OutlineIsAClosedLineThroughTheCornersInFloat)
{
   fPad.Draw();
   TPolyLine3D *poly = fPad.GetPoly();
   ASSERT_NE(poly, nullptr);
   // GetN is the room allocated and Size the number of points set. Both are five: four corners
   // plus the first one repeated to close the line.
   EXPECT_EQ(poly->GetN(), 5);
   EXPECT_EQ(poly->Size(), 5);
   const Double_t x[4] = {fPad.GetCornersX0(), fPad.GetCornersX1(), fPad.GetCornersX2(), fPad.GetCornersX3()};
   const Double_t y[4] = {fPad.GetCornersY0(), fPad.GetCornersY1(), fPad.GetCornersY2(), fPad.GetCornersY3()};
   const Double_t z[4] = {fPad.GetCornersZ0(), fPad.GetCornersZ1(), fPad.GetCornersZ2(), fPad.GetCornersZ3()};
   // The index wraps with i % 4, so point 4 is compared with corner 0. Coordinates lie flat as x,
   // y, z triples, which puts point 4 at elements 12 to 14.
   for (Int_t i = 0; i < 5; i++) {
      EXPECT_EQ(poly->GetP()[3 * i], (Float_t)x[i % 4]) << "point " << i;
      EXPECT_EQ(poly->GetP()[3 * i + 1], (Float_t)y[i % 4]) << "point " << i;
      EXPECT_EQ(poly->GetP()[3 * i + 2], (Float_t)z[i % 4]) << "point " << i;
   }
   EXPECT_EQ(poly->GetLineColor(), 3); // the pad's default colour
   EXPECT_STREQ(poly->GetOption(), "");
   ASSERT_EQ(Primitives()->GetEntries(), 1);
   EXPECT_EQ(Primitives()->At(0), poly);
}

struct ColourCase {
   Int_t argument;
   Int_t expected; // the pad's plane is 6
};

class PadColours : public PadDrawing, public testing::WithParamInterface<ColourCase> {};

// Each parameter runs on a new fixture. That matters for the outline, which keeps the colour of
// its first Draw and would ignore a second argument on the same pad.
TEST_P(PadColours, BelowOneMeansThePlane)
{
   fPad.Draw(GetParam().argument);
   EXPECT_EQ(fPad.GetPoly()->GetLineColor(), GetParam().expected);
   fPad.DrawPoint(GetParam().argument);
   EXPECT_EQ(LastMarker()->GetMarkerColor(), GetParam().expected);
}

// The values sit on both sides of the limit: 0 still gives plane 6, while 1 is taken as a colour.
// Large arguments such as 500 pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Arguments, PadColours,
                         testing::Values(ColourCase{-1, 6}, ColourCase{0, 6}, ColourCase{-100, 6}, ColourCase{1, 1},
                                         ColourCase{5, 5}, ColourCase{99, 99}, ColourCase{500, 500}));

TEST_F(PadDrawing, OutlineKeepsItsFirstColourAndIsBuiltOnce)
{
   fPad.Draw(5);
   TPolyLine3D *first = fPad.GetPoly();
   // The second call only appends the existing outline again, so its colour argument 2 has no
   // effect.
   fPad.Draw(2);
   EXPECT_EQ(fPad.GetPoly(), first);
   EXPECT_EQ(first->GetLineColor(), 5);
   ASSERT_EQ(Primitives()->GetEntries(), 2); // drawn twice, not copied
   EXPECT_EQ(Primitives()->At(0), first);
   EXPECT_EQ(Primitives()->At(1), first);
}

TEST_F(PadDrawing, MarkerTakesTheColourOfEveryCall)
{
   fPad.DrawPoint(5);
   TPolyMarker3D *marker = LastMarker();
   ASSERT_NE(marker, nullptr);
   EXPECT_EQ(marker->GetMarkerColor(), 5);
   // Unlike the outline, the marker is recoloured by each call. It is one object listed twice, so
   // the first entry changes colour too.
   fPad.DrawPoint(2);
   EXPECT_EQ(LastMarker(), marker);
   EXPECT_EQ(marker->GetMarkerColor(), 2);
   EXPECT_EQ(marker->GetMarkerStyle(), 1);
   EXPECT_EQ(marker->Size(), 1);
   EXPECT_EQ(marker->GetP()[0], (Float_t)fPad.GetXcent());
   EXPECT_EQ(marker->GetP()[1], (Float_t)fPad.GetYcent());
   EXPECT_EQ(marker->GetP()[2], (Float_t)fPad.GetZcent());
   EXPECT_EQ(fPad.GetPoly(), nullptr); // DrawPoint builds no outline
}

TEST_F(PadDrawing, MovingThePadAfterDrawingDoesNotMoveItsGraphics)
{
   fPad.Draw();
   fPad.DrawPoint();
   // The coordinates are copied when the graphics are first built. After this move corner 0 is at
   // x = 28.9, yet the outline still starts near 0.0235.
   Place(&fPad, 30, 30, 30);
   fPad.Draw();
   fPad.DrawPoint();
   EXPECT_EQ(fPad.GetPoly()->GetP()[0], (Float_t)(1.123456789 - 1.1));
   EXPECT_EQ(LastMarker()->GetP()[0], (Float_t)1.123456789);
}

TEST_F(PadDrawing, InactivePlainPadIsDrawnLikeAnActiveOne)
{
   // A plain pad ignores the active flag when drawing; the ring pad in the next test does not.
   fPad.SetActive(kFALSE);
   fPad.Draw();
   fPad.DrawPoint();
   EXPECT_NE(fPad.GetPoly(), nullptr);
   EXPECT_EQ(Primitives()->GetEntries(), 2);
}

TEST_F(PadDrawing, InactiveRingPadDrawsNothingAndBuildsNothing)
{
   TKaRK53Pad ring;
   ring.SetPlane(4);
   Place(&ring, 0, 0, 0);
   ring.SetActive(kFALSE);
   // An explicit colour must not get round the inactive state, so both methods are called with and
   // without an argument. The null outline below shows that the pad returns before building
   // anything.
   ring.Draw(7);
   ring.DrawPoint(7);
   ring.Draw();
   ring.DrawPoint();
   EXPECT_EQ(ring.GetPoly(), nullptr);
   EXPECT_EQ(Primitives()->GetEntries(), 0);
}

TEST_F(PadDrawing, RingPadTakesTheColourOfEveryCall)
{
   TKaRK53Pad ring;
   ring.SetPlane(9);
   Place(&ring, 0, 0, 0);
   ring.Draw(4);
   TPolyLine3D *outline = ring.GetPoly();
   ASSERT_NE(outline, nullptr);
   EXPECT_EQ(outline->GetLineColor(), 4);
   // Here the ring pad differs from a plain one: the outline is reused but recoloured. The
   // argument -1 selects the plane number, 9.
   ring.Draw(-1);
   EXPECT_EQ(ring.GetPoly(), outline);
   EXPECT_EQ(outline->GetLineColor(), 9);
   ring.Draw(); // its default is -1, not 3
   EXPECT_EQ(outline->GetLineColor(), 9);
   ring.DrawPoint();
   EXPECT_EQ(LastMarker()->GetMarkerColor(), 9);
   EXPECT_EQ(outline->Size(), 5);
}

TEST_F(PadDrawing, PadOwnsItsGraphicsAndThePadForgetsThem)
{
   {
      // The inner scope ends the pad's life while the canvas is still open, so the destructor's
      // effect on the list can be seen.
      TKaPad pad;
      Place(&pad, 0, 0, 0);
      pad.Draw();
      pad.DrawPoint();
      EXPECT_EQ(Primitives()->GetEntries(), 2);
   }
   // the pad deleted its outline and marker; the canvas no longer lists them
   EXPECT_EQ(Primitives()->GetEntries(), 0);
   // Saving paints the whole list, so a leftover pointer to a deleted outline or marker would be
   // used here.
   KaTesting::Output out = Capture([&] { fCanvas->SaveAs(Scratch("after.png").c_str()); });
   EXPECT_NE(out.err.find("has been created"), std::string::npos);
}

TEST_F(PadDrawing, DetectorsOfEveryKindDrawEveryPadInIteratorOrder)
{
   std::unique_ptr<TKaDetector> plain(PlacedDetector(1, 3, 0));
   std::unique_ptr<TKaDetector> sarn(PlacedDetector(2, 3, 1, new TKaSarnDetector()));
   std::unique_ptr<TKaDetector> tele(PlacedDetector(3, 3, 2, new TKaTeleDetector()));
   for (TKaDetector *det : {plain.get(), sarn.get(), tele.get()}) {
      // The list is emptied for each detector so that entry i belongs to pad i of the detector
      // being drawn.
      fCanvas->Clear();
      KaTesting::Output out = Capture([&] { EXPECT_TRUE(det->Draw()); });
      EXPECT_EQ(out.out, "");
      ASSERT_EQ(Primitives()->GetEntries(), 3);
      for (Int_t i = 0; i < 3; i++) {
         EXPECT_EQ(Primitives()->At(i), det->GetPad(i)->GetPoly());
         // Draw without an argument reaches the pads as "use the plane", and the plane equals the
         // detector ID. The three detectors are therefore drawn in colours 1, 2 and 3.
         EXPECT_EQ(det->GetPad(i)->GetPoly()->GetLineColor(), det->GetDetID());
      }
   }
   fCanvas->Clear();
   // With a backward iterator the first marker belongs to the last pad, pad 2 at x = -14.
   plain->SetupPadIterator(kIterBackward);
   plain->DrawPoint(8);
   ASSERT_EQ(Primitives()->GetEntries(), 3);
   EXPECT_EQ(static_cast<TPolyMarker3D *>(Primitives()->At(0))->GetP()[0], (Float_t)plain->GetPad(2)->GetXcent());
}

TEST_F(PadDrawing, DetectorWithoutPadsDrawsNothing)
{
   TKaDetector empty;
   // Having nothing to draw counts as success, so both calls return true.
   EXPECT_TRUE(empty.Draw());
   EXPECT_TRUE(empty.DrawPoint());
   EXPECT_EQ(Primitives()->GetEntries(), 0);
}

namespace {

// An event of two families with three detectors each; every detector has two pads.
class EventDrawing : public CanvasTest {
protected:
   void SetUp() override
   {
      CanvasTest::SetUp();
      // Both families use detector IDs 1 to 3, so colours repeat between them while heights
      // differ: 6 to 8 for family 5 and 13 to 15 for family 12. In total 2 x 3 x 2 = 12 pads are
      // drawn.
      for (Int_t id : {5, 12}) {
         auto *family = new KaTesting::StubFamily(id);
         for (Int_t det = 1; det <= 3; det++) family->AddDetector(PlacedDetector(det, 2, det + id));
         fEvent.AddFamily(family);
      }
   }
   TKaEvent fEvent;
};

// The event writes the family lines and each family the lines of its detectors. Drawing a family
// alone gives only the latter, and drawing a single detector writes nothing.
const char *const kCascadeLines = "Drawing Family # 5\n"
                                  "Drawing Detector #1\nDrawing Detector #2\nDrawing Detector #3\n"
                                  "Drawing Family # 12\n"
                                  "Drawing Detector #1\nDrawing Detector #2\nDrawing Detector #3\n";

// Checks the current pad, so it must run before anything else changes gPad. A failed ASSERT leaves
// only this helper; the calling test goes on.
void ExpectEventView(const char *name, const char *title)
{
   TCanvas *canvas = dynamic_cast<TCanvas *>(gPad);
   ASSERT_NE(canvas, nullptr);
   EXPECT_STREQ(canvas->GetName(), name);
   EXPECT_STREQ(canvas->GetTitle(), title);
   EXPECT_EQ(canvas->GetWw(), 700u);
   EXPECT_EQ(canvas->GetWh(), 700u);
   TView *view = canvas->GetView();
   ASSERT_NE(view, nullptr);
   EXPECT_EQ(view->GetSystem(), 1);
   Double_t lo[3], hi[3];
   view->GetRange(lo, hi);
   EXPECT_EQ(lo[0], -50);
   EXPECT_EQ(lo[1], -50);
   EXPECT_EQ(lo[2], -10);
   EXPECT_EQ(hi[0], 50);
   EXPECT_EQ(hi[1], 50);
   EXPECT_EQ(hi[2], 10);
   // The angles follow from the pad's defaults, phi and theta both 30: longitude is -90 - 30 =
   // -120 and latitude 90 - 30 = 60.
   EXPECT_DOUBLE_EQ(view->GetLongitude(), -120);
   EXPECT_DOUBLE_EQ(view->GetLatitude(), 60);
}

} // namespace

TEST_F(EventDrawing, DrawOpensEverythingAndWritesTheCascade)
{
   KaTesting::Output out;
   out = Capture([&] { EXPECT_TRUE(fEvent.Draw()); });
   EXPECT_EQ(out.out, kCascadeLines);
   EXPECT_EQ(out.err, "");
   ExpectEventView("c1", "Everything");
   ASSERT_EQ(Primitives()->GetEntries(), 12);
   for (Int_t i = 0; i <= Primitives()->GetLast(); i++) {
      auto *poly = dynamic_cast<TPolyLine3D *>(Primitives()->At(i));
      ASSERT_NE(poly, nullptr);
      // Two pads per detector and three detectors per family: i = 5 gives 5 / 2 % 3 + 1 = 3, and i
      // = 6, the first pad of family 12, starts again at 1.
      EXPECT_EQ(poly->GetLineColor(), i / 2 % 3 + 1); // the plane number: the detector ID
   }
}

TEST_F(EventDrawing, DrawPointOpensEverythingPoint)
{
   // An explicit colour is handed down through family and detector to each pad and replaces the
   // plane colours.
   KaTesting::Output out = Capture([&] { EXPECT_TRUE(fEvent.DrawPoint(4)); });
   EXPECT_EQ(out.out, kCascadeLines);
   ExpectEventView("c2", "Everything Point");
   ASSERT_EQ(Primitives()->GetEntries(), 12);
   for (Int_t i = 0; i <= Primitives()->GetLast(); i++)
      EXPECT_EQ(static_cast<TPolyMarker3D *>(Primitives()->At(i))->GetMarkerColor(), 4);
}

TEST_F(EventDrawing, DrawingAgainReplacesTheCanvasOfTheSameName)
{
   Capture([&] { fEvent.Draw(); });
   TCanvas *first = static_cast<TCanvas *>(gPad);
   KaTesting::Output out = Capture([&] { fEvent.Draw(); });
   EXPECT_EQ(out.err, "Warning in <TCanvas::Constructor>: Deleting canvas with same name: c1\n");
   EXPECT_EQ(out.out, kCascadeLines);
   // The pointer first is only compared, as its canvas has been deleted. The addresses differ
   // because the new canvas gets its storage before its constructor removes the old one.
   EXPECT_NE(gPad, first);
   ExpectEventView("c1", "Everything");
   EXPECT_EQ(Primitives()->GetEntries(), 12);
   Capture([&] { fEvent.DrawPoint(); });
   EXPECT_EQ(gROOT->GetListOfCanvases()->GetEntries(), 2); // c1 and c2
}

TEST_F(EventDrawing, LowerLevelsDrawIntoTheCurrentPad)
{
   TCanvas *mine = new TCanvas("mine", "", 200, 200);
   TKaDetFamily *family = fEvent.GetFamily(12);
   KaTesting::Output out = Capture([&] { EXPECT_TRUE(family->Draw(2)); });
   // Only the event opens a canvas and sets a view. A family draws into whatever pad is current,
   // which is why the canvas count stays at one and the view stays null.
   EXPECT_EQ(out.out, "Drawing Detector #1\nDrawing Detector #2\nDrawing Detector #3\n");
   EXPECT_EQ(gROOT->GetListOfCanvases()->GetEntries(), 1);
   EXPECT_EQ(gPad, mine);
   EXPECT_EQ(mine->GetView(), nullptr);
   EXPECT_EQ(mine->GetListOfPrimitives()->GetEntries(), 6);
}

TEST_F(EventDrawing, EmptyEventStillOpensItsCanvasAndView)
{
   TKaEvent empty;
   // The canvas and view do not depend on there being families; only the cascade text and the
   // primitives are missing.
   KaTesting::Output out = Capture([&] { EXPECT_TRUE(empty.Draw()); });
   EXPECT_EQ(out.out, "");
   ExpectEventView("c1", "Everything");
   EXPECT_EQ(Primitives()->GetEntries(), 0);
}

TEST_F(EventDrawing, DeletingTheDrawnEventLeavesAWritableCanvas)
{
   auto *event = new TKaEvent();
   auto *family = new KaTesting::StubFamily(7);
   family->AddDetector(PlacedDetector(1, 4, 0));
   event->AddFamily(family);
   Capture([&] { event->Draw(); });
   TVirtualPad *canvas = gPad;
   EXPECT_EQ(canvas->GetListOfPrimitives()->GetEntries(), 4);
   // Deleting the event takes its families, detectors and pads with it, and the pads remove their
   // outlines from the canvas. The canvas itself is not the event's and stays open.
   delete event;
   EXPECT_EQ(canvas->GetListOfPrimitives()->GetEntries(), 0);
   KaTesting::Output out = Capture([&] { canvas->SaveAs(Scratch("empty.png").c_str()); });
   EXPECT_NE(out.err.find("has been created"), std::string::npos);
}

TEST_F(EventDrawing, PictureShowsEachPlaneInItsColour)
{
   Capture([&] { fEvent.Draw(); });
   const std::string path = Scratch("event.png");
   KaTesting::Output out = Capture([&] { gPad->SaveAs(path.c_str()); });
   EXPECT_EQ(out.err, "Info in <TCanvas::Print>: png file " + path + " has been created\n");
   Picture p(path);
   ASSERT_EQ(p.Width(), 700);
   ASSERT_EQ(p.Height(), 700);
   // The detector ID becomes the colour index, and indices 1, 2 and 3 are black, red and green in
   // the colour table.
   EXPECT_GT(p.Count({0, 0, 0}, 30), 20);   // plane 1: black
   EXPECT_GT(p.Count({255, 0, 0}, 30), 20); // plane 2: red
   EXPECT_GT(p.Count({0, 255, 0}, 30), 20); // plane 3: green
}
