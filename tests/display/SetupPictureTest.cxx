// The figure of the set-up from a named side, seen through what it puts on the canvas.
#include "EventPicture.h"
#include "EventWalk.h"
#include "LibraryMessages.h"
#include "SetupFolder.h"
#include "SetupPicture.h"

#include "TBox.h"
#include "TCanvas.h"
#include "TGaxis.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaPad.h"
#include "TObjArray.h"
#include "TPolyLine3D.h"
#include "TPolyMarker3D.h"
#include "TText.h"
#include "TView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace {

template <class T>
std::vector<T *> Drawn(TVirtualPad &pad)
{
   std::vector<T *> found;
   TObjArray *all = pad.GetListOfPrimitives();
   for (Int_t i = 0; i <= all->GetLast(); ++i)
      if (auto *obj = dynamic_cast<T *>(all->At(i))) found.push_back(obj);
   return found;
}

// The sample set-up drawn from one side at one size.
struct Figure {
   Figure(const char *side, unsigned size, double theta = 30, double phi = 30)
   {
      norrik::SendLibraryMessages(nullptr);
      std::string error;
      event = norrik::SetupFolder(norrik::SetupFolder::Default()).Build(error);
      EXPECT_NE(event, nullptr) << error;
      event->Draw();
      canvas = gPad;
      static_cast<TCanvas *>(canvas)->SetCanvasSize(size, size);
      norrik::ViewChoice view;
      view.name = side;
      view.theta = theta;
      view.phi = phi;
      view.Apply(*canvas);
      picture = std::make_unique<norrik::SetupPicture>("Set-up of data, seen " + std::string(side));
      picture->Draw(*event, *canvas, size);
      norrik::SendLibraryMessages(&std::cout);
   }
   std::map<std::string, Color_t> Legend()
   {
      std::map<std::string, Color_t> legend;
      for (TText *text : Drawn<TText>(*canvas))
         if (text->GetY() < 0.95 && text->GetTextAlign() == 12) legend[text->GetTitle()] = text->GetTextColor();
      return legend;
   }
   std::unique_ptr<TKaEvent> event;
   TVirtualPad *canvas = nullptr;
   std::unique_ptr<norrik::SetupPicture> picture;
};

} // namespace

TEST(SetupPicture, AxesInMillimetresShowTheSeenDirections)
{
   const struct {
      const char *side, *horizontal, *vertical;
      double hmin, hmax, vmin, vmax;
   } cases[] = {{"beam", "x (mm)", "y (mm)", -50, 50, -50, 50},
                {"side", "z (mm)", "y (mm)", -10, 10, -50, 50},
                {"top", "z (mm)", "x (mm)", -10, 10, -50, 50}};
   for (const auto &c : cases) {
      Figure figure(c.side, 700);
      const auto axes = Drawn<TGaxis>(*figure.canvas);
      ASSERT_EQ(axes.size(), 2u) << c.side;
      EXPECT_STREQ(axes[0]->GetTitle(), c.horizontal) << c.side;
      EXPECT_STREQ(axes[1]->GetTitle(), c.vertical) << c.side;
      EXPECT_EQ(axes[0]->GetWmin(), c.hmin) << c.side;
      EXPECT_EQ(axes[0]->GetWmax(), c.hmax) << c.side;
      EXPECT_EQ(axes[1]->GetWmin(), c.vmin) << c.side;
      EXPECT_EQ(axes[1]->GetWmax(), c.vmax) << c.side;
      // the axes replace the view's own triad and box
      EXPECT_FALSE(figure.canvas->GetView()->GetOutline()) << c.side;
   }
}

TEST(SetupPicture, EveryFamilyHasItsColourAndItsNameInTheLegend)
{
   Figure figure("beam", 700);
   const auto legend = figure.Legend();
   ASSERT_EQ(legend.size(), 3u);
   std::set<Color_t> colours;
   for (const char *name : {"silicon pad detector", "telescope", "ring pad detector"}) {
      ASSERT_TRUE(legend.count(name)) << name;
      colours.insert(legend.at(name));
   }
   EXPECT_EQ(colours.size(), 3u);
   // every outline is in a family's colour: none of the library's plane-coloured ones is left
   for (TPolyLine3D *line : Drawn<TPolyLine3D>(*figure.canvas))
      EXPECT_TRUE(colours.count(line->GetLineColor())) << line->GetLineColor();
   // a swatch in the colour of each name, and the names side by side without overlapping
   std::vector<TText *> names;
   for (TText *text : Drawn<TText>(*figure.canvas))
      if (text->GetY() < 0.95) names.push_back(text);
   const auto boxes = Drawn<TBox>(*figure.canvas);
   ASSERT_EQ(boxes.size(), names.size());
   for (size_t i = 0; i < names.size(); i++) {
      EXPECT_EQ(boxes[i]->GetFillColor(), names[i]->GetTextColor());
      EXPECT_LT(boxes[i]->GetX2(), names[i]->GetX());
      if (i + 1 < names.size()) {
         const double end = names[i]->GetX() + 0.55 * names[i]->GetTextSize() * strlen(names[i]->GetTitle());
         EXPECT_LT(end, boxes[i + 1]->GetX1()) << names[i]->GetTitle();
      }
   }
   // above the drawing (which fills 0.1 .. 0.9 of the canvas), below the title
   for (TText *name : names) EXPECT_GT(name->GetY() - name->GetTextSize() / 2, 0.9);
}

TEST(SetupPicture, StripPlanesShowAFewStripsUnlessTheRealOnesShow)
{
   // The sample's four telescope planes have 256 strips of 0.1 mm: under a pixel apart at the
   // default size, where they would merge, and about one pixel apart at 1200.
   auto telescopeLines = [](unsigned size) {
      Figure figure("beam", size);
      const Color_t telescope = figure.Legend().at("telescope");
      int lines = 0;
      for (TPolyLine3D *line : Drawn<TPolyLine3D>(*figure.canvas)) lines += line->GetLineColor() == telescope;
      return lines;
   };
   const int few = telescopeLines(700);
   EXPECT_GE(few, 4 * (1 + 8)); // an outline and several strips per plane
   EXPECT_LE(few, 4 * (1 + 64));
   EXPECT_EQ(telescopeLines(1200), 4 * 256);
}

TEST(SetupPicture, TitleFitsTheWidth)
{
   norrik::SendLibraryMessages(nullptr);
   std::string error;
   auto event = norrik::SetupFolder(norrik::SetupFolder::Default()).Build(error);
   event->Draw();
   TVirtualPad *canvas = gPad;
   norrik::ViewChoice view;
   view.name = "top";
   view.Apply(*canvas);
   const std::string title = "Set-up of /a/very/long/folder/name/of/some/test/beam/campaign/geometry, seen from above";
   norrik::SetupPicture picture(title);
   picture.Draw(*event, *canvas, 700);
   norrik::SendLibraryMessages(&std::cout);
   for (TText *text : Drawn<TText>(*canvas))
      if (text->GetTitle() == title) {
         EXPECT_LT(0.55 * text->GetTextSize() * title.size(), 0.96);
      }
}

TEST(SetupPicture, AngledViewsHaveThreeAxesClearOfEachOtherAndOfTheDetectors)
{
   const std::pair<double, double> angles[] = {{30, 30}, {60, 120}, {10, 80}, {45, 200}};
   for (unsigned size : {700u, 1200u}) {
      for (const auto &[theta, phi] : angles) {
         const std::string where = std::to_string(size) + " px, theta " + std::to_string(theta) + ", phi " +
                                   std::to_string(phi);
         Figure figure("default", size, theta, phi);
         TView &view = *figure.canvas->GetView();
         EXPECT_FALSE(view.GetOutline()) << where;
         // The axes' texts are centred on their place: boxes in units of the pad's height.
         struct Box {
            double x0, x1, y0, y1;
         };
         std::vector<Box> boxes;
         std::map<std::string, int> titles;
         int labels = 0;
         for (TText *t : Drawn<TText>(*figure.canvas)) {
            if (t->GetTextAlign() != 22) continue; // the title and the legend
            const std::string words = t->GetTitle();
            if (words.find("(mm)") != std::string::npos)
               titles[words]++;
            else {
               const double value = std::stod(words);
               EXPECT_TRUE(value == std::round(value) && (std::fmod(value, 2) == 0 || std::fmod(value, 5) == 0))
                  << where << ": round millimetres, " << words;
               EXPECT_LE(std::fabs(value), 50) << where;
               ++labels;
            }
            double along = 0.55 * t->GetTextSize() * words.size(), across = 0.8 * t->GetTextSize();
            if (t->GetTextAngle() == 90) std::swap(along, across);
            boxes.push_back({t->GetX() - along / 2, t->GetX() + along / 2, t->GetY() - across / 2,
                             t->GetY() + across / 2}); // x in NDC of a square canvas
         }
         EXPECT_EQ(titles, (std::map<std::string, int>{{"x (mm)", 1}, {"y (mm)", 1}, {"z (mm)", 1}})) << where;
         EXPECT_GE(labels, 9) << where << ": a few round labels on every axis";
         for (size_t i = 0; i < boxes.size(); i++) {
            EXPECT_GT(boxes[i].x0, 0) << where;
            EXPECT_LT(boxes[i].x1, 1) << where;
            EXPECT_GT(boxes[i].y0, 0) << where;
            for (size_t j = 0; j < i; j++)
               EXPECT_FALSE(boxes[i].x0 < boxes[j].x1 && boxes[j].x0 < boxes[i].x1 && boxes[i].y0 < boxes[j].y1 &&
                            boxes[j].y0 < boxes[i].y1)
                  << where << ": texts " << i << " and " << j << " overlap";
         }
         // every text outside the drawn range's box: beyond one edge of its outline on the pad
         const norrik::PadProjection projection(view, size, size);
         Double_t lo[3], hi[3];
         view.GetDrawnRange(lo, hi);
         std::vector<std::pair<double, double>> hull;
         for (int c = 0; c < 8; c++) {
            const Double_t w[3] = {c & 1 ? hi[0] : lo[0], c & 2 ? hi[1] : lo[1], c & 4 ? hi[2] : lo[2]};
            double x, y;
            projection.ToPad(w, x, y);
            hull.emplace_back(x, y);
         }
         for (const Box &b : boxes) {
            const std::pair<double, double> corners[] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x0, b.y1}, {b.x1, b.y1}};
            bool outside = false;
            for (size_t i = 0; i < hull.size() && !outside; i++)
               for (size_t j = 0; j < hull.size() && !outside; j++) {
                  if (i == j) continue;
                  // a line through two corners with all eight on one side and the text on the other
                  const auto side = [&](std::pair<double, double> p) {
                     return (hull[j].first - hull[i].first) * (p.second - hull[i].second) -
                            (hull[j].second - hull[i].second) * (p.first - hull[i].first);
                  };
                  bool edge = true;
                  for (const auto &h : hull) edge = edge && side(h) >= -1e-9;
                  if (!edge) continue;
                  outside = std::all_of(std::begin(corners), std::end(corners), [&](auto p) { return side(p) < 0; });
               }
            EXPECT_TRUE(outside) << where << ": a text at " << b.x0 << ", " << b.y0 << " over the drawing";
         }
         // no corner of any pad under a label or title
         norrik::ForEachDetector(*figure.event, [&](TKaDetFamily &, TKaDetector &detector) {
            for (Int_t id = detector.GetPadList()->LowerBound(); id <= detector.GetPadList()->GetLast(); id++) {
               TKaPad *pad = detector.GetPad(id);
               if (!pad) continue;
               const Double_t corners[4][3] = {{pad->GetCornersX0(), pad->GetCornersY0(), pad->GetCornersZ0()},
                                               {pad->GetCornersX1(), pad->GetCornersY1(), pad->GetCornersZ1()},
                                               {pad->GetCornersX2(), pad->GetCornersY2(), pad->GetCornersZ2()},
                                               {pad->GetCornersX3(), pad->GetCornersY3(), pad->GetCornersZ3()}};
               for (const auto &corner : corners) {
                  double x, y;
                  projection.ToPad(corner, x, y);
                  for (const Box &b : boxes)
                     ASSERT_FALSE(x > b.x0 && x < b.x1 && y > b.y0 && y < b.y1) << where << ": a pad under a text";
               }
            }
         });
         // the range's box in light grey, the axes and ticks in black, the pads in their families' colours
         std::map<Color_t, int> lines;
         for (TPolyLine3D *line : Drawn<TPolyLine3D>(*figure.canvas)) lines[line->GetLineColor()]++;
         EXPECT_EQ(lines[kGray], 12) << where;
         EXPECT_GE(lines[kBlack], 3 * 6) << where << ": three axes with their ticks";
         const auto legend = figure.Legend();
         int family = 0;
         for (const auto &entry : legend) family += lines[entry.second];
         EXPECT_EQ(family + lines[kGray] + lines[kBlack], (int)Drawn<TPolyLine3D>(*figure.canvas).size()) << where;
      }
   }
}

TEST(SetupPicture, PadCentresTakeTheirFamiliesColours)
{
   // drawn with --points: the library's centres give way to one set per detector, in its family's colour
   norrik::SendLibraryMessages(nullptr);
   std::string error;
   auto event = norrik::SetupFolder(norrik::SetupFolder::Default()).Build(error);
   event->DrawPoint();
   TVirtualPad *canvas = gPad;
   norrik::ViewChoice view;
   view.name = "beam";
   view.Apply(*canvas);
   norrik::SetupPicture picture("Set-up of data, seen along the beam");
   picture.Draw(*event, *canvas, 700);
   norrik::SendLibraryMessages(&std::cout);
   std::set<Color_t> colours;
   for (TText *text : Drawn<TText>(*canvas))
      if (text->GetTextAlign() == 12) colours.insert(text->GetTextColor());
   EXPECT_EQ(colours.size(), 3u);
   int pads = 0, detectors = 0;
   norrik::ForEachDetector(*event, [&](TKaDetFamily &, TKaDetector &detector) {
      ++detectors;
      for (Int_t id = detector.GetPadList()->LowerBound(); id <= detector.GetPadList()->GetLast(); id++)
         pads += detector.GetPad(id) != nullptr;
   });
   const auto markers = Drawn<TPolyMarker3D>(*canvas);
   ASSERT_EQ((int)markers.size(), detectors);
   int points = 0;
   for (TPolyMarker3D *set : markers) {
      EXPECT_TRUE(colours.count(set->GetMarkerColor())) << set->GetMarkerColor();
      points += set->GetN();
   }
   EXPECT_EQ(points, pads);
   EXPECT_TRUE(Drawn<TPolyLine3D>(*canvas).empty());
   EXPECT_EQ(Drawn<TGaxis>(*canvas).size(), 2u);
}

TEST(SetupPicture, NarrowPadsKeepTheirNeighboursApart)
{
   // The ring pad detector's inner rings have sectors under 2 px wide at the default size: their
   // short edges show with every few sectors whole, so that the rings read instead of a blob.
   auto ringOutlines = [](unsigned size) {
      Figure figure("beam", size);
      const Color_t ring = figure.Legend().at("ring pad detector");
      std::map<Int_t, int> byPoints; // polyline points -> lines
      for (TPolyLine3D *line : Drawn<TPolyLine3D>(*figure.canvas))
         if (line->GetLineColor() == ring) byPoints[line->GetN()]++;
      return byPoints;
   };
   const auto small = ringOutlines(700);
   EXPECT_LT(small.at(5), 990 - 45); // at least ring 0 thinned
   EXPECT_GT(small.at(5), 990 - 3 * 45);
   EXPECT_EQ((small.at(5) + small.at(2) / 2), 990) << "every pad drawn whole or by its short edges";
   const auto large = ringOutlines(3000);
   EXPECT_EQ(large.at(5), 990);
   EXPECT_EQ(large.count(2), 0u);
}
