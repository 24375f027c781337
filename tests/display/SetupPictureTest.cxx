// The figure of the set-up from a named side, seen through what it puts on the canvas.
#include "EventPicture.h"
#include "LibraryMessages.h"
#include "SetupFolder.h"
#include "SetupPicture.h"

#include "TBox.h"
#include "TCanvas.h"
#include "TGaxis.h"
#include "TKaEvent.h"
#include "TObjArray.h"
#include "TPolyLine3D.h"
#include "TText.h"
#include "TView.h"

#include <gtest/gtest.h>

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
   Figure(const char *side, unsigned size)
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
      view.Apply(*canvas);
      picture = std::make_unique<norrik::SetupPicture>("Set-up of data, seen " + std::string(side));
      picture->Draw(*event, *canvas, size);
      norrik::SendLibraryMessages(&std::cout);
   }
   std::map<std::string, Color_t> Legend()
   {
      std::map<std::string, Color_t> legend;
      for (TText *text : Drawn<TText>(*canvas))
         if (text->GetY() < 0.95) legend[text->GetTitle()] = text->GetTextColor();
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
      if (text->GetTitle() == title) EXPECT_LT(0.55 * text->GetTextSize() * title.size(), 0.96);
}
