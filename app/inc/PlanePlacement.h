#ifndef NORRIK_PLANEPLACEMENT_H
#define NORRIK_PLANEPLACEMENT_H

#include "Misalignment.h"
#include "SimVector.h"

class TKaDetector;

namespace norrik {

// Where a detector plane sits in space: its centre and its two axes, the
// plane's own coordinates (a, b) being the distances along them.
class PlanePlacement {
public:
   explicit PlanePlacement(TKaDetector &det);
   // The plane shifted along its axes and turned about its normal.
   PlanePlacement Moved(const PlaneOffset &offset) const;

   const SimVector &Centre() const { return fCentre; }
   const SimVector &Normal() const { return fNormal; }
   SimVector Space(double a, double b) const { return fCentre + fU * a + fV * b; }
   // The point where the line through p along d meets the plane, and the
   // cosine of the angle to the normal; false for a line along the plane.
   bool Intersect(const SimVector &p, const SimVector &d, SimVector &hit, double &cosine) const;
   // Coordinates on the plane's axes of a point on the plane.
   void Local(const SimVector &p, double &a, double &b) const;

private:
   PlanePlacement() = default;
   // The axes' dot products that Local solves with, fixed once the axes are.
   void Prepare();
   SimVector fCentre, fU, fV, fNormal;
   double fUU = 0, fUV = 0, fVV = 0, fDet = 0;
};

} // namespace norrik

#endif
