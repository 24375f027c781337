/*
 * Plain value arithmetic on three components, for points and directions alike; each operation
 * returns a new value and leaves its operands unchanged.
 */
#ifndef NORRIK_SIMVECTOR_H
#define NORRIK_SIMVECTOR_H

#include <cmath>

namespace norrik {

// A point or direction in space, in millimetres.
struct SimVector {
   double x = 0, y = 0, z = 0;
   SimVector operator+(const SimVector &o) const { return {x + o.x, y + o.y, z + o.z}; }
   SimVector operator-(const SimVector &o) const { return {x - o.x, y - o.y, z - o.z}; }
   SimVector operator*(double s) const { return {x * s, y * s, z * s}; }
   double Dot(const SimVector &o) const { return x * o.x + y * o.y + z * o.z; }
   SimVector Cross(const SimVector &o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
   double Norm() const { return std::sqrt(Dot(*this)); }
   // A zero vector comes back as it is, to avoid dividing by zero, so callers cannot count on
   // length 1.
   SimVector Unit() const
   {
      const double n = Norm();
      return n > 0 ? *this * (1 / n) : *this;
   }
};

} // namespace norrik

#endif
