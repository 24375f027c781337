#include "LandauPeak.h"

#include "TF1.h"
#include "TH1.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace norrik {

namespace {

LandauPeak PeakOf(const TF1 &f)
{
   LandauPeak peak;
   peak.ok = true;
   peak.mode = f.GetMaximumX();
   // The mode's error, neglecting the correlation of location and width.
   peak.error = std::hypot(f.GetParError(1), 0.22278 * f.GetParError(2));
   peak.chi2 = f.GetChisquare();
   peak.ndf = f.GetNDF();
   return peak;
}

} // namespace

// Fitted from half the full width at half maximum below the peak, where noise
// clusters do not weigh, to the histogram's end, the whole tail, by the
// Poisson likelihood of every bin (the tail's bins hold few clusters or none).
// The range follows the fit for up to three passes; should a pass fail, the
// previous one stands.
LandauPeak FitLandauPeak(TH1 &h, double unclipped)
{
   LandauPeak peak;
   if (h.GetEntries() < 100) return peak;
   TF1 f(("landau_" + std::string(h.GetName())).c_str(), "landau", h.GetXaxis()->GetXmin(), h.GetXaxis()->GetXmax());
   f.InitFromHistogram(h, 1, h.GetNbinsX());
   for (int pass = 0; pass < 3; ++pass) {
      // The Landau density is 4.02 sigma wide at half its maximum.
      const double mode = f.GetMaximumX(), fwhm = 4.02 * f.GetParameter(2);
      f.SetRange(mode - 0.5 * fwhm, std::min(unclipped, h.GetXaxis()->GetXmax()));
      if (h.Fit(&f, "QLR") != 0) return peak;
      peak = PeakOf(f);
   }
   return peak;
}

} // namespace norrik
