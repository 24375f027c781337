#include "SetupPicture.h"

#include "EventPicture.h"
#include "EventWalk.h"

#include "TBox.h"
#include "TCanvas.h"
#include "TColor.h"
#include "TGaxis.h"
#include "TKaDetFamily.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaPad.h"
#include "TObjArray.h"
#include "TPolyLine3D.h"
#include "TPolyMarker3D.h"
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
// Edges of neighbouring pads closer than this read as a filled area.
const double kCrowdedEdgePixels = 2;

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

// Whether a plane's outline (a closed loop) covers less than a pixel across on the picture:
// toPixels gives a point's place in pixels.
template <class ToPixels>
bool EdgeOn(const std::vector<Point> &outline, ToPixels toPixels)
{
   std::vector<std::array<double, 2>> seen;
   for (const Point &p : outline) {
      double x, y;
      toPixels(p, x, y);
      seen.push_back({x, y});
   }
   double area = 0, extent = 0;
   for (size_t i = 0; i + 1 < seen.size(); i++) {
      area += seen[i][0] * seen[i + 1][1] - seen[i + 1][0] * seen[i][1];
      for (size_t j = i + 1; j < seen.size(); j++)
         extent = std::max(extent, std::hypot(seen[j][0] - seen[i][0], seen[j][1] - seen[i][1]));
   }
   return extent > 0 && 0.5 * std::fabs(area) / extent < 1;
}

TPolyLine3D *Polyline(const std::vector<Point> &points, Color_t colour)
{
   std::vector<Double_t> x, y, z;
   for (const Point &p : points) x.push_back(p[0]), y.push_back(p[1]), z.push_back(p[2]);
   auto *poly = new TPolyLine3D((Int_t)points.size(), x.data(), y.data(), z.data());
   poly->SetLineColor(colour);
   return poly;
}

// A colour half way to white, for a set-up under hits; made once per colour.
Color_t Paler(Color_t colour)
{
   static std::map<Color_t, Color_t> made;
   if (const auto found = made.find(colour); found != made.end()) return found->second;
   Float_t r, g, b;
   TColor::GetRGBOfIndex(colour, r, g, b);
   const auto paler = static_cast<Color_t>(1300 + made.size());
   new TColor(paler, 0.5f + 0.5f * r, 0.5f + 0.5f * g, 0.5f + 0.5f * b); // the colour table owns it
   return made[colour] = paler;
}

// A text's box on the pad, in units of the pad's height along both directions.
struct TextBox {
   double x, y, w, h;

   static TextBox Of(const std::string &text, double size, double x, double y, bool upright = false)
   {
      const double along = 0.55 * size * text.size(), across = 0.8 * size;
      return upright ? TextBox{x, y, across, along} : TextBox{x, y, along, across};
   }
   bool Overlaps(const TextBox &o, double margin) const
   {
      return std::fabs(x - o.x) < 0.5 * (w + o.w) + margin && std::fabs(y - o.y) < 0.5 * (h + o.h) + margin;
   }
   // How far the box reaches from its centre along the unit direction n.
   double Reach(const std::array<double, 2> &n) const { return 0.5 * (std::fabs(n[0]) * w + std::fabs(n[1]) * h); }
};

} // namespace

template <class T>
T *SetupPicture::Keep(T *object)
{
   fKeep.emplace_back(object);
   return object;
}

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
   // (and its pads' centres, drawn with --points, to family-coloured ones)
   std::vector<TObject *> library;
   bool centres = false;
   if (TObjArray *primitives = canvas.GetListOfPrimitives())
      for (Int_t i = 0; i <= primitives->GetLast(); i++) {
         TObject *obj = primitives->At(i);
         const bool centre = dynamic_cast<TPolyMarker3D *>(obj) != nullptr;
         centres = centres || centre;
         if (centre || dynamic_cast<TPolyLine3D *>(obj)) library.push_back(obj);
      }
   for (TObject *obj : library) canvas.RecursiveRemove(obj);
   view->SetOutline(kFALSE);

   double width = size, height = size;
   if (TCanvas *c = canvas.GetCanvas()) width = c->GetWw(), height = c->GetWh();
   const PadProjection projection(*view, width, height);
   Double_t lo[3], hi[3];
   view->GetDrawnRange(lo, hi);
   auto pixels = [&](const Point &a, const Point &b) {
      double xa, ya, xb, yb;
      projection.ToPad(a.data(), xa, ya);
      projection.ToPad(b.data(), xb, yb);
      return std::hypot((xb - xa) * width, (yb - ya) * height);
   };
   auto line = [&](const std::vector<Point> &points, Color_t colour) { Keep(Polyline(points, colour))->Draw(); };

   std::map<int, Color_t> colours;
   std::vector<std::pair<std::string, Color_t>> legend;
   ForEachDetector(event, [&](TKaDetFamily &family, TKaDetector &detector) {
      const int type = family.GetDetTypeID();
      if (!colours.count(type)) {
         const Color_t colour = kFamilyColours[colours.size() % (sizeof kFamilyColours / sizeof *kFamilyColours)];
         colours[type] = colour;
         legend.emplace_back(FamilyName(type, family.GetName()), colour);
      }
      const Color_t colour = fUnderHits ? Paler(colours[type]) : colours[type];
      std::vector<TKaPad *> pads;
      if (TObjArray *list = detector.GetPadList())
         for (Int_t id = list->LowerBound(); id <= list->GetLast(); id++)
            if (TKaPad *pad = detector.GetPad(id)) pads.push_back(pad);
      if (pads.empty()) return;
      if (centres) {
         auto *points = Keep(new TPolyMarker3D((Int_t)pads.size(), 20)); // dots large enough to show the colour
         points->SetMarkerSize(0.3f);
         for (size_t i = 0; i < pads.size(); i++)
            points->SetPoint((Int_t)i, pads[i]->GetXcent(), pads[i]->GetYcent(), pads[i]->GetZcent());
         points->SetMarkerColor(colour);
         points->Draw();
         return;
      }
      std::vector<Point> all;
      for (TKaPad *pad : pads)
         for (const Point &p : Corners(*pad)) all.push_back(p);
      const std::vector<Point> outline = Outline(all);
      // a plane seen edge-on: its outline alone, as one line a little heavier than the pads'
      if (EdgeOn(outline, [&](const Point &p, double &x, double &y) {
             projection.ToPad(p.data(), x, y);
             x *= width, y *= height;
          })) {
         Keep(Polyline(outline, colour))->SetLineWidth(2);
         fKeep.back()->Draw();
         return;
      }
      // a strip plane: many pads, each much longer than wide
      const auto c = Corners(*pads[0]);
      const double a = Distance(c[0], c[1]), b = Distance(c[1], c[2]);
      const double pitch = std::min(a, b), length = std::max(a, b);
      const bool strips = pads.size() >= 16 && length > 10 * pitch;
      const int across = a < b ? 0 : 1; // the first of the corners joined by a short edge
      auto middle = [](const Point &p, const Point &q) {
         return Point{(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2};
      };
      const double pitchPixels = pixels(c[across], c[across + 1]);
      size_t every = 1;
      if (strips && pitchPixels < kMergingPitchPixels)
         every = static_cast<size_t>(std::ceil(kRepresentativePitchPixels / std::max(pitchPixels, 1e-6)));
      if (every > 1) line(outline, colour);
      if (every > 1) {
         for (size_t i = 0; i < pads.size(); i += every) { // the strip's centre line along its length
            const auto p = Corners(*pads[i]);
            line({middle(p[across], p[across + 1]), middle(p[across + 2], p[(across + 3) % 4])}, colour);
         }
         return;
      }
      // Pads other than strips so narrow on the picture that the edges between neighbours would
      // merge (the inner rings of a ring pad detector): their short edges, every few pads all four.
      size_t sinceWhole = 0;
      const std::array<Point, 4> *previous = nullptr;
      std::array<Point, 4> last;
      for (TKaPad *pad : pads) {
         const auto p = Corners(*pad);
         const int shortEdge = pixels(p[0], p[1]) < pixels(p[1], p[2]) ? 0 : 1;
         const double gap = pixels(p[shortEdge], p[shortEdge + 1]), side = pixels(p[shortEdge + 1], p[(shortEdge + 2) % 4]);
         const bool narrow = !strips && gap < kCrowdedEdgePixels && side > 2 * gap; // strips show from kMergingPitchPixels
         bool neighbour = false; // shares a corner with the pad before
         if (previous)
            for (const Point &a : p)
               for (const Point &b : *previous) neighbour = neighbour || Distance(a, b) < 1e-6;
         if (!narrow || !neighbour || ++sinceWhole * std::max(gap, 1e-6) >= kRepresentativePitchPixels) {
            line({p[0], p[1], p[2], p[3], p[0]}, colour);
            sinceWhole = 0;
         } else {
            line({p[shortEdge], p[shortEdge + 1]}, colour);
            line({p[shortEdge + 2], p[(shortEdge + 3) % 4]}, colour);
         }
         last = p;
         previous = &last;
      }
   });

   // Seen from a side, one axis of the range shows as a point: two axes along the drawing's edges.
   bool sideOn = false;
   for (int k = 0; k < 3; k++) {
      Point end{lo[0], lo[1], lo[2]};
      end[k] = hi[k];
      sideOn = sideOn || pixels({lo[0], lo[1], lo[2]}, end) < 1e-3 * height;
   }
   if (sideOn)
      DrawPlaneAxes(projection, lo, hi);
   else
      DrawBoxAxes(projection, lo, hi);
   DrawTitleAndLegend(legend, projection.Aspect());
}

void SetupPicture::DrawPlaneAxes(const PadProjection &projection, const double lo[3], const double hi[3])
{
   // Along the lower and left edges of the range: the world axis each screen direction shows.
   double x0, y0;
   const Point origin{lo[0], lo[1], lo[2]};
   projection.ToPad(origin.data(), x0, y0);
   int horizontal = 0, vertical = 1;
   double bestX = 0, bestY = 0, left = 1, bottom = 1;
   for (int k = 0; k < 3; k++) {
      Point end = origin;
      end[k] = hi[k];
      double x, y;
      projection.ToPad(end.data(), x, y);
      if (std::fabs(x - x0) > bestX) bestX = std::fabs(x - x0), horizontal = k;
      if (std::fabs(y - y0) > bestY) bestY = std::fabs(y - y0), vertical = k;
      left = std::min({left, x, x0});
      bottom = std::min({bottom, y, y0});
   }
   static const char *const kNames[] = {"x", "y", "z"};
   const double gap = 0.015;
   auto *xaxis = Keep(new TGaxis(0.5 - 0.5 * bestX, bottom - gap, 0.5 + 0.5 * bestX, bottom - gap, lo[horizontal],
                                 hi[horizontal], 510, ""));
   auto *yaxis = Keep(new TGaxis(left - gap / projection.Aspect(), 0.5 - 0.5 * bestY, left - gap / projection.Aspect(),
                                 0.5 + 0.5 * bestY, lo[vertical], hi[vertical], 510, ""));
   for (TGaxis *axis : {xaxis, yaxis}) {
      axis->SetLabelSize(0.028f);
      axis->SetTitleSize(0.03f);
      axis->SetTickSize(0.015f);
      axis->SetCenterTitle();
   }
   xaxis->SetTitle((std::string(kNames[horizontal]) + " (mm)").c_str());
   yaxis->SetTitle((std::string(kNames[vertical]) + " (mm)").c_str());
   xaxis->Draw();
   yaxis->Draw();
}

void SetupPicture::DrawBoxAxes(const PadProjection &projection, const double lo[3], const double hi[3])
{
   using Screen = std::array<double, 2>; // a point of the pad, both coordinates in units of its height
   const double aspect = projection.Aspect();
   auto screen = [&](const Point &w) {
      double x, y;
      projection.ToPad(w.data(), x, y);
      return Screen{x * aspect, y};
   };
   auto corner = [&](int bits) {
      return Point{bits & 1 ? hi[0] : lo[0], bits & 2 ? hi[1] : lo[1], bits & 4 ? hi[2] : lo[2]};
   };
   // the range's box in light grey, for depth
   for (int c = 0; c < 8; c++)
      for (int k = 0; k < 3; k++)
         if (!((c >> k) & 1)) Keep(Polyline({corner(c), corner(c | 1 << k)}, kGray))->Draw();

   const Screen centre = screen({0.5 * (lo[0] + hi[0]), 0.5 * (lo[1] + hi[1]), 0.5 * (lo[2] + hi[2])});
   Screen direction[3];
   double length[3];
   int upright = 2;
   double steepest = -1;
   for (int k = 0; k < 3; k++) {
      const Screen a = screen(corner(0)), b = screen(corner(1 << k));
      direction[k] = {b[0] - a[0], b[1] - a[1]};
      length[k] = std::hypot(direction[k][0], direction[k][1]);
      if (length[k] > 1e-6 && std::fabs(direction[k][1]) / length[k] > steepest)
         steepest = std::fabs(direction[k][1]) / length[k], upright = k;
   }

   static const char *const kNames[] = {"x", "y", "z"};
   const double labelSize = 0.026, titleSize = 0.03, tick = 0.012, gap = 0.008, margin = 0.004;
   std::vector<TextBox> placed; // every label and title so far, kept apart
   auto text = [&](const std::string &words, double size, const TextBox &box, bool upright) {
      placed.push_back(box);
      auto *t = Keep(new TText(box.x / aspect, box.y, words.c_str()));
      t->SetTextAlign(22);
      t->SetTextSize((Float_t)size);
      if (upright) t->SetTextAngle(90);
      t->Draw();
   };
   for (int k = 0; k < 3; k++) {
      if (length[k] < 0.05) continue; // seen nearly end-on
      // the axis on the leftmost of the four edges along it when it stands upright, else the lowest
      int edge = 0;
      double best = 1e300;
      for (int bits = 0; bits < 8; bits++) {
         if ((bits >> k) & 1) continue;
         const Screen a = screen(corner(bits)), b = screen(corner(bits | 1 << k));
         const double key = k == upright ? a[0] + b[0] : a[1] + b[1];
         if (key < best - 1e-9) best = key, edge = bits;
      }
      const Point from = corner(edge), to = corner(edge | 1 << k);
      const Screen a = screen(from), b = screen(to);
      const Screen u{(b[0] - a[0]) / length[k], (b[1] - a[1]) / length[k]};
      Screen n{-u[1], u[0]};
      const Screen middle{0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1])};
      if (n[0] * (middle[0] - centre[0]) + n[1] * (middle[1] - centre[1]) < 0) n = {-n[0], -n[1]};
      // ticks along the other axis of the edge that points most out of the box
      Point step{0, 0, 0};
      double outward = 0.2;
      for (int j = 0; j < 3; j++) {
         if (j == k || length[j] < 1e-6) continue;
         const double sign = (edge >> j) & 1 ? 1 : -1;
         const double cosine = sign * (direction[j][0] * n[0] + direction[j][1] * n[1]) / length[j];
         if (cosine > outward) {
            outward = cosine;
            step = {0, 0, 0};
            step[j] = sign * (hi[j] - lo[j]) * tick / length[j];
         }
      }
      Keep(Polyline({from, to}, kBlack))->Draw();
      auto at = [&](double value) {
         Point p = from;
         p[k] = value;
         return p;
      };
      auto labelBox = [&](const std::string &label, double value) {
         const double f = (value - lo[k]) / (hi[k] - lo[k]);
         TextBox box = TextBox::Of(label, labelSize, 0, 0);
         const double out = tick + gap + box.Reach(n);
         box.x = a[0] + f * (b[0] - a[0]) + out * n[0];
         box.y = a[1] + f * (b[1] - a[1]) + out * n[1];
         return box;
      };
      // round ticks, coarser until neighbouring labels keep apart
      TGaxis::Ticks ticks;
      for (Int_t divisions = 510;; divisions = (divisions / 100) * 100 + TGaxis::Coarser(divisions)) {
         ticks = TGaxis::LinearTicks(lo[k], hi[k], divisions);
         bool apart = true;
         for (size_t i = 1; i < ticks.fMajor.size() && apart; i++)
            apart = !labelBox(ticks.fLabels[i].Data(), ticks.fMajor[i])
                        .Overlaps(labelBox(ticks.fLabels[i - 1].Data(), ticks.fMajor[i - 1]), 2 * margin);
         if (apart || divisions % 100 <= 1) break;
      }
      for (Double_t v : ticks.fMinor) {
         const Point p = at(v);
         Keep(Polyline({p, {p[0] + 0.5 * step[0], p[1] + 0.5 * step[1], p[2] + 0.5 * step[2]}}, kBlack))->Draw();
      }
      double depth = 0;
      for (size_t i = 0; i < ticks.fMajor.size(); i++) {
         const Point p = at(ticks.fMajor[i]);
         Keep(Polyline({p, {p[0] + step[0], p[1] + step[1], p[2] + step[2]}}, kBlack))->Draw();
         const std::string label = ticks.fLabels[i].Data();
         const TextBox box = labelBox(label, ticks.fMajor[i]);
         // where two axes meet, the label of the first one drawn stays
         if (std::any_of(placed.begin(), placed.end(), [&](const TextBox &o) { return o.Overlaps(box, margin); }))
            continue;
         depth = std::max(depth, 2 * box.Reach(n));
         text(label, labelSize, box, false);
      }
      // the title beyond the labels, along an upright axis turned with it
      const std::string title = std::string(kNames[k]) + " (mm)";
      TextBox box = TextBox::Of(title, titleSize, 0, 0, k == upright);
      double out = tick + 2 * gap + std::max(depth, 0.8 * labelSize) + box.Reach(n);
      do {
         box.x = middle[0] + out * n[0], box.y = middle[1] + out * n[1];
         out += 0.01;
      } while (std::any_of(placed.begin(), placed.end(), [&](const TextBox &o) { return o.Overlaps(box, 3 * margin); }));
      text(title, titleSize, box, k == upright);
   }
}

void SetupPicture::DrawTitleAndLegend(const std::vector<std::pair<std::string, short>> &legend, double aspect)
{
   // The title on one line, shrunk to fit the width, or on two below a certain size.
   const double glyph = 0.55 / aspect; // a character's width in NDC per unit of text size
   std::vector<std::string> lines{fTitle};
   double titleSize = 0.032;
   while (fTitle.size() * glyph * titleSize > 0.96 && titleSize > 0.0181) titleSize *= 0.95;
   if (fTitle.size() * glyph * titleSize > 0.96) {
      size_t cut = fTitle.rfind(": ", static_cast<size_t>(0.96 / (glyph * titleSize)));
      if (cut == std::string::npos) cut = fTitle.rfind(' ', static_cast<size_t>(0.96 / (glyph * titleSize)));
      if (cut != std::string::npos)
         lines = {fTitle.substr(0, fTitle[cut] == ':' ? cut + 1 : cut),
                  fTitle.substr(cut + (fTitle[cut] == ':' ? 2 : 1))};
   }
   double top = 0.985;
   for (const std::string &words : lines) {
      if (words.empty()) continue;
      auto *title = Keep(new TText(0.5, top, words.c_str()));
      title->SetTextAlign(23);
      title->SetTextSize((Float_t)titleSize);
      title->Draw();
      top -= 1.25 * titleSize;
   }

   // The legend on one line below the title, a swatch before each family's name.
   const double textSize = 0.022, swatch = 0.02 / aspect, space = 0.01 / aspect;
   double width = 0;
   for (const auto &entry : legend) width += swatch + space + entry.first.size() * glyph * textSize + 2 * space;
   double x = std::max(0.02, 0.5 - 0.5 * width);
   const double y = std::min(0.925, top - 0.6 * textSize);
   for (const auto &[name, colour] : legend) {
      auto *box = Keep(new TBox(x, y - 0.4 * textSize, x + swatch, y + 0.4 * textSize));
      box->SetFillColor(fUnderHits ? Paler(colour) : colour); // as the family's lines are drawn
      box->SetFillStyle(1001);
      box->Draw();
      auto *words = Keep(new TText(x + swatch + space, y, name.c_str()));
      words->SetTextAlign(12);
      words->SetTextSize((Float_t)textSize);
      words->SetTextColor(colour);
      words->Draw();
      x += swatch + space + name.size() * glyph * textSize + 2 * space;
   }
}

} // namespace norrik
