/*
 * Draws histograms into the current pad: data first, then axes, statistics box and title. Paint
 * reads the option string into flags, builds a Frame that maps axis values to pad coordinates, and
 * hands it to Paint1D or Paint2D. The first histogram stores its frame range and position in the
 * pad; one drawn with SAME reads them back, so that both share a scale, and adds no axes of its
 * own. Axes are delegated to TGaxis, the drawing itself to TCairoPainter.
 */
#include "THistPainter.h"

#include "TBuffer.h"
#include "TCairoPainter.h"
#include "TClass.h"
#include "TColor.h"
#include "TGaxis.h"
#include "TH1.h"
#include "TMemberInspector.h"
#include "TPad.h"
#include "TProfile.h"
#include "TStyle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

ClassImp(THistPainter)

namespace {

// Histograms are painted by this class once the graphics module is loaded.
TVirtualHistPainter *MakePainter(TH1 *h)
{
   return new THistPainter(h);
}
// The initializer runs when the library is loaded; the variable exists only to make that call.
[[maybe_unused]] const bool gPainterRegistered = (TVirtualHistPainter::SetPainterFactory(&MakePainter), true);

// Marks a coordinate that can't be placed, such as zero on a log axis.
const Double_t kNaN = std::numeric_limits<Double_t>::quiet_NaN();
const Float_t kStatLine = 0.045f; // height of a line of the statistics box, NDC of the pad
// The least right margin with a colour scale. PaintPalette uses 0.05 of it for the gap and the
// bar, which leaves 0.10 for the labels.
const Float_t kPaletteRightMargin = 0.15f;

// Removes word from opt, telling whether it was there.
Bool_t Take(TString &opt, const char *word)
{
   // The word has to be cut out, not just found, because ParseOptions later looks for single
   // letters: the E of SAME or TEXT would otherwise switch on error bars.
   Ssiz_t at = opt.Index(word);
   if (at < 0) return kFALSE;
   opt.Remove(at, (Ssiz_t)std::strlen(word));
   return kTRUE;
}

// Whole numbers below 1e9 are written in full, others with four significant digits: 1000 stays
// 1000 and 2.34567 becomes 2.346.
TString FormatStat(Double_t v)
{
   if (v == std::floor(v) && std::fabs(v) < 1e9) return TString::Format("%.0f", v);
   return TString::Format("%.4g", v);
}

} // namespace

// Maps an axis value to the pad, linearly or by its logarithm. With a log range of 1 to 1000 on a
// frame from 0.1 to 0.9, the value 10 lies a third of the way, at about 0.367. Values outside the
// range land outside the frame; clipping is left to the painter. The range must not be empty,
// which MakeFrame sees to.
Double_t THistPainter::Frame::X(Double_t x) const
{
   if (fLogx) {
      if (!(x > 0)) return kNaN;
      return fX1 + (std::log10(x) - std::log10(fXmin)) / (std::log10(fXmax) - std::log10(fXmin)) * (fX2 - fX1);
   }
   return fX1 + (x - fXmin) / (fXmax - fXmin) * (fX2 - fX1);
}

Double_t THistPainter::Frame::Y(Double_t y) const
{
   if (fLogy) {
      if (!(y > 0)) return kNaN;
      return fY1 + (std::log10(y) - std::log10(fYmin)) / (std::log10(fYmax) - std::log10(fYmin)) * (fY2 - fY1);
   }
   return fY1 + (y - fYmin) / (fYmax - fYmin) * (fY2 - fY1);
}

// Turns the option string into flags, regardless of case. Whole words are taken out first and
// single letters read from what is left, so a new word option belongs before the letter tests.
THistPainter::Options THistPainter::ParseOptions(const TH1 &h, Option_t *option)
{
   TString opt(option ? option : "");
   opt.ToUpper();
   Options o;
   o.fSame = Take(opt, "SAME");
   o.fHist = Take(opt, "HIST");
   o.fPalette = Take(opt, "COLZ");
   // COLZ is tried before COL, which it contains, and implies the coloured cells.
   o.fCol = o.fPalette || Take(opt, "COL");
   o.fBox = Take(opt, "BOX");
   o.fText = Take(opt, "TEXT");
   o.fError = opt.Contains("E");
   o.fLine = opt.Contains("L");
   o.fMarker = opt.Contains("P");
   if (h.GetDimension() > 1) {
      // A histogram of more than one dimension with no drawing style given gets coloured cells;
      // the choices below are for one dimension.
      if (!o.fCol && !o.fBox && !o.fText) o.fCol = kTRUE;
      return o;
   }
   if (o.fHist) {
      // HIST overrides E, but L and P still add a line or markers to the outline.
      o.fError = kFALSE;
      if (!o.fLine && !o.fMarker) o.fLine = kFALSE;
   } else if (!o.fError && !o.fLine && !o.fMarker) {
      // Histograms with errors of their own (and profiles) show them; others their outline.
      if (h.GetSumw2N() > 0 || dynamic_cast<const TProfile *>(&h))
         o.fError = kTRUE;
      else
         o.fHist = kTRUE;
   }
   return o;
}

// Finds the y range for the bins shown, error bars included when they are drawn. Contents from 50
// to 100 give 47.5 to 102.5; contents from 2 to 100 give 0 to 104.9, since the margin of 4.9 would
// pass zero. On return ymax is above ymin, and on a log scale ymin is positive.
void THistPainter::ContentRange(const TH1 &h, const Options &opt, Bool_t logScale, Double_t &ymin, Double_t &ymax)
{
   const TAxis *xaxis = h.GetXaxis();
   Double_t lo = std::numeric_limits<Double_t>::max(), hi = -lo, lowestPositive = lo;
   for (Int_t bin = xaxis->GetFirst(); bin <= xaxis->GetLast(); bin++) {
      Double_t c = h.GetBinContent(bin);
      // Contents that aren't finite would spoil the whole range, so they are left out; an error
      // that isn't finite counts as zero.
      if (!std::isfinite(c)) continue;
      Double_t e = opt.fError ? h.GetBinError(bin) : 0;
      if (!std::isfinite(e)) e = 0;
      lo = std::min(lo, c - e);
      hi = std::max(hi, c + e);
      // A log scale needs the smallest positive value: the lower end of the error bar if that is
      // positive, else the content.
      if (c > 0) lowestPositive = std::min(lowestPositive, opt.fError && c - e > 0 ? c - e : c);
   }
   // No bin had a finite content.
   if (hi < lo) lo = hi = 0;
   if (logScale) {
      ymax = hi > 0 ? hi : 1;
      // Contents from 10 to 1000 start the frame at 5. The top gets 5% of the span in decades,
      // which puts it near 1303.
      ymin = lowestPositive < std::numeric_limits<Double_t>::max() ? 0.5 * lowestPositive : 0.1 * ymax;
      if (ymin >= ymax) ymin = 0.1 * ymax;
      Double_t span = std::log10(ymax) - std::log10(ymin);
      ymax = std::pow(10.0, std::log10(ymax) + 0.05 * span);
   } else {
      // A margin of 5% above and below; the bottom goes to zero when the margin would reach it.
      ymin = lo;
      ymax = hi;
      if (ymax <= ymin) {
         // All contents equal: a positive value is shown from zero, so 7 gives 0 to 7.35, and all
         // zeros give 0 to 1.05.
         ymin = ymin > 0 ? 0 : ymin;
         ymax = ymax > ymin ? ymax : ymin + 1;
      }
      Double_t margin = 0.05 * (ymax - ymin);
      ymin = ymin >= 0 && ymin - margin <= 0 ? 0 : ymin - margin;
      ymax += margin;
   }
   // A stored limit of -1111 means none was set. Others are taken exactly, after the margins, and
   // the two lines below then repair a range they made unusable.
   if (h.GetMaximumStored() != -1111) ymax = h.GetMaximumStored();
   if (h.GetMinimumStored() != -1111) ymin = h.GetMinimumStored();
   if (logScale && !(ymin > 0)) ymin = ymax > 0 ? 1e-3 * ymax : 1e-3;
   if (!(ymax > ymin)) ymax = logScale ? ymin * 10 : ymin + 1;
}

// The left margin the y axis needs for its labels and title (NDC of the pad).
static Double_t AxisDepth(TCairoPainter &painter, const TAxis &axis, Double_t wmin, Double_t wmax, Bool_t logScale)
{
   // Uses the full number of divisions, as PaintAxis does on its first try, so the widest label is
   // measured before any thinning.
   TGaxis::Ticks ticks = logScale ? TGaxis::LogTicks(wmin, wmax) : TGaxis::LinearTicks(wmin, wmax, axis.GetNdivisions());
   Double_t widest = 0;
   for (const TString &label : ticks.fLabels) widest = std::max(widest, painter.TextWidth(label.Data(), axis.GetLabelSize()));
   const Double_t aspect = painter.Aspect();
   Double_t depth = widest + 4 * axis.GetLabelOffset() / aspect;
   if (axis.GetTitle() && *axis.GetTitle()) depth += (0.3 + axis.GetTitleSize() * 1.3) / aspect - 0.3 / aspect;
   return depth + 0.01;
}

// Builds the mapping between axis values and pad. With SAME the stored range and position are
// taken over as they are; if the pad has none yet, the frame is built as for a first histogram.
THistPainter::Frame THistPainter::MakeFrame(TCairoPainter &painter, const TPad &pad, const Options &opt) const
{
   Frame f;
   Float_t right = pad.GetRightMargin();
   if (opt.fPalette) right = std::max(right, kPaletteRightMargin);
   f.fX1 = pad.GetLeftMargin();
   f.fX2 = 1 - right;
   f.fY1 = pad.GetBottomMargin();
   f.fY2 = 1 - pad.GetTopMargin();
   f.fLogx = pad.GetLogx() != 0;
   // For one dimension log y applies to the contents, and ContentRange makes the range positive.
   // For two it is decided below, once the lower edge of the y axis is known.
   f.fLogy = pad.GetLogy() != 0 && fH->GetDimension() == 1;
   if (opt.fSame && pad.GetFrameRange(f.fXmin, f.fYmin, f.fXmax, f.fYmax)) {
      pad.GetFrameNDC(f.fX1, f.fY1, f.fX2, f.fY2);
      f.fLogy = pad.GetLogy() != 0;
      return f;
   }
   const TAxis *x = fH->GetXaxis();
   f.fXmin = x->GetBinLowEdge(x->GetFirst());
   f.fXmax = x->GetBinUpEdge(x->GetLast());
   if (f.fLogx && !(f.fXmin > 0)) {
      // A log scale starts at the first bin with a positive low edge.
      Double_t first = f.fXmax > 0 ? 1e-3 * f.fXmax : 1;
      for (Int_t bin = x->GetFirst(); bin <= x->GetLast(); bin++)
         if (x->GetBinLowEdge(bin) > 0) {
            first = x->GetBinLowEdge(bin);
            break;
         }
      f.fXmin = first;
      // The whole axis lies at or below zero, so a log scale is impossible and x falls back to
      // linear.
      if (!(f.fXmax > f.fXmin)) f.fLogx = kFALSE, f.fXmin = x->GetXmin();
   }
   if (fH->GetDimension() > 1) {
      const TAxis *y = fH->GetYaxis();
      f.fYmin = y->GetBinLowEdge(y->GetFirst());
      f.fYmax = y->GetBinUpEdge(y->GetLast());
      f.fLogy = pad.GetLogy() != 0 && f.fYmin > 0;
   } else {
      ContentRange(*fH, opt, f.fLogy, f.fYmin, f.fYmax);
   }
   // An empty range would make Frame::X and Frame::Y divide by zero.
   if (!(f.fXmax > f.fXmin)) f.fXmax = f.fXmin + 1;
   if (!(f.fYmax > f.fYmin)) f.fYmax = f.fYmin + 1;
   // Long labels of the y axis widen the left margin rather than run off the pad.
   f.fX1 = std::max<Double_t>(f.fX1, std::min(0.4, AxisDepth(painter, *fH->GetYaxis(), f.fYmin, f.fYmax, f.fLogy)));
   return f;
}

// Does nothing without a current painter, a current pad and a histogram with cells.
void THistPainter::Paint(Option_t *option)
{
   TCairoPainter *painter = TCairoPainter::Current();
   TPad *pad = dynamic_cast<TPad *>(gPad);
   if (!painter || !pad || !fH || fH->GetNcells() <= 0) return;
   Options opt = ParseOptions(*fH, option);
   Frame frame = MakeFrame(*painter, *pad, opt);
   // A SAME drawing on a pad without a frame counts as first, and so gets axes and title too.
   Bool_t first = !opt.fSame || !pad->GetFrameRange(frame.fXmin, frame.fYmin, frame.fXmax, frame.fYmax);
   if (first) {
      // Stored for later histograms drawn with SAME, whose MakeFrame reads range and position from
      // the pad.
      pad->SetFrameRange(frame.fXmin, frame.fYmin, frame.fXmax, frame.fYmax);
      pad->SetFrameNDC(frame.fX1, frame.fY1, frame.fX2, frame.fY2);
   }

   painter->Clip(frame.fX1, frame.fY1, frame.fX2, frame.fY2);
   if (fH->GetDimension() > 1)
      Paint2D(*painter, *pad, frame, opt);
   else
      Paint1D(*painter, frame, opt);
   // Axis labels, title and colour scale lie outside the frame, so clipping ends before they are
   // drawn.
   painter->ResetClip();

   if (!first) return;
   PaintAxes(*painter, *pad, frame);
   if (!fH->TestBit(TH1::kNoStats) && gStyle->GetOptStat() != 0) PaintStats(*painter, frame);
   if (gStyle->GetOptTitle() && !fH->TestBit(TH1::kNoTitle)) PaintTitle(*painter, *pad);
}

// Drawn after the data, so that fills don't cover the outline and ticks.
void THistPainter::PaintAxes(TCairoPainter &painter, const TPad &pad, const Frame &frame) const
{
   // The frame's outline, then the x axis along its bottom and the y axis along its left side.
   painter.SetLine(1, 1, 1);
   const Double_t bx[] = {frame.fX1, frame.fX2, frame.fX2, frame.fX1, frame.fX1};
   const Double_t by[] = {frame.fY1, frame.fY1, frame.fY2, frame.fY2, frame.fY1};
   painter.PolyLine(5, bx, by);
   const TAxis *xaxis = fH->GetXaxis(), *yaxis = fH->GetYaxis();
   TGaxis x, y;
   x.ImportAxisAttributes(xaxis);
   // Must follow ImportAxisAttributes, which sets the plain tick length. Here it is scaled by the
   // frame's height: 0.03 in a frame 0.8 high gives 0.024.
   x.SetTickSize(xaxis->GetTickLength() * (frame.fY2 - frame.fY1));
   x.PaintAxis(frame.fX1, frame.fY1, frame.fX2, frame.fY1, frame.fXmin, frame.fXmax, xaxis->GetNdivisions(),
               frame.fLogx ? "G" : "");
   y.ImportAxisAttributes(yaxis);
   y.SetTickSize(yaxis->GetTickLength() * (frame.fX2 - frame.fX1));
   y.PaintAxis(frame.fX1, frame.fY1, frame.fX1, frame.fY2, frame.fYmin, frame.fYmax, yaxis->GetNdivisions(),
               frame.fLogy ? "G" : "");
   if (pad.GetGridx() || pad.GetGridy()) {
      painter.SetLine(kGray + 1, 3, 1);
      // Grid lines lie at the labelled positions LinearTicks gives for the axis's own number of
      // divisions.
      if (pad.GetGridx() && !frame.fLogx)
         for (Double_t v : TGaxis::LinearTicks(frame.fXmin, frame.fXmax, xaxis->GetNdivisions()).fMajor)
            painter.Line(frame.X(v), frame.fY1, frame.X(v), frame.fY2);
      if (pad.GetGridy() && !frame.fLogy)
         for (Double_t v : TGaxis::LinearTicks(frame.fYmin, frame.fYmax, yaxis->GetNdivisions()).fMajor)
            painter.Line(frame.fX1, frame.Y(v), frame.fX2, frame.Y(v));
   }
}

// Draws the bins shown in layers: filled outline, connecting line, error bars, markers, numbers.
// Later layers lie on top, and several can be asked for at once.
void THistPainter::Paint1D(TCairoPainter &painter, const Frame &frame, const Options &opt) const
{
   const TAxis *xaxis = fH->GetXaxis();
   const Int_t first = xaxis->GetFirst(), last = xaxis->GetLast();
   // Values below a log frame are drawn at its bottom edge, outside it beyond the edge.
   const Double_t floor = frame.fLogy ? frame.fYmin * 1e-3 : frame.fYmin;
   auto y = [&](Double_t v) {
      // Puts a value without a logarithm just below the frame, where clipping hides it while the
      // lines towards it still run down to the edge.
      if (frame.fLogy && !(v > 0)) return frame.fY1 - 0.01;
      Double_t p = frame.Y(v);
      // Limits far-off values to a band around the pad, which still lies beyond the frame on both
      // sides. On a linear frame a content that isn't finite stays NaN.
      return std::isfinite(p) ? std::max(-1.0, std::min(2.0, p)) : kNaN;
   };
   // The level the outline starts and ends at: zero on a linear frame, or the bottom if the frame
   // begins above zero. With a range from -5 to 5 negative bins therefore hang from the zero line.
   const Double_t base = y(frame.fLogy ? floor : std::max(0.0, frame.fYmin));
   if (opt.fHist) {
      std::vector<Double_t> px, py;
      // Two points per bin form the steps, and one at each end closes them down to the base, so 3
      // bins give 8 points. The same points serve for the fill and the outline; the fill goes
      // first so that it can't cover the line.
      px.push_back(frame.X(xaxis->GetBinLowEdge(first)));
      py.push_back(base);
      for (Int_t bin = first; bin <= last; bin++) {
         Double_t v = y(fH->GetBinContent(bin));
         px.push_back(frame.X(xaxis->GetBinLowEdge(bin)));
         py.push_back(v);
         px.push_back(frame.X(xaxis->GetBinUpEdge(bin)));
         py.push_back(v);
      }
      px.push_back(frame.X(xaxis->GetBinUpEdge(last)));
      py.push_back(base);
      if (fH->GetFillStyle() != 0 && fH->GetFillColor() != 0) {
         painter.SetFill(fH->GetFillColor(), fH->GetFillStyle());
         painter.FillArea((Int_t)px.size(), px.data(), py.data());
      }
      painter.SetLine(fH->GetLineColor(), fH->GetLineStyle(), fH->GetLineWidth());
      painter.PolyLine((Int_t)px.size(), px.data(), py.data());
   }
   if (opt.fLine) {
      std::vector<Double_t> px, py;
      for (Int_t bin = first; bin <= last; bin++) {
         px.push_back(frame.X(xaxis->GetBinCenter(bin)));
         py.push_back(y(fH->GetBinContent(bin)));
      }
      painter.SetLine(fH->GetLineColor(), fH->GetLineStyle(), fH->GetLineWidth());
      painter.PolyLine((Int_t)px.size(), px.data(), py.data());
   }
   if (opt.fError) {
      painter.SetLine(fH->GetLineColor(), 1, fH->GetLineWidth());
      for (Int_t bin = first; bin <= last; bin++) {
         Double_t c = fH->GetBinContent(bin), e = fH->GetBinError(bin);
         // A bin with neither content nor error is empty and gets no cross; a zero with an error
         // is still drawn.
         if (c == 0 && e == 0) continue;
         Double_t xc = frame.X(xaxis->GetBinCenter(bin));
         // On a log frame a lower end at or below zero goes through y() too, so the bar runs down
         // to the bottom edge.
         painter.Line(xc, y(c - e), xc, y(c + e));
         painter.Line(frame.X(xaxis->GetBinLowEdge(bin)), y(c), frame.X(xaxis->GetBinUpEdge(bin)), y(c));
      }
   }
   if (opt.fMarker || opt.fError) {
      painter.SetMarker(fH->GetMarkerColor(), fH->GetMarkerStyle(), fH->GetMarkerSize());
      for (Int_t bin = first; bin <= last; bin++) {
         Double_t c = fH->GetBinContent(bin);
         // The same test as for the error bars, so that empty bins get no marker either. Without
         // error bars zeros are marked.
         if (opt.fError && c == 0 && fH->GetBinError(bin) == 0) continue;
         painter.Marker2D(frame.X(xaxis->GetBinCenter(bin)), y(c));
      }
   }
   if (opt.fText) {
      for (Int_t bin = first; bin <= last; bin++)
         painter.Text(frame.X(xaxis->GetBinCenter(bin)), y(fH->GetBinContent(bin)) + 0.01,
                      TString::Format("%g", fH->GetBinContent(bin)).Data(), 0.025f, 21, fH->GetLineColor(), 0);
   }
}

// Draws cells as colours, boxes or numbers. One z range is worked out first and serves both the
// cells and the colour scale, so that they agree.
void THistPainter::Paint2D(TCairoPainter &painter, const TPad &pad, const Frame &frame, const Options &opt) const
{
   const TAxis *xaxis = fH->GetXaxis(), *yaxis = fH->GetYaxis();
   const Int_t fx = xaxis->GetFirst(), lx = xaxis->GetLast(), fy = yaxis->GetFirst(), ly = yaxis->GetLast();
   const Bool_t logz = pad.GetLogz() != 0;
   Double_t zmin = std::numeric_limits<Double_t>::max(), zmax = -zmin;
   for (Int_t by = fy; by <= ly; by++)
      for (Int_t bx = fx; bx <= lx; bx++) {
         Double_t z = fH->GetBinContent(bx, by);
         // A log scale has no place for zero or negative cells, so they don't count towards its
         // range.
         if (!std::isfinite(z) || (logz && !(z > 0))) continue;
         zmin = std::min(zmin, z);
         zmax = std::max(zmax, z);
      }
   if (zmax < zmin) zmin = zmax = logz ? 1 : 0;
   // The scale spans the cells shown: empty cells bring it down to zero, as in a hit map.
   if (fH->GetMaximumStored() != -1111) zmax = fH->GetMaximumStored();
   if (fH->GetMinimumStored() != -1111) zmin = fH->GetMinimumStored();
   if (logz && !(zmin > 0)) zmin = zmax > 0 ? 1e-3 * zmax : 1;
   // The logarithms and divisions below need a range that isn't empty. With no usable cell it
   // becomes 0 to 1, or 1 to 10 on a log scale.
   if (!(zmax > zmin)) zmax = logz ? 10 * zmin : zmin + 1;
   const Int_t levels = gStyle->GetNumberContours(), colours = gStyle->GetNumberOfColors();
   auto level = [&](Double_t z) {
      Double_t f = logz ? (std::log10(z) - std::log10(zmin)) / (std::log10(zmax) - std::log10(zmin))
                        : (z - zmin) / (zmax - zmin);
      // For a scale of 0 to 10 with 20 levels, 5 gives level 10. The top value 10 would give 20,
      // so it is held at 19, as are cells above a stored maximum.
      return std::max(0, std::min(levels - 1, (Int_t)std::floor(f * levels)));
   };
   for (Int_t by = fy; by <= ly; by++) {
      Double_t y1 = frame.Y(yaxis->GetBinLowEdge(by)), y2 = frame.Y(yaxis->GetBinUpEdge(by));
      for (Int_t bx = fx; bx <= lx; bx++) {
         Double_t z = fH->GetBinContent(bx, by);
         Double_t x1 = frame.X(xaxis->GetBinLowEdge(bx)), x2 = frame.X(xaxis->GetBinUpEdge(bx));
         if (opt.fCol) {
            // Empty cells, and cells below the scale, stay blank.
            if (z == 0 || !std::isfinite(z) || z < zmin || (logz && !(z > 0))) continue;
            // Spreads the levels over the palette: with 20 levels and 100 colours level 0 takes
            // colour 4 and level 19 colour 99. PaintPalette uses the same formula, and the two
            // must change together or the scale won't match the cells.
            Int_t colour = gStyle->GetColorPalette((Int_t)((level(z) + 0.99) * colours / levels));
            Float_t r, g, b;
            TColor::GetRGBOfIndex(colour, r, g, b);
            painter.FillRectRGB(x1, y1, x2, y2, r, g, b);
         }
         if (opt.fBox && z > 0 && zmax > 0) {
            // The square root makes the area, not the side, follow the content: a cell at a
            // quarter of zmax gets a box half as wide and half as high. Cells above zmax fill
            // their cell and no more.
            Double_t half = 0.5 * std::sqrt(std::min(1.0, z / zmax));
            Double_t cx = 0.5 * (x1 + x2), cy = 0.5 * (y1 + y2), hx = half * (x2 - x1), hy = half * (y2 - y1);
            painter.SetFill(fH->GetFillColor(), fH->GetFillColor() != 0 ? fH->GetFillStyle() : 0);
            painter.SetLine(fH->GetLineColor(), 1, std::max<Width_t>(1, fH->GetLineWidth()));
            painter.Box(cx - hx, cy - hy, cx + hx, cy + hy);
         }
      }
   }
   if (opt.fText) {
      // A second pass, so that no neighbouring cell is painted over a number.
      for (Int_t by = fy; by <= ly; by++)
         for (Int_t bx = fx; bx <= lx; bx++) {
            Double_t z = fH->GetBinContent(bx, by);
            if (z == 0) continue;
            Double_t cx = frame.X(xaxis->GetBinCenter(bx)), cy = frame.Y(yaxis->GetBinCenter(by));
            painter.Text(cx, cy, TString::Format("%g", z).Data(), 0.025f, 22, 1, 0);
         }
   }
   if (opt.fPalette) {
      // The colour scale lies right of the frame and would be clipped away. The clip is set again
      // afterwards, as Paint had it.
      painter.ResetClip();
      PaintPalette(painter, frame, zmin, zmax, logz, levels);
      painter.Clip(frame.fX1, frame.fY1, frame.fX2, frame.fY2);
   }
}

// Takes zmin, zmax and levels from Paint2D rather than finding them itself, so that the scale
// describes the cells as they were drawn.
void THistPainter::PaintPalette(TCairoPainter &painter, const Frame &frame, Double_t zmin, Double_t zmax, Bool_t logz,
                                Int_t levels) const
{
   // The colour scale right of the frame: one band per level, its axis on the right.
   const Double_t x1 = frame.fX2 + 0.015, x2 = x1 + 0.035;
   const Int_t colours = gStyle->GetNumberOfColors();
   for (Int_t i = 0; i < levels; i++) {
      // Both edges come from the band's number, so neighbouring bands meet: 20 levels on a frame
      // 0.8 high are 0.04 each.
      Double_t y1 = frame.fY1 + (frame.fY2 - frame.fY1) * i / levels;
      Double_t y2 = frame.fY1 + (frame.fY2 - frame.fY1) * (i + 1) / levels;
      Float_t r, g, b;
      TColor::GetRGBOfIndex(gStyle->GetColorPalette((Int_t)((i + 0.99) * colours / levels)), r, g, b);
      painter.FillRectRGB(x1, y1, x2, y2, r, g, b);
   }
   painter.SetLine(1, 1, 1);
   const Double_t bx[] = {x1, x2, x2, x1, x1};
   const Double_t by[] = {frame.fY1, frame.fY1, frame.fY2, frame.fY2, frame.fY1};
   painter.PolyLine(5, bx, by);
   const TAxis *zaxis = fH->GetZaxis();
   TGaxis axis;
   axis.ImportAxisAttributes(zaxis);
   axis.SetTickSize(0.5 * (x2 - x1));
   // With + the ticks point left into the bar and the labels stand to its right.
   axis.PaintAxis(x2, frame.fY1, x2, frame.fY2, zmin, zmax, zaxis->GetNdivisions(), logz ? "G+" : "+");
}

void THistPainter::PaintStats(TCairoPainter &painter, const Frame &frame) const
{
   const Int_t stat = gStyle->GetOptStat();
   // Each decimal digit of the option switches one entry, and any value but 0 turns it on: 1111
   // shows name, entries, mean and standard deviation.
   auto shows = [stat](Int_t digit) { return (stat / digit) % 10 != 0; };
   std::vector<std::pair<TString, TString>> lines;
   const Bool_t twoD = fH->GetDimension() > 1, profile = dynamic_cast<const TProfile *>(fH) != nullptr;
   if (shows(10)) lines.emplace_back("Entries", FormatStat(fH->GetEntries()));
   if (shows(100)) {
      lines.emplace_back(twoD ? "Mean x" : "Mean", FormatStat(fH->GetMean(1)));
      if (twoD || profile) lines.emplace_back("Mean y", FormatStat(fH->GetMean(2)));
   }
   if (shows(1000)) {
      lines.emplace_back(twoD ? "Std Dev x" : "Std Dev", FormatStat(fH->GetStdDev(1)));
      if (twoD || profile) lines.emplace_back("Std Dev y", FormatStat(fH->GetStdDev(2)));
   }
   const Int_t nx = fH->GetNbinsX();
   if (shows(10000)) lines.emplace_back("Underflow", FormatStat(fH->GetBinContent(0)));
   if (shows(100000)) lines.emplace_back("Overflow", FormatStat(fH->GetBinContent(nx + 1)));
   const Bool_t name = shows(1);
   const Int_t rows = (Int_t)lines.size() + (name ? 1 : 0);
   // Only digits without a meaning here were set, so no empty box is drawn.
   if (rows == 0) return;
   const Float_t size = 0.7f * kStatLine;
   // Wide enough for the widest line with a gap between label and value.
   Double_t width = 0.2;
   // The widest pair decides the width, with 0.05 for the gap and the side margins, but at least
   // 0.2.
   for (const auto &line : lines)
      width = std::max(width, painter.TextWidth(line.first.Data(), size) + painter.TextWidth(line.second.Data(), size) +
                                 0.05);
   if (name) width = std::max(width, painter.TextWidth(fH->GetName(), size) + 0.03);
   // The box hangs from the frame's upper right corner. Four rows make it 0.18 high.
   const Double_t x2 = frame.fX2, y2 = frame.fY2, x1 = x2 - width, y1 = y2 - rows * kStatLine;
   // Filled before the text is written, so that the histogram doesn't show through the numbers.
   painter.SetFill(0, 1001);
   painter.SetLine(1, 1, 1);
   painter.Box(x1, y1, x2, y2);
   Double_t y = y2 - 0.5 * kStatLine;
   if (name) {
      // The name takes the first row, with a line below it, and the entries start one row lower.
      painter.Text(0.5 * (x1 + x2), y, fH->GetName(), size, 22, 1, 0);
      painter.Line(x1, y2 - kStatLine, x2, y2 - kStatLine);
      y -= kStatLine;
   }
   for (const auto &line : lines) {
      painter.Text(x1 + 0.012, y, line.first.Data(), size, 12, 1, 0);
      painter.Text(x2 - 0.012, y, line.second.Data(), size, 32, 1, 0);
      y -= kStatLine;
   }
}

void THistPainter::PaintTitle(TCairoPainter &painter, const TPad &pad) const
{
   const char *title = fH->GetTitle();
   if (!title || !*title) return;
   const Float_t top = pad.GetTopMargin();
   // The text shrinks with the margin it is centred in: a top margin of 0.1 gives the full 0.05,
   // one of 0.04 gives 0.03.
   const Float_t size = std::min(0.05f, 0.75f * top);
   painter.Text(0.5, 1 - 0.5 * top, title, size, 22, 1, 0);
}

void THistPainter::Streamer(TBuffer &)
{
}

void THistPainter::ShowMembers(TMemberInspector &, char *)
{
}
