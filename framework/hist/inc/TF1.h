#ifndef ROOT_TF1
#define ROOT_TF1

#include "TNamed.h"

#include <string>
#include <vector>

class TH1;

// A function of one variable with parameters, one of the predefined shapes:
//   "gaus"   [Constant]*exp(-((x-[Mean])/[Sigma])²/2)
//   "landau" [Constant]*TMath::Landau(x,[MPV],[Sigma])
// TH1::Fit adjusts the parameters and stores their errors, the chi-square and the degrees of freedom.
class TF1 : public TNamed {
public:
   enum EShape { kGaus, kLandau, kUnknown };

   // An unknown formula gives a function with no parameters (IsValid false), with an error message.
   TF1(const char *name, const char *formula, Double_t xmin = 0, Double_t xmax = 1);

   Bool_t      IsValid() const { return fShape != kUnknown; }
   EShape      GetShape() const { return fShape; }
   Double_t    Eval(Double_t x) const;
   Double_t    operator()(Double_t x) const { return Eval(x); }
   // The function's value with the parameters p in place of its own.
   Double_t    EvalPar(Double_t x, const Double_t *p) const;

   Int_t       GetNpar() const { return static_cast<Int_t>(fPar.size()); }
   Double_t    GetParameter(Int_t i) const;
   Double_t    GetParError(Int_t i) const;
   const char *GetParName(Int_t i) const;
   Int_t       GetParNumber(const char *name) const;
   void        SetParameter(Int_t i, Double_t value);
   void        SetParameters(Double_t p0, Double_t p1, Double_t p2);
   void        SetParError(Int_t i, Double_t error);
   Double_t    GetChisquare() const { return fChisquare; }
   Int_t       GetNDF() const { return fNDF; }
   void        SetChisquare(Double_t chi2) { fChisquare = chi2; }
   void        SetNDF(Int_t ndf) { fNDF = ndf; }
   Double_t    GetXmin() const { return fXmin; }
   Double_t    GetXmax() const { return fXmax; }
   void        SetRange(Double_t xmin, Double_t xmax) { fXmin = xmin, fXmax = xmax; }
   // The abscissa of the maximum (the most probable value of a "landau", below its MPV parameter).
   Double_t    GetMaximumX() const;
   // Starting parameters from the bins of h between the bins first and last.
   void        InitFromHistogram(const TH1 &h, Int_t first, Int_t last);

private:
   EShape                   fShape;
   Double_t                 fXmin, fXmax;
   std::vector<Double_t>    fPar, fParErrors;
   std::vector<std::string> fParNames;
   Double_t                 fChisquare;
   Int_t                    fNDF;
};

#endif
