/*
 * Finds the pad under a point and shares a Gaussian cloud among the pads around it. Rectangles
 * keep their ranges in a and b, sectors in radius and azimuth, in one common list; Index then
 * builds a lookup grid for each kind. Add the pads first, call Index, and only then make a Point
 * with At for ChannelAt or Shares. Shares notes the pads it has met in fSeen and fQuery, so its
 * calls on one layout must not overlap.
 */
#include "PadLayout.h"

#include "SimRandom.h"

#include <algorithm>
#include <cmath>

namespace norrik {

namespace {

const double kPi = 4 * std::atan(1.0);
const double kReach = 5; // cloud widths beyond which a pad gets nothing
const double kNegligible = 1e-9; // shares up to this are dropped
const int kMaxCellsPerAxis = 4096;
// Bounds the grid's memory: 4096 by 4096 cells are halved in turn down to 1024 by 1024.
const long long kMaxCells = 1 << 20;

// The share of a one-dimensional cloud of width sigma at 0 between low and high.
// The normal distribution up to x, 0 and 1 beyond nine widths (where it is
// within 1e-19 of them).
double Cdf(double x)
{
   return x < -9 ? 0 : x > 9 ? 1 : NormalCdf(x);
}

double Integral(double low, double high, double sigma)
{
   return Cdf(high / sigma) - Cdf(low / sigma);
}

} // namespace

void PadLayout::AddRectangle(int channel, double a, double b, double halfWidth, double halfHeight)
{
   fPads.push_back({channel, false, a - halfWidth, a + halfWidth, b - halfHeight, b + halfHeight, a, b});
}

void PadLayout::AddSector(int channel, double rInner, double rOuter, double phiLow, double phiHigh, double a,
                          double b)
{
   const double width = phiHigh - phiLow;
   // Only the lower edge is brought into -pi .. pi, the upper one may pass pi: 190 to 210 degrees
   // become -170 to -150, while 170 to 190 stay.
   double low = std::remainder(phiLow, 2 * kPi);
   if (low >= kPi)
      low -= 2 * kPi;
   fPads.push_back({channel, true, rInner, rOuter, low, low + width, a, b});
   fHasSectors = true;
}

void PadLayout::Grid::Build(const std::vector<Pad> &pads, bool sectors)
{
   double lo1 = HUGE_VAL, hi1 = -HUGE_VAL, lo2 = HUGE_VAL, hi2 = -HUGE_VAL, min1 = HUGE_VAL, min2 = HUGE_VAL;
   std::vector<int> members;
   for (size_t i = 0; i < pads.size(); ++i) {
      const Pad &p = pads[i];
      if (p.sector != sectors)
         continue;
      members.push_back(static_cast<int>(i));
      lo1 = std::min(lo1, p.low1), hi1 = std::max(hi1, p.high1);
      lo2 = std::min(lo2, p.low2), hi2 = std::max(hi2, p.high2);
      if (p.high1 > p.low1)
         min1 = std::min(min1, p.high1 - p.low1);
      if (p.high2 > p.low2)
         min2 = std::min(min2, p.high2 - p.low2);
   }
   if (members.empty())
      return;
   auto cells = [](double lo, double hi, double size) {
      // About one cell per smallest pad: a span of 10 with a smallest size of 0.3 gives 34 cells.
      // Where no pad has an extent, size is still infinite and one cell serves.
      const double n = size > 0 && size < HUGE_VAL ? std::ceil((hi - lo) / size) : 1;
      return static_cast<int>(std::clamp(n, 1.0, double(kMaxCellsPerAxis)));
   };
   fN1 = cells(lo1, hi1, min1);
   fN2 = cells(lo2, hi2, min2);
   while (static_cast<long long>(fN1) * fN2 > kMaxCells)
      (fN1 > fN2 ? fN1 : fN2) /= 2;
   fOrigin1 = lo1, fOrigin2 = lo2;
   fCell1 = hi1 > lo1 ? (hi1 - lo1) / fN1 : 1;
   fCell2 = hi2 > lo2 ? (hi2 - lo2) / fN2 : 1;
   // One entry more than there are cells: counts go in one place higher, so that the running sum
   // gives each cell's first position. Cells holding 2, 0 and 3 pads give 0, 2, 0, 3 and then 0,
   // 2, 2, 5.
   std::vector<int> count(static_cast<size_t>(fN1) * fN2 + 1, 0);
   auto each = [&](const Pad &p, auto action) {
      for (int i = Cell(p.low1, fOrigin1, fCell1, fN1); i <= Cell(p.high1, fOrigin1, fCell1, fN1); ++i)
         for (int j = Cell(p.low2, fOrigin2, fCell2, fN2); j <= Cell(p.high2, fOrigin2, fCell2, fN2); ++j)
            action(i * fN2 + j);
   };
   for (int m : members)
      each(pads[m], [&](int cell) { ++count[cell + 1]; });
   for (size_t c = 1; c < count.size(); ++c)
      count[c] += count[c - 1];
   fFirst = count;
   fPadsOfCell.assign(count.back(), 0);
   for (int m : members)
      each(pads[m], [&](int cell) { fPadsOfCell[count[cell]++] = m; });
}

void PadLayout::Index()
{
   fRectangles.Build(fPads, false);
   fSectors.Build(fPads, true);
   fSeen.assign(fPads.size(), 0);
   fQuery = 0;
}

namespace {

// The azimuth phi relative to mid, in -pi .. pi (both within a turn of 0).
double Turned(double phi, double mid)
{
   double d = phi - mid;
   if (d > kPi)
      d -= 2 * kPi;
   else if (d < -kPi)
      d += 2 * kPi;
   return d;
}

} // namespace

bool PadLayout::Contains(const Pad &pad, const Point &p) const
{
   if (!pad.sector)
      return p.a >= pad.low1 && p.a <= pad.high1 && p.b >= pad.low2 && p.b <= pad.high2;
   if (p.r < pad.low1 || p.r > pad.high1)
      return false;
   const double mid = (pad.low2 + pad.high2) / 2;
   return std::fabs(Turned(p.phi, mid)) <= (pad.high2 - pad.low2) / 2;
}

double PadLayout::Fraction(const Pad &pad, const Point &p, double sigma) const
{
   // The second factor is at most 1, so a first one within kNegligible of 0
   // leaves a negligible product.
   if (!pad.sector) {
      const double first = Integral(pad.low1 - p.a, pad.high1 - p.a, sigma);
      return std::fabs(first) > kNegligible ? first * Integral(pad.low2 - p.b, pad.high2 - p.b, sigma) : 0;
   }
   const double first = Integral(pad.low1 - p.r, pad.high1 - p.r, sigma);
   if (!(std::fabs(first) > kNegligible))
      return 0;
   const double mid = (pad.low2 + pad.high2) / 2, half = (pad.high2 - pad.low2) / 2;
   // The sector is taken as a strip straightened at the point's own radius: with r 100 and a half
   // angle of 0.05 it reaches 5 to either side of its middle.
   const double along = p.r * Turned(p.phi, mid);
   return first * Integral(-p.r * half - along, p.r * half - along, sigma);
}

PadLayout::Point PadLayout::At(double a, double b) const
{
   Point p{a, b, 0, 0};
   if (fHasSectors) {
      p.r = std::hypot(a, b);
      p.phi = std::atan2(b, a);
   }
   return p;
}

int PadLayout::ChannelAt(const Point &p) const
{
   int best = -1;
   auto consider = [&](int index) {
      // On a shared edge both pads contain the point; the lowest channel wins, whatever the order
      // of visits.
      const Pad &pad = fPads[index];
      if ((best < 0 || pad.channel < best) && Contains(pad, p))
         best = pad.channel;
   };
   fRectangles.VisitPoint(p.a, p.b, consider);
   if (fHasSectors) {
      fSectors.VisitPoint(p.r, p.phi, consider);
      // A sector across pi is stored beyond it: a point at -175 degrees is found in 170 to 190
      // only as 185.
      fSectors.VisitPoint(p.r, p.phi + 2 * kPi, consider);
   }
   return best;
}

void PadLayout::Shares(const Point &p, double sigma, std::vector<Share> &out) const
{
   if (!(sigma > 0)) {
      const int channel = ChannelAt(p);
      if (channel >= 0)
         out.push_back({channel, 1.0});
      return;
   }
   const size_t first = out.size();
   // A new number makes the marks of earlier calls stale without clearing them; only when it wraps
   // to 0 are they reset.
   if (++fQuery == 0) {
      std::fill(fSeen.begin(), fSeen.end(), 0);
      fQuery = 1;
   }
   auto take = [&](int index) {
      if (fSeen[index] == fQuery)
         return;
      fSeen[index] = fQuery;
      const double fraction = Fraction(fPads[index], p, sigma);
      if (fraction > kNegligible)
         out.push_back({fPads[index].channel, fraction});
   };
   const double reach = kReach * sigma;
   fRectangles.Visit(p.a - reach, p.a + reach, p.b - reach, p.b + reach, take);
   if (fHasSectors) {
      // Half the angle under which a circle of radius reach is seen from the origin: 30 degrees
      // for r 10 and reach 5, all around when the circle holds the origin.
      const double dphi = p.r > reach ? std::asin(reach / p.r) : kPi;
      for (double turn : {0.0, 2 * kPi})
         fSectors.Visit(p.r - reach, p.r + reach, p.phi + turn - dphi, p.phi + turn + dphi, take);
   }
   // Only the entries added here are sorted; those the caller already had in out stay in front.
   std::sort(out.begin() + first, out.end(), [](const Share &x, const Share &y) { return x.channel < y.channel; });
}

} // namespace norrik
