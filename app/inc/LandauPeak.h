#ifndef NORRIK_LANDAUPEAK_H
#define NORRIK_LANDAUPEAK_H

#include <cmath>

class TH1;

namespace norrik {

// The most probable value of a charge distribution from a Landau fit.
struct LandauPeak {
   bool ok = false;
   double mode = 0, error = 0, chi2 = 0;
   int ndf = 0;
};

// Fits a Landau to h from below its peak over the whole tail, or up to unclipped where larger
// charges may have lost part of theirs to a channel at the end of its range; not ok below 100
// entries or when the fit fails. The mode is the fitted density's maximum, 0.22278 widths below
// its location.
LandauPeak FitLandauPeak(TH1 &h, double unclipped = HUGE_VAL);

} // namespace norrik

#endif
