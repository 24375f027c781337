/*
 * Averages y in bins of x. Each cell keeps sums instead of a mean: w*y in fArray, w*y*y in fSumw2,
 * w in fBinEntries and, once Sumw2 has been called, w*w in fBinSumw2. Fill adds to these sums, and
 * GetBinContent and GetBinError work out mean and error from them on request, so code that reads
 * fArray directly gets a sum. The first three arrays must have fNcells elements, while fBinSumw2
 * may be empty, which means that the weights count as 1.
 */
#include "TProfile.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TError.h"
#include "TMemberInspector.h"

#include <cmath>

ClassImp(TProfile)

TProfile::TProfile() : fErrorMode(kERRORMEAN), fYmin(0), fYmax(0), fTsumwy(0), fTsumwy2(0)
{
   BuildOptions(0, 0, "");
}

TProfile::TProfile(const char *name, const char *title, Int_t nbins, Double_t xlow, Double_t xup, Option_t *option)
   : TH1D(name, title, nbins, xlow, xup), fErrorMode(kERRORMEAN), fYmin(0), fYmax(0), fTsumwy(0), fTsumwy2(0)
{
   // Equal limits switch off the y cut of Fill.
   BuildOptions(0, 0, option);
}

TProfile::TProfile(const char *name, const char *title, Int_t nbins, Double_t xlow, Double_t xup, Double_t ylow,
                   Double_t yup, Option_t *option)
   : TH1D(name, title, nbins, xlow, xup), fErrorMode(kERRORMEAN), fYmin(0), fYmax(0), fTsumwy(0), fTsumwy2(0)
{
   BuildOptions(ylow, yup, option);
}

TProfile::TProfile(const char *name, const char *title, Int_t nbins, const Double_t *xbins, Option_t *option)
   : TH1D(name, title, nbins, xbins), fErrorMode(kERRORMEAN), fYmin(0), fYmax(0), fTsumwy(0), fTsumwy2(0)
{
   BuildOptions(0, 0, option);
}

TProfile::TProfile(const char *name, const char *title, Int_t nbins, const Float_t *xbins, Option_t *option)
   : TH1D(name, title, nbins, xbins), fErrorMode(kERRORMEAN), fYmin(0), fYmax(0), fTsumwy(0), fTsumwy2(0)
{
   BuildOptions(0, 0, option);
}

TProfile::TProfile(const TProfile &profile) : TH1D(), fErrorMode(kERRORMEAN), fYmin(0), fYmax(0), fTsumwy(0), fTsumwy2(0)
{
   profile.Copy(*this);
}

TProfile &TProfile::operator=(const TProfile &profile)
{
   if (this != &profile) profile.Copy(*this);
   return *this;
}

TProfile::~TProfile()
{
}

// Runs after the base constructor because the arrays take their length from fNcells.
void TProfile::BuildOptions(Double_t ymin, Double_t ymax, Option_t *option)
{
   SetErrorOption(option);
   fBinEntries.Set(fNcells);
   // The sum of w*y*y is part of a profile from the start.
   fSumw2.Set(fNcells);
   fYmin = ymin;
   fYmax = ymax;
   if (fgDefaultSumw2) Sumw2();
}

void TProfile::SetErrorOption(Option_t *option)
{
   TString opt(option ? option : "");
   opt.ToLower();
   // The tests run in the order s, i, g and the last match wins, so "sg" gives kERRORSPREADG.
   // Without any of these letters the error of the mean stays.
   fErrorMode = kERRORMEAN;
   if (opt.Contains("s")) fErrorMode = kERRORSPREAD;
   if (opt.Contains("i")) fErrorMode = kERRORSPREADI;
   if (opt.Contains("g")) fErrorMode = kERRORSPREADG;
}

Option_t *TProfile::GetErrorOption() const
{
   switch (fErrorMode) {
   case kERRORSPREAD: return "s";
   case kERRORSPREADI: return "i";
   case kERRORSPREADG: return "g";
   default: return "";
   }
}

void TProfile::Sumw2(Bool_t flag)
{
   if (!flag) {
      fBinSumw2.Set(0);
      return;
   }
   if (fBinSumw2.fN == fNcells) {
      if (!fgDefaultSumw2) Warning("Sumw2", "Sum of squares of profile bin weights structure already created");
      return;
   }
   fBinSumw2.Set(fNcells);
   // Until now every weight was 1: the sum of squares equals the sum.
   for (Int_t bin = 0; bin < fNcells && bin < fBinEntries.fN; bin++) fBinSumw2.fArray[bin] = fBinEntries.fArray[bin];
}

Int_t TProfile::Fill(Double_t)
{
   Error("Fill", "Invalid signature - do nothing");
   return -1;
}

Int_t TProfile::Fill(Double_t x, Double_t y)
{
   return Fill(x, y, 1.0);
}

Int_t TProfile::Fill(Double_t x, Double_t y, Double_t w)
{
   // The cut applies only if the limits differ. A NaN makes both comparisons false, so it needs
   // its own test. Rejected values do not count as entries.
   if (fYmin != fYmax && (y < fYmin || y > fYmax || std::isnan(y))) return -1;
   fEntries++;
   Int_t bin = fXaxis.FindFixBin(x);
   fArray[bin] += w * y;
   fSumw2.fArray[bin] += w * y * y;
   // Has to come before fBinEntries grows, since Sumw2 takes all earlier weights as 1. After two
   // unit fills of a bin, one with w = 0.5 starts the squares at 2 and brings them to 2.25, while
   // the sum of weights becomes 2.5.
   if (!fBinSumw2.fN && w != 1.0 && !TestBit(kIsNotW)) Sumw2();
   if (fBinSumw2.fN) fBinSumw2.fArray[bin] += w * w;
   fBinEntries.fArray[bin] += w;
   // The underflow or overflow cell has been filled by now; -1 here says that the fill is left out
   // of the statistics.
   if ((bin == 0 || bin > fXaxis.GetNbins()) && !GetStatOverflowsBehaviour()) return -1;
   fTsumw += w;
   fTsumw2 += w * w;
   fTsumwx += w * x;
   fTsumwx2 += w * x * x;
   fTsumwy += w * y;
   fTsumwy2 += w * y * y;
   return bin;
}

Double_t TProfile::RetrieveBinContent(Int_t bin) const
{
   Double_t entries = bin < fBinEntries.fN ? fBinEntries.fArray[bin] : 0;
   // Values 2 and 4 with weight 1 are kept as the sums 6 and 2 and give the mean 3. A bin without
   // weight reads as 0.
   return entries != 0 ? fArray[bin] / entries : 0;
}

Double_t TProfile::GetBinContent(Int_t bin) const
{
   if (fNcells <= 0) return 0;
   bin = std::max(0, std::min(bin, fNcells - 1));
   return RetrieveBinContent(bin);
}

Double_t TProfile::GetBinEntries(Int_t bin) const
{
   if (bin < 0 || bin >= fBinEntries.fN) return 0;
   return fBinEntries.fArray[bin];
}

Double_t TProfile::GetBinEffectiveEntries(Int_t bin) const
{
   if (bin < 0 || bin >= fBinEntries.fN) return 0;
   Double_t sumw = fBinEntries.fArray[bin];
   if (!fBinSumw2.fN) return sumw;
   Double_t sumw2 = fBinSumw2.fArray[bin];
   // Weights 1 and 3 count as 16 / 10 = 1.6 entries; equal weights give the plain number of fills.
   return sumw2 > 0 ? sumw * sumw / sumw2 : 0;
}

// fSumw2 holds w*y*y here and not the squared error of the bin, so the error has to be worked out
// from the sums.
Double_t TProfile::GetBinErrorSqUnchecked(Int_t bin) const
{
   Double_t e = GetBinError(bin);
   return e * e;
}

Double_t TProfile::GetBinError(Int_t bin) const
{
   if (fNcells <= 0) return 0;
   bin = std::max(0, std::min(bin, fNcells - 1));
   Double_t sum = fBinEntries.fArray[bin];
   if (sum == 0) return 0;
   Double_t neff = GetBinEffectiveEntries(bin);
   Double_t mean = fArray[bin] / sum;
   // For y = 2 and 4 this is 20 / 2 - 9 = 1, so the default error is 1 / sqrt(2) = 0.707. fabs
   // catches a difference that rounding made slightly negative, which sqrt would turn into NaN.
   Double_t spread2 = std::fabs(fSumw2.fArray[bin] / sum - mean * mean);
   Double_t spread = std::sqrt(spread2);
   switch (fErrorMode) {
   case kERRORSPREAD: return spread;
   case kERRORSPREADI:
      if (spread > 0) return neff > 0 ? spread / std::sqrt(neff) : 0;
      // Without spread the error is that of a uniform distribution of width 1, reduced by the
      // number of entries: three entries give 1 / sqrt(36) = 0.167.
      return neff > 0 ? 1. / std::sqrt(12 * neff) : 0;
   case kERRORSPREADG: return 1. / std::sqrt(std::fabs(sum));
   default: return neff > 0 ? spread / std::sqrt(neff) : 0;
   }
}

void TProfile::SetBinEntries(Int_t bin, Double_t w)
{
   if (bin >= 0 && bin < fBinEntries.fN) fBinEntries.fArray[bin] = w;
}

void TProfile::GetStats(Double_t *stats) const
{
   if ((fTsumw == 0 && fEntries > 0) || fXaxis.TestBit(TAxis::kAxisRange)) {
      for (Int_t i = 0; i < 6; i++) stats[i] = 0;
      for (Int_t bin = fXaxis.GetFirst(); bin <= fXaxis.GetLast(); bin++) {
         Double_t w = fBinEntries.fArray[bin];
         Double_t w2 = fBinSumw2.fN ? fBinSumw2.fArray[bin] : w;
         Double_t x = fXaxis.GetBinCenter(bin);
         stats[0] += w;
         stats[1] += w2;
         stats[2] += w * x;
         stats[3] += w * x * x;
         stats[4] += fArray[bin];
         stats[5] += fSumw2.fArray[bin];
      }
   } else {
      stats[0] = fTsumw;
      stats[1] = fTsumw2;
      stats[2] = fTsumwx;
      stats[3] = fTsumwx2;
      stats[4] = fTsumwy;
      stats[5] = fTsumwy2;
   }
}

void TProfile::PutStats(Double_t *stats)
{
   TH1::PutStats(stats);
   fTsumwy = stats[4];
   fTsumwy2 = stats[5];
}

void TProfile::Add(const TH1 *h1, Double_t c1)
{
   const TProfile *p = dynamic_cast<const TProfile *>(h1);
   if (!p) {
      Error("Add", "Attempt to add a non-profile object");
      return;
   }
   if (!CheckCompatible(p, "Add")) return;
   if (!fBinSumw2.fN && p->fBinSumw2.fN) Sumw2();
   Double_t s1[kNstat] = {0}, s2[kNstat] = {0};
   // Read before the cells change, as GetStats may rebuild the sums from them.
   GetStats(s1);
   p->GetStats(s2);
   Double_t ac1 = std::fabs(c1);
   for (Int_t bin = 0; bin < fNcells; bin++) {
      fArray[bin] += c1 * p->fArray[bin];
      fSumw2.fArray[bin] += c1 * p->fSumw2.fArray[bin];
      // Weights are added with the absolute factor, so they grow even for a negative c1; the
      // squares below take its square.
      fBinEntries.fArray[bin] += ac1 * p->fBinEntries.fArray[bin];
      if (fBinSumw2.fN)
         fBinSumw2.fArray[bin] += ac1 * ac1 * (p->fBinSumw2.fN ? p->fBinSumw2.fArray[bin] : p->fBinEntries.fArray[bin]);
   }
   for (Int_t i = 0; i < 6; i++) s1[i] += (i == 1 ? ac1 * ac1 : (i < 4 ? ac1 : c1)) * s2[i];
   PutStats(s1);
   fEntries += ac1 * p->fEntries;
}

void TProfile::Add(const TH1 *h1, const TH1 *h2, Double_t c1, Double_t c2)
{
   // Reset would wipe an operand that is this profile before it could be read.
   if (h1 == this || h2 == this) {
      Error("Add", "cannot add a profile into itself");
      return;
   }
   Reset();
   Add(h1, c1);
   Add(h2, c2);
}

void TProfile::Copy(TObject &obj) const
{
   TH1D::Copy(obj);
   TProfile *p = dynamic_cast<TProfile *>(&obj);
   if (!p) return;
   p->fBinEntries = fBinEntries;
   p->fBinSumw2 = fBinSumw2;
   p->fErrorMode = fErrorMode;
   p->fYmin = fYmin;
   p->fYmax = fYmax;
   p->fTsumwy = fTsumwy;
   p->fTsumwy2 = fTsumwy2;
}

void TProfile::Divide(const TH1 *)
{
   Error("Divide", "dividing a profile is not supported: divide its ProjectionX()");
}

void TProfile::Divide(const TH1 *, const TH1 *, Double_t, Double_t, Option_t *)
{
   Error("Divide", "dividing profiles is not supported: divide their ProjectionX()");
}

TH1D *TProfile::ProjectionX(const char *name, Option_t *) const
{
   TString pname = name ? name : "_px";
   if (pname == "_px") pname = TString(GetName()) + "_px";
   TH1D *h = fXaxis.IsVariableBinSize()
                ? new TH1D(pname.Data(), GetTitle(), fXaxis.GetNbins(), fXaxis.GetXbins()->GetArray())
                : new TH1D(pname.Data(), GetTitle(), fXaxis.GetNbins(), fXaxis.GetXmin(), fXaxis.GetXmax());
   h->GetXaxis()->SetTitle(fXaxis.GetTitle());
   h->GetYaxis()->SetTitle(fYaxis.GetTitle());
   h->Sumw2();
   for (Int_t bin = 0; bin < fNcells; bin++) {
      // The mean and its error are frozen as plain bin values; the sums behind them are not
      // carried over.
      h->SetBinContent(bin, GetBinContent(bin));
      h->SetBinError(bin, GetBinError(bin));
   }
   // Rebuilds the sums from the bins and may change the entry count, so SetEntries has to follow.
   h->ResetStats();
   h->SetEntries(fEntries);
   return h;
}

void TProfile::Reset(Option_t *option)
{
   TH1D::Reset(option);
   fBinEntries.Reset();
   fBinSumw2.Reset();
   TString opt(option ? option : "");
   opt.ToUpper();
   // The entries and their squares are zeroed for every option; ICE without S spares only the
   // running sums.
   if (opt.Contains("ICE") && !opt.Contains("S")) return;
   fTsumwy = fTsumwy2 = 0;
}

// Scales y and leaves the weights alone, hence c1 for sums of y and its square for sums of y*y.
// With c1 = 2 a bin with the sums 6, 20 and 2 becomes 12, 80 and 2: its mean goes from 3 to 6, its
// spread from 1 to 2.
void TProfile::Scale(Double_t c1, Option_t *)
{
   for (Int_t bin = 0; bin < fNcells; bin++) {
      fArray[bin] *= c1;
      fSumw2.fArray[bin] *= c1 * c1;
   }
   fTsumwy *= c1;
   fTsumwy2 *= c1 * c1;
   if (fMaximum != -1111) fMaximum *= c1;
   if (fMinimum != -1111) fMinimum *= c1;
}

void TProfile::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      Version_t v = b.ReadVersion(&start, &count, TProfile::Class());
      if (v != 7) {
         Error("Streamer", "cannot read version %d of class TProfile", v);
         b.CheckRead(-1);
         return;
      }
      TH1D::Streamer(b);
      if (!b.CheckRead(0)) return;
      fBinEntries.Streamer(b);
      Int_t errorMode = 0;
      b >> errorMode >> fYmin >> fYmax >> fTsumwy >> fTsumwy2;
      // The stored number is checked before the cast, and one outside the enumeration falls back
      // to the error of the mean.
      fErrorMode = errorMode >= kERRORMEAN && errorMode <= kERRORSPREADG ? (EErrorType)errorMode : kERRORMEAN;
      fBinSumw2.Streamer(b);
      if (!b.CheckRead(0)) {
         fBinEntries.Set(0);
         fBinSumw2.Set(0);
         return;
      }
      b.CheckByteCount(start, count, TProfile::Class());
      // Fill, GetBinError and Add index these arrays by cell number and rely on their full length.
      // Only fBinSumw2 may be empty.
      if (fBinEntries.fN != fNcells || fSumw2.fN != fNcells || (fBinSumw2.fN != 0 && fBinSumw2.fN != fNcells)) {
         Error("Streamer", "profile %s has %d cells but %d bin entries, %d sums of squares and %d sums of squared weights",
               GetName(), fNcells, fBinEntries.fN, fSumw2.fN, fBinSumw2.fN);
         fBinEntries.Set(0);
         fBinSumw2.Set(0);
         b.CheckRead(-1);
      }
   } else {
      UInt_t cntpos = b.WriteVersion(TProfile::Class(), kTRUE);
      TH1D::Streamer(b);
      fBinEntries.Streamer(b);
      // Same order as in the reading branch; the mode goes out as an Int_t because it is read back
      // into one.
      b << (Int_t)fErrorMode << fYmin << fYmax << fTsumwy << fTsumwy2;
      fBinSumw2.Streamer(b);
      b.SetByteCount(cntpos, kTRUE);
   }
}

void TProfile::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TProfile::Class(), parent, "fBinEntries", &fBinEntries);
   insp.Inspect(TProfile::Class(), parent, "fErrorMode", &fErrorMode);
   insp.Inspect(TProfile::Class(), parent, "fYmin", &fYmin);
   insp.Inspect(TProfile::Class(), parent, "fYmax", &fYmax);
   insp.Inspect(TProfile::Class(), parent, "fTsumwy", &fTsumwy);
   insp.Inspect(TProfile::Class(), parent, "fTsumwy2", &fTsumwy2);
   insp.Inspect(TProfile::Class(), parent, "fBinSumw2", &fBinSumw2);
   TH1D::ShowMembers(insp, parent);
}
