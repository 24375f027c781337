#ifndef NORRIK_KaCalibKernels
#define NORRIK_KaCalibKernels

// The loops of the calibration pass over many records at once: the first
// estimate's clipped spreads of every channel side by side, and the sums of
// the records whose chips are wholly inside their windows, in integers.

#include "Rtypes.h"

namespace KaCalibKernels {

// KaRobust::ClippedFrom on every channel i < n of values (records rows of
// stride values each, NaN where a channel has none; stride a multiple of 8
// at least n, NaN beyond n) at once, each from its
// own start mean[i], sigma[i]; mean, sigma and count (KaRobust::Estimate's
// n) get the results. The sums of a channel are taken in record order.
void ClippedColumns(const Float_t *values, Int_t records, Int_t stride, Int_t n, double cut, double floor,
                    double *mean, double *sigma, Long64_t *count);

// out[i] = Float_t(raw[i] - ped[i] - cm), NaN where raw[i] is -1 (nothing written).
void CorrectedRow(const Short_t *raw, const Float_t *ped, double cm, Float_t *out, Int_t n);

// The smallest and largest value of every channel i < n over records rows
// of stride values, -1 (nothing written) left out: low[i] > high[i] when a
// channel has none.
void ColumnRanges(const Short_t *values, Int_t records, Int_t stride, Int_t n, Short_t *low, Short_t *high);

// ---- The sums of the pass.

// Deviations (a raw value less its channel's base) and the sums of the rows
// they multiply within this bound take the integer path.
const Int_t kMaxDeviation = 4095;
// Rows summed by one SumRows call at most.
const Int_t kMaxRows = 64;

// Per channel i < n of a chip, over records (at most kMaxRows) rows whose
// raw values start at rows[r] (none -1): with x = rows[r][i] - base[i],
// x1[i] += sum of x, x2[i] += sum of x^2, xs[i] += sum of x * s[r], exactly.
// Every |s[r]| is at most kMaxDeviation.
void SumRows(const Short_t *const *rows, const Short_t *s, Int_t records, const Short_t *base, Int_t n, Long64_t *x1,
             Long64_t *x2, Long64_t *xs);

// Per channel i < n, with d = Float_t(raw[i]) - ped[i] and e = d - cm, the
// value taken when raw[i] is not -1 and |e| < window[i] (an infinite window
// takes every value): sumD, sumD2, sumE, sumE2 get d, d^2, e, e^2, used 1.
void AccumulateWindowed(const Short_t *raw, const Float_t *ped, const Float_t *window, Float_t cm, double *sumD,
                        double *sumD2, double *sumE, double *sumE2, Int_t *used, Int_t n);

} // namespace KaCalibKernels

#endif
