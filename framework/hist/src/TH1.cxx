/*
 * Keeps binned contents with their errors and statistics, and fills, combines, integrates, copies,
 * draws and streams them. GetBin maps axis bins, under- and overflow included, to one linear index
 * into the array that GetStorage returns. When fSumw2 has a size it holds a squared error per
 * cell; otherwise errors follow from the contents. Mean and deviation come from four running sums,
 * and a zero fTsumw with a positive fEntries tells GetStats to rebuild them from the bins. The
 * concrete constructors set the axes first and then call Build, which sizes the array and may
 * enter the current directory.
 */
#include "TH1.h"
#include "TF1.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TDirectory.h"
#include "TError.h"
#include "TList.h"
#include "TMemberInspector.h"
#include "TVirtualHistPainter.h"
#include "TVirtualPad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

ClassImp(TH1)
ClassImp(TH1F)
ClassImp(TH1D)
ClassImp(TH1I)

Bool_t TH1::fgAddDirectory = kTRUE;
Bool_t TH1::fgStatOverflows = kFALSE;
// When set, Build gives a new histogram its squared errors at once, and a later Sumw2 call does
// not warn that they exist.
Bool_t TH1::fgDefaultSumw2 = kFALSE;

// Leaves the histogram without cells; the other constructors set fNcells from the axis. The value
// -1111 in fMaximum and fMinimum means that no limit is fixed, and GetMaximum and GetMinimum test
// for it before they scan the bins.
TH1::TH1()
   : TAttLine(602, 1, 1), TAttFill(0, 1001), TAttMarker(1, 1, 1), fNcells(0), fBarOffset(0), fBarWidth(1000),
     fEntries(0), fTsumw(0), fTsumw2(0), fTsumwx(0), fTsumwx2(0), fMaximum(-1111), fMinimum(-1111),
     fNormFactor(0), fFunctions(new TList), fBufferSize(0), fBuffer(nullptr), fDirectory(nullptr), fDimension(1),
     fBinStatErrOpt(kNormal), fStatOverflows(kNeutral), fPainter(nullptr)
{
   fXaxis.SetName("xaxis");
   fYaxis.SetName("yaxis");
   fZaxis.SetName("zaxis");
   // The axes point back at their histogram, so Copy has to repeat these calls after it assigns
   // the axes.
   fXaxis.SetParent(this);
   fYaxis.SetParent(this);
   fZaxis.SetParent(this);
}

TH1::TH1(const char *name, const char *title, Int_t nbins, Double_t xlow, Double_t xup) : TH1()
{
   fXaxis.Set(CheckedBins(name, nbins), xlow, xup);
   SetTitle(title);
   // Cell 0 is the underflow and cell nbins + 1 the overflow, so 10 bins need 12 cells.
   fNcells = fXaxis.GetNbins() + 2;
}

TH1::TH1(const char *name, const char *title, Int_t nbins, const Double_t *xbins) : TH1()
{
   Int_t n = CheckedBins(name, nbins);
   // The edges are used only when the bin count was accepted as given, because xbins must hold
   // nbins + 1 values. A null array or a corrected count gives equal bins on [0, 1] instead.
   if (xbins && n == nbins)
      fXaxis.Set(n, xbins);
   else
      fXaxis.Set(n, 0., 1.);
   SetTitle(title);
   fNcells = fXaxis.GetNbins() + 2;
}

// The vector from EdgesOf is a temporary that lives until the delegated constructor returns, so
// the pointer stays valid while the axis is being set.
TH1::TH1(const char *name, const char *title, Int_t nbins, const Float_t *xbins)
   : TH1(name, title, nbins, EdgesOf(nbins, xbins).data())
{
}

// Stores the name as a side effect, and the constructors that call it set the name nowhere else. A
// count of zero or less becomes 1.
Int_t TH1::CheckedBins(const char *name, Int_t nbins)
{
   fName = name ? name : "";
   if (nbins > 0) return nbins;
   Warning("TH1", "nbins is <=0 - set to nbins = 1");
   return 1;
}

std::vector<Double_t> TH1::EdgesOf(Int_t nbins, const Float_t *edges)
{
   if (nbins <= 0 || !edges) return {};
   // There is one edge more than there are bins: 3 bins read 4 values.
   return std::vector<Double_t>(edges, edges + nbins + 1);
}

TH1::~TH1()
{
   // The directory and the pad have to forget this histogram before its members go, or they would
   // hold the address of a dead object.
   if (fDirectory) {
      fDirectory->Remove(this);
      fDirectory = nullptr;
   }
   if (gPad) gPad->RecursiveRemove(this);
   delete fPainter;
   DeleteFitFunction(this);
   // Delete frees the objects in the list, and the list itself is freed after that.
   if (fFunctions) fFunctions->Delete();
   delete fFunctions;
   delete[] fBuffer;
}

// Second half of construction, called from the constructor body of the concrete class when the
// axes and fNcells are already set. The array gets its size before the histogram becomes visible
// in a directory.
void TH1::Build()
{
   GetStorage()->Set(fNcells);
   if (fgDefaultSumw2) Sumw2();
   if (fgAddDirectory && gDirectory) {
      if (TObject *old = gDirectory->FindObject(GetName()))
         if (old != this)
            Warning("Build", "Replacing existing TH1: %s (Potential memory leak).", GetName());
      gDirectory->Append(this, kTRUE);
      fDirectory = gDirectory;
   }
}

// One switch for all histograms. Build, Copy and DirectoryAutoAdd consult it, and DrawCopy turns
// it off for the length of one Clone.
void TH1::AddDirectory(Bool_t add)
{
   fgAddDirectory = add;
}

Bool_t TH1::AddDirectoryStatus()
{
   return fgAddDirectory;
}

void TH1::SetDefaultSumw2(Bool_t sumw2)
{
   fgDefaultSumw2 = sumw2;
}

void TH1::StatOverflows(Bool_t flag)
{
   fgStatOverflows = flag;
}

// Leaves the old directory before it joins the new one, so the histogram is not listed in both. A
// null dir just detaches it.
void TH1::SetDirectory(TDirectory *dir)
{
   if (fDirectory == dir) return;
   if (fDirectory) fDirectory->Remove(this);
   fDirectory = dir;
   if (fDirectory) fDirectory->Append(this);
}

void TH1::DirectoryAutoAdd(TDirectory *dir)
{
   if (fgAddDirectory && dir) SetDirectory(dir);
}

void TH1::SetName(const char *name)
{
   // The directory finds its objects by name: re-enter it under the new one.
   TDirectory *dir = fDirectory;
   if (dir) dir->Remove(this);
   fName = name ? name : "";
   if (dir) dir->Append(this);
}

void TH1::SetNameTitle(const char *name, const char *title)
{
   SetName(name);
   SetTitle(title);
}

// Splits a title of the form "title;x;y;z". For "Energy;E [GeV];Events" the title is "Energy", the
// x axis gets "E [GeV]", the y axis gets "Events" and the z axis keeps what it had. Text after a
// fourth semicolon is dropped.
void TH1::SetTitle(const char *title)
{
   TString text(title ? title : "");
   TAxis *axes[] = {&fXaxis, &fYaxis, &fZaxis};
   Ssiz_t semi = text.First(';');
   // First gives a negative position when there is no semicolon, and then no axis title is
   // touched.
   if (semi < 0) {
      fTitle = text;
      return;
   }
   fTitle = text(0, semi);
   for (TAxis *axis : axes) {
      if (semi < 0) break;
      TString rest = text(semi + 1, text.Length() - semi - 1);
      Ssiz_t next = rest.First(';');
      axis->SetTitle(next < 0 ? rest.Data() : TString(rest(0, next)).Data());
      text = rest;
      // The position refers to the shortened text, so text and semi have to advance together. A
      // negative value ends the loop on the next round.
      semi = next;
   }
}

// FillOne and FillWeighted take the content update as a callback: they supply the bin, and for
// weighted entries also the weight to add.
Int_t TH1::Fill(Double_t x)
{
   return FillOne(x, [this](Int_t bin) { AddBinContent(bin); });
}

Int_t TH1::Fill(Double_t x, Double_t w)
{
   return FillWeighted(x, w, [this](Int_t bin, Double_t weight) { AddBinContent(bin, weight); });
}

Int_t TH1::FindBin(Double_t x, Double_t y, Double_t z)
{
   return FindFixBin(x, y, z);
}

// Coordinates beyond fDimension are ignored, so a one-dimensional histogram looks at x alone.
Int_t TH1::FindFixBin(Double_t x, Double_t y, Double_t z) const
{
   Int_t binx = fXaxis.FindFixBin(x);
   if (fDimension < 2) return binx;
   Int_t biny = fYaxis.FindFixBin(y);
   if (fDimension < 3) return GetBin(binx, biny);
   return GetBin(binx, biny, fZaxis.FindFixBin(z));
}

// Computes the linear index with x running fastest, after clamping each axis bin to its under- and
// overflow. With 10 x bins and 5 y bins, bin (3, 2) is 3 + 12 * 2 = 27; in three dimensions with z
// bin 1 it is 3 + 12 * (2 + 7 * 1) = 111.
Int_t TH1::GetBin(Int_t binx, Int_t biny, Int_t binz) const
{
   Int_t ofx = fXaxis.GetNbins() + 1;
   binx = std::max(0, std::min(binx, ofx));
   if (fDimension == 1) return binx;
   Int_t ofy = fYaxis.GetNbins() + 1;
   biny = std::max(0, std::min(biny, ofy));
   if (fDimension == 2) return binx + (fXaxis.GetNbins() + 2) * biny;
   Int_t ofz = fZaxis.GetNbins() + 1;
   binz = std::max(0, std::min(binz, ofz));
   return binx + (fXaxis.GetNbins() + 2) * (biny + (fYaxis.GetNbins() + 2) * binz);
}

// Inverse of GetBin. For 111 with 10 x bins and 5 y bins, x is 111 % 12 = 3, the remaining 108 /
// 12 = 9 gives y = 9 % 7 = 2, and z is (9 - 2) / 7 = 1. Indices of unused axes and of a negative
// cell come back as 0.
void TH1::GetBinXYZ(Int_t binglobal, Int_t &binx, Int_t &biny, Int_t &binz) const
{
   Int_t nx = fXaxis.GetNbins() + 2, ny = fYaxis.GetNbins() + 2;
   binx = biny = binz = 0;
   if (binglobal < 0) return;
   binx = binglobal % nx;
   if (fDimension < 2) return;
   biny = ((binglobal - binx) / nx) % ny;
   if (fDimension < 3) return;
   binz = ((binglobal - binx) / nx - biny) / ny;
}

Double_t TH1::GetBinContent(Int_t bin) const
{
   if (fNcells <= 0) return 0;
   // Reads clamp a bad index, so -5 gives the underflow and a large index the last cell.
   // SetBinContent and SetBinError ignore such an index instead.
   bin = std::max(0, std::min(bin, fNcells - 1));
   return RetrieveBinContent(bin);
}

// The bin must lie between 0 and fNcells - 1. Without stored squares the squared error equals the
// absolute content, so a content of 25 has an error of 5.
Double_t TH1::GetBinErrorSqUnchecked(Int_t bin) const
{
   return fSumw2.fN ? fSumw2.fArray[bin] : std::fabs(RetrieveBinContent(bin));
}

Double_t TH1::GetBinError(Int_t bin) const
{
   if (fNcells <= 0) return 0;
   bin = std::max(0, std::min(bin, fNcells - 1));
   // Stored squares win over the Poisson options, which matter only while fSumw2 is empty.
   if (fSumw2.fN || fBinStatErrOpt == kNormal) return std::sqrt(GetBinErrorSqUnchecked(bin));
   // Poisson errors: the mean of the upper and lower 68% intervals is taken as a symmetric error.
   Double_t n = RetrieveBinContent(bin);
   if (n <= 0) return fBinStatErrOpt == kPoisson2 ? 1.8410216450092636 : 0;
   return std::sqrt(n + 0.25);
}

void TH1::SetBinContent(Int_t bin, Double_t content)
{
   fEntries++;
   // The running sums no longer match the bins. Zeroing fTsumw while fEntries is positive makes
   // GetStats compute them anew.
   fTsumw = 0;
   if (bin < 0 || bin >= fNcells) return;
   UpdateBinContent(bin, content);
}

void TH1::SetBinError(Int_t bin, Double_t error)
{
   if (bin < 0 || bin >= fNcells) return;
   // Creating the array seeds it from the contents, so the other cells keep their normal errors
   // when one error is set by hand.
   if (!fSumw2.fN) Sumw2();
   fSumw2.fArray[bin] = error * error;
}

void TH1::SetBins(Int_t nx, Double_t xmin, Double_t xmax)
{
   if (fDimension != 1) {
      Error("SetBins", "Operation only valid for 1-d histograms");
      return;
   }
   fXaxis.Set(nx, xmin, xmax);
   fNcells = fXaxis.GetNbins() + 2;
   // Going through size 0 drops the old contents; a plain resize would carry them over into the
   // new binning.
   GetStorage()->Set(0);
   GetStorage()->Set(fNcells);
   if (fSumw2.fN) {
      fSumw2.Set(0);
      fSumw2.Set(fNcells);
   }
   Double_t zero[kNstat] = {0};
   // Sums and entries are cleared together, so GetStats returns these zeros and does not scan the
   // bins.
   PutStats(zero);
   fEntries = 0;
}

// Starts keeping squared errors, or drops them when flag is false. Callers that are about to
// change contents must call it first, because the array is seeded from the contents as they stand.
void TH1::Sumw2(Bool_t flag)
{
   if (!flag) {
      fSumw2.Set(0);
      return;
   }
   if (fSumw2.fN == fNcells) {
      if (!fgDefaultSumw2) Warning("Sumw2", "Sum of squares of weights structure already created");
      return;
   }
   fSumw2.Set(fNcells);
   // Existing contents count as unweighted entries, whose squared error is the content itself. An
   // empty histogram keeps the zeros.
   if (fEntries > 0 || fTsumw != 0)
      for (Int_t bin = 0; bin < fNcells; bin++) fSumw2.fArray[bin] = std::fabs(RetrieveBinContent(bin));
}

// Fills only the first four values: the sums of w, w squared, w * x and w * x * x. Callers here
// zero the others beforehand. Sums rebuilt from the bins use bin centres, so they are coarser than
// sums kept from the exact x values.
void TH1::GetStats(Double_t *stats) const
{
   if ((fTsumw == 0 && fEntries > 0) || fXaxis.TestBit(TAxis::kAxisRange)) {
      for (Int_t i = 0; i < 4; i++) stats[i] = 0;
      Int_t first = fXaxis.GetFirst(), last = fXaxis.GetLast();
      // An axis range says which bins count, so under- and overflow can join only when no range is
      // set.
      if (GetStatOverflowsBehaviour() && !fXaxis.TestBit(TAxis::kAxisRange)) {
         if (first == 1) first = 0;
         if (last == fXaxis.GetNbins()) last++;
      }
      for (Int_t bin = first; bin <= last; bin++) {
         Double_t x = fXaxis.GetBinCenter(bin);
         Double_t w = RetrieveBinContent(bin);
         stats[0] += w;
         stats[1] += GetBinErrorSqUnchecked(bin);
         stats[2] += w * x;
         stats[3] += w * x * x;
      }
   } else {
      stats[0] = fTsumw;
      stats[1] = fTsumw2;
      stats[2] = fTsumwx;
      stats[3] = fTsumwx2;
   }
}

void TH1::PutStats(Double_t *stats)
{
   fTsumw = stats[0];
   fTsumw2 = stats[1];
   fTsumwx = stats[2];
   fTsumwx2 = stats[3];
}

// Rebuilds the sums and the entry count from the contents. The former count is lost, so callers
// that want to keep it save it and put it back afterwards.
void TH1::ResetStats()
{
   Double_t stats[kNstat] = {0};
   fTsumw = 0;
   fEntries = 1; // so that GetStats computes from the bins
   GetStats(stats);
   PutStats(stats);
   fEntries = std::fabs(fTsumw);
   // With stored squares the count becomes the number of unweighted entries that would have the
   // same relative precision.
   if (fSumw2.fN && fTsumw2 > 0) fEntries = GetEffectiveEntries();
}

// Two entries of weight 2 give 4 * 4 / 8 = 2. Without a sum of squares the absolute sum of weights
// is returned.
Double_t TH1::GetEffectiveEntries() const
{
   Double_t s[kNstat] = {0};
   GetStats(s);
   if (s[1] == 0) return std::fabs(s[0]);
   return s[0] * s[0] / s[1];
}

Double_t TH1::GetMean(Int_t axis) const
{
   // Axis 2 is let through for one-dimensional histograms too, where its sums are still the
   // initial zeros and the result is 0.
   if (axis < 1 || axis > 3 || (axis > fDimension && axis != 2)) return 0;
   Double_t stats[kNstat] = {0};
   GetStats(stats);
   if (stats[0] == 0) return 0;
   // The pairs of first and second moments start at index 2 for x, 4 for y and 7 for z.
   Int_t k = axis == 1 ? 2 : axis == 2 ? 4 : 7;
   return stats[k] / stats[0];
}

Double_t TH1::GetStdDev(Int_t axis) const
{
   if (axis < 1 || axis > 3 || (axis > fDimension && axis != 2)) return 0;
   Double_t stats[kNstat] = {0};
   GetStats(stats);
   if (stats[0] == 0) return 0;
   Int_t k = axis == 1 ? 2 : axis == 2 ? 4 : 7;
   Double_t mean = stats[k] / stats[0];
   // Mean of the squares minus square of the mean. Weights 1 and 3 at x = 1 and 3 give 28 / 4 -
   // 2.5 * 2.5 = 0.75, so the deviation is about 0.866. Rounding can push the difference below
   // zero, which then counts as no spread.
   Double_t variance = stats[k + 1] / stats[0] - mean * mean;
   return variance > 0 ? std::sqrt(variance) : 0;
}

// Uses the effective entries, so weights are allowed for. A deviation of 2 with 100 effective
// entries gives an error of 0.2.
Double_t TH1::GetMeanError(Int_t axis) const
{
   Double_t neff = GetEffectiveEntries();
   return neff > 0 ? GetStdDev(axis) / std::sqrt(neff) : 0;
}

Double_t TH1::GetStdDevError(Int_t axis) const
{
   Double_t neff = GetEffectiveEntries();
   // The factor 2 is the large-sample result for a Gaussian: a deviation of 2 with 100 effective
   // entries gives about 0.141.
   return neff > 0 ? GetStdDev(axis) / std::sqrt(2 * neff) : 0;
}

// Leaves out under- and overflow and ignores any axis range, unlike Integral without limits.
Double_t TH1::GetSumOfWeights() const
{
   return DoIntegral(1, fXaxis.GetNbins(), 1, fYaxis.GetNbins(), 1, fZaxis.GetNbins(), nullptr, "");
}

// Sums an inclusive block of bins. Limits are clamped to the under- and overflow cells, and a
// block whose first bin lies after its last sums to 0. The squared errors are added up only when
// error is not null.
Double_t TH1::DoIntegral(Int_t binx1, Int_t binx2, Int_t biny1, Int_t biny2, Int_t binz1, Int_t binz2,
                         Double_t *error, Option_t *option) const
{
   TString opt(option ? option : "");
   opt.ToLower();
   Bool_t width = opt.Contains("width");
   Int_t nx = fXaxis.GetNbins() + 1, ny = fYaxis.GetNbins() + 1, nz = fZaxis.GetNbins() + 1;
   binx1 = std::max(binx1, 0);
   binx2 = std::min(binx2, nx);
   if (fDimension > 1) {
      biny1 = std::max(biny1, 0);
      biny2 = std::min(biny2, ny);
   } else {
      // Makes the y loop run exactly once in one dimension. Integral passes 0 and -1 here, which
      // would otherwise leave the loop empty.
      biny1 = biny2 = 0;
   }
   if (fDimension > 2) {
      binz1 = std::max(binz1, 0);
      binz2 = std::min(binz2, nz);
   } else {
      binz1 = binz2 = 0;
   }
   Double_t sum = 0, err2 = 0;
   for (Int_t binz = binz1; binz <= binz2; binz++) {
      Double_t wz = fDimension > 2 && width ? fZaxis.GetBinWidth(binz) : 1;
      for (Int_t biny = biny1; biny <= biny2; biny++) {
         Double_t wy = fDimension > 1 && width ? fYaxis.GetBinWidth(biny) : 1;
         for (Int_t binx = binx1; binx <= binx2; binx++) {
            Double_t wx = width ? fXaxis.GetBinWidth(binx) : 1;
            Int_t bin = GetBin(binx, biny, binz);
            // The squared error takes this factor twice. A content of 10 with squared error 10 in
            // a bin of width 0.5 adds 5 to the sum and 2.5 to err2.
            Double_t v = wx * wy * wz;
            sum += RetrieveBinContent(bin) * v;
            if (error) err2 += GetBinErrorSqUnchecked(bin) * v * v;
         }
      }
   }
   if (error) *error = std::sqrt(err2);
   return sum;
}

Double_t TH1::Integral(Option_t *option) const
{
   // Follows the range set on the x axis, so zooming the axis changes the result.
   return Integral(fXaxis.GetFirst(), fXaxis.GetLast(), option);
}

Double_t TH1::Integral(Int_t binx1, Int_t binx2, Option_t *option) const
{
   return DoIntegral(binx1, binx2, 0, -1, 0, -1, nullptr, option);
}

Double_t TH1::IntegralAndError(Int_t binx1, Int_t binx2, Double_t &error, Option_t *option) const
{
   return DoIntegral(binx1, binx2, 0, -1, 0, -1, &error, option);
}

Double_t TH1::GetMaximum(Double_t maxval) const
{
   // A fixed maximum is returned as it is, and maxval then has no effect.
   if (fMaximum != -1111) return fMaximum;
   Double_t maximum = -std::numeric_limits<Double_t>::max();
   Int_t xfirst = fXaxis.GetFirst(), xlast = fXaxis.GetLast();
   Int_t yfirst = fDimension > 1 ? fYaxis.GetFirst() : 0, ylast = fDimension > 1 ? fYaxis.GetLast() : 0;
   Int_t zfirst = fDimension > 2 ? fZaxis.GetFirst() : 0, zlast = fDimension > 2 ? fZaxis.GetLast() : 0;
   for (Int_t binz = zfirst; binz <= zlast; binz++)
      for (Int_t biny = yfirst; biny <= ylast; biny++)
         for (Int_t binx = xfirst; binx <= xlast; binx++) {
            Double_t value = RetrieveBinContent(GetBin(binx, biny, binz));
            // The bound is exclusive, so passing in the last result finds the next lower content.
            // If no content qualifies, the most negative double is returned.
            if (value > maximum && value < maxval) maximum = value;
         }
   return maximum;
}

// Mirror image of GetMaximum with an exclusive lower bound: a minval of 0 finds the smallest
// positive content in the axis ranges, unless a minimum is fixed.
Double_t TH1::GetMinimum(Double_t minval) const
{
   if (fMinimum != -1111) return fMinimum;
   Double_t minimum = std::numeric_limits<Double_t>::max();
   Int_t xfirst = fXaxis.GetFirst(), xlast = fXaxis.GetLast();
   Int_t yfirst = fDimension > 1 ? fYaxis.GetFirst() : 0, ylast = fDimension > 1 ? fYaxis.GetLast() : 0;
   Int_t zfirst = fDimension > 2 ? fZaxis.GetFirst() : 0, zlast = fDimension > 2 ? fZaxis.GetLast() : 0;
   for (Int_t binz = zfirst; binz <= zlast; binz++)
      for (Int_t biny = yfirst; biny <= ylast; biny++)
         for (Int_t binx = xfirst; binx <= xlast; binx++) {
            Double_t value = RetrieveBinContent(GetBin(binx, biny, binz));
            if (value < minimum && value > minval) minimum = value;
         }
   return minimum;
}

// Returns the linear index of the highest bin in the axis ranges. A fixed fMaximum does not
// influence it.
Int_t TH1::GetMaximumBin() const
{
   Int_t best = -1;
   Double_t maximum = -std::numeric_limits<Double_t>::max();
   Int_t xfirst = fXaxis.GetFirst(), xlast = fXaxis.GetLast();
   Int_t yfirst = fDimension > 1 ? fYaxis.GetFirst() : 0, ylast = fDimension > 1 ? fYaxis.GetLast() : 0;
   Int_t zfirst = fDimension > 2 ? fZaxis.GetFirst() : 0, zlast = fDimension > 2 ? fZaxis.GetLast() : 0;
   for (Int_t binz = zfirst; binz <= zlast; binz++)
      for (Int_t biny = yfirst; biny <= ylast; biny++)
         for (Int_t binx = xfirst; binx <= xlast; binx++) {
            Int_t bin = GetBin(binx, biny, binz);
            Double_t value = RetrieveBinContent(bin);
            // The test on best accepts the first bin whatever it holds, and the strict comparison
            // keeps the first of several equal bins.
            if (best < 0 || value > maximum) {
               maximum = value;
               best = bin;
            }
         }
   // An empty scan gives 0, which is also the index of the underflow cell.
   return best < 0 ? 0 : best;
}

Int_t TH1::GetMinimumBin() const
{
   Int_t best = -1;
   Double_t minimum = std::numeric_limits<Double_t>::max();
   Int_t xfirst = fXaxis.GetFirst(), xlast = fXaxis.GetLast();
   Int_t yfirst = fDimension > 1 ? fYaxis.GetFirst() : 0, ylast = fDimension > 1 ? fYaxis.GetLast() : 0;
   Int_t zfirst = fDimension > 2 ? fZaxis.GetFirst() : 0, zlast = fDimension > 2 ? fZaxis.GetLast() : 0;
   for (Int_t binz = zfirst; binz <= zlast; binz++)
      for (Int_t biny = yfirst; biny <= ylast; biny++)
         for (Int_t binx = xfirst; binx <= xlast; binx++) {
            Int_t bin = GetBin(binx, biny, binz);
            Double_t value = RetrieveBinContent(bin);
            // As in GetMaximumBin, the first of several equal bins wins.
            if (best < 0 || value < minimum) {
               minimum = value;
               best = bin;
            }
         }
   return best < 0 ? 0 : best;
}

// Gate for the arithmetic below, which uses one cell index for both histograms. A failure is
// reported under the caller's name, and the caller returns without changing anything.
Bool_t TH1::CheckCompatible(const TH1 *h, const char *where) const
{
   if (!h) {
      Error(where, "Attempt to operate on a non-existing histogram");
      return kFALSE;
   }
   if (h->fDimension != fDimension || h->fNcells != fNcells) {
      Error(where, "Attempt to operate on histograms with different number of bins: %d and %d", fNcells, h->fNcells);
      return kFALSE;
   }
   const TAxis *mine[] = {&fXaxis, &fYaxis, &fZaxis};
   const TAxis *theirs[] = {&h->fXaxis, &h->fYaxis, &h->fZaxis};
   // Equal cell counts are not enough: 4 by 6 bins and 6 by 4 bins both make 6 * 8 = 48 cells.
   for (Int_t i = 0; i < fDimension; i++) {
      if (!mine[i]->HasSameBinning(*theirs[i])) {
         Error(where, "Attempt to operate on histograms with different axis limits or bin edges");
         return kFALSE;
      }
   }
   return kTRUE;
}

void TH1::Add(const TH1 *h1, Double_t c1)
{
   if (!CheckCompatible(h1, "Add")) return;
   // Has to come before the loop, since Sumw2 seeds from the contents. Two unweighted histograms
   // added with a factor of 1 need no array, because the sum is still unweighted.
   if (!fSumw2.fN && (h1->fSumw2.fN || c1 != 1)) Sumw2();
   // Statistics add up for non-negative coefficients; a subtraction recomputes them from the bins.
   Bool_t resetStats = c1 < 0;
   Double_t s1[kNstat] = {0}, s2[kNstat] = {0};
   Double_t entries = std::fabs(GetEntries() + c1 * h1->GetEntries());
   // The sums are fetched before the loop because GetStats may have to read the bins, which the
   // loop changes.
   if (!resetStats) {
      GetStats(s1);
      h1->GetStats(s2);
   }
   for (Int_t bin = 0; bin < fNcells; bin++) {
      UpdateBinContent(bin, RetrieveBinContent(bin) + c1 * h1->RetrieveBinContent(bin));
      // Variances add with the square of the coefficient, so subtracting also increases the error.
      if (fSumw2.fN) fSumw2.fArray[bin] += c1 * c1 * h1->GetBinErrorSqUnchecked(bin);
   }
   if (resetStats) {
      ResetStats();
      return;
   }
   // Index 1 holds squared weights and therefore takes the squared coefficient.
   for (Int_t i = 0; i < kNstat; i++) s1[i] += (i == 1 ? c1 * c1 : c1) * s2[i];
   PutStats(s1);
   SetEntries(entries);
}

void TH1::Add(const TH1 *h1, const TH1 *h2, Double_t c1, Double_t c2)
{
   if (!CheckCompatible(h1, "Add") || !CheckCompatible(h2, "Add")) return;
   // When an operand is this histogram, Reset would wipe it before it is read. It is scaled in
   // place instead, and the other operand is added to it.
   if (h1 == this) {
      Double_t c = c1;
      if (h2 == this) {
         Scale(c1 + c2);
         return;
      }
      Scale(c);
      Add(h2, c2);
      return;
   }
   if (h2 == this) {
      Scale(c2);
      Add(h1, c1);
      return;
   }
   Reset();
   Add(h1, c1);
   Add(h2, c2);
   // Sets the count from the operands, because an Add with a negative coefficient leaves a count
   // derived from the bins.
   SetEntries(std::fabs(c1 * h1->GetEntries() + c2 * h2->GetEntries()));
}

// Multiplies the contents by c1, and with "width" also divides them by the bin size to give a
// density. "nosw2" keeps the method from creating the squared errors.
void TH1::Scale(Double_t c1, Option_t *option)
{
   TString opt(option ? option : "");
   opt.ToLower();
   if (!opt.Contains("nosw2") && !fSumw2.fN) Sumw2();
   Bool_t width = opt.Contains("width");
   for (Int_t bin = 0; bin < fNcells; bin++) {
      Double_t factor = c1;
      if (width) {
         Int_t binx, biny, binz;
         GetBinXYZ(bin, binx, biny, binz);
         Double_t w = fXaxis.GetBinWidth(binx);
         if (fDimension > 1) w *= fYaxis.GetBinWidth(biny);
         if (fDimension > 2) w *= fZaxis.GetBinWidth(binz);
         // A content of 10 in a bin of width 0.5 becomes 20 for c1 = 1. A cell of zero width is
         // set to 0 to avoid the division.
         factor = w != 0 ? c1 / w : 0;
      }
      UpdateBinContent(bin, factor * RetrieveBinContent(bin));
      if (fSumw2.fN) fSumw2.fArray[bin] *= factor * factor;
   }
   if (width) {
      // The factor differs from bin to bin, so the sums have to be rebuilt. The entry count is
      // saved because ResetStats overwrites it.
      Double_t entries = fEntries;
      ResetStats();
      fEntries = entries;
      return;
   }
   Double_t stats[kNstat] = {0};
   GetStats(stats);
   for (Int_t i = 0; i < kNstat; i++) stats[i] *= (i == 1 ? c1 * c1 : c1);
   PutStats(stats);
   // A fixed limit scales with the contents, while the marker -1111 has to stay untouched.
   if (fMaximum != -1111) fMaximum *= c1;
   if (fMinimum != -1111) fMinimum *= c1;
}

void TH1::Divide(const TH1 *h1)
{
   if (!CheckCompatible(h1, "Divide")) return;
   if (!fSumw2.fN) Sumw2();
   for (Int_t bin = 0; bin < fNcells; bin++) {
      Double_t c0 = RetrieveBinContent(bin), c1 = h1->RetrieveBinContent(bin);
      // Contents and squared errors are read before the cell is overwritten, because the error
      // formula needs the old values.
      Double_t e0 = GetBinErrorSqUnchecked(bin), e1 = h1->GetBinErrorSqUnchecked(bin);
      // Division by an empty cell gives content 0 with error 0, not infinity.
      if (c1 == 0) {
         UpdateBinContent(bin, 0);
         fSumw2.fArray[bin] = 0;
         continue;
      }
      UpdateBinContent(bin, c0 / c1);
      // Propagation for independent errors. For 8 / 4 with squared errors 8 and 4 this is (8 * 16
      // + 4 * 64) / 256 = 1.5.
      fSumw2.fArray[bin] = (e0 * c1 * c1 + e1 * c0 * c0) / (c1 * c1 * c1 * c1);
   }
   Double_t entries = fEntries;
   ResetStats();
   fEntries = entries;
}

void TH1::Divide(const TH1 *h1, const TH1 *h2, Double_t c1, Double_t c2, Option_t *option)
{
   TString opt(option ? option : "");
   opt.ToLower();
   Bool_t binomial = opt.Contains("b");
   if (!CheckCompatible(h1, "Divide") || !CheckCompatible(h2, "Divide")) return;
   if (c2 == 0) {
      Error("Divide", "Coefficient of dividing histogram cannot be zero");
      return;
   }
   // The errors of a ratio are never the square roots of its contents: they are always kept.
   if (!fSumw2.fN) Sumw2();
   // Taken at the start because h1 may be this histogram, whose count ResetStats replaces.
   Double_t entries = h1->GetEntries();
   for (Int_t bin = 0; bin < fNcells; bin++) {
      Double_t b1 = h1->RetrieveBinContent(bin), b2 = h2->RetrieveBinContent(bin);
      if (b2 == 0) {
         UpdateBinContent(bin, 0);
         fSumw2.fArray[bin] = 0;
         continue;
      }
      Double_t w = (c1 * b1) / (c2 * b2);
      // Both squared errors must be read before UpdateBinContent: h1 or h2 may be this histogram,
      // and without stored squares its error depends on the content.
      Double_t e1sq = h1->GetBinErrorSqUnchecked(bin), e2sq = h2->GetBinErrorSqUnchecked(bin);
      UpdateBinContent(bin, w);
      // For 5 out of 10 unweighted entries the value is (0 * 5 + 25 * 10 / 100) / 100 = 0.025,
      // which equals p * (1 - p) / n.
      if (binomial) {
         // Var(b1/b2) for b1 a subset of b2, valid for weighted entries too; 0 when b1 = b2.
         fSumw2.fArray[bin] =
            b1 != b2 ? std::fabs(((1. - 2. * b1 / b2) * e1sq + b1 * b1 * e2sq / (b2 * b2)) / (b2 * b2)) : 0;
      } else {
         Double_t b22 = b2 * b2 * std::fabs(c2);
         fSumw2.fArray[bin] = c1 * c1 * c2 * c2 * (e1sq * b2 * b2 + e2sq * b1 * b1) / (b22 * b22);
      }
   }
   ResetStats();
   SetEntries(entries);
}

// Clears contents and squared errors but keeps the binning. "ICE" without "S" stops there and
// leaves sums, entries and limits alone. "M" also releases the fixed maximum and minimum, provided
// that early return is not taken.
void TH1::Reset(Option_t *option)
{
   TString opt(option ? option : "");
   opt.ToUpper();
   for (Int_t bin = 0; bin < fNcells; bin++) UpdateBinContent(bin, 0);
   fSumw2.Reset();
   if (opt.Contains("ICE") && !opt.Contains("S")) return;
   Double_t zero[kNstat] = {0};
   PutStats(zero);
   fEntries = 0;
   if (opt.Contains("M")) {
      fMaximum = fMinimum = -1111;
   }
}

// Overwrites obj, which must be a TH1, since the cast is unchecked. The target keeps its own
// function list and painter.
void TH1::Copy(TObject &obj) const
{
   TH1 &h = static_cast<TH1 &>(obj);
   // The target leaves its directory while it still has the name it was listed under.
   if (h.fDirectory) {
      h.fDirectory->Remove(&h);
      h.fDirectory = nullptr;
   }
   TNamed::Copy(h);
   TAttLine::Copy(h);
   TAttFill::Copy(h);
   TAttMarker::Copy(h);
   h.fXaxis = fXaxis;
   h.fYaxis = fYaxis;
   h.fZaxis = fZaxis;
   // The assigned axes have to refer to the copy and not to the source.
   h.fXaxis.SetParent(&h);
   h.fYaxis.SetParent(&h);
   h.fZaxis.SetParent(&h);
   h.fNcells = fNcells;
   h.fBarOffset = fBarOffset;
   h.fBarWidth = fBarWidth;
   h.fEntries = fEntries;
   h.fTsumw = fTsumw;
   h.fTsumw2 = fTsumw2;
   h.fTsumwx = fTsumwx;
   h.fTsumwx2 = fTsumwx2;
   h.fMaximum = fMaximum;
   h.fMinimum = fMinimum;
   h.fNormFactor = fNormFactor;
   h.fContour = fContour;
   h.fSumw2 = fSumw2;
   h.fOption = fOption;
   h.fDimension = fDimension;
   h.fBinStatErrOpt = fBinStatErrOpt;
   h.fStatOverflows = fStatOverflows;
   h.SetBit(kNoStats, TestBit(kNoStats));
   TArray *storage = h.GetStorage();
   const TArray *mine = const_cast<TH1 *>(this)->GetStorage();
   storage->Set(mine->GetSize());
   // Values pass through double, so source and target may store different number types.
   for (Int_t i = 0; i < mine->GetSize(); i++) storage->SetAt(mine->GetAt(i), i);
   // The copy enters the current directory, which need not be the one of the source.
   if (fgAddDirectory && gDirectory) {
      gDirectory->Append(&h);
      h.fDirectory = gDirectory;
   }
}

// Builds an empty object of the same concrete class and lets Copy fill it. Returns null if the
// class cannot supply a histogram.
TObject *TH1::Clone(const char *newname) const
{
   TObject *obj = IsA()->New();
   TH1 *h = dynamic_cast<TH1 *>(obj);
   if (!h) {
      delete obj;
      Error("Clone", "cannot make an object of class %s", ClassName());
      return nullptr;
   }
   Copy(*h);
   // Copy may already have entered the clone in a directory under the old name, and SetName
   // corrects that listing.
   if (newname && *newname) h->SetName(newname);
   return h;
}

void TH1::Draw(Option_t *option)
{
   TString opt(option ? option : "");
   opt.ToLower();
   if (gPad && !opt.Contains("same")) {
      // Drawing a histogram already on the pad again must not delete it with the others.
      if (TestBit(kCanDelete)) gPad->RecursiveRemove(this);
      gPad->Clear();
   }
   AppendPad(option);
}

TH1 *TH1::DrawCopy(Option_t *option, const char *name_postfix) const
{
   TString name = GetName();
   if (name_postfix) name += name_postfix;
   Bool_t add = fgAddDirectory;
   // Keeps Copy from entering the clone in the current directory. The switch is global, so it is
   // restored right after Clone.
   fgAddDirectory = kFALSE;
   TH1 *copy = static_cast<TH1 *>(Clone(name.Data()));
   fgAddDirectory = add;
   if (!copy) return nullptr;
   // Lets the pad delete the copy when it is cleared, since the caller is not expected to.
   copy->SetBit(kCanDelete);
   copy->Draw(option);
   return copy;
}

TVirtualHistPainter *TH1::GetPainter(Option_t *)
{
   // Created on first use and kept; the destructor deletes it.
   if (!fPainter) fPainter = TVirtualHistPainter::HistPainter(this);
   return fPainter;
}

void TH1::Paint(Option_t *option)
{
   if (TVirtualHistPainter *painter = GetPainter(option)) painter->Paint(option);
}

void TH1::Print(Option_t *option) const
{
   std::printf("TH1.Print Name  = %s, Entries= %d, Total sum= %g\n", GetName(), (Int_t)fEntries,
               GetSumOfWeights());
   TString opt(option ? option : "");
   opt.ToLower();
   // Each of the three words prints the full list of cells, under- and overflow included.
   if (!opt.Contains("all") && !opt.Contains("range") && !opt.Contains("base")) return;
   for (Int_t bin = 0; bin < fNcells; bin++) {
      Int_t binx, biny, binz;
      GetBinXYZ(bin, binx, biny, binz);
      std::printf(" fSumw[%d]=%g, x=%g, error=%g\n", bin, RetrieveBinContent(bin), fXaxis.GetBinCenter(binx),
                  GetBinError(bin));
   }
}

Int_t TH1::ExpectedCells() const
{
   Long64_t cells = fXaxis.GetNbins() + 2LL;
   if (fDimension > 1) cells *= fYaxis.GetNbins() + 2LL;
   if (fDimension > 2) cells *= fZaxis.GetNbins() + 2LL;
   return cells > kMaxInt ? 0 : (Int_t)cells;
}

// Reads the fields in the order in which WriteMembers puts them, so the two must change together.
// Returns false on the first problem, and Streamer then marks the buffer as failed.
Bool_t TH1::ReadMembers(TBuffer &b)
{
   UInt_t start = 0, count = 0;
   Version_t v = b.ReadVersion(&start, &count, TH1::Class());
   if (v != 8) {
      Error("Streamer", "cannot read histogram version %d", v);
      return kFALSE;
   }
   TNamed::Streamer(b);
   TAttLine::Streamer(b);
   TAttFill::Streamer(b);
   TAttMarker::Streamer(b);
   b >> fNcells;
   fXaxis.Streamer(b);
   fYaxis.Streamer(b);
   fZaxis.Streamer(b);
   if (!b.CheckRead(0)) return kFALSE;
   b >> fBarOffset >> fBarWidth >> fEntries >> fTsumw >> fTsumw2 >> fTsumwx >> fTsumwx2 >> fMaximum >> fMinimum >>
      fNormFactor;
   fContour.Streamer(b);
   fSumw2.Streamer(b);
   fOption.Streamer(b);
   fFunctions->Streamer(b);
   Int_t bufferSize = 0;
   UChar_t hasBuffer = 0;
   b >> bufferSize >> hasBuffer;
   if (hasBuffer) {
      // Entries waiting for automatic binning are not kept: the bins hold what was filled.
      if (bufferSize < 0 || bufferSize > kMaxInt / 8 || !b.CheckRead(8 * bufferSize)) {
         Error("Streamer", "histogram %s has a fill buffer of %d entries past the end of its record", GetName(),
               bufferSize);
         return kFALSE;
      }
      // Skips the waiting entries, 8 bytes each, so that the next read starts at the error
      // options.
      b.SetBufferOffset(b.Length() + 8 * bufferSize);
   }
   fBufferSize = 0;
   Int_t errOpt = 0, statOverflows = 0;
   b >> errOpt >> statOverflows;
   // A stored number outside the enum falls back to the default and is not cast.
   fBinStatErrOpt = errOpt >= kNormal && errOpt <= kPoisson2 ? (EBinErrorOpt)errOpt : kNormal;
   fStatOverflows = statOverflows >= kIgnore && statOverflows <= kNeutral ? (EStatOverflows)statOverflows : kNeutral;
   b.CheckByteCount(start, count, TH1::Class());
   if (!b.CheckRead(0)) return kFALSE;
   const char *where = Form("%s::Streamer", ClassName());
   if (!fXaxis.CheckConsistency(where) || !fYaxis.CheckConsistency(where) || !fZaxis.CheckConsistency(where))
      return kFALSE;
   // The methods above index the array through the axes, so the stored cell count has to agree
   // with them.
   Int_t expected = ExpectedCells();
   if (fNcells != expected || expected == 0) {
      ::Error(where, "histogram %s has %d cells but its axes give %d", GetName(), fNcells, expected);
      return kFALSE;
   }
   // Squares are either absent or one per cell, because GetBinErrorSqUnchecked indexes them
   // without a check.
   if (fSumw2.fN != 0 && fSumw2.fN != fNcells) {
      ::Error(where, "histogram %s has %d cells but %d sums of squares", GetName(), fNcells, fSumw2.fN);
      return kFALSE;
   }
   return kTRUE;
}

// Used after the content array has been read, which ReadMembers does not do. A length other than
// fNcells counts as a failed read.
void TH1::CheckStorageRead(TBuffer &b)
{
   if (b.CheckRead(0) && GetStorage()->GetSize() != fNcells) {
      ::Error(Form("%s::Streamer", ClassName()), "histogram %s has %d cells but an array of %d", GetName(), fNcells,
              GetStorage()->GetSize());
      b.CheckRead(-1);
   }
   if (!b.CheckRead(0)) {
      // What was read is not used: leave a consistent empty histogram to be deleted.
      GetStorage()->Set(fNcells > 0 && fNcells == ExpectedCells() ? fNcells : 0);
      // With no cells, GetBinContent and GetBinError return 0 and do not touch the empty array.
      if (GetStorage()->GetSize() == 0) fNcells = 0;
      if (fSumw2.fN != fNcells) fSumw2.Set(0);
   }
}

void TH1::WriteMembers(TBuffer &b) const
{
   UInt_t cntpos = b.WriteVersion(TH1::Class(), kTRUE);
   // The Streamer methods serve both directions and are not const; here they only write.
   TH1 &self = const_cast<TH1 &>(*this);
   self.TNamed::Streamer(b);
   self.TAttLine::Streamer(b);
   self.TAttFill::Streamer(b);
   self.TAttMarker::Streamer(b);
   b << fNcells;
   self.fXaxis.Streamer(b);
   self.fYaxis.Streamer(b);
   self.fZaxis.Streamer(b);
   b << fBarOffset << fBarWidth << fEntries << fTsumw << fTsumw2 << fTsumwx << fTsumwx2 << fMaximum << fMinimum
     << fNormFactor;
   self.fContour.Streamer(b);
   self.fSumw2.Streamer(b);
   self.fOption.Streamer(b);
   fFunctions->Streamer(b);
   // ReadMembers expects a size and a flag at this place, so both are written even though there is
   // nothing to store.
   b << (Int_t)0 << (UChar_t)0; // no fill buffer
   b << (Int_t)fBinStatErrOpt << (Int_t)fStatOverflows;
   // Fills in the record length at the position reserved by WriteVersion, which ReadMembers checks
   // with CheckByteCount.
   b.SetByteCount(cntpos, kTRUE);
}

void TH1::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      // There is no return value, so CheckRead(-1) passes the failure on through the buffer, where
      // CheckStorageRead looks for it.
      if (!ReadMembers(b)) b.CheckRead(-1);
   } else {
      WriteMembers(b);
   }
}

// Hands the inspector the address of each listed member. For names with a leading asterisk that is
// the address of the pointer itself. The base classes follow at the end.
void TH1::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TH1::Class(), parent, "fNcells", &fNcells);
   insp.Inspect(TH1::Class(), parent, "fXaxis", &fXaxis);
   insp.Inspect(TH1::Class(), parent, "fYaxis", &fYaxis);
   insp.Inspect(TH1::Class(), parent, "fZaxis", &fZaxis);
   insp.Inspect(TH1::Class(), parent, "fBarOffset", &fBarOffset);
   insp.Inspect(TH1::Class(), parent, "fBarWidth", &fBarWidth);
   insp.Inspect(TH1::Class(), parent, "fEntries", &fEntries);
   insp.Inspect(TH1::Class(), parent, "fTsumw", &fTsumw);
   insp.Inspect(TH1::Class(), parent, "fTsumw2", &fTsumw2);
   insp.Inspect(TH1::Class(), parent, "fTsumwx", &fTsumwx);
   insp.Inspect(TH1::Class(), parent, "fTsumwx2", &fTsumwx2);
   insp.Inspect(TH1::Class(), parent, "fMaximum", &fMaximum);
   insp.Inspect(TH1::Class(), parent, "fMinimum", &fMinimum);
   insp.Inspect(TH1::Class(), parent, "fNormFactor", &fNormFactor);
   insp.Inspect(TH1::Class(), parent, "fContour", &fContour);
   insp.Inspect(TH1::Class(), parent, "fSumw2", &fSumw2);
   insp.Inspect(TH1::Class(), parent, "fOption", &fOption);
   insp.Inspect(TH1::Class(), parent, "*fFunctions", &fFunctions);
   insp.Inspect(TH1::Class(), parent, "fBufferSize", &fBufferSize);
   insp.Inspect(TH1::Class(), parent, "*fDirectory", &fDirectory);
   TNamed::ShowMembers(insp, parent);
   TAttLine::ShowMembers(insp, parent);
   TAttFill::ShowMembers(insp, parent);
   TAttMarker::ShowMembers(insp, parent);
}

// The classes of one number per cell: the default histogram has one bin on [0, 1].
#define NORRIK_TH1_LEAF(H)                                                                                  \
   H::H()                                                                                                   \
   {                                                                                                        \
      fNcells = 3;                                                                                          \
      Set(fNcells);                                                                       \
   }                                                                                                        \
   H::H(const char *name, const char *title, Int_t nbins, Double_t xlow, Double_t xup)                      \
      : THStorage(name, title, nbins, xlow, xup)                                                            \
   {                                                                                                        \
      Build();                                                                                              \
   }                                                                                                        \
   H::H(const char *name, const char *title, Int_t nbins, const Float_t *xbins)                             \
      : THStorage(name, title, nbins, xbins)                                                                \
   {                                                                                                        \
      Build();                                                                                              \
   }                                                                                                        \
   H::H(const char *name, const char *title, Int_t nbins, const Double_t *xbins)                            \
      : THStorage(name, title, nbins, xbins)                                                                \
   {                                                                                                        \
      Build();                                                                                              \
   }                                                                                                        \
   H::H(const H &h) : THStorage() { static_cast<const TH1 &>(h).Copy(*this); }                                                        \
   H &H::operator=(const H &h)                                                                              \
   {                                                                                                        \
      if (this != &h) static_cast<const TH1 &>(h).Copy(*this);                                                                        \
      return *this;                                                                                         \
   }                                                                                                        \
   H::~H() {}                                                                                               \
   void H::Streamer(TBuffer &b) { StreamWithStorage(b, H::Class(), 3, [this](TBuffer &buf) { TH1::Streamer(buf); }); } \
   void H::ShowMembers(TMemberInspector &insp, char *parent)                                                \
   {                                                                                                        \
      TH1::ShowMembers(insp, parent);                                                                       \
      insp.Inspect(H::Class(), parent, "*fArray", &fArray);                                                 \
   }

// The generated constructors with bins call Build in their bodies, after the base constructors
// have set the axes. The copy constructor starts from an empty histogram and leaves the rest to
// TH1::Copy, as does assignment, which first rules out assigning to itself.
NORRIK_TH1_LEAF(TH1F)
NORRIK_TH1_LEAF(TH1D)
NORRIK_TH1_LEAF(TH1I)
