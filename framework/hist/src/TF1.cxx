/*
 * Evaluates Gaussian and Landau peaks and estimates their starting parameters from a histogram.
 * The formula string selects a shape once, at construction, and that shape decides how EvalPar
 * uses its three parameters. Access by index is range-checked: a bad index reads as zero or an
 * empty string, and a write to it is dropped. InitFromHistogram overwrites the parameters with
 * estimates taken from a range of bins.
 */
#include "TF1.h"

#include "TError.h"
#include "TH1.h"
#include "TMath.h"

#include <gsl/gsl_randist.h>

#include <cmath>
#include <cstring>

namespace {
// The standard Landau density peaks at this abscissa.
const Double_t kLandauModeOffset = -0.22278298;
// And reaches this height there.
const Double_t kLandauPeak = 0.18056;
} // namespace

Double_t TMath::Gaus(Double_t x, Double_t mean, Double_t sigma, Bool_t norm)
{
   if (sigma == 0) return 1e30;
   const Double_t z = (x - mean) / sigma;
   const Double_t g = std::exp(-0.5 * z * z);
   return norm ? g / (std::sqrt(2 * M_PI) * std::fabs(sigma)) : g;
}

Double_t TMath::Landau(Double_t x, Double_t mpv, Double_t sigma, Bool_t norm)
{
   if (sigma <= 0) return 0;
   const Double_t d = gsl_ran_landau_pdf((x - mpv) / sigma);
   return norm ? d / sigma : d;
}

Double_t TMath::LandauMode(Double_t mpv, Double_t sigma)
{
   // With mpv 10 and sigma 2 the peak lies at 10 - 0.4456 = 9.5544, so mpv is a location and not
   // the peak itself.
   return mpv + kLandauModeOffset * sigma;
}

TF1::TF1(const char *name, const char *formula, Double_t xmin, Double_t xmax)
   : TNamed(name, formula), fShape(kUnknown), fXmin(xmin), fXmax(xmax), fChisquare(0), fNDF(0)
{
   if (formula && std::strcmp(formula, "gaus") == 0) {
      fShape = kGaus;
      fParNames = {"Constant", "Mean", "Sigma"};
   } else if (formula && std::strcmp(formula, "landau") == 0) {
      fShape = kLandau;
      fParNames = {"Constant", "MPV", "Sigma"};
   } else {
      ::Error("TF1::TF1", "function %s: unknown formula %s", name, formula ? formula : "");
   }
   // Both vectors take their length from fParNames, so an unknown formula leaves them empty.
   fPar.assign(fParNames.size(), 0.0);
   fParErrors.assign(fParNames.size(), 0.0);
}

Double_t TF1::EvalPar(Double_t x, const Double_t *p) const
{
   switch (fShape) {
   case kGaus: return p[0] * TMath::Gaus(x, p[1], p[2]);
   case kLandau: return p[0] * TMath::Landau(x, p[1], p[2]);
   default: return 0;
   }
}

Double_t TF1::Eval(Double_t x) const
{
   return IsValid() ? EvalPar(x, fPar.data()) : 0;
}

Double_t TF1::GetParameter(Int_t i) const
{
   return i >= 0 && i < GetNpar() ? fPar[i] : 0;
}

Double_t TF1::GetParError(Int_t i) const
{
   return i >= 0 && i < GetNpar() ? fParErrors[i] : 0;
}

const char *TF1::GetParName(Int_t i) const
{
   return i >= 0 && i < GetNpar() ? fParNames[i].c_str() : "";
}

Int_t TF1::GetParNumber(const char *name) const
{
   for (Int_t i = 0; i < GetNpar(); ++i)
      if (name && fParNames[i] == name) return i;
   return -1;
}

void TF1::SetParameter(Int_t i, Double_t value)
{
   if (i >= 0 && i < GetNpar()) fPar[i] = value;
}

void TF1::SetParameters(Double_t p0, Double_t p1, Double_t p2)
{
   SetParameter(0, p0), SetParameter(1, p1), SetParameter(2, p2);
}

void TF1::SetParError(Int_t i, Double_t error)
{
   if (i >= 0 && i < GetNpar()) fParErrors[i] = error;
}

Double_t TF1::GetMaximumX() const
{
   switch (fShape) {
   case kGaus: return fPar[1];
   case kLandau: return TMath::LandauMode(fPar[1], fPar[2]);
   default: return 0;
   }
}

// Bins with no positive content stay out of the moments. If none is positive, the centre of the
// peak bin and the width at half maximum replace mean and rms.
void TF1::InitFromHistogram(const TH1 &h, Int_t first, Int_t last)
{
   if (!IsValid()) return;
   Int_t peak = first;
   Double_t sum = 0, sumx = 0, sumxx = 0;
   for (Int_t b = first; b <= last; ++b) {
      const Double_t y = h.GetBinContent(b), x = h.GetBinCenter(b);
      if (y > h.GetBinContent(peak)) peak = b;
      if (y > 0) sum += y, sumx += y * x, sumxx += y * x * x;
   }
   const Double_t height = h.GetBinContent(peak);
   // The full width at half maximum around the peak bin.
   Int_t lo = peak, hi = peak;
   while (lo > first && h.GetBinContent(lo - 1) > height / 2) --lo;
   while (hi < last && h.GetBinContent(hi + 1) > height / 2) ++hi;
   const Double_t fwhm = std::max(h.GetBinCenter(hi) - h.GetBinCenter(lo) + h.GetBinWidth(peak), h.GetBinWidth(peak));
   const Double_t mean = sum > 0 ? sumx / sum : h.GetBinCenter(peak);
   const Double_t rms = sum > 0 ? std::sqrt(std::max(sumxx / sum - mean * mean, 0.0)) : fwhm;
   if (fShape == kGaus) {
      // A single filled bin can have zero rms, so sigma then comes from the width, which is 2.355
      // sigma for a Gaussian.
      SetParameters(height, mean, rms > 0 ? rms : fwhm / 2.355);
   } else {
      // The standard Landau density is about 4.02 wide at half its maximum.
      const Double_t sigma = fwhm / 4.02;
      // Inverts the evaluation: the curve reaches height, and its maximum falls on the centre of
      // the peak bin. A height of 18.056 gives a constant of 100.
      SetParameters(height / kLandauPeak, h.GetBinCenter(peak) - kLandauModeOffset * sigma, sigma);
   }
}
