/*
 * Draws an event's pad values as coloured outlines over the picture of the set-up, with a colour
 * bar beside it. The collecting functions turn raw data or hits into pad and value pairs, a
 * ColourScale maps those values to a palette registered once per process, and EventPicture::Draw
 * sizes the canvas, draws the set-up and then lays the pads and the bar on top. ProjectedRange and
 * PadProjection reproduce where the 3D view lands on the canvas, so that flat items can be placed
 * next to it.
 */
#include "EventPicture.h"

#include "EventWalk.h"
#include "SetupPicture.h"

#include "TBox.h"
#include "TCanvas.h"
#include "TColor.h"
#include "TGaxis.h"
#include "TKaDetFamily.h"
#include "TKaDetHit.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaPad.h"
#include "TObjArray.h"
#include "TPolyLine3D.h"
#include "TPolyMarker3D.h"
#include "TText.h"
#include "TView.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <cmath>
#include <utility>

namespace norrik {

std::vector<PadValue> CollectRawValues(TKaEvent &event, double minimum)
{
   std::vector<PadValue> values;
   ForEachDetector(event, [&](TKaDetFamily &, TKaDetector &detector) {
      TObjArray *pads = detector.GetPadList();
      if (!pads || !detector.GetRawData())
         return;
      for (Int_t id = pads->LowerBound(); id <= pads->GetLast(); id++) {
         TKaPad *pad = detector.GetPad(id);
         // The pad list may start at an ID other than 0, while raw data are indexed from 0: with a
         // lower bound of 1, pad 1 is channel 0.
         const Int_t channel = id - pads->LowerBound();
         if (!pad || !pad->IsActive() || channel >= detector.GetNChannels())
            continue;
         const Short_t raw = detector.GetRaw(channel);
         // Negative raw values are dropped even when the minimum is itself negative.
         if (raw >= 0 && raw >= minimum)
            values.push_back({pad, (double)raw});
      }
   });
   return values;
}

std::vector<PadValue> CollectHits(TKaEvent &event, double minimum)
{
   std::vector<PadValue> values;
   ForEachDetector(event, [&](TKaDetFamily &, TKaDetector &detector) {
      // The iterator's position is kept in the detector, so without the reset a second walk would
      // go on where the last one stopped.
      detector.ResetDetHitIterator();
      while (TKaDetHit *hit = detector.GetNextDetHit())
         if (hit->GetPad() && hit->GetValue() >= minimum)
            values.push_back({hit->GetPad(), hit->GetValue()});
   });
   return values;
}

bool HasPedestals(TKaEvent &event)
{
   bool found = false;
   ForEachDetector(event, [&](TKaDetFamily &, TKaDetector &detector) { found = found || detector.GetPedData(); });
   return found;
}

// The three named views act on the pad's TView, which must exist by then; any other name uses the
// stored angles on the pad itself.
void ViewChoice::Apply(TVirtualPad &pad) const
{
   TView *view = pad.GetView();
   Int_t irep = 0;
   if (name == "beam")
      view->SetView(270, 0, 0, irep); // down the beam (z) axis: x to the right, y up
   else if (name == "side")
      view->SetView(180, 90, 90, irep); // from -x: the beam to the right, y up
   else if (name == "top")
      view->SetView(90, 90, 90, irep); // from above (+y): the beam to the right, x up
   else {
      pad.SetTheta(theta);
      pad.SetPhi(phi);
   }
}

std::string ViewChoice::Words() const
{
   if (name == "beam") return "along the beam";
   if (name == "side") return "from the side";
   if (name == "top") return "from above";
   char words[64];
   std::snprintf(words, sizeof words, "at theta %g\u00b0, phi %g\u00b0", theta, phi);
   return words;
}

namespace {

// The framework's default palette since it left the rainbow: its nine stops.
const double kStops[9] = {0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1};
const double kRed[9] = {0.2082, 0.0592, 0.0780, 0.0232, 0.1802, 0.5301, 0.8186, 0.9956, 0.9764};
const double kGreen[9] = {0.1664, 0.3599, 0.5041, 0.6419, 0.7178, 0.7492, 0.7328, 0.7862, 0.9832};
const double kBlue[9] = {0.5293, 0.8684, 0.8385, 0.7914, 0.6425, 0.4662, 0.3499, 0.1968, 0.0539};
const int kFirstPaletteIndex = 1200;

void MakePalette()
{
   // The colours are registered under fixed consecutive indices, so a second pass would create the
   // same indices again.
   static bool made = false;
   if (made)
      return;
   made = true;
   for (int i = 0; i < ColourScale::kColours; ++i) {
      const double x = i / double(ColourScale::kColours - 1);
      int s = 0;
      // Stopping at 7 keeps s + 1 inside the nine stops. For x = 0.3 the loop ends at s = 2 and f
      // = (0.3 - 0.25) / 0.125 = 0.4, so red is 0.0780 + 0.4 * (0.0232 - 0.0780) = 0.056.
      while (s < 7 && x > kStops[s + 1])
         ++s;
      const double f = (x - kStops[s]) / (kStops[s + 1] - kStops[s]);
      auto mix = [&](const double *c) { return static_cast<Float_t>(c[s] + f * (c[s + 1] - c[s])); };
      new TColor(kFirstPaletteIndex + i, mix(kRed), mix(kGreen), mix(kBlue));
   }
}

// Drawing an object only enters a pointer to it in the pad's list. The picture owns the object
// through this vector and has to live as long as the canvas shows it.
template <class T>
T *Keep(T *obj, std::vector<std::unique_ptr<TObject>> &keep)
{
   keep.emplace_back(obj);
   return obj;
}

} // namespace

ProjectedRange ProjectedRange::Of(const TView &view)
{
   Double_t rmin[3], rmax[3];
   view.GetDrawnRange(rmin, rmax);
   ProjectedRange range{1e300, -1e300, 1e300, -1e300};
   // The bits of corner choose the low or high end per axis: corner 5 (binary 101) is high x, low
   // y, high z. The extremes over the eight corners bound the projected box.
   for (int corner = 0; corner < 8; corner++) {
      Double_t w[3], n[3];
      for (int axis = 0; axis < 3; axis++)
         w[axis] = (corner >> axis) & 1 ? rmax[axis] : rmin[axis];
      view.WCtoNDC(w, n);
      range.umin = std::min(range.umin, n[0]), range.umax = std::max(range.umax, n[0]);
      range.vmin = std::min(range.vmin, n[1]), range.vmax = std::max(range.vmax, n[1]);
   }
   // Written as a negation so that a NaN also falls back to the default range; the width and
   // height are divisors later.
   if (!(range.umax > range.umin && range.vmax > range.vmin))
      range = ProjectedRange{};
   return range;
}

// The tighter side sets one scale for both directions, so the drawing is not distorted. On a
// canvas of 1000 by 500 pixels with a range of 2 by 2, that is 0.8 * min(500, 250) = 200 pixels
// per unit.
PadProjection::PadProjection(const TView &view, double width, double height)
   : fView(view), fRange(ProjectedRange::Of(view)), fWidth(width), fHeight(height),
     fPixelsPerUnit(0.8 * std::min(width / fRange.Width(), height / fRange.Height()))
{
}

void PadProjection::ToPad(const double world[3], double &x, double &y) const
{
   Double_t n[3];
   fView.WCtoNDC(world, n);
   // The centre of the range lands at 0.5. With those 200 pixels per unit, a point one unit to the
   // right of it on a canvas 1000 wide is at 0.5 + 200 / 1000 = 0.7.
   x = 0.5 + fPixelsPerUnit * (n[0] - 0.5 * (fRange.umin + fRange.umax)) / fWidth;
   y = 0.5 + fPixelsPerUnit * (n[1] - 0.5 * (fRange.vmin + fRange.vmax)) / fHeight;
}

ColourScale::ColourScale(const std::vector<PadValue> &values, const double *fixedMinimum, const double *fixedMaximum)
{
   MakePalette();
   double lo = 1e300, hi = -1e300;
   for (const PadValue &v : values) {
      lo = std::min(lo, v.value);
      hi = std::max(hi, v.value);
   }
   if (values.empty())
      lo = 0, hi = 1;
   if (fixedMinimum)
      lo = *fixedMinimum;
   if (fixedMaximum)
      hi = *fixedMaximum;
   // One fixed end is enough to switch the rounding off for both. With ticks 20 apart, values from
   // 3 to 97 give a scale from 0 to 100.
   if (!fixedMinimum && !fixedMaximum) {
      // round ends, from the ticks of the colour bar's axis
      TGaxis::Ticks ticks = TGaxis::LinearTicks(lo, hi > lo ? hi : lo + 1, 5);
      if (ticks.fMajor.size() > 1) {
         const double step = ticks.fMajor[1] - ticks.fMajor[0];
         lo = std::floor(lo / step) * step;
         hi = std::ceil(hi / step) * step;
      }
   }
   // Equal or reversed ends are spread to a width of 1, because ColourOf divides by the width.
   if (!(hi > lo))
      hi = lo + 1;
   fMin = lo;
   fMax = hi;
}

int ColourScale::PaletteColour(int i)
{
   MakePalette();
   // The clamp gives values beyond the scale the end colours. It also catches the maximum itself,
   // for which ColourOf computes kColours, one past the last colour.
   return kFirstPaletteIndex + std::max(0, std::min(kColours - 1, i));
}

int ColourScale::ColourOf(double value) const
{
   return PaletteColour(static_cast<int>(std::floor((value - fMin) / (fMax - fMin) * kColours)));
}

EventPicture::EventPicture(std::vector<PadValue> values, std::string caption, std::string scaleTitle)
   : fValues(std::move(values)), fCaption(std::move(caption)), fScaleTitle(std::move(scaleTitle))
{
}

EventPicture::~EventPicture() = default;

void EventPicture::Draw(TKaEvent &event, TVirtualPad &canvas, unsigned size, const ColourScale &scale)
{
   fSetup = std::make_unique<SetupPicture>(fCaption);
   fSetup->SetUnderHits(true);
   if (fValues.empty()) {
      fSetup->Draw(event, canvas, size); // nothing coloured: no scale to tell
      return;
   }
   // Where the painter puts the drawing: centred, 0.8 of the pad's smaller
   // side over the projected range of the view. Widen the canvas until the
   // colour bar and its labels fit to the right of it.
   double du = 2, dv = 2;
   if (TView *view = canvas.GetView()) {
      const ProjectedRange range = ProjectedRange::Of(*view);
      du = range.Width(), dv = range.Height();
   }
   const double height = size, room = 0.24 * height; // the view's axis label, the bar, its labels
   double width = height;
   // Right end of the drawing in pixels: half the canvas plus half the drawing. For height 500 and
   // a 2 by 2 range it is 250 + 200 = 450 at width 500; with 120 of room that does not fit, and
   // the 5 % steps end at about 670.
   auto rightEdge = [&](double w) { return 0.5 * w + 0.4 * std::min(w / du, height / dv) * du; };
   while (rightEdge(width) + room > width && width < 3 * height)
      width *= 1.05;
   if (TCanvas *c = canvas.GetCanvas())
      c->SetCanvasSize(static_cast<UInt_t>(std::lround(width)), size);
   // The set-up goes in before the pads, so the coloured outlines are painted over it.
   fSetup->Draw(event, canvas, size);

   // In a detector where most pads are coloured (raw values), the outlines alone: black edges
   // would cover the neighbours and turn a plane of fine strips black.
   std::set<TKaPad *> coloured, crowded;
   for (const PadValue &v : fValues) coloured.insert(v.pad);
   ForEachDetector(event, [&](TKaDetFamily &, TKaDetector &detector) {
      TObjArray *pads = detector.GetPadList();
      if (!pads) return;
      std::vector<TKaPad *> shown;
      Int_t all = 0;
      for (Int_t id = pads->LowerBound(); id <= pads->GetLast(); id++)
         if (TKaPad *pad = detector.GetPad(id)) {
            ++all;
            if (coloured.count(pad)) shown.push_back(pad);
         }
      // Crowded starts above a quarter of the detector's pads: 26 of 100 are crowded, 25 are not.
      // Only the coloured pads are entered.
      if (4 * shown.size() > static_cast<size_t>(all)) crowded.insert(shown.begin(), shown.end());
   });
   for (const PadValue &v : fValues) {
      TKaPad *pad = v.pad;
      const auto colour = static_cast<Color_t>(scale.ColourOf(v.value));
      // The fifth point repeats the first to close the outline.
      const Double_t x[5] = {pad->GetCornersX0(), pad->GetCornersX1(), pad->GetCornersX2(), pad->GetCornersX3(),
                             pad->GetCornersX0()};
      const Double_t y[5] = {pad->GetCornersY0(), pad->GetCornersY1(), pad->GetCornersY2(), pad->GetCornersY3(),
                             pad->GetCornersY0()};
      const Double_t z[5] = {pad->GetCornersZ0(), pad->GetCornersZ1(), pad->GetCornersZ2(), pad->GetCornersZ3(),
                             pad->GetCornersZ0()};
      if (crowded.count(pad)) {
         auto *outline = Keep(new TPolyLine3D(5, x, y, z), fKeep);
         outline->SetLineColor(colour);
         outline->Draw();
         continue;
      }
      // a black edge under the coloured outline keeps it apart from the plane's own colour
      for (const auto &[lineColour, lineWidth] : {std::pair<Color_t, Width_t>{1, 6}, {colour, 3}}) {
         auto *outline = Keep(new TPolyLine3D(5, x, y, z), fKeep);
         outline->SetLineColor(lineColour);
         outline->SetLineWidth(lineWidth);
         outline->Draw();
      }
      auto *centre = Keep(new TPolyMarker3D(1, 20), fKeep);
      centre->SetPoint(0, pad->GetXcent(), pad->GetYcent(), pad->GetZcent());
      centre->SetMarkerColor(colour);
      centre->SetMarkerSize(0.9f);
      centre->Draw();
   }

   // The colour bar, in the room beside the drawing, with the axis painter's round labels.
   // past the label the painter puts at the end of the view's x axis
   const double x1 = (rightEdge(width) + 0.07 * height) / width, x2 = x1 + 0.035 * height / width;
   const double y1 = 0.15, y2 = 0.8, step = (y2 - y1) / ColourScale::kColours;
   for (int i = 0; i < ColourScale::kColours; i++) {
      auto *box = Keep(new TBox(x1, y1 + i * step, x2, y1 + (i + 1) * step), fKeep);
      box->SetFillColor(static_cast<Color_t>(ColourScale::PaletteColour(i)));
      box->SetFillStyle(1001);
      box->SetLineWidth(0);
      box->Draw();
   }
   auto *frame = Keep(new TBox(x1, y1, x2, y2), fKeep);
   frame->SetFillStyle(0);
   frame->Draw();
   auto *axis = Keep(new TGaxis(x2, y1, x2, y2, scale.Minimum(), scale.Maximum(), 505, "+"), fKeep);
   axis->SetLabelSize(0.03f);
   axis->SetTickSize(0.01f);
   axis->Draw();
   // the title over the bar, a line per part ("hit value", "(raw - pedestal)"), kept inside the canvas
   std::vector<std::string> titleLines{fScaleTitle};
   if (const size_t open = fScaleTitle.find(" ("); open != std::string::npos)
      titleLines = {fScaleTitle.substr(0, open), fScaleTitle.substr(open + 1)};
   for (size_t i = 0; i < titleLines.size(); ++i) {
      // The first line is placed highest: two lines stand at 0.87 and 0.835, above the bar's end
      // at 0.8.
      auto *title = Keep(new TText(0.985, y2 + 0.035 * (titleLines.size() - i), titleLines[i].c_str()), fKeep);
      title->SetTextAlign(31);
      title->SetTextSize(0.026f);
      title->Draw();
   }

}

} // namespace norrik
