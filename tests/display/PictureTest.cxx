// Pictures of a canvas: each format is a valid file of its kind, colours and viewing angles
// reach the pixels, and bad input still gives a picture or a clean error.

#include "DisplayTesting.h"

#include "TCanvas.h"
#include "TPad.h"
#include "TPolyLine3D.h"
#include "TPolyMarker3D.h"
#include "TView.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using DisplayTesting::CanvasTest;
using DisplayTesting::Picture;
using DisplayTesting::ReadFile;
using DisplayTesting::Rgb;

namespace {

// The tests set colour indices and look for these pixels: 2 is red, 3 green and 4 blue in the
// colour table.
const Rgb kRedPixel{255, 0, 0}, kBluePixel{0, 0, 255}, kBlackPixel{0, 0, 0}, kGreenPixel{0, 255, 0};

// Reads four bytes, most significant first, as PNG stores its sizes: 00 00 01 40 gives (1 << 8) |
// 0x40 = 320. The caller must make sure that at + 4 does not pass the end of the text. The cast to
// unsigned char keeps bytes from 0x80 up from being sign-extended over the higher ones.
UInt_t BigEndian32(const std::string &s, size_t at)
{
   UInt_t v = 0;
   for (size_t i = 0; i < 4; i++) v = (v << 8) | (unsigned char)s[at + i];
   return v;
}

// The name of the root element, empty when the text is not well-formed XML.
std::string XmlRoot(const std::string &text)
{
   // Shared with the two handlers through the parser's user data, since lambdas passed as C
   // callbacks cannot capture. Depth counts the open elements, so only the element that starts at
   // depth 0 gives its name.
   struct State {
      std::string root;
      int depth = 0;
   } state;
   XML_Parser parser = XML_ParserCreate(nullptr);
   XML_SetUserData(parser, &state);
   XML_SetElementHandler(
      parser,
      [](void *data, const XML_Char *name, const XML_Char **) {
         State *s = static_cast<State *>(data);
         if (s->depth++ == 0) s->root = name;
      },
      [](void *data, const XML_Char *) { static_cast<State *>(data)->depth--; });
   // The last argument marks this as the final piece, so an empty text or an element left open is
   // an error too. The status is kept before the parser is freed.
   const bool ok = XML_Parse(parser, text.data(), (int)text.size(), 1) == XML_STATUS_OK;
   XML_ParserFree(parser);
   if (!ok) return "";
   // A namespace prefix is dropped: svg:svg counts as svg.
   const size_t colon = state.root.find(':');
   return colon == std::string::npos ? state.root : state.root.substr(colon + 1);
}

// Runs the action and returns what it wrote to stderr. The test framework allows one stderr
// capture at a time, so the action must not start another.
std::string Stderr(const std::function<void()> &action)
{
   testing::internal::CaptureStderr();
   action();
   return testing::internal::GetCapturedStderr();
}

// A canvas with a view over the cube -1..1 and a square of side 1 in the plane z = 0.
class SquareScene : public CanvasTest {
protected:
   void Build(Int_t color = 4, UInt_t size = 200)
   {
      // The order matters: the new canvas becomes the current pad, which the view and the square's
      // Draw then attach to without naming it.
      fCanvas = new TCanvas("scene", "square", size, size);
      fView = new TView(1);
      fView->SetRange(-1, -1, -1, 1, 1, 1);
      // Without the outline the square is the only thing painted, so pixel counts and extents
      // measure it alone.
      fView->SetOutline(kFALSE);
      fSquare = new TPolyLine3D(5);
      // Five points for four corners: the first is repeated to close the line.
      const Double_t c[5][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}, {-0.5, -0.5}};
      for (Int_t i = 0; i < 5; i++) fSquare->SetPoint(i, c[i][0], c[i][1], 0);
      fSquare->SetLineColor(color);
      fSquare->SetLineWidth(3);
      fSquare->Draw();
   }
   void TearDown() override
   {
      // The square is deleted while its canvas may still list it, before the base class tears
      // down. Deleting null does nothing, so a test that never built the scene would also pass
      // through here.
      delete fSquare;
      CanvasTest::TearDown();
   }
   Picture Save(const std::string &name)
   {
      const std::string path = Scratch(name);
      // The message is captured only to keep it out of the test output; the caller judges the
      // pixels.
      Stderr([&] { fCanvas->SaveAs(path.c_str()); });
      return Picture(path);
   }

   TCanvas *fCanvas = nullptr;
   TView *fView = nullptr;
   TPolyLine3D *fSquare = nullptr;
};

} // namespace

TEST_F(SquareScene, PngHasTheCanvasSizeAndTheMessage)
{
   // The canvas is built with size 0 and gets its real size on the next line, so the picture must
   // follow SetCanvasSize, not the constructor.
   Build(4, 0);
   fCanvas->SetCanvasSize(320, 240);
   const std::string path = Scratch("event.png");
   const std::string err = Stderr([&] { fCanvas->SaveAs(path.c_str()); });
   EXPECT_EQ(err, "Info in <TCanvas::Print>: png file " + path + " has been created\n");
   const std::string bytes = ReadFile(path);
   // A PNG starts with an 8-byte signature, then the first chunk's length (8 to 11), its type (12
   // to 15), the width (16 to 19) and the height (20 to 23). The reads below need those 24 bytes.
   ASSERT_GT(bytes.size(), 24u);
   EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
   EXPECT_EQ(bytes.substr(12, 4), "IHDR");
   EXPECT_EQ(BigEndian32(bytes, 16), 320u);
   EXPECT_EQ(BigEndian32(bytes, 20), 240u);
}

TEST_F(SquareScene, SvgIsXmlWithAnSvgRoot)
{
   Build();
   const std::string path = Scratch("event.svg");
   const std::string err = Stderr([&] { fCanvas->Print(path.c_str()); });
   EXPECT_EQ(err, "Info in <TCanvas::Print>: SVG file " + path + " has been created\n");
   EXPECT_EQ(XmlRoot(ReadFile(path)), "svg");
}

TEST_F(SquareScene, PdfHasHeaderAndTrailer)
{
   Build();
   const std::string path = Scratch("event.pdf");
   const std::string err = Stderr([&] { fCanvas->SaveAs(path.c_str()); });
   EXPECT_EQ(err, "Info in <TCanvas::Print>: pdf file " + path + " has been created\n");
   const std::string bytes = ReadFile(path);
   EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
   const size_t eof = bytes.rfind("%%EOF");
   ASSERT_NE(eof, std::string::npos);
   // The marker has 5 characters, so adding 8 leaves room for at most 3 after it. Searching from
   // the back finds the last marker.
   EXPECT_GE(eof + 8, bytes.size()); // at the very end, bar the line end
   EXPECT_NE(bytes.find("trailer"), std::string::npos);
}

TEST_F(SquareScene, PostScriptFormatsByExtension)
{
   Build();
   // The upper-case extension checks that case is ignored when the format is chosen, while the
   // message still says eps.
   const std::string eps = Scratch("event.EPS"), ps = Scratch("event.ps");
   EXPECT_EQ(Stderr([&] { fCanvas->SaveAs(eps.c_str()); }),
             "Info in <TCanvas::Print>: eps file " + eps + " has been created\n");
   EXPECT_EQ(ReadFile(eps).substr(0, 10), "%!PS-Adobe");
   EXPECT_NE(ReadFile(eps).find("EPSF"), std::string::npos);
   EXPECT_EQ(Stderr([&] { fCanvas->SaveAs(ps.c_str()); }),
             "Info in <TCanvas::Print>: ps file " + ps + " has been created\n");
   EXPECT_EQ(ReadFile(ps).substr(0, 10), "%!PS-Adobe");
}

TEST_F(SquareScene, UnwritablePathIsOneErrorLine)
{
   Build();
   const std::string path = Scratch("no-such-folder/event.png");
   const std::string err = Stderr([&] { fCanvas->SaveAs(path.c_str()); });
   // A search from the back limited to position 0 tests for a prefix. Only the start is compared
   // because the reason that follows the colon comes from the system.
   EXPECT_EQ(err.rfind("Error in <TCanvas::SaveAs>: cannot open file " + path + " for writing: ", 0), 0u) << err;
   EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
   EXPECT_EQ(err.back(), '\n');
   const std::string printErr = Stderr([&] { fCanvas->Print(path.c_str()); });
   EXPECT_EQ(printErr.rfind("Error in <TCanvas::Print>: ", 0), 0u) << printErr;
}

TEST_F(SquareScene, UnknownExtensionIsAnError)
{
   Build();
   const std::string path = Scratch("event.gif");
   const std::string err = Stderr([&] { fCanvas->SaveAs(path.c_str()); });
   EXPECT_EQ(err, "Error in <TCanvas::SaveAs>: unknown file format of " + path +
                     " (use .png, .svg, .pdf, .ps or .eps)\n");
   // The format is refused without leaving any content at the path.
   EXPECT_TRUE(ReadFile(path).empty());
}

TEST_F(SquareScene, LineColourComesFromTheTable)
{
   Build(2);
   Picture red = Save("red.png");
   ASSERT_EQ(red.Width(), 200);
   EXPECT_GT(red.Count(kRedPixel), 100);
   EXPECT_EQ(red.Count(kBluePixel), 0);
   // The same object is recoloured, so the second picture must be painted afresh, with no red left
   // from the first.
   fSquare->SetLineColor(4);
   Picture blue = Save("blue.png");
   EXPECT_GT(blue.Count(kBluePixel), 100);
   EXPECT_EQ(blue.Count(kRedPixel), 0);
}

TEST_F(SquareScene, UndefinedColourIsBlack)
{
   Build(777);
   Picture p = Save("undefined.png");
   EXPECT_GT(p.Count(kBlackPixel), 100);
}

TEST_F(SquareScene, AlongTheBeamTheSquareIsASquare)
{
   Build();
   Int_t irep = 0;
   // The last argument is a reference that receives a reply, so it needs a variable; its value is
   // not checked here.
   fView->SetView(270, 0, 0, irep); // looking down the z axis
   Picture p = Save("beam.png");
   int w = 0, h = 0;
   p.Extent(kBluePixel, w, h);
   // The lower limit is needed because an empty picture, with both extents 0, would pass the
   // comparison of width and height.
   EXPECT_GT(w, 60);
   EXPECT_NEAR(w, h, 2);
}

TEST_F(SquareScene, FromTheSideTheSquareIsALine)
{
   Build();
   fView->Side();
   Picture side = Save("side.png");
   int w = 0, h = 0;
   side.Extent(kBluePixel, w, h); // z is up: the plane z = 0 is seen edge-on
   EXPECT_GT(w, 60);
   // Edge-on, only the line's own thickness is left, which is 3 wide; 5 pixels leave a margin for
   // rasterising.
   EXPECT_LE(h, 5);
   // the same through the pad's angles: theta 0 looks along the plane, phi -90 from +x
   fCanvas->SetTheta(0);
   fCanvas->SetPhi(-90);
   Picture pad = Save("pad-angles.png");
   pad.Extent(kBluePixel, w, h);
   EXPECT_GT(w, 60);
   EXPECT_LE(h, 5);
}

TEST_F(SquareScene, DefaultAnglesShowTheSquareFromAbove)
{
   Build();
   Picture p = Save("default.png");
   int w = 0, h = 0;
   p.Extent(kBluePixel, w, h);
   EXPECT_GT(w, 60);
   EXPECT_GT(h, 20);
   EXPECT_LT(h, w); // latitude 60: the square is foreshortened vertically
}

TEST_F(SquareScene, MarkersAreDrawnInTheirColour)
{
   Build();
   // Style 20 is a filled circle. At size 1 it is about 8 pixels across, so size 2 gives about 16
   // and the limit of 12 leaves a margin.
   TPolyMarker3D dot(1, 20);
   dot.SetPoint(0, 0, 0, 0);
   dot.SetMarkerColor(3);
   dot.SetMarkerSize(2);
   dot.Draw();
   Picture p = Save("marker.png");
   int w = 0, h = 0;
   p.Extent(kGreenPixel, w, h);
   EXPECT_GE(w, 12);
   EXPECT_GE(h, 12);
}

TEST_F(SquareScene, FrameAndAxesAreDrawnWhenAsked)
{
   Build();
   fView->SetOutline(kTRUE);
   Picture p = Save("frame.png");
   EXPECT_GT(p.Count({204, 204, 204}, 10), 100); // light grey edges of the range box
}

TEST_F(CanvasTest, PadWithoutViewGetsOneAroundItsPrimitives)
{
   TCanvas *c = new TCanvas("auto", "", 100, 100);
   TPolyLine3D line(2);
   // The points lie far outside the cube -1..1 used elsewhere, so the line shows only if the range
   // is taken from the primitives.
   line.SetPoint(0, 100, 100, 0);
   line.SetPoint(1, 200, 200, 0);
   line.SetLineColor(2);
   line.Draw();
   const std::string path = Scratch("auto.png");
   Stderr([&] { c->SaveAs(path.c_str()); });
   EXPECT_GT(Picture(path).Count(kRedPixel), 10);
   // The view used for painting is temporary: saving must not leave the canvas with one.
   EXPECT_EQ(c->GetView(), nullptr);
}

// Bad input of every kind: a picture is still written.
struct Trouble {
   // Serves as both file name and test name, so it must be unique and hold only letters, digits
   // and underscores.
   const char *name;
   std::function<void(TCanvas *, TView *, TPolyLine3D *)> spoil;
};

class TroubledScene : public SquareScene, public testing::WithParamInterface<Trouble> {};

TEST_P(TroubledScene, StillWritesAPicture)
{
   Build();
   GetParam().spoil(fCanvas, fView, fSquare);
   for (const char *ext : {".png", ".svg", ".pdf"}) {
      // Each format goes through its own output, so the spoiled scene is saved in all three. More
      // than 8 bytes means more than a bare PNG signature.
      const std::string path = Scratch(std::string(GetParam().name) + ext);
      const std::string err = Stderr([&] { fCanvas->SaveAs(path.c_str()); });
      EXPECT_NE(err.find("has been created"), std::string::npos) << ext << ": " << err;
      EXPECT_GT(ReadFile(path).size(), 8u) << ext;
   }
   EXPECT_EQ(Picture(Scratch(std::string(GetParam().name) + ".png")).Width(), 200);
}

// At namespace scope, these can be used in the lambdas below without a capture.
const Double_t kNaN = std::numeric_limits<Double_t>::quiet_NaN();
const Double_t kInf = std::numeric_limits<Double_t>::infinity();

INSTANTIATE_TEST_SUITE_P(
   Inputs, TroubledScene,
   testing::Values(
      Trouble{"undefined_colour", [](TCanvas *, TView *, TPolyLine3D *l) { l->SetLineColor(-7); }},
      Trouble{"empty_range", [](TCanvas *, TView *v, TPolyLine3D *) { v->SetRange(0, 0, 0, 0, 0, 0); }},
      Trouble{"inverted_range", [](TCanvas *, TView *v, TPolyLine3D *) { v->SetRange(1, 1, 1, -1, -1, -1); }},
      Trouble{"nan_range", [](TCanvas *, TView *v, TPolyLine3D *) { v->SetRange(kNaN, kNaN, 0, kInf, 1, kNaN); }},
      Trouble{"nan_points",
              [](TCanvas *, TView *, TPolyLine3D *l) {
                 // Three ways to break a projection: a NaN, infinities of both signs, and finite
                 // values whose squares overflow a double. The first and last points stay good.
                 l->SetPoint(1, kNaN, 0, 0);
                 l->SetPoint(2, kInf, -kInf, 0);
                 l->SetPoint(3, 1e300, -1e300, 1e300);
              }},
      Trouble{"wild_attributes",
              [](TCanvas *, TView *, TPolyLine3D *l) {
                 l->SetLineWidth(-3);
                 l->SetLineStyle(999);
              }},
      Trouble{"nan_subpad",
              [](TCanvas *c, TView *, TPolyLine3D *) {
                 // Captures what building these pads may print. It ends before the test starts its
                 // own captures, so the two never overlap.
                 Stderr([&] {
                    TPad *pad = new TPad("nan", "", kNaN, kNaN, kInf, 1);
                    pad->Draw();
                    pad->cd();
                    new TView(1);
                    TPad *inverted = new TPad("inv", "", 0.9, 0.9, 0.1, 0.1);
                    // Makes the canvas current again, so that the inverted pad is drawn in it and
                    // not inside the NaN pad.
                    c->cd();
                    inverted->Draw();
                 });
              }}),
   [](const testing::TestParamInfo<Trouble> &info) { return std::string(info.param.name); });
