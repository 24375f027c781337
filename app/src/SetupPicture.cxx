/*
 * Recolours and labels a three-dimensional drawing of the detectors that is already on a canvas.
 * Draw takes the library's outlines off, works out where the view puts world points on the pad,
 * and from that decides whether a strip plane is drawn in full or as an outline with some of its
 * strips. It then adds two axes in mm, a legend and the title. ROOT draws on the current pad, so
 * the canvas has to be that pad. The pad holds pointers, not copies, so the objects put in fKeep
 * must live until painting is over.
 */
#include "SetupPicture.h"

#include "EventPicture.h"
#include "EventWalk.h"

#include "TBox.h"
#include "TCanvas.h"
#include "TGaxis.h"
#include "TKaDetFamily.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaPad.h"
#include "TObjArray.h"
#include "TPolyLine3D.h"
#include "TText.h"
#include "TView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace norrik {

namespace {

using Point = std::array<double, 3>;

// One colour per family, told apart in print and by most colour-blind readers.
const Color_t kFamilyColours[] = {kBlue + 1, kRed + 1, kGreen + 2, kMagenta + 1, kOrange + 7, kCyan + 2, kGray + 2};
// Strips closer than this on the picture merge: the plane shows its outline and every k-th strip.
const double kMergingPitchPixels = 0.9;
const double kRepresentativePitchPixels = 8;

// Draw relies on the corners running round the pad, so that 0-1, 1-2, 2-3 and 3-0 are its edges.
std::array<Point, 4> Corners(TKaPad &pad)
{
   return {{{pad.GetCornersX0(), pad.GetCornersY0(), pad.GetCornersZ0()},
            {pad.GetCornersX1(), pad.GetCornersY1(), pad.GetCornersZ1()},
            {pad.GetCornersX2(), pad.GetCornersY2(), pad.GetCornersZ2()},
            {pad.GetCornersX3(), pad.GetCornersY3(), pad.GetCornersZ3()}}};
}

double Distance(const Point &a, const Point &b)
{
   return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The convex hull of coplanar points (the outline of a strip plane), as a closed loop.
std::vector<Point> Outline(const std::vector<Point> &points)
{
   if (points.size() < 3) return points;
   // two axes in the plane of the points
   Point u{}, v{}, n{};
   const Point &o = points[0];
   size_t far = 1;
   for (size_t i = 1; i < points.size(); i++)
      if (Distance(points[i], o) > Distance(points[far], o)) far = i;
   for (int k = 0; k < 3; k++) u[k] = points[far][k] - o[k];
   // The longest cross product with u comes from the point farthest off the line along u and gives
   // the normal n; v = n x u then lies in the plane at right angles to u. Neither has length 1, as
   // the hull needs just the order of points and the sign of turns.
   for (const Point &p : points) {
      const Point d{p[0] - o[0], p[1] - o[1], p[2] - o[2]};
      const Point c{u[1] * d[2] - u[2] * d[1], u[2] * d[0] - u[0] * d[2], u[0] * d[1] - u[1] * d[0]};
      if (std::hypot(c[0], c[1], c[2]) > std::hypot(n[0], n[1], n[2])) n = c;
   }
   v = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
   auto along = [&](const Point &p, const Point &axis) {
      return (p[0] - o[0]) * axis[0] + (p[1] - o[1]) * axis[1] + (p[2] - o[2]) * axis[2];
   };
   std::vector<size_t> order(points.size());
   for (size_t i = 0; i < order.size(); i++) order[i] = i;
   // Sorted along u, with ties along v, as the two passes below need: the first builds one side of
   // the hull going up, the second the other side coming back. A turn of zero or less drops the
   // middle point, so duplicates and points along an edge go too.
   std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      const double ua = along(points[a], u), ub = along(points[b], u);
      return ua != ub ? ua < ub : along(points[a], v) < along(points[b], v);
   });
   auto cross = [&](size_t a, size_t b, size_t c) {
      return (along(points[b], u) - along(points[a], u)) * (along(points[c], v) - along(points[a], v)) -
             (along(points[b], v) - along(points[a], v)) * (along(points[c], u) - along(points[a], u));
   };
   std::vector<size_t> hull(2 * order.size());
   size_t k = 0;
   for (size_t i = 0; i < order.size(); i++) {
      while (k >= 2 && cross(hull[k - 2], hull[k - 1], order[i]) <= 0) k--;
      hull[k++] = order[i];
   }
   // Starts at the last point but one, since the last is already on the hull; lower keeps this
   // pass from removing points of the first.
   for (size_t i = order.size() - 1, lower = k + 1; i-- > 0;) {
      while (k >= lower && cross(hull[k - 2], hull[k - 1], order[i]) <= 0) k--;
      hull[k++] = order[i];
   }
   std::vector<Point> loop;
   for (size_t i = 0; i < k; i++) loop.push_back(points[hull[i]]);
   return loop; // the last point repeats the first
}

} // namespace

// Other types get the library's name or, if that is null or empty, their number, as in "detector
// type 9".
std::string SetupPicture::FamilyName(int detTypeId, const char *name)
{
   switch (detTypeId) {
   case 5: return "silicon pad detector";
   case 7: return "telescope";
   case 12: return "ring pad detector";
   default: return name && *name ? name : "detector type " + std::to_string(detTypeId);
   }
}

void SetupPicture::Draw(TKaEvent &event, TVirtualPad &canvas, unsigned size)
{
   TView *view = canvas.GetView();
   if (!view) return;
   // the library's outlines give way to the family-coloured ones, the view's triad to axes in mm
   std::vector<TObject *> library;
   // Collected first and removed afterwards, because removing during the walk would shift the
   // entries still to come.
   if (TObjArray *primitives = canvas.GetListOfPrimitives())
      for (Int_t i = 0; i <= primitives->GetLast(); i++)
         if (dynamic_cast<TPolyLine3D *>(primitives->At(i))) library.push_back(primitives->At(i));
   for (TObject *obj : library) canvas.RecursiveRemove(obj);
   view->SetOutline(kFALSE);

   // Where the painter puts the drawing: centred, 0.8 of the smaller side over the projected range.
   Double_t lo[3], hi[3];
   view->GetDrawnRange(lo, hi);
   const ProjectedRange range = ProjectedRange::Of(*view);
   const double du = range.Width(), dv = range.Height();
   // With a range 1.6 wide and 1 high, scale is 0.5: the drawing takes 0.8 of the pad's width and
   // 0.5 of its height.
   const double scale = 0.8 * std::min(1 / du, 1 / dv); // pad NDC per view NDC (square canvas)
   auto onPad = [&](const Point &w, double &x, double &y) {
      Double_t n[3];
      view->WCtoNDC(w.data(), n);
      x = 0.5 + scale * (n[0] - 0.5 * (range.umin + range.umax));
      y = 0.5 + scale * (n[1] - 0.5 * (range.vmin + range.vmax));
   };
   auto pixels = [&](const Point &a, const Point &b) {
      double xa, ya, xb, yb;
      onPad(a, xa, ya);
      onPad(b, xb, yb);
      return std::hypot(xb - xa, yb - ya) * size;
   };
   auto line = [&](const std::vector<Point> &points, Color_t colour) {
      std::vector<Double_t> x, y, z;
      for (const Point &p : points) x.push_back(p[0]), y.push_back(p[1]), z.push_back(p[2]);
      auto *poly = new TPolyLine3D((Int_t)points.size(), x.data(), y.data(), z.data());
      fKeep.emplace_back(poly);
      poly->SetLineColor(colour);
      poly->Draw();
   };

   // Keyed by detector type, so families of one type share a colour and a legend entry. After
   // seven types the colours start again.
   std::map<int, Color_t> colours;
   std::vector<std::pair<std::string, Color_t>> legend;
   ForEachDetector(event, [&](TKaDetFamily &family, TKaDetector &detector) {
      const int type = family.GetDetTypeID();
      if (!colours.count(type)) {
         const Color_t colour = kFamilyColours[colours.size() % (sizeof kFamilyColours / sizeof *kFamilyColours)];
         colours[type] = colour;
         legend.emplace_back(FamilyName(type, family.GetName()), colour);
      }
      const Color_t colour = colours[type];
      std::vector<TKaPad *> pads;
      if (TObjArray *list = detector.GetPadList())
         for (Int_t id = list->LowerBound(); id <= list->GetLast(); id++)
            if (TKaPad *pad = detector.GetPad(id)) pads.push_back(pad);
      if (pads.empty()) return;
      // a strip plane: many pads, each much longer than wide
      const auto c = Corners(*pads[0]);
      // The first pad stands for all pads of the detector. Edges of 0.2 and 60 give pitch 0.2 and
      // length 60, which counts as strips from 16 pads on.
      const double a = Distance(c[0], c[1]), b = Distance(c[1], c[2]);
      const double pitch = std::min(a, b), length = std::max(a, b);
      const bool strips = pads.size() >= 16 && length > 10 * pitch;
      const int across = a < b ? 0 : 1; // the first of the corners joined by a short edge
      auto middle = [](const Point &p, const Point &q) {
         return Point{(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2};
      };
      const double pitchPixels = pixels(c[across], c[across + 1]);
      // At 0.5 pixels per strip this becomes ceil(8 / 0.5) = 16, so the lines drawn lie about 8
      // pixels apart. The 1e-6 avoids a division by zero when the strips' width projects to
      // nothing; the step is then 8000000, and with fewer pads than that just the first strip is
      // drawn.
      size_t every = 1;
      if (strips && pitchPixels < kMergingPitchPixels)
         every = static_cast<size_t>(std::ceil(kRepresentativePitchPixels / std::max(pitchPixels, 1e-6)));
      if (every > 1) {
         std::vector<Point> all;
         for (TKaPad *pad : pads)
            for (const Point &p : Corners(*pad)) all.push_back(p);
         line(Outline(all), colour);
      }
      for (size_t i = 0; i < pads.size(); i += every) {
         // across starts one short edge and across + 2 the opposite one: for 1 these are 1-2 and
         // 3-0, where % 4 brings corner 4 back to 0.
         const auto p = Corners(*pads[i]);
         if (every > 1) // the strip's centre line along its length
            line({middle(p[across], p[across + 1]), middle(p[across + 2], p[(across + 3) % 4])}, colour);
         else
            line({p[0], p[1], p[2], p[3], p[0]}, colour);
      }
   });

   // Axes in mm along the lower and left edges of the range: the world axis each screen direction shows.
   double x0, y0;
   // From this corner of the range each world axis is followed to its far end. The one that moves
   // most sideways on the pad is shown by the horizontal axis, the one that moves most up or down
   // by the vertical one.
   const Point origin{lo[0], lo[1], lo[2]};
   onPad(origin, x0, y0);
   int horizontal = 0, vertical = 1;
   double bestX = 0, bestY = 0, left = 1, bottom = 1;
   for (int k = 0; k < 3; k++) {
      Point end = origin;
      end[k] = hi[k];
      double x, y;
      onPad(end, x, y);
      if (std::fabs(x - x0) > bestX) bestX = std::fabs(x - x0), horizontal = k;
      if (std::fabs(y - y0) > bestY) bestY = std::fabs(y - y0), vertical = k;
      left = std::min({left, x, x0});
      bottom = std::min({bottom, y, y0});
   }
   static const char *const kNames[] = {"x", "y", "z"};
   const double gap = 0.015;
   // TGaxis, TBox and TText take the pad's user coordinates, so the fractions used from here on
   // count on a pad range of 0 to 1.
   auto *xaxis = new TGaxis(0.5 - 0.5 * bestX, bottom - gap, 0.5 + 0.5 * bestX, bottom - gap, lo[horizontal],
                            hi[horizontal], 510, "");
   auto *yaxis =
      new TGaxis(left - gap, 0.5 - 0.5 * bestY, left - gap, 0.5 + 0.5 * bestY, lo[vertical], hi[vertical], 510, "");
   for (TGaxis *axis : {xaxis, yaxis}) {
      fKeep.emplace_back(axis);
      axis->SetLabelSize(0.028f);
      axis->SetTitleSize(0.03f);
      axis->SetTickSize(0.015f);
      axis->SetCenterTitle();
   }
   xaxis->SetTitle((std::string(kNames[horizontal]) + " (mm)").c_str());
   yaxis->SetTitle((std::string(kNames[vertical]) + " (mm)").c_str());
   xaxis->Draw();
   yaxis->Draw();

   // The legend on one line between the title and the drawing, a swatch before each family's name.
   const double textSize = 0.024, glyph = 0.55 * textSize, swatch = 0.02;
   // Widths are estimated at 0.55 of the text size per character: "telescope" needs 0.02 + 0.01 +
   // 9 * 0.0132 + 0.02 = 0.1688. The drawing loop has to step by the same amount, or the legend is
   // no longer centred.
   double width = 0;
   for (const auto &entry : legend) width += swatch + 0.01 + entry.first.size() * glyph + 0.02;
   double x = std::max(0.02, 0.5 - 0.5 * width);
   const double y = 0.925;
   for (const auto &[name, colour] : legend) {
      auto *box = new TBox(x, y - 0.006, x + swatch, y + 0.01);
      fKeep.emplace_back(box);
      box->SetFillColor(colour);
      box->SetFillStyle(1001);
      box->Draw();
      auto *text = new TText(x + swatch + 0.01, y, name.c_str());
      fKeep.emplace_back(text);
      text->SetTextAlign(12);
      text->SetTextSize((Float_t)textSize);
      text->SetTextColor(colour);
      text->Draw();
      x += swatch + 0.01 + name.size() * glyph + 0.02;
   }
   // the title, shrunk until it fits the width
   double titleSize = 0.032;
   while (fTitle.size() * 0.55 * titleSize > 0.96 && titleSize > 0.012) titleSize *= 0.9;
   // A title of 60 characters at 0.032 would take 1.056 of the width, so one step to 0.0288 brings
   // it to 0.95. Shrinking ends at about 0.011, so a very long title can still be too wide.
   auto *title = new TText(0.5, 0.975, fTitle.c_str());
   fKeep.emplace_back(title);
   title->SetTextAlign(23);
   title->SetTextSize((Float_t)titleSize);
   title->Draw();
}

} // namespace norrik
