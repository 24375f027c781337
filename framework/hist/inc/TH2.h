/*
 * Adds a second axis to the TH1 base and defines the two histogram classes with float and double
 * cells. A leaf class' Fill passes FillOne2 or FillWeighted2 a lambda that adds to its own array;
 * the template finds the bin on each axis, combines them into one global bin, and updates the
 * cell, the squares of weights if kept, and the running sums. The y sums and the xy sum extend
 * those of TH1 and take part in the same fills, so means and correlations describe one set of
 * points.
 */
#ifndef ROOT_TH2
#define ROOT_TH2

#include "TH1.h"

class TH1D;

// A histogram of two variables. Global bin = binx + (nx+2)*biny.
class TH2 : public TH1 {
protected:
   Double_t     fScalefactor; // Scale factor
   // These must change together with fTsumw and the x sums: a fill that skips one has to skip them
   // all, or the moments would be divided by a weight that does not belong to them.
   THRunningSum fTsumwy;      // Total Sum of weight*Y
   THRunningSum fTsumwy2;     // Total Sum of weight*Y*Y
   THRunningSum fTsumwxy;     // Total Sum of weight*X*Y

   TH2();
   TH2(const char *name, const char *title, Int_t nbinsx, Double_t xlow, Double_t xup, Int_t nbinsy, Double_t ylow,
       Double_t yup);
   TH2(const char *name, const char *title, Int_t nbinsx, const Double_t *xbins, Int_t nbinsy, Double_t ylow,
       Double_t yup);
   TH2(const char *name, const char *title, Int_t nbinsx, Double_t xlow, Double_t xup, Int_t nbinsy,
       const Double_t *ybins);
   TH2(const char *name, const char *title, Int_t nbinsx, const Double_t *xbins, Int_t nbinsy, const Double_t *ybins);
   TH2(const char *name, const char *title, Int_t nbinsx, const Float_t *xbins, Int_t nbinsy, const Float_t *ybins);

   // The y axis (edges ybins, else equal bins on [ylow, yup]) and the cells of both.
   void SetYBins(Int_t nbinsy, const Double_t *ybins, Double_t ylow, Double_t yup);

   template <class AddOne>
   __attribute__((always_inline)) Int_t FillOne2(Double_t x, Double_t y, AddOne addOne);
   template <class AddWeight>
   Int_t FillWeighted2(Double_t x, Double_t y, Double_t w, AddWeight addWeight);

public:
   virtual ~TH2();

   virtual void     Copy(TObject &hnew) const;
   // Not for two-dimensional histograms: reported, nothing filled.
   virtual Int_t    Fill(Double_t x);
   // Has the signature of TH1::Fill(x, w) and so overrides it: through a TH1 pointer, the second
   // number is a y coordinate here, not a weight.
   virtual Int_t    Fill(Double_t x, Double_t y);
   virtual Int_t    Fill(Double_t x, Double_t y, Double_t w);
   using TH1::GetBinContent;
   using TH1::GetBinError;
   // The array needs room for seven values, the four of TH1 and the three added here; kNstat
   // elements are enough.
   virtual void     GetStats(Double_t *stats) const;
   virtual Double_t Integral(Option_t *option = "") const;
   // Hides the TH1 overload taking two x bins, which stays reachable through a TH1.
   virtual Double_t Integral(Int_t binx1, Int_t binx2, Int_t biny1, Int_t biny2, Option_t *option = "") const;
   virtual Double_t IntegralAndError(Int_t binx1, Int_t binx2, Int_t biny1, Int_t biny2, Double_t &err,
                                     Option_t *option = "") const;
   // The x (y) distribution summed over the y (x) bins firstbin..lastbin (all by default).
   TH1D            *ProjectionX(const char *name = "_px", Int_t firstybin = 0, Int_t lastybin = -1,
                                Option_t *option = "") const;
   TH1D            *ProjectionY(const char *name = "_py", Int_t firstxbin = 0, Int_t lastxbin = -1,
                                Option_t *option = "") const;
   virtual void     PutStats(Double_t *stats);
   virtual void     Reset(Option_t *option = "");
   virtual void     SetBins(Int_t nx, Double_t xmin, Double_t xmax, Int_t ny, Double_t ymin, Double_t ymax);

   ClassDef(TH2, 5) // 2-Dim histogram base class
};

class TH2F : public THStorage<TH2, TArrayF, Float_t> {
public:
   TH2F();
   TH2F(const char *name, const char *title, Int_t nbinsx, Double_t xlow, Double_t xup, Int_t nbinsy, Double_t ylow,
        Double_t yup);
   TH2F(const char *name, const char *title, Int_t nbinsx, const Double_t *xbins, Int_t nbinsy, Double_t ylow,
        Double_t yup);
   TH2F(const char *name, const char *title, Int_t nbinsx, Double_t xlow, Double_t xup, Int_t nbinsy,
        const Double_t *ybins);
   TH2F(const char *name, const char *title, Int_t nbinsx, const Double_t *xbins, Int_t nbinsy, const Double_t *ybins);
   TH2F(const char *name, const char *title, Int_t nbinsx, const Float_t *xbins, Int_t nbinsy, const Float_t *ybins);
   // TH1 deletes its copy operations, so the compiler could not generate these and each leaf class
   // declares its own.
   TH2F(const TH2F &h);
   TH2F &operator=(const TH2F &h);
   virtual ~TH2F();
   using TH2::Fill;
   __attribute__((always_inline)) virtual Int_t Fill(Double_t x, Double_t y) final
   {
      // A float cell stops growing at 16777216, where adding 1 rounds back to the same value; the
      // entries and sums are doubles and go on counting.
      return FillOne2(x, y, [this](Int_t bin) { ++fArray[bin]; });
   }
   virtual Int_t Fill(Double_t x, Double_t y, Double_t w) final
   {
      // AddToCell forms the sum in double and rounds it once, on storing it as a float.
      return FillWeighted2(x, y, w, [this](Int_t bin, Double_t weight) { AddToCell(bin, weight); });
   }

   ClassDef(TH2F, 4) // 2-Dim histograms (one float per channel)
};

class TH2D : public THStorage<TH2, TArrayD, Double_t> {
public:
   TH2D();
   TH2D(const char *name, const char *title, Int_t nbinsx, Double_t xlow, Double_t xup, Int_t nbinsy, Double_t ylow,
        Double_t yup);
   TH2D(const char *name, const char *title, Int_t nbinsx, const Double_t *xbins, Int_t nbinsy, Double_t ylow,
        Double_t yup);
   TH2D(const char *name, const char *title, Int_t nbinsx, Double_t xlow, Double_t xup, Int_t nbinsy,
        const Double_t *ybins);
   TH2D(const char *name, const char *title, Int_t nbinsx, const Double_t *xbins, Int_t nbinsy, const Double_t *ybins);
   TH2D(const char *name, const char *title, Int_t nbinsx, const Float_t *xbins, Int_t nbinsy, const Float_t *ybins);
   TH2D(const TH2D &h);
   TH2D &operator=(const TH2D &h);
   virtual ~TH2D();
   using TH2::Fill;
   __attribute__((always_inline)) virtual Int_t Fill(Double_t x, Double_t y) final
   {
      return FillOne2(x, y, [this](Int_t bin) { ++fArray[bin]; });
   }
   virtual Int_t Fill(Double_t x, Double_t y, Double_t w) final
   {
      return FillWeighted2(x, y, w, [this](Int_t bin, Double_t weight) { AddToCell(bin, weight); });
   }

   ClassDef(TH2D, 4) // 2-Dim histograms (one double per channel)
};

// Fills with weight 1. The cell and the entries change even when the point lies outside the axes;
// the return value is then -1, unless overflows count in the statistics.
template <class AddOne>
inline Int_t TH2::FillOne2(Double_t x, Double_t y, AddOne addOne)
{
   fEntries++;
   Int_t binx = fXaxis.FindFixBin(x), biny = fYaxis.FindFixBin(y);
   // A row holds nx+2 cells because binx runs from 0 (underflow) to nx+1 (overflow). With 10 x
   // bins, binx 3 and biny 2 give 3 + 12*2 = 27.
   Int_t bin = binx + (fXaxis.GetNbins() + 2) * biny;
   addOne(bin);
   // With weight 1 the square is 1 too, so the cell's content still serves as its sum of squares
   // and the array need not be started here.
   if (fSumw2.fN) ++fSumw2.fArray[bin];
   // As TH1::FillOne: -0.0 added by a fill that does not count, no branch.
   const Bool_t counted = Counts(binx, fXaxis.GetNbins()) && Counts(biny, fYaxis.GetNbins());
   // Both axes must count: an x in the underflow keeps a valid y out of the sums too. Selecting
   // the value, rather than multiplying by 0, also keeps an infinite or NaN coordinate from
   // turning the sums into NaN.
   const Double_t one = counted ? 1.0 : -0.0, sumx = counted ? x : -0.0, sumx2 = counted ? x * x : -0.0,
                  sumy = counted ? y : -0.0, sumy2 = counted ? y * y : -0.0, sumxy = counted ? x * y : -0.0;
   fTsumw += one;
   fTsumw2 += one;
   fTsumwx += sumx;
   fTsumwx2 += sumx2;
   fTsumwy += sumy;
   fTsumwy2 += sumy2;
   fTsumwxy += sumxy;
   return counted ? bin : -1;
}

template <class AddWeight>
inline Int_t TH2::FillWeighted2(Double_t x, Double_t y, Double_t w, AddWeight addWeight)
{
   fEntries++;
   Int_t binx = fXaxis.FindFixBin(x), biny = fYaxis.FindFixBin(y);
   Int_t bin = binx + (fXaxis.GetNbins() + 2) * biny;
   // Has to come before addWeight, since Sumw2 starts from the current contents. A cell holding 5
   // unit fills starts at 5 and becomes 9 with a weight of 2; started afterwards, it would already
   // include the new weight.
   if (!fSumw2.fN && w != 1.0 && !TestBit(kIsNotW)) Sumw2();
   if (fSumw2.fN) fSumw2.fArray[bin] += w * w;
   addWeight(bin, w);
   // The cell, its squares and the entries are already updated here; -1 tells that the sums were
   // left alone, not that the fill was refused.
   if (!(Counts(binx, fXaxis.GetNbins()) && Counts(biny, fYaxis.GetNbins()))) return -1;
   fTsumw += w;
   fTsumw2 += w * w;
   fTsumwx += w * x;
   fTsumwx2 += w * x * x;
   fTsumwy += w * y;
   fTsumwy2 += w * y * y;
   // For x = 3, y = 4 and w = 2 the sums grow by 2 (w), 4 (w²), 6 (wx), 18 (wx²), 8 (wy), 32 (wy²)
   // and 24 (wxy).
   fTsumwxy += w * x * y;
   return bin;
}

#endif
