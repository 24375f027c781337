#ifndef ROOT_TMath
#define ROOT_TMath

#include "RtypesCore.h"

namespace TMath {
// exp(-(x-mean)²/2σ²); divided by σ√(2π) when norm.
Double_t Gaus(Double_t x, Double_t mean = 0, Double_t sigma = 1, Bool_t norm = kFALSE);
// The Landau density of (x-mpv)/sigma; divided by sigma when norm. Its maximum lies at
// mpv - 0.22278 sigma: mpv is the location parameter, not the mode.
Double_t Landau(Double_t x, Double_t mpv = 0, Double_t sigma = 1, Bool_t norm = kFALSE);
// Where Landau(x, mpv, sigma) peaks.
Double_t LandauMode(Double_t mpv, Double_t sigma);
} // namespace TMath

#endif
