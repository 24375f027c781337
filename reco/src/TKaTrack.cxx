/*
 * Holds one fitted straight line in space with its covariance, its chi2 and the index of the
 * cluster used on each plane. SetNPlanes forgets the clusters, so it has to come before they are
 * set; SetFit leaves them alone.
 */
#include "TKaTrack.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

ClassImp(TKaTrack)

const Int_t TKaTrack::kMaxPlanes;

namespace {
// Index into a packed lower triangle, in either order: (2,1) and (1,2) both give 4.
Int_t Tri(Int_t i, Int_t j) { return i >= j ? i * (i + 1) / 2 + j : j * (j + 1) / 2 + i; }
} // namespace

TKaTrack::TKaTrack() : fChi2(0), fNdf(0), fNPlanes(0)
{
   std::fill(fPar, fPar + 4, 0.0);
   std::fill(fCov, fCov + 10, 0.0);
   std::fill(fCluster, fCluster + kMaxPlanes, -1);
}

Double_t TKaTrack::GetCovariance(Int_t i, Int_t j) const
{
   return i >= 0 && i < 4 && j >= 0 && j < 4 ? fCov[Tri(i, j)] : 0;
}

// Rounding can leave a variance just below zero, which would make the root NaN.
Double_t TKaTrack::GetError(Int_t i) const { return std::sqrt(std::max(0.0, GetCovariance(i, i))); }

Int_t TKaTrack::GetNHits() const
{
   Int_t n = 0;
   // An entry of -1 means no cluster on that plane.
   for (Int_t k = 0; k < fNPlanes; ++k) n += fCluster[k] >= 0;
   return n;
}

Double_t TKaTrack::GetVariance(Double_t a, Double_t b, Double_t z) const
{
   // Derivatives of a x(z) + b y(z) by x0, tx, y0 and ty; the loops form h C h.
   const Double_t h[4] = {a, a * z, b, b * z};
   Double_t v = 0;
   for (Int_t i = 0; i < 4; ++i)
      for (Int_t j = 0; j < 4; ++j) v += h[i] * fCov[Tri(i, j)] * h[j];
   return v;
}

void TKaTrack::SetFit(const Double_t *par, const Double_t *cov, Double_t chi2, Int_t ndf)
{
   std::copy(par, par + 4, fPar);
   // Expects the ten values in the order of Tri: 00, 10, 11, 20 and so on.
   std::copy(cov, cov + 10, fCov);
   fChi2 = chi2;
   fNdf = ndf;
}

void TKaTrack::SetNPlanes(Int_t n)
{
   fNPlanes = std::clamp(n, 0, Int_t(kMaxPlanes));
   std::fill(fCluster, fCluster + kMaxPlanes, -1);
}

void TKaTrack::Print(Option_t *) const
{
   std::printf("track x0 %.4f tx %.6f y0 %.4f ty %.6f chi2/ndf %.2f/%d hits %d\n", fPar[kX0], fPar[kTx], fPar[kY0],
               fPar[kTy], fChi2, fNdf, GetNHits());
}

void TKaTrack::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      b.ReadVersion();
      TObject::Streamer(b);
      for (Double_t &p : fPar) b >> p;
      for (Double_t &c : fCov) b >> c;
      Int_t n = 0;
      b >> fChi2 >> fNdf >> n;
      // Resets the clusters, so it must precede their reading. The full array is stored whatever
      // the plane count.
      SetNPlanes(n);
      for (Int_t k = 0; k < kMaxPlanes; ++k) b >> fCluster[k];
   } else {
      b.WriteVersion(TKaTrack::Class());
      TObject::Streamer(b);
      for (Double_t p : fPar) b << p;
      for (Double_t c : fCov) b << c;
      b << fChi2 << fNdf << fNPlanes;
      for (Int_t k = 0; k < kMaxPlanes; ++k) b << fCluster[k];
   }
}

void TKaTrack::ShowMembers(TMemberInspector &insp, char *parent)
{
   TClass *cl = TKaTrack::Class();
   insp.Inspect(cl, parent, "fPar[4]", fPar);
   insp.Inspect(cl, parent, "fCov[10]", fCov);
   insp.Inspect(cl, parent, "fChi2", &fChi2);
   insp.Inspect(cl, parent, "fNdf", &fNdf);
   insp.Inspect(cl, parent, "fNPlanes", &fNPlanes);
   insp.Inspect(cl, parent, "fCluster[32]", fCluster);
   TObject::ShowMembers(insp, parent);
}
