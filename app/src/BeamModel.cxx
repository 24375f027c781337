/*
 * Sets up a beam from detector normals and target points, draws tracks from it and bends them by
 * multiple scattering. The constructor fixes an axis, two unit vectors across it, a centre and the
 * spot widths, and Track draws around them. ScatteringWidth gives an angular width that a caller
 * can hand to Scatter.
 */
#include "BeamModel.h"

#include <cmath>

namespace norrik {

BeamModel::BeamModel(const std::vector<SimVector> &normals, const std::vector<SimVector> &targets, double spot,
                     double divergence, double momentum, double mass)
   : fDivergence(divergence * 1e-3)
{
   // Each normal is turned to agree with the sum so far, so opposite ones add up: (0,0,1) and
   // (0,0,-1) give (0,0,2).
   SimVector axis;
   for (const SimVector &n : normals)
      axis = axis + (n.Dot(axis) < 0 ? n * -1 : n);
   fAxis = axis.Norm() > 0 ? axis.Unit() : SimVector{0, 0, 1};
   if (fAxis.z < 0)
      fAxis = fAxis * -1;
   const SimVector helper = std::fabs(fAxis.x) < 0.9 ? SimVector{1, 0, 0} : SimVector{0, 1, 0};
   fE1 = fAxis.Cross(helper).Unit();
   fE2 = fAxis.Cross(fE1);
   SimVector sum;
   for (const SimVector &p : targets)
      sum = sum + p;
   const double n = static_cast<double>(targets.size());
   fCentre = targets.empty() ? SimVector{} : sum * (1.0 / n);
   double spread1 = 0, spread2 = 0;
   for (const SimVector &p : targets) {
      const SimVector r = p - fCentre;
      spread1 += r.Dot(fE1) * r.Dot(fE1);
      spread2 += r.Dot(fE2) * r.Dot(fE2);
   }
   // A negative spot means half the targets' rms spread: two targets at -10 and 10 along fE1 give
   // 5.
   fSigma1 = spot >= 0 ? spot : targets.empty() ? 1 : 0.5 * std::sqrt(spread1 / n);
   fSigma2 = spot >= 0 ? spot : targets.empty() ? 1 : 0.5 * std::sqrt(spread2 / n);
   const double energy = std::sqrt(momentum * momentum + mass * mass);
   fBeta2 = momentum * momentum / (energy * energy);
   fBetaCP = momentum * momentum / energy;
}

void BeamModel::Track(SimRandom &random, SimVector &point, SimVector &direction) const
{
   // Drawn one after the other, so that every compiler takes them in the same order (along
   // the second axis first, as the runs simulated so far have them).
   const double spot2 = random.Gauss(), spot1 = random.Gauss();
   const double tilt2 = random.Gauss(), tilt1 = random.Gauss();
   point = fCentre + fE1 * (fSigma1 * spot1) + fE2 * (fSigma2 * spot2);
   direction = (fAxis + fE1 * (fDivergence * tilt1) + fE2 * (fDivergence * tilt2)).Unit();
}

double BeamModel::ScatteringWidth(double x) const
{
   if (!(x > 0))
      return 0;
   // The Highland formula. For tiny x the logarithm turns the bracket negative, at x / fBeta2 =
   // 1e-12 to about -0.05, and the width becomes 0.
   const double width = 0.0136 / fBetaCP * std::sqrt(x) * (1 + 0.038 * std::log(x / fBeta2));
   return width > 0 ? width : 0;
}

void BeamModel::Scatter(SimVector &direction, double width, SimRandom &random) const
{
   // direction must have unit length, or e2 would not.
   const SimVector helper = std::fabs(direction.x) < 0.9 ? SimVector{1, 0, 0} : SimVector{0, 1, 0};
   const SimVector e1 = direction.Cross(helper).Unit(), e2 = direction.Cross(e1);
   // Below 1e-4 rad the tangent is the angle to double precision.
   auto tangent = [](double angle) { return std::fabs(angle) < 1e-4 ? angle : std::tan(angle); };
   const double t1 = tangent(width * random.Gauss()), t2 = tangent(width * random.Gauss());
   direction = (direction + e1 * t1 + e2 * t2).Unit();
}

} // namespace norrik
