#ifndef ROOT_TProfile
#define ROOT_TProfile

#include "TH1.h"

// The mean of y in bins of x. Per bin it keeps H = sum w*y (the TH1D cells), E = sum w*y*y
// (the sum of squares), W = sum w (bin entries) and, for weights other than 1, sum w*w.
// The bin content is H/W; its error is by default the error on the mean, spread/sqrt(Neff)
// (option "s": the spread, "i": spread or 1/sqrt(12 Neff) when it is 0, "g": 1/sqrt(W)).
class TProfile : public TH1D {
public:
   enum EErrorType { kERRORMEAN = 0, kERRORSPREAD = 1, kERRORSPREADI = 2, kERRORSPREADG = 3 };

protected:
   TArrayD      fBinEntries; // number of entries per bin
   EErrorType   fErrorMode;  // Option to compute errors
   Double_t     fYmin;       // Lower limit in Y (if set)
   Double_t     fYmax;       // Upper limit in Y (if set)
   THRunningSum fTsumwy;     // Total Sum of weight*Y
   THRunningSum fTsumwy2;    // Total Sum of weight*Y*Y
   TArrayD      fBinSumw2;   // Array of sum of squares of weights per bin

   void             BuildOptions(Double_t ymin, Double_t ymax, Option_t *option);
   virtual Double_t RetrieveBinContent(Int_t bin) const;
   virtual Double_t GetBinErrorSqUnchecked(Int_t bin) const;

public:
   TProfile();
   TProfile(const char *name, const char *title, Int_t nbinsx, Double_t xlow, Double_t xup, Option_t *option = "");
   TProfile(const char *name, const char *title, Int_t nbinsx, Double_t xlow, Double_t xup, Double_t ylow,
            Double_t yup, Option_t *option = "");
   TProfile(const char *name, const char *title, Int_t nbinsx, const Double_t *xbins, Option_t *option = "");
   TProfile(const char *name, const char *title, Int_t nbinsx, const Float_t *xbins, Option_t *option = "");
   TProfile(const TProfile &profile);
   TProfile &operator=(const TProfile &profile);
   virtual ~TProfile();

   virtual void     Add(const TH1 *h1, Double_t c1 = 1);
   virtual void     Add(const TH1 *h1, const TH1 *h2, Double_t c1 = 1, Double_t c2 = 1);
   virtual void     Copy(TObject &hnew) const;
   virtual void     Divide(const TH1 *h1);
   virtual void     Divide(const TH1 *h1, const TH1 *h2, Double_t c1 = 1, Double_t c2 = 1, Option_t *option = "");
   // Not for profiles (a y is needed): reported, nothing filled.
   virtual Int_t    Fill(Double_t x);
   virtual Int_t    Fill(Double_t x, Double_t y);
   virtual Int_t    Fill(Double_t x, Double_t y, Double_t w);
   virtual Double_t GetBinContent(Int_t bin) const;
   using TH1::GetBinContent;
   virtual Double_t GetBinEntries(Int_t bin) const;
   virtual Double_t GetBinEffectiveEntries(Int_t bin) const;
   virtual Double_t GetBinError(Int_t bin) const;
   using TH1::GetBinError;
   const TArrayD   *GetBinSumw2() const { return &fBinSumw2; }
   Option_t        *GetErrorOption() const;
   virtual void     GetStats(Double_t *stats) const;
   virtual Double_t GetYmin() const { return fYmin; }
   virtual Double_t GetYmax() const { return fYmax; }
   // A histogram of the bin means with their errors.
   TH1D            *ProjectionX(const char *name = "_px", Option_t *option = "e") const;
   virtual void     PutStats(Double_t *stats);
   virtual void     Reset(Option_t *option = "");
   // Multiplies the y values by c1 (means by c1, spreads by |c1|).
   virtual void     Scale(Double_t c1 = 1, Option_t *option = "");
   virtual void     SetBinEntries(Int_t bin, Double_t w);
   virtual void     SetErrorOption(Option_t *option = "");
   virtual void     Sumw2(Bool_t flag = kTRUE);

   ClassDef(TProfile, 7) // Profile histogram class
};

#endif
