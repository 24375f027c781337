/*
 * Computes tick positions and labels for linear and logarithmic axes and draws an axis with its
 * ticks, labels and title. LinearTicks and LogTicks need no painter, so other code can ask them
 * for positions or label widths alone. PaintAxis calls them repeatedly with coarser settings until
 * neighbouring labels no longer collide, then draws in the coordinates it was given. It returns
 * how far labels and title reach from the axis line. Drawing goes to the current TCairoPainter;
 * without one nothing is drawn.
 */
#include "TGaxis.h"

#include "TAxis.h"
#include "TBuffer.h"
#include "TCairoPainter.h"
#include "TClass.h"
#include "TMemberInspector.h"

#include <algorithm>
#include <cmath>
#include <string>

ClassImp(TGaxis)

namespace {

// The round step at or above raw: 1, 2 or 5 times a power of ten; its mantissa in *mantissa.
Double_t RoundStep(Double_t raw, Int_t *mantissa)
{
   // Needs raw > 0. For raw 0.07 the power is 0.01 and f is 7, which is above 5, so m is 10 and
   // the step becomes 1 times 0.1. The small excess in the limits keeps rounding errors from
   // pushing an exact 2 up to 5.
   Double_t power = std::pow(10.0, std::floor(std::log10(raw)));
   Double_t f = raw / power;
   Int_t m = f <= 1.000001 ? 1 : f <= 2.000001 ? 2 : f <= 5.000001 ? 5 : 10;
   if (m == 10) {
      m = 1;
      power *= 10;
   }
   if (mantissa) *mantissa = m;
   return m * power;
}

TString FormatValue(Double_t v, Int_t decimals)
{
   if (decimals < 0) decimals = 0;
   // A value that rounds to zero is written without sign; trailing zeros go, as on the
   // framework's axes (0, 0.5, 1, 1.5).
   if (std::fabs(v) < 0.5 * std::pow(10.0, -decimals)) v = 0;
   std::string s = TString::Format("%.*f", decimals, v).Data();
   // Zeros go only after a decimal point: 1.50 becomes 1.5 and 2.00 becomes 2, but 100 stays as it
   // is.
   if (s.find('.') != std::string::npos) {
      while (s.back() == '0') s.pop_back();
      if (s.back() == '.') s.pop_back();
   }
   return s.c_str();
}

} // namespace

TGaxis::TGaxis()
   : fX1(0), fY1(0), fX2(1), fY2(0), fWmin(0), fWmax(1), fNdiv(510), fTickSize(0.03f), fLabelOffset(0.005f),
     fLabelSize(0.035f), fLabelColor(1), fTitleOffset(1), fTitleSize(0.035f), fCenterTitle(kFALSE)
{
   SetTextSize(0.035f);
}

// The delegated constructor supplies the text and label attributes; a null chopt counts as no
// options.
TGaxis::TGaxis(Double_t xmin, Double_t ymin, Double_t xmax, Double_t ymax, Double_t wmin, Double_t wmax, Int_t ndiv,
               Option_t *chopt, Double_t)
   : TGaxis()
{
   fX1 = xmin;
   fY1 = ymin;
   fX2 = xmax;
   fY2 = ymax;
   fWmin = wmin;
   fWmax = wmax;
   fNdiv = ndiv;
   fChopt = chopt ? chopt : "";
}

TGaxis::~TGaxis()
{
}

// Copies the look of a histogram axis but not its range, which the caller gives to PaintAxis. The
// title's colour goes into the text attribute, while labels keep a colour of their own. A null
// axis leaves everything unchanged.
void TGaxis::ImportAxisAttributes(const TAxis *axis)
{
   if (!axis) return;
   fNdiv = axis->GetNdivisions();
   SetLineColor(axis->GetAxisColor());
   fLabelColor = axis->GetLabelColor();
   fLabelOffset = axis->GetLabelOffset();
   fLabelSize = axis->GetLabelSize();
   fTickSize = axis->GetTickLength();
   fTitleOffset = axis->GetTitleOffset();
   fTitleSize = axis->GetTitleSize();
   SetTextColor(axis->GetTitleColor());
   fTitle = axis->GetTitle();
   fCenterTitle = axis->GetCenterTitle();
}

// Halves the primary divisions, the last two digits of ndiv: 510 gives 5, and the result never
// falls below 1.
Int_t TGaxis::Coarser(Int_t ndiv)
{
   Int_t primary = std::abs(ndiv) % 100;
   return std::max(1, primary / 2);
}

// The last two digits of ndiv ask for primary divisions, the two before them for secondary ones.
// For 0 to 7 with 510 the raw step 0.7 is rounded up to 1, giving labels 0 to 7 and small ticks
// every 0.2. An empty, reversed or non-finite range gives no ticks.
TGaxis::Ticks TGaxis::LinearTicks(Double_t wmin, Double_t wmax, Int_t ndiv)
{
   Ticks ticks;
   if (!std::isfinite(wmin) || !std::isfinite(wmax) || !(wmax > wmin)) return ticks;
   Int_t primary = std::abs(ndiv) % 100;
   Int_t secondary = (std::abs(ndiv) / 100) % 100;
   if (primary <= 0) primary = 10;
   Int_t mantissa = 1;
   Double_t step = RoundStep((wmax - wmin) / primary, &mantissa);
   if (!(step > 0) || (wmax - wmin) / step > 1000) return ticks;
   const Double_t eps = 1e-9;
   // eps is a fraction of a step, so a limit that lies on a tick keeps it in spite of rounding.
   Double_t first = std::ceil(wmin / step - eps) * step, last = std::floor(wmax / step + eps) * step;
   Double_t biggest = std::max(std::fabs(first), std::fabs(last));
   // Labels of many digits are written as a factor times a power of ten.
   Int_t exponent = 0;
   if (biggest >= 1e5 || (biggest > 0 && biggest < 1e-3 && step < 1e-3))
      exponent = (Int_t)std::floor(std::log10(biggest));
   Double_t scale = std::pow(10.0, -exponent);
   // Just enough decimals for the scaled step. For 0 to 200000 with 510 the step is 20000 and the
   // exponent 5, so the scaled step 0.2 needs one decimal and the labels run 0, 0.2 up to 2.
   Int_t decimals = std::max(0, (Int_t)std::ceil(-std::log10(step * scale) - eps));
   for (Int_t i = 0; first + i * step <= last + step * eps; i++) {
      // Multiplied out rather than summed, so that errors don't pile up; a remainder near zero is
      // then set to exactly 0.
      Double_t v = first + i * step;
      if (std::fabs(v) < step * 1e-6) v = 0;
      ticks.fMajor.push_back(v);
      ticks.fLabels.push_back(FormatValue(v * scale, decimals));
   }
   ticks.fExponent = exponent;
   if (secondary > 0) {
      // A step with mantissa 2 is cut into 4 whatever was asked: a step of 2 gets small ticks at
      // 0.5, not at 0.4.
      Int_t subdivisions = mantissa == 2 ? 4 : secondary;
      Double_t minor = step / subdivisions;
      // Starts one step early to fill the stretch between wmin and the first labelled tick.
      for (Double_t v = first - step; v <= wmax + minor * eps; v += minor)
         if (v >= wmin - minor * eps) ticks.fMinor.push_back(v);
   }
   return ticks;
}

// Labels the powers of ten, only each every-th counted from lo, with the multiples between them as
// small ticks. From 2 to 50 just one decade, 10, lies inside, so 2, 5, 10, 20 and 50 are labelled.
// A range that isn't positive and increasing gives no ticks.
TGaxis::Ticks TGaxis::LogTicks(Double_t wmin, Double_t wmax, Int_t every)
{
   Ticks ticks;
   if (!(wmin > 0) || !(wmax > wmin) || !std::isfinite(wmax)) return ticks;
   // The 1e-9 keeps a limit that is a power of ten on its own decade when log10 comes out slightly
   // off.
   Int_t lo = (Int_t)std::floor(std::log10(wmin) + 1e-9), hi = (Int_t)std::ceil(std::log10(wmax) - 1e-9);
   if (hi - lo > 300) return ticks;
   every = std::max(1, every);
   // Between 0.001 and 10000 labels are plain numbers; beyond that they are written as powers.
   Bool_t plain = lo >= -3 && hi <= 4;
   Int_t decadesInside = 0;
   for (Int_t e = lo; e <= hi; e++)
      if (std::pow(10.0, e) >= wmin * (1 - 1e-9) && std::pow(10.0, e) <= wmax * (1 + 1e-9)) decadesInside++;
   for (Int_t e = lo; e <= hi; e++) {
      Double_t decade = std::pow(10.0, e);
      for (Int_t k = 1; k <= 9; k++) {
         Double_t v = k * decade;
         if (v < wmin * (1 - 1e-9) || v > wmax * (1 + 1e-9)) continue;
         // Narrow ranges label 2 and 5 times the decades too.
         Bool_t labelled = (k == 1 && (e - lo) % every == 0) || (decadesInside < 2 && (k == 2 || k == 5));
         if (labelled) {
            ticks.fMajor.push_back(v);
            ticks.fLabels.push_back(plain ? TString::Format("%g", v) : k == 1 ? TString::Format("10^{%d}", e)
                                                                              : TString::Format("%d#times10^{%d}", k, e));
         } else if (hi - lo <= 20) {
            ticks.fMinor.push_back(v);
         }
      }
   }
   return ticks;
}

void TGaxis::Paint(Option_t *)
{
   PaintAxis(fX1, fY1, fX2, fY2, fWmin, fWmax, fNdiv, fChopt.Data());
}

// Option letters: G for a log scale, + to swap the sides of ticks and labels, U for no labels. An
// axis counts as vertical when its y extent is the larger. Returns 0 when it draws nothing or no
// labels.
Double_t TGaxis::PaintAxis(Double_t xmin, Double_t ymin, Double_t xmax, Double_t ymax, Double_t wmin, Double_t wmax,
                           Int_t ndiv, Option_t *chopt)
{
   TCairoPainter *painter = TCairoPainter::Current();
   if (!painter) return 0;
   TString opt(chopt ? chopt : "");
   const Bool_t logScale = opt.Contains("G"), flip = opt.Contains("+"), labels = !opt.Contains("U");
   const Bool_t vertical = std::fabs(xmax - xmin) < std::fabs(ymax - ymin);
   const Double_t aspect = painter->Aspect();
   const Double_t length = vertical ? ymax - ymin : xmax - xmin;
   if (!(std::fabs(length) > 0)) return 0;

   // Called only for ticks already found, so a range the tick functions reject never reaches these
   // divisions.
   auto position = [&](Double_t v) {
      Double_t f = logScale ? (std::log10(v) - std::log10(wmin)) / (std::log10(wmax) - std::log10(wmin))
                            : (v - wmin) / (wmax - wmin);
      return (vertical ? ymin : xmin) + f * length;
   };
   // Label extent along the axis, in its NDC, for the collision test.
   auto extent = [&](const TString &label) {
      return vertical ? 1.1 * fLabelSize : painter->TextWidth(label.Data(), fLabelSize);
   };
   auto collide = [&](const Ticks &t) {
      // Neighbours are compared by half of each label's extent, with 0.01 extra on a horizontal
      // axis.
      for (size_t i = 1; i < t.fMajor.size(); i++) {
         Double_t gap = std::fabs(position(t.fMajor[i]) - position(t.fMajor[i - 1]));
         Double_t need = 0.5 * (extent(t.fLabels[i]) + extent(t.fLabels[i - 1])) + (vertical ? 0 : 0.01);
         if (gap < need) return kTRUE;
      }
      return kFALSE;
   };
   Ticks ticks;
   if (logScale) {
      // Labels every decade, then every 2nd, 4th and so on until they fit; if none fits, the last
      // try is kept.
      for (Int_t every = 1; every < 400; every *= 2) {
         ticks = LogTicks(wmin, wmax, every);
         if (!labels || !collide(ticks)) break;
      }
   } else {
      // The secondary digits stay while the primary ones are halved: 510, 505, 502, 501. At one
      // primary division the loop ends even if labels still collide.
      for (Int_t divisions = ndiv;; divisions = (divisions / 100) * 100 + Coarser(divisions)) {
         ticks = LinearTicks(wmin, wmax, divisions);
         if (!labels || !collide(ticks) || std::abs(divisions) % 100 <= 1) break;
      }
   }

   TAttLine::Modify();
   painter->SetLine(GetLineColor(), 1, std::max<Width_t>(1, GetLineWidth()));
   painter->Line(xmin, ymin, xmax, ymax);
   // Ticks point into the frame: up from a horizontal axis, right from a vertical one ("+": the other way).
   const Double_t sign = flip ? -1 : 1;
   const Double_t tick = fTickSize;
   auto drawTick = [&](Double_t v, Double_t size) {
      Double_t p = position(v);
      if (vertical)
         painter->Line(xmin, p, xmin + sign * size / aspect, p);
      else
         painter->Line(p, ymin, p, ymin + sign * size);
   };
   for (Double_t v : ticks.fMinor) drawTick(v, 0.5 * tick);
   for (Double_t v : ticks.fMajor) drawTick(v, tick);
   if (!labels) return 0;

   // Labels outside the frame, across from the ticks.
   Double_t depth = 0;
   const Double_t gapX = fLabelOffset / aspect * 2, gapY = fLabelOffset * 2;
   // Alignment is ten times the horizontal code plus the vertical one, so 32 ends the text at x,
   // centred on the tick. depth keeps the widest label, from which the title is then set off.
   for (size_t i = 0; i < ticks.fMajor.size(); i++) {
      Double_t p = position(ticks.fMajor[i]);
      const char *text = ticks.fLabels[i].Data();
      if (vertical) {
         Double_t x = flip ? xmin + gapX : xmin - gapX;
         painter->Text(x, p, text, fLabelSize, flip ? 12 : 32, fLabelColor, 0);
         depth = std::max(depth, gapX + painter->TextWidth(text, fLabelSize));
      } else {
         Double_t y = flip ? ymin + gapY : ymin - gapY;
         painter->Text(p, y, text, fLabelSize, flip ? 21 : 23, fLabelColor, 0);
         depth = std::max(depth, gapY + 0.85 * fLabelSize);
      }
   }
   // The labels were divided by this power of ten, so without the factor they would read wrongly.
   if (ticks.fExponent != 0) {
      TString factor = TString::Format("#times10^{%d}", ticks.fExponent);
      if (vertical)
         painter->Text(xmin, ymax + 0.6 * fLabelSize, factor.Data(), fLabelSize, flip ? 11 : 21, fLabelColor, 0);
      else
         painter->Text(xmax, ymin - gapY - 1.1 * fLabelSize, factor.Data(), fLabelSize, 33, fLabelColor, 0);
   }

   // The title beyond the labels, at the end of the axis (or centred).
   if (!fTitle.IsNull()) {
      const Double_t along = fCenterTitle ? 0.5 * ((vertical ? ymin : xmin) + (vertical ? ymax : xmax))
                                          : (vertical ? ymax : xmax);
      const Short_t alignAlong = fCenterTitle ? 2 : 3;
      if (vertical) {
         Double_t x = flip ? xmin + depth + fTitleOffset * gapX : xmin - depth - fTitleOffset * gapX;
         // Turned by 90 degrees, the text has its bottom to the right. Bottom alignment therefore
         // makes it grow leftwards, away from the labels, and top alignment does the same on a
         // flipped axis.
         painter->Text(x, along, fTitle.Data(), fTitleSize, alignAlong * 10 + (flip ? 3 : 1), GetTextColor(), 90);
         depth += gapX + 0.8 * fTitleSize / aspect;
      } else {
         // Unflipped, a title offset of 1 leaves one gapY beyond the labels and 1.5 leaves two.
         Double_t y = flip ? ymin + depth + fTitleOffset * gapY : ymin - depth - (fTitleOffset - 1) * 2 * gapY - gapY;
         painter->Text(along, y, fTitle.Data(), fTitleSize, alignAlong * 10 + (flip ? 1 : 3), GetTextColor(), 0);
         depth += gapY + fTitleSize;
      }
   }
   return depth;
}

void TGaxis::Streamer(TBuffer &b)
{
   TObject::Streamer(b);
}

void TGaxis::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TGaxis::Class(), parent, "fX1", &fX1);
   insp.Inspect(TGaxis::Class(), parent, "fY1", &fY1);
   insp.Inspect(TGaxis::Class(), parent, "fX2", &fX2);
   insp.Inspect(TGaxis::Class(), parent, "fY2", &fY2);
   insp.Inspect(TGaxis::Class(), parent, "fWmin", &fWmin);
   insp.Inspect(TGaxis::Class(), parent, "fWmax", &fWmax);
   insp.Inspect(TGaxis::Class(), parent, "fNdiv", &fNdiv);
   insp.Inspect(TGaxis::Class(), parent, "fTitle", &fTitle);
   TObject::ShowMembers(insp, parent);
}
