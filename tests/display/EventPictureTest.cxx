// The picture of one event's hits, seen through what it puts on the canvas.
#include "EventPicture.h"
#include "LibraryMessages.h"
#include "SetupFolder.h"

#include "TBox.h"
#include "TCanvas.h"
#include "TColor.h"
#include "TGaxis.h"
#include "TKaDetFamily.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TObjArray.h"
#include "TPolyLine3D.h"
#include "TText.h"
#include "TView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

// Draws the default set-up, lets the event picture add its hits, and checks the objects in the
// pad's list of primitives instead of pixels. SomePads pairs test values with pads of the first
// detector of the first family, and Drawn picks the primitives of one type out of the canvas. The
// fixture has to draw the event before it takes the current pad as its canvas, and it drops the
// library's messages until TearDown. The palette test needs no event and works on colours alone.
std::vector<norrik::PadValue> SomePads(TKaEvent &event, const std::vector<double> &values)
{
   std::vector<norrik::PadValue> pads;
   event.ResetFamilyIterator();
   TKaDetFamily *family = event.GetNextFamily();
   family->ResetDetectorIterator();
   TKaDetector *detector = family->GetNextDetector();
   // Values go to consecutive pads from the array's lower bound: with a lower bound of 1, three
   // values land on pads 1, 2 and 3. There must be no more values than pads.
   for (size_t i = 0; i < values.size(); ++i)
      pads.push_back({detector->GetPad(static_cast<Int_t>(i) + detector->GetPadList()->LowerBound()), values[i]});
   return pads;
}

// Keeps the list's order, which the tests use to find the texts drawn last. Derived classes match
// too, and empty slots are skipped because the cast of a null pointer is null. The pad keeps
// ownership.
template <class T>
std::vector<T *> Drawn(TVirtualPad &pad)
{
   std::vector<T *> found;
   TObjArray *all = pad.GetListOfPrimitives();
   for (Int_t i = 0; i <= all->GetLast(); ++i)
      if (auto *obj = dynamic_cast<T *>(all->At(i)))
         found.push_back(obj);
   return found;
}

// The weights add up to 1, so black gives 0 and white gives 1.
double Luminance(int colour)
{
   Float_t r, g, b;
   TColor::GetRGBOfIndex(colour, r, g, b);
   return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

class EventPicture : public testing::Test {
protected:
   void SetUp() override
   {
      norrik::SendLibraryMessages(nullptr);
      std::string error;
      event = norrik::SetupFolder(norrik::SetupFolder::Default()).Build(error);
      ASSERT_NE(event, nullptr) << error;
      event->Draw();
      // Drawing the event leaves its pad as the current one. The pointer is borrowed, not owned.
      canvas = gPad;
   }
   void TearDown() override { norrik::SendLibraryMessages(&std::cout); }

   std::unique_ptr<TKaEvent> event;
   TVirtualPad *canvas = nullptr;
};

} // namespace

TEST_F(EventPicture, ScaleHasRoundEndsUnlessFixed)
{
   const auto pads = SomePads(*event, {10.28, 87.5, 164.7});
   // Null limits let the scale choose its own ends: 10.28 to 164.7 widens to 0 to 200.
   const norrik::ColourScale own(pads, nullptr, nullptr);
   EXPECT_EQ(own.Minimum(), 0);
   EXPECT_EQ(own.Maximum(), 200);
   const double low = 5, high = 500;
   const norrik::ColourScale fixed(pads, &low, &high);
   EXPECT_EQ(fixed.Minimum(), 5);
   EXPECT_EQ(fixed.Maximum(), 500);
   // Values outside the scale take the colour of the nearer end: 1000 is above 500 and gets the
   // last one, -3 is below 5 and gets the first.
   EXPECT_EQ(fixed.ColourOf(1000), norrik::ColourScale::PaletteColour(norrik::ColourScale::kColours - 1));
   EXPECT_EQ(fixed.ColourOf(-3), norrik::ColourScale::PaletteColour(0));
}

TEST(Palette, BrightensStepByStep)
{
   // Perceptually ordered: every step lighter than the one below, none a jump.
   double previous = -1;
   for (int i = 0; i < norrik::ColourScale::kColours; ++i) {
      const double l = Luminance(norrik::ColourScale::PaletteColour(i));
      EXPECT_GT(l, previous) << i;
      // The first colour has no predecessor; previous is still -1 then, and the step limit would
      // fail.
      if (previous >= 0) {
         EXPECT_LT(l - previous, 0.05) << i;
      }
      previous = l;
   }
}

TEST_F(EventPicture, BarStandsBesideTheDrawingWithItsAxis)
{
   const auto pads = SomePads(*event, {12, 40, 151});
   norrik::EventPicture picture(pads, "run 2 event 4: 3 hits", "hit value (raw - pedestal)");
   const norrik::ColourScale scale(pads, nullptr, nullptr);
   picture.Draw(*event, *canvas, 700, scale);
   TCanvas *c = canvas->GetCanvas();
   // The height keeps the requested size; room for the bar comes from extra width.
   EXPECT_EQ(c->GetWh(), 700u);
   EXPECT_GT(c->GetWw(), 700u);

   const std::vector<TGaxis *> axes = Drawn<TGaxis>(*canvas);
   ASSERT_EQ(axes.size(), 1u);
   std::vector<TBox *> boxes; // the bar's, apart from the legend's swatches above the drawing
   for (TBox *box : Drawn<TBox>(*canvas))
      if (box->GetY1() < 0.9) boxes.push_back(box);
   ASSERT_EQ(boxes.size(), norrik::ColourScale::kColours + 1u);
   // The framework's painter centres the view's box in the canvas, scaled to
   // 0.8 of the side that limits it: its right edge, as a fraction of the width.
   Double_t rmin[3], rmax[3];
   canvas->GetView()->GetDrawnRange(rmin, rmax);
   double umin = 1e300, umax = -1e300, vmin = 1e300, vmax = -1e300;
   // Each bit of corner picks the low or high end of one axis: corner 5, binary 101, takes the
   // maximum of x and z and the minimum of y. All eight are needed because a rotated box can reach
   // its extremes at any of them.
   for (int corner = 0; corner < 8; corner++) {
      Double_t w[3], n[3];
      for (int axis = 0; axis < 3; axis++)
         w[axis] = (corner >> axis) & 1 ? rmax[axis] : rmin[axis];
      canvas->GetView()->WCtoNDC(w, n);
      umin = std::min(umin, n[0]), umax = std::max(umax, n[0]);
      vmin = std::min(vmin, n[1]), vmax = std::max(vmax, n[1]);
   }
   const double width = c->GetWw(), height = c->GetWh(), du = umax - umin, dv = vmax - vmin;
   // For a 900 by 700 canvas with du and dv both 2, the smaller ratio is 350, so the half width is
   // 0.4 * 350 * 2 = 280 and the edge lies at (450 + 280) / 900 = 0.81.
   const double rightEdge = (0.5 * width + 0.4 * std::min(width / du, height / dv) * du) / width;
   for (TBox *box : boxes)
      EXPECT_GT(box->GetX1(), rightEdge);
   // the set-up's axis labels and titles stay left of the bar
   std::vector<std::string> texts;
   for (TText *t : Drawn<TText>(*canvas)) {
      texts.push_back(t->GetTitle());
      if (t->GetY() < 0.8 && t->GetTextAlign() == 22) {
         // Alignment 22 is centred, so half the text lies right of its position. A character is
         // taken as 0.55 of the text size, and height / width turns that into a fraction of the
         // width.
         EXPECT_LT(t->GetX() + 0.55 * t->GetTextSize() * strlen(t->GetTitle()) * height / width / 2, boxes[0]->GetX1())
            << t->GetTitle();
      }
   }
   EXPECT_EQ(std::count(texts.begin(), texts.end(), "run 2 event 4: 3 hits"), 1);
   // The bar's title is broken before its bracket and must be the last two texts drawn, in this
   // order.
   EXPECT_EQ(std::vector<std::string>(texts.end() - 2, texts.end()),
             (std::vector<std::string>{"hit value", "(raw - pedestal)"}));
   EXPECT_EQ(std::count(texts.begin(), texts.end(), "z (mm)"), 1);
}

TEST_F(EventPicture, LongCaptionBreaksAndNoHitsDrawNoBar)
{
   const std::string caption = std::string(70, 'r') + ": run 2 event 4: no hits stored (written without pedestals?)";
   norrik::EventPicture picture({}, caption, "hit value");
   picture.Draw(*event, *canvas, 700, norrik::ColourScale({}, nullptr, nullptr));
   EXPECT_TRUE(Drawn<TGaxis>(*canvas).empty());
   for (TBox *box : Drawn<TBox>(*canvas))
      EXPECT_GT(box->GetY1(), 0.9) << "a legend's swatch, no bar";
   std::vector<std::string> lines; // the title's, above the legend
   for (TText *t : Drawn<TText>(*canvas))
      if (t->GetY() > 0.935)
         lines.push_back(t->GetTitle());
   ASSERT_EQ(lines.size(), 2u);
   // Joining the lines with one space must give back the caption, so the break may fall only at a
   // space and lose nothing.
   EXPECT_EQ(lines[0] + " " + lines[1], caption);
}

TEST_F(EventPicture, HitsStandOutOnThePalerSetUp)
{
   // In every view: the set-up in paler family colours with its axes, each hit's outline in
   // its value's colour over a black edge.
   for (const char *side : {"default", "beam", "side"}) {
      // Each round draws a newly built event, so outlines from the previous view are not counted
      // again.
      SetUp();
      norrik::ViewChoice view;
      view.name = side;
      view.Apply(*canvas);
      const auto pads = SomePads(*event, {12, 40, 151});
      norrik::EventPicture picture(pads, "run 2 event 4: 3 hits", "hit value (raw - pedestal)");
      const norrik::ColourScale scale(pads, nullptr, nullptr);
      picture.Draw(*event, *canvas, 700, scale);
      std::map<int, int> lines; // colour -> outlines
      for (TPolyLine3D *line : Drawn<TPolyLine3D>(*canvas)) lines[line->GetLineColor()]++;
      for (const norrik::PadValue &pad : pads)
         EXPECT_GE(lines[scale.ColourOf(pad.value)], 1) << side << " " << pad.value;
      EXPECT_GE(lines[kBlack], 3) << side;
      // Looking up a missing colour adds it to the map with count 0, which leaves the sum below
      // unchanged.
      for (Color_t family : {kBlue + 1, kRed + 1, kGreen + 2}) {
         EXPECT_EQ(lines[family], 0) << side << ": full family colours stay for pictures without hits";
      }
      int paler = 0;
      for (const auto &[colour, count] : lines) {
         Float_t r, g, b;
         TColor::GetRGBOfIndex(colour, r, g, b);
         // A colour is pale when even its darkest channel reaches 0.5: (0.6, 0.6, 1) counts, (0,
         // 0, 0.8) does not. Grey and white would pass as well but are no family colours, so they
         // are left out.
         if (std::min({r, g, b}) >= 0.5 && colour != kGray && colour != kWhite) paler += count;
      }
      // the set-up's outlines; seen from the side, each plane is one line
      EXPECT_GE(paler, std::string(side) == "side" ? 6 : 100) << side;
      // The default view has only the bar's axis; the beam and side views add two for the set-up.
      EXPECT_EQ(Drawn<TGaxis>(*canvas).size(), std::string(side) == "default" ? 1u : 3u) << side;
      TearDown();
   }
}

TEST_F(EventPicture, CrowdedPlanesKeepTheirPadsApart)
{
   // Every pad of a detector coloured (raw values): thin outlines, no black edges covering the
   // neighbours; a few hits on it: each with its black edge and centre.
   for (const size_t coloured : {128u, 5u}) {
      SetUp();
      const auto pads = SomePads(*event, std::vector<double>(coloured, 300.0));
      norrik::EventPicture picture(pads, "record 1", "raw value (no pedestals)");
      picture.Draw(*event, *canvas, 700, norrik::ColourScale(pads, nullptr, nullptr));
      size_t edges = 0;
      // Black edges are recognised by their line width of 6; each comparison adds 1 or 0. Five
      // coloured pads must give five edges, 128 must give none.
      for (TPolyLine3D *line : Drawn<TPolyLine3D>(*canvas)) edges += line->GetLineWidth() == 6;
      EXPECT_EQ(edges, coloured == 5 ? 5u : 0u) << coloured;
      TearDown();
   }
}
