#ifndef ROOT_TAxis
#define ROOT_TAxis

#include "TArrayD.h"

#include <algorithm>
#include "TAttAxis.h"
#include "TNamed.h"

// The binning of one coordinate of a histogram: bin 0 is the underflow, 1..nbins the bins (low
// edge included, upper edge excluded), nbins+1 the overflow. Equal bins are given by the limits
// alone, variable bins by their nbins+1 edges.
class TAxis : public TNamed, public TAttAxis {
protected:
   Int_t    fNbins;       // Number of bins
   Double_t fXmin;        // low edge of first bin
   Double_t fXmax;        // upper edge of last bin
   TArrayD  fXbins;       // Bin edges array in X
   Int_t    fFirst;       // first bin to display
   Int_t    fLast;        // last bin to display
   UShort_t fBits2;       // second bit status word
   Bool_t   fTimeDisplay; // on/off displaying time values instead of numerics
   TString  fTimeFormat;  // Date&time format, ex: 09/12/99 12:34:00
   TObject *fParent;      //!Object owning this axis
   TObject *fLabels;      // List of labels
   TObject *fModLabs;     // List of modified labels

public:
   enum EStatusBits { kCenterTitle = BIT(12), kAxisRange = BIT(11), kCenterLabels = BIT(14), kRotateTitle = BIT(15) };

   TAxis();
   TAxis(Int_t nbins, Double_t xmin, Double_t xmax);
   TAxis(Int_t nbins, const Double_t *xbins);
   TAxis(const TAxis &axis);
   TAxis &operator=(const TAxis &axis);
   virtual ~TAxis();

   virtual void     CenterTitle(Bool_t center = kTRUE) { SetBit(kCenterTitle, center); }
   virtual void     Copy(TObject &axis) const;
   // The bin of x (0 below the axis, nbins+1 at or above its upper edge or for NaN).
   virtual Int_t    FindBin(Double_t x) const { return FindFixBin(x); }
   Int_t            FindFixBin(Double_t x) const;
   // FindFixBin of x within the limits of an axis with bin edges.
   Int_t            FindVariableBin(Double_t x) const;
   virtual Double_t GetBinCenter(Int_t bin) const;
   virtual Double_t GetBinLowEdge(Int_t bin) const;
   virtual Double_t GetBinUpEdge(Int_t bin) const;
   virtual Double_t GetBinWidth(Int_t bin) const;
   virtual void     GetLowEdge(Double_t *edge) const;
   Int_t            GetFirst() const;
   Int_t            GetLast() const;
   Int_t            GetNbins() const { return fNbins; }
   TObject         *GetParent() const { return fParent; }
   Bool_t           GetCenterTitle() const { return TestBit(kCenterTitle); }
   Double_t         GetXmin() const { return fXmin; }
   Double_t         GetXmax() const { return fXmax; }
   const TArrayD   *GetXbins() const { return &fXbins; }
   Bool_t           IsVariableBinSize() const { return fXbins.fN != 0; }
   // Whether both axes have the same bins (number, limits and edges).
   Bool_t           HasSameBinning(const TAxis &other) const;
   virtual void     Set(Int_t nbins, Double_t xmin, Double_t xmax);
   virtual void     Set(Int_t nbins, const Double_t *xbins);
   virtual void     Set(Int_t nbins, const Float_t *xbins);
   virtual void     SetLimits(Double_t xmin, Double_t xmax);
   void             SetParent(TObject *obj) { fParent = obj; }
   // Shows bins first..last; first > last (or 0, 0) shows them all.
   virtual void     SetRange(Int_t first = 0, Int_t last = 0);
   virtual void     SetRangeUser(Double_t ufirst, Double_t ulast);
   // Whether the members read are consistent: bins, finite limits, sorted edges.
   Bool_t           CheckConsistency(const char *where) const;

   ClassDef(TAxis, 10) // Axis class
};

inline Int_t TAxis::FindFixBin(Double_t x) const
{
   const Int_t nbins = fNbins;
   const Double_t xmin = fXmin, xmax = fXmax;
   // Written so that NaN fails both comparisons with the limits and lands in the overflow.
   if (x < xmin) return 0;
   if (!(x < xmax)) return nbins + 1;
   if (fXbins.fN) return FindVariableBin(x);
   const Int_t bin = 1 + int(nbins * (x - xmin) / (xmax - xmin));
   // x at or above the lower edge gives at least bin 1; rounding cannot take it past the last.
   return bin > nbins ? nbins : bin;
}

inline Int_t TAxis::FindVariableBin(Double_t x) const
{
   // The first edge above x (std::upper_bound written out: a call would keep a loop of fills
   // from holding the histogram's sums in registers).
   const Double_t *edges = fXbins.fArray;
   Int_t first = 0, count = fNbins + 1;
   while (count > 0) {
      Int_t half = count / 2;
      if (x < edges[first + half]) {
         count = half;
      } else {
         first += half + 1;
         count -= half + 1;
      }
   }
   return first > fNbins ? fNbins : first;
}

#endif
