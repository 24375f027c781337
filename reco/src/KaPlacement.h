#ifndef NORRIK_KaPlacement
#define NORRIK_KaPlacement

// Where a detector plane sits in space, from its placement in the set-up
// (centre and the polar and azimuthal angles of its two axes, in degrees):
// the same for every family, the ring pad detector included.

#include "TKaDetector.h"

#include <cmath>

struct KaVector {
   double x = 0, y = 0, z = 0;
   KaVector operator+(const KaVector &o) const { return {x + o.x, y + o.y, z + o.z}; }
   KaVector operator-(const KaVector &o) const { return {x - o.x, y - o.y, z - o.z}; }
   KaVector operator*(double f) const { return {x * f, y * f, z * f}; }
   double Dot(const KaVector &o) const { return x * o.x + y * o.y + z * o.z; }
};

struct KaPlacement {
   KaVector centre, u, v;

   static KaVector Direction(double theta, double phi)
   {
      const double deg = std::atan(1.0) / 45;
      return {std::sin(theta * deg) * std::cos(phi * deg), std::sin(theta * deg) * std::sin(phi * deg),
              std::cos(theta * deg)};
   }
   static KaPlacement Of(TKaDetector &det)
   {
      KaPlacement p;
      p.centre = {det.GetXcent(), det.GetYcent(), det.GetZcent()};
      p.u = Direction(det.GetThX(), det.GetPhX());
      p.v = Direction(det.GetThY(), det.GetPhY());
      return p;
   }
   KaVector Space(double a, double b) const { return centre + u * a + v * b; }
   // Coordinates on the plane's axes of a point (axes orthonormal).
   void Local(const KaVector &p, double &a, double &b) const
   {
      const KaVector r = p - centre;
      a = r.Dot(u);
      b = r.Dot(v);
   }
};

#endif
