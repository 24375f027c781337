/*
 * Holds a plane as a centre, two in-plane axes and a unit normal, and converts between points in
 * space and coordinates on the plane. Prepare caches the products of the axes, so it has to run
 * after fU or fV changes and before Local is used.
 */
#include "PlanePlacement.h"

#include "TKaDetector.h"

#include <cmath>

namespace norrik {

namespace {

const double kDegree = std::atan(1.0) / 45;

SimVector Direction(double theta, double phi)
{
   return {std::sin(theta * kDegree) * std::cos(phi * kDegree), std::sin(theta * kDegree) * std::sin(phi * kDegree),
           std::cos(theta * kDegree)};
}

} // namespace

PlanePlacement::PlanePlacement(TKaDetector &det)
{
   fCentre = {det.GetXcent(), det.GetYcent(), det.GetZcent()};
   fU = Direction(det.GetThX(), det.GetPhX());
   fV = Direction(det.GetThY(), det.GetPhY());
   fNormal = fU.Cross(fV).Unit();
   Prepare();
}

void PlanePlacement::Prepare()
{
   fUU = fU.Dot(fU), fUV = fU.Dot(fV), fVV = fV.Dot(fV);
   fDet = fUU * fVV - fUV * fUV;
}

PlanePlacement PlanePlacement::Moved(const PlaneOffset &offset) const
{
   PlanePlacement moved;
   moved.fCentre = fCentre + fU * offset.shiftA + fV * offset.shiftB;
   const double c = std::cos(offset.rotation * 1e-3), s = std::sin(offset.rotation * 1e-3);
   // Turns the axes about the normal by milliradians. Both lie in the plane, so a cosine and a
   // sine term suffice and the normal stays.
   moved.fU = fU * c + fNormal.Cross(fU) * s;
   moved.fV = fV * c + fNormal.Cross(fV) * s;
   moved.fNormal = fNormal;
   moved.Prepare();
   return moved;
}

bool PlanePlacement::Intersect(const SimVector &p, const SimVector &d, SimVector &hit, double &cosine) const
{
   cosine = d.Dot(fNormal);
   if (std::fabs(cosine) < 1e-9)
      return false;
   hit = p + d * ((fCentre - p).Dot(fNormal) / cosine);
   return true;
}

void PlanePlacement::Local(const SimVector &p, double &a, double &b) const
{
   const SimVector r = p - fCentre;
   const double ru = r.Dot(fU), rv = r.Dot(fV);
   // The axes may be skewed, so a and b come from a 2 by 2 system; parallel axes make fDet 0 and
   // give 0.
   a = fDet != 0 ? (ru * fVV - rv * fUV) / fDet : 0;
   b = fDet != 0 ? (rv * fUU - ru * fUV) / fDet : 0;
}

} // namespace norrik
