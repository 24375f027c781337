#ifndef NORRIK_TKaTrack
#define NORRIK_TKaTrack

#include "TObject.h"

// A straight track x = x0 + tx z, y = y0 + ty z (mm, z along the beam) fitted
// to clusters of the telescope planes, with the covariance of its parameters
// (x0, tx, y0, ty), its chi-square and the cluster it took on each plane.
class TKaTrack : public TObject {
public:
   static const Int_t kMaxPlanes = 32;
   enum EParameter { kX0 = 0, kTx = 1, kY0 = 2, kTy = 3 };

protected:
   Double_t fPar[4];            //x0, tx, y0, ty
   Double_t fCov[10];           //Covariance of the parameters, lower triangle by rows
   Double_t fChi2;              //Chi-square of the fit
   Int_t    fNdf;               //Degrees of freedom
   Int_t    fNPlanes;           //Planes of the finder
   Int_t    fCluster[kMaxPlanes]; //Cluster index taken on each plane, -1 for none

public:
   TKaTrack();

   Double_t GetX0() const { return fPar[kX0]; }
   Double_t GetY0() const { return fPar[kY0]; }
   Double_t GetTx() const { return fPar[kTx]; }
   Double_t GetTy() const { return fPar[kTy]; }
   Double_t GetParameter(Int_t i) const { return i >= 0 && i < 4 ? fPar[i] : 0; }
   Double_t GetCovariance(Int_t i, Int_t j) const;
   Double_t GetError(Int_t i) const;
   Double_t GetChi2() const { return fChi2; }
   Int_t GetNdf() const { return fNdf; }
   Double_t GetChi2Ndf() const { return fNdf > 0 ? fChi2 / fNdf : 0; }
   Int_t GetNPlanes() const { return fNPlanes; }
   Int_t GetCluster(Int_t plane) const { return plane >= 0 && plane < fNPlanes ? fCluster[plane] : -1; }
   Int_t GetNHits() const;
   // The track's point at z.
   Double_t GetX(Double_t z) const { return fPar[kX0] + fPar[kTx] * z; }
   Double_t GetY(Double_t z) const { return fPar[kY0] + fPar[kTy] * z; }
   // Variance of a*x(z) + b*y(z): the error of the prediction along (a, b).
   Double_t GetVariance(Double_t a, Double_t b, Double_t z) const;

   void SetFit(const Double_t *par, const Double_t *cov, Double_t chi2, Int_t ndf);
   void SetNPlanes(Int_t n);
   void SetCluster(Int_t plane, Int_t cluster)
   {
      if (plane >= 0 && plane < fNPlanes) fCluster[plane] = cluster;
   }

   virtual void Print(Option_t *option = "") const;

   ClassDef(TKaTrack,1) //Straight track through the telescope
};

#endif
