#ifndef NORRIK_PADLAYOUT_H
#define NORRIK_PADLAYOUT_H

#include <cstdint>
#include <vector>

namespace norrik {

// The active pads (or strips) of one detector plane on the plane's own axes
// (a, b, in mm), found by position through a grid, and the share of a charge
// cloud that each of them collects.
//
// Rectangles are given by centre and half sizes, ring pad sectors by radii
// and azimuth range (radians). A Gaussian cloud of width sigma centred at
// (a, b) leaves on a rectangle the product of its two one-dimensional
// integrals over the rectangle's extent; on a sector the product of the
// integrals over the radial extent and over the arc at the cloud's radius
// (exact to order sigma / radius). Pads beyond five widths get nothing.
class PadLayout {
public:
   struct Share {
      int channel;
      double fraction;
   };
   struct Pad {
      int channel;
      bool sector;
      double low1, high1; // a, or radius
      double low2, high2; // b, or azimuth
      double centreA, centreB;
   };

   void AddRectangle(int channel, double a, double b, double halfWidth, double halfHeight);
   void AddSector(int channel, double rInner, double rOuter, double phiLow, double phiHigh, double a, double b);
   // Builds the grids; call once all pads are in.
   void Index();

   // A point on the plane, with its radius and azimuth when there are sectors.
   struct Point {
      double a, b, r, phi;
   };

   const std::vector<Pad> &Pads() const { return fPads; }
   Point At(double a, double b) const;
   // The channel of the pad at (a, b), the lowest when pads overlap, or -1.
   int ChannelAt(double a, double b) const { return ChannelAt(At(a, b)); }
   int ChannelAt(const Point &p) const;
   // The shares of a cloud of width sigma at (a, b), appended to out; with
   // sigma 0 all of it goes to the pad at the point.
   void Shares(double a, double b, double sigma, std::vector<Share> &out) const { Shares(At(a, b), sigma, out); }
   void Shares(const Point &p, double sigma, std::vector<Share> &out) const;

private:
   // Pads by cell of a uniform grid over their bounding box in one pair of
   // coordinates.
   class Grid {
   public:
      void Build(const std::vector<Pad> &pads, bool sectors);
      // Calls visit(index) for every pad in the cells that meet the box; a pad
      // may come more than once.
      template <class Action>
      void Visit(double low1, double high1, double low2, double high2, Action visit) const
      {
         if (fPadsOfCell.empty() || high1 < fOrigin1 || high2 < fOrigin2 || low1 > fOrigin1 + fN1 * fCell1 ||
             low2 > fOrigin2 + fN2 * fCell2)
            return;
         const int i1 = Cell(low1, fOrigin1, fCell1, fN1), j1 = Cell(high1, fOrigin1, fCell1, fN1);
         const int i2 = Cell(low2, fOrigin2, fCell2, fN2), j2 = Cell(high2, fOrigin2, fCell2, fN2);
         for (int i = i1; i <= j1; ++i)
            for (int j = i2; j <= j2; ++j) {
               const int cell = i * fN2 + j;
               for (int k = fFirst[cell]; k < fFirst[cell + 1]; ++k)
                  visit(fPadsOfCell[k]);
            }
      }

      // Visit for the box of one point: the pads of its cell.
      template <class Action>
      void VisitPoint(double x1, double x2, Action visit) const
      {
         if (fPadsOfCell.empty() || x1 < fOrigin1 || x2 < fOrigin2 || x1 > fOrigin1 + fN1 * fCell1 ||
             x2 > fOrigin2 + fN2 * fCell2)
            return;
         const int cell = Cell(x1, fOrigin1, fCell1, fN1) * fN2 + Cell(x2, fOrigin2, fCell2, fN2);
         for (int k = fFirst[cell]; k < fFirst[cell + 1]; ++k)
            visit(fPadsOfCell[k]);
      }

   private:
      static int Cell(double x, double origin, double size, int n)
      {
         const double c = (x - origin) / size;
         return c < 0 ? 0 : c >= n ? n - 1 : static_cast<int>(c);
      }
      double fOrigin1 = 0, fOrigin2 = 0, fCell1 = 1, fCell2 = 1;
      int fN1 = 0, fN2 = 0;
      std::vector<int> fFirst;
      std::vector<int> fPadsOfCell;
   };

   bool Contains(const Pad &pad, const Point &p) const;
   // The share of the cloud on the pad, or 0 where it is negligible.
   double Fraction(const Pad &pad, const Point &p, double sigma) const;

   std::vector<Pad> fPads;
   Grid fRectangles, fSectors;
   bool fHasSectors = false;
   mutable std::vector<std::uint32_t> fSeen; // per pad: the query that last took it
   mutable std::uint32_t fQuery = 0;
};

} // namespace norrik

#endif
