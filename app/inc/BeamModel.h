#ifndef NORRIK_BEAMMODEL_H
#define NORRIK_BEAMMODEL_H

#include "SimRandom.h"
#include "SimVector.h"

#include <vector>

namespace norrik {

// The beam: particles of one momentum along the mean normal of the planes,
// spread over a spot around a centre with a divergence, and the multiple
// scattering they suffer in matter.
class BeamModel {
public:
   // centre and spread from the given points (the pads the beam aims at);
   // spot < 0: half the spread of those points in each direction.
   BeamModel(const std::vector<SimVector> &normals, const std::vector<SimVector> &targets, double spot,
             double divergence, double momentum, double mass);

   const SimVector &Axis() const { return fAxis; }
   const SimVector &Centre() const { return fCentre; }
   // A particle: a point on the plane through the centre across the axis, and its direction.
   void Track(SimRandom &random, SimVector &point, SimVector &direction) const;
   // The Highland formula: the width (rad) of the projected scattering angle
   // behind x radiation lengths, 13.6 MeV / (beta c p) sqrt(x) (1 + 0.038 ln(x / beta^2)).
   double ScatteringWidth(double x) const;
   // Turns the direction by a projected angle of that width in each of two
   // directions across it.
   void Scatter(SimVector &direction, double width, SimRandom &random) const;

private:
   SimVector fAxis{0, 0, 1}, fE1{1, 0, 0}, fE2{0, 1, 0}, fCentre;
   double fSigma1 = 1, fSigma2 = 1, fDivergence;
   double fBetaCP, fBeta2;
};

} // namespace norrik

#endif
