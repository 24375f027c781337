#include "PadLayout.h"

#include "SimRandom.h"

#include <algorithm>
#include <cmath>

namespace norrik {

namespace {

const double kPi = 4 * std::atan(1.0);
const double kReach = 5; // cloud widths beyond which a pad gets nothing
const int kMaxCellsPerAxis = 4096;
const long long kMaxCells = 1 << 20;

// The share of a one-dimensional cloud of width sigma at 0 between low and high.
double Integral(double low, double high, double sigma)
{
   const double far = 9 * sigma; // the normal distribution beyond is below 1e-18
   if (low < -far && high > far)
      return 1;
   return NormalCdf(high / sigma) - NormalCdf(low / sigma);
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

bool PadLayout::Contains(const Pad &pad, double a, double b) const
{
   if (!pad.sector)
      return a >= pad.low1 && a <= pad.high1 && b >= pad.low2 && b <= pad.high2;
   const double r = std::hypot(a, b);
   if (r < pad.low1 || r > pad.high1)
      return false;
   const double mid = (pad.low2 + pad.high2) / 2;
   return std::fabs(std::remainder(std::atan2(b, a) - mid, 2 * kPi)) <= (pad.high2 - pad.low2) / 2;
}

double PadLayout::Fraction(const Pad &pad, double a, double b, double sigma) const
{
   if (!pad.sector)
      return Integral(pad.low1 - a, pad.high1 - a, sigma) * Integral(pad.low2 - b, pad.high2 - b, sigma);
   const double r = std::hypot(a, b);
   const double mid = (pad.low2 + pad.high2) / 2, half = (pad.high2 - pad.low2) / 2;
   const double along = r * std::remainder(std::atan2(b, a) - mid, 2 * kPi);
   return Integral(pad.low1 - r, pad.high1 - r, sigma) * Integral(-r * half - along, r * half - along, sigma);
}

int PadLayout::ChannelAt(double a, double b) const
{
   int best = -1;
   auto consider = [&](int index) {
      const Pad &pad = fPads[index];
      if ((best < 0 || pad.channel < best) && Contains(pad, a, b))
         best = pad.channel;
   };
   fRectangles.Visit(a, a, b, b, consider);
   if (fHasSectors) {
      const double r = std::hypot(a, b), phi = std::atan2(b, a);
      fSectors.Visit(r, r, phi, phi, consider);
      fSectors.Visit(r, r, phi + 2 * kPi, phi + 2 * kPi, consider);
   }
   return best;
}

void PadLayout::Shares(double a, double b, double sigma, std::vector<Share> &out) const
{
   if (!(sigma > 0)) {
      const int channel = ChannelAt(a, b);
      if (channel >= 0)
         out.push_back({channel, 1.0});
      return;
   }
   const size_t first = out.size();
   if (++fQuery == 0) {
      std::fill(fSeen.begin(), fSeen.end(), 0);
      fQuery = 1;
   }
   auto take = [&](int index) {
      if (fSeen[index] == fQuery)
         return;
      fSeen[index] = fQuery;
      const double fraction = Fraction(fPads[index], a, b, sigma);
      if (fraction > 1e-9)
         out.push_back({fPads[index].channel, fraction});
   };
   const double reach = kReach * sigma;
   fRectangles.Visit(a - reach, a + reach, b - reach, b + reach, take);
   if (fHasSectors) {
      const double r = std::hypot(a, b), phi = std::atan2(b, a);
      const double dphi = r > reach ? std::asin(reach / r) : kPi;
      for (double turn : {0.0, 2 * kPi})
         fSectors.Visit(r - reach, r + reach, phi + turn - dphi, phi + turn + dphi, take);
   }
   std::sort(out.begin() + first, out.end(), [](const Share &x, const Share &y) { return x.channel < y.channel; });
}

} // namespace norrik
