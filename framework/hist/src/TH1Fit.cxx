// Fitting a function to the bins of a histogram of one variable, minimised by GSL's
// Levenberg-Marquardt on residuals whose squares sum to the chi-square (or to the
// Baker-Cousins likelihood ratio with "L").
#include "TF1.h"
#include "TH1.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_multifit_nlinear.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct FitPoint {
   double x, y, error;
};

// Reaches Residuals through GSL's untyped params pointer. It borrows the function and the points,
// so both must outlive the workspace.
struct FitData {
   const TF1 *function;
   const std::vector<FitPoint> *points;
   bool likelihood;
};

// Residual whose square is the bin's term of the chi-square or of the likelihood ratio.
double Residual(const FitPoint &p, double f, bool likelihood)
{
   if (!likelihood) return (f - p.y) / p.error;
   if (f <= 0) f = 1e-300;
   // For y = 4 and f = 2 the term is 2 * (2 - 4 + 4 * ln 2) = 1.545. At y = 0 the product y * ln(y
   // / f) has the limit 0, which leaves 2 * f.
   const double term = p.y > 0 ? 2 * (f - p.y + p.y * std::log(p.y / f)) : 2 * f;
   // Rounding near f = y can push the term just below 0, hence the max. The sign of f - y lets the
   // residual pass smoothly through 0, which the numerical derivatives need; the example above
   // gives -1.243.
   return std::copysign(std::sqrt(std::max(term, 0.0)), f - p.y);
}

int Residuals(const gsl_vector *par, void *context, gsl_vector *r)
{
   const FitData &data = *static_cast<FitData *>(context);
   const auto &points = *data.points;
   for (size_t i = 0; i < points.size(); ++i) {
      const double f = data.function->EvalPar(points[i].x, par->data);
      // A non-finite value becomes a huge residual, so that the minimiser steps back from such
      // parameters; its square, 1e300, still fits in a double.
      gsl_vector_set(r, i, std::isfinite(f) ? Residual(points[i], f, data.likelihood) : 1e150);
   }
   return GSL_SUCCESS;
}

// The functions of the fits by formula, one per histogram, kept beside the histograms so that
// their layout stays that of the stored class.
struct FitFunctions {
   std::mutex lock;
   std::map<const TH1 *, std::unique_ptr<TF1>> of;
};

FitFunctions &Functions()
{
   // Never deleted, so a histogram destroyed while the program exits can still remove its entry.
   static FitFunctions *functions = new FitFunctions;
   return *functions;
}

// The decrease of the minimised sum that a Gauss-Newton step from here predicts, g·(JᵀJ)⁻¹·g with
// g = Jᵀr: how far the fit is from its minimum, in units of the chi-square.
double DistanceToMinimum(gsl_multifit_nlinear_workspace *w, gsl_matrix *inverse, gsl_vector *g)
{
   gsl_matrix *jacobian = gsl_multifit_nlinear_jac(w);
   gsl_blas_dgemv(CblasTrans, 1.0, jacobian, gsl_multifit_nlinear_residual(w), 0.0, g);
   gsl_multifit_nlinear_covar(jacobian, 1e-12, inverse);
   double distance = 0;
   for (size_t i = 0; i < g->size; ++i)
      for (size_t j = 0; j < g->size; ++j)
         distance += gsl_vector_get(g, i) * gsl_matrix_get(inverse, i, j) * gsl_vector_get(g, j);
   return distance;
}

double SumOfSquares(gsl_multifit_nlinear_workspace *w)
{
   double sum = 0;
   gsl_blas_ddot(gsl_multifit_nlinear_residual(w), gsl_multifit_nlinear_residual(w), &sum);
   return sum;
}

// Iterates until the predicted decrease is negligible (a change of the chi-square far below
// the 1 that defines an error), the step or the gradient is small, or the sum stops falling
// by more than rounding. A fit started at its minimum stops there at once: with derivatives
// by finite differences the tolerances on step and gradient alone may never be met there.
int Minimise(gsl_multifit_nlinear_workspace *w, size_t npar)
{
   const int kMaxIterations = 500;
   const double kXtol = 1e-8, kGtol = 1e-8, kFtol = 1e-12, kDistance = 1e-8;
   gsl_matrix *inverse = gsl_matrix_alloc(npar, npar);
   gsl_vector *gradient = gsl_vector_alloc(npar);
   double sum = SumOfSquares(w);
   int status = GSL_EMAXITER, flat = 0;
   for (int iteration = 0; iteration <= kMaxIterations; ++iteration) {
      if (!std::isfinite(sum)) {
         status = GSL_EBADFUNC;
         break;
      }
      if (DistanceToMinimum(w, inverse, gradient) <= kDistance * std::max(sum, 1.0)) {
         status = GSL_SUCCESS;
         break;
      }
      if (iteration == kMaxIterations) break;
      status = gsl_multifit_nlinear_iterate(w);
      // A stop for lack of progress near the minimum is a converged fit.
      if (status == GSL_ENOPROG) {
         status = GSL_SUCCESS;
         break;
      }
      if (status != GSL_SUCCESS) break;
      const double previous = sum;
      sum = SumOfSquares(w);
      int info = 0;
      if (gsl_multifit_nlinear_test(kXtol, kGtol, 0, &info, w) == GSL_SUCCESS) break;
      // Two steps in a row that change the sum by no more than rounding.
      flat = std::fabs(previous - sum) <= kFtol * std::max(sum, 1.0) ? flat + 1 : 0;
      if (flat == 2) break;
      status = GSL_EMAXITER;
   }
   gsl_vector_free(gradient);
   gsl_matrix_free(inverse);
   return status;
}

bool HasOption(const std::string &options, char c)
{
   for (char o : options)
      if (std::toupper(static_cast<unsigned char>(o)) == c) return true;
   return false;
}

} // namespace

Int_t TH1::Fit(const char *formula, Option_t *option, Option_t *goption, Double_t xmin, Double_t xmax)
{
   TF1 *f = new TF1(formula ? formula : "", formula ? formula : "", fXaxis.GetXmin(), fXaxis.GetXmax());
   if (!f->IsValid()) {
      delete f;
      return -1;
   }
   const Int_t first = fXaxis.GetFirst(), last = fXaxis.GetLast();
   f->InitFromHistogram(*this, first, last);
   {
      FitFunctions &functions = Functions();
      std::lock_guard<std::mutex> guard(functions.lock);
      // Deletes the function of an earlier formula fit, and pointers GetFunction gave out for it
      // go stale. Storing comes before fitting, so the function can be fetched even when the fit
      // fails.
      functions.of[this].reset(f);
   }
   return Fit(f, option, goption, xmin, xmax);
}

TF1 *TH1::GetFunction(const char *name) const
{
   FitFunctions &functions = Functions();
   std::lock_guard<std::mutex> guard(functions.lock);
   const auto f = functions.of.find(this);
   return f != functions.of.end() && name && std::string(f->second->GetName()) == name ? f->second.get() : nullptr;
}

// Uses h only as a key. Without the removal, a new histogram at the same address would inherit the
// old function.
void TH1::DeleteFitFunction(const TH1 *h)
{
   FitFunctions &functions = Functions();
   std::lock_guard<std::mutex> guard(functions.lock);
   functions.of.erase(h);
}

Int_t TH1::Fit(TF1 *f, Option_t *option, Option_t *, Double_t xmin, Double_t xmax)
{
   if (!f || !f->IsValid()) {
      Error("Fit", "function may not be null or unknown");
      return -1;
   }
   const std::string options = option ? option : "";
   const bool quiet = HasOption(options, 'Q'), likelihood = HasOption(options, 'L');
   if (HasOption(options, 'R')) xmin = f->GetXmin(), xmax = f->GetXmax();
   Int_t first = fXaxis.GetFirst(), last = fXaxis.GetLast();
   if (xmax > xmin) {
      first = std::max(first, fXaxis.FindFixBin(xmin));
      last = std::min(last, fXaxis.FindFixBin(xmax));
   }
   std::vector<FitPoint> points;
   for (Int_t b = first; b <= last; ++b) {
      const double x = GetBinCenter(b);
      if (xmax > xmin && (x < xmin || x > xmax)) continue;
      const double y = GetBinContent(b), e = GetBinError(b);
      if (!std::isfinite(y)) continue;
      if (likelihood ? y >= 0 : (y != 0 && e > 0)) points.push_back({x, y, e});
   }
   const size_t npar = f->GetNpar();
   if (points.size() <= npar) {
      Error("Fit", "%zu bins to fit, not more than the %zu parameters", points.size(), npar);
      return -1;
   }
   bool start = false;
   for (size_t i = 0; i < npar; ++i) start = start || f->GetParameter(i) != 0;
   if (!start) f->InitFromHistogram(*this, first, last);

   FitData data{f, &points, likelihood};
   gsl_multifit_nlinear_fdf fdf{};
   fdf.f = Residuals;
   fdf.df = nullptr; // finite differences
   fdf.n = points.size();
   fdf.p = npar;
   fdf.params = &data;
   gsl_multifit_nlinear_parameters params = gsl_multifit_nlinear_default_parameters();
   gsl_multifit_nlinear_workspace *w = gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &params, fdf.n, npar);
   std::vector<double> p0(npar);
   for (size_t i = 0; i < npar; ++i) p0[i] = f->GetParameter(i);
   gsl_vector_view start0 = gsl_vector_view_array(p0.data(), npar);
   gsl_error_handler_t *previous = gsl_set_error_handler_off();
   int status = gsl_multifit_nlinear_init(&start0.vector, &fdf, w);
   if (status == GSL_SUCCESS) status = Minimise(w, npar);

   const gsl_vector *best = gsl_multifit_nlinear_position(w);
   gsl_matrix *covariance = gsl_matrix_alloc(npar, npar);
   gsl_multifit_nlinear_covar(gsl_multifit_nlinear_jac(w), 1e-12, covariance);
   double chi2 = 0;
   gsl_blas_ddot(gsl_multifit_nlinear_residual(w), gsl_multifit_nlinear_residual(w), &chi2);
   gsl_set_error_handler(previous);
   bool finite = std::isfinite(chi2);
   for (size_t i = 0; i < npar; ++i) {
      const double value = gsl_vector_get(best, i), var = gsl_matrix_get(covariance, i, i);
      finite = finite && std::isfinite(value) && std::isfinite(var);
      f->SetParameter(i, value);
      f->SetParError(i, std::sqrt(std::max(var, 0.0)));
   }
   gsl_matrix_free(covariance);
   gsl_multifit_nlinear_free(w);
   f->SetChisquare(chi2);
   f->SetNDF(static_cast<Int_t>(points.size() - npar));
   if (status != GSL_SUCCESS || !finite) {
      Warning("Fit", "fit of %s to %s did not converge", f->GetTitle(), GetName());
      return status != GSL_SUCCESS ? status : -1;
   }
   if (!quiet) {
      std::printf(" FCN=%g NDF=%d fit of %s to %s\n", chi2, f->GetNDF(), f->GetTitle(), GetName());
      for (size_t i = 0; i < npar; ++i)
         std::printf("  %zu  %-10s %14.6g +- %-12.6g\n", i + 1, f->GetParName(i), f->GetParameter(i), f->GetParError(i));
   }
   return 0;
}
