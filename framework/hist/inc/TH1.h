#ifndef ROOT_TH1
#define ROOT_TH1

#include "TArrayD.h"
#include "TArrayF.h"
#include "TArrayI.h"
#include "TAttFill.h"
#include "TAttLine.h"
#include "TAttMarker.h"
#include "TAxis.h"
#include "TBuffer.h"
#include "TClass.h"
#include "TNamed.h"

#include <type_traits>
#include <vector>

class TDirectory;
class TF1;
class TList;
class TVirtualHistPainter;

// A running sum of the statistics (entries, sums of weights and moments), read and assigned as
// a Double_t but held as its bits: a fill's stores to arrays of doubles (cells, sums of
// squares) and its reads of the values filled cannot alias it, so that a loop of fills keeps
// it in a register rather than storing and loading it on every fill.
class THRunningSum {
   Long64_t fBits;

   // The bits are read and written as the integer they are (a bit_cast of the member itself
   // is read by clang as a double).
   static Long64_t BitsOf(Double_t value) { return __builtin_bit_cast(Long64_t, value); }

public:
   THRunningSum(Double_t value = 0) : fBits(BitsOf(value)) {}
   operator Double_t() const
   {
      const Long64_t bits = fBits;
      return __builtin_bit_cast(Double_t, bits);
   }
   THRunningSum &operator=(Double_t value)
   {
      fBits = BitsOf(value);
      return *this;
   }
   THRunningSum &operator+=(Double_t value) { return *this = Double_t(*this) + value; }
   THRunningSum &operator-=(Double_t value) { return *this = Double_t(*this) - value; }
   THRunningSum &operator*=(Double_t value) { return *this = Double_t(*this) * value; }
   THRunningSum &operator++() { return *this += 1; }
   Double_t      operator++(int)
   {
      Double_t before = *this;
      *this += 1;
      return before;
   }
};

inline TBuffer &operator>>(TBuffer &b, THRunningSum &sum)
{
   Double_t value = 0;
   b >> value;
   sum = value;
   return b;
}

// A histogram of one variable, the base of all histograms. The bins of all dimensions are
// numbered globally (GetBin), underflow and overflow included; the contents are stored by the
// derived classes, one number per cell. Statistics (entries, sums of w, w², wx, wx²) are kept
// while filling, so that means and widths survive merging and are exact, not from bin centres.
//
// Non-finite fills: the bin search compares against the axis limits, so -inf goes to the
// underflow and +inf and NaN to the overflow; they count as entries but not in the sums used
// for the mean (unless overflows are counted in the statistics). A NaN or infinite weight is
// added to the bin it falls in, as any weight is.
class TH1 : public TNamed, public TAttLine, public TAttFill, public TAttMarker {
public:
   enum EBinErrorOpt { kNormal = 0, kPoisson = 1, kPoisson2 = 2 };
   enum EStatOverflows { kIgnore = 0, kConsider = 1, kNeutral = 2 };
   enum EStatusBits { kNoStats = BIT(9), kUserContour = BIT(10), kLogX = BIT(15), kIsZoomed = BIT(16),
                      kNoTitle = BIT(17), kIsAverage = BIT(18), kIsNotW = BIT(19) };
   enum { kNstat = 13 };

protected:
   Int_t          fNcells;        // number of bins(1D), cells (2D) +U/Overflows
   TAxis          fXaxis;         // X axis descriptor
   TAxis          fYaxis;         // Y axis descriptor
   TAxis          fZaxis;         // Z axis descriptor
   Short_t        fBarOffset;     // (1000*offset) for bar charts or legos
   Short_t        fBarWidth;      // (1000*width) for bar charts or legos
   THRunningSum   fEntries;       // Number of entries
   THRunningSum   fTsumw;         // Total Sum of weights
   THRunningSum   fTsumw2;        // Total Sum of squares of weights
   THRunningSum   fTsumwx;        // Total Sum of weight*X
   THRunningSum   fTsumwx2;       // Total Sum of weight*X*X
   Double_t       fMaximum;       // Maximum value for plotting
   Double_t       fMinimum;       // Minimum value for plotting
   Double_t       fNormFactor;    // Normalization factor
   TArrayD        fContour;       // Array to display contour levels
   TArrayD        fSumw2;         // Array of sum of squares of weights
   TString        fOption;        // histogram options
   TList         *fFunctions;     //->Pointer to list of functions (fits and user)
   Int_t          fBufferSize;    // fBuffer size
   Double_t      *fBuffer;        //[fBufferSize] entry buffer
   TDirectory    *fDirectory;     //!Pointer to directory holding this histogram
   Int_t          fDimension;     //!Histogram dimension (1, 2 or 3 dim)
   EBinErrorOpt   fBinStatErrOpt; // option for bin statistical errors
   EStatOverflows fStatOverflows; // per object flag to use under/overflows in statistics
   TVirtualHistPainter *fPainter; //!pointer to histogram painter

   static Bool_t fgAddDirectory;  //!flag to add histograms to the directory
   static Bool_t fgStatOverflows; //!flag to use under/overflows in statistics
   static Bool_t fgDefaultSumw2;  //!flag to call TH1::Sumw2 automatically at histogram creation time

   TH1();
   TH1(const char *name, const char *title, Int_t nbinsx, Double_t xlow, Double_t xup);
   TH1(const char *name, const char *title, Int_t nbinsx, const Double_t *xbins);
   TH1(const char *name, const char *title, Int_t nbinsx, const Float_t *xbins);
   TH1(const TH1 &) = delete;
   TH1 &operator=(const TH1 &) = delete;

   // Sets the cell count and the storage from the axes, joins the current directory.
   void             Build();
   // Takes the name; the number of bins to use (1, with a warning, for none).
   Int_t            CheckedBins(const char *name, Int_t nbins);
   // Edges given in single precision, in double (none for no bins or no array).
   static std::vector<Double_t> EdgesOf(Int_t nbins, const Float_t *edges);
   // Whether a fill in bin of an axis of nbins bins counts in the sums: not in the underflow or
   // overflow, or those count.
   Bool_t           Counts(Int_t bin, Int_t nbins) const
   {
      return UInt_t(bin - 1) < UInt_t(nbins) || GetStatOverflowsBehaviour();
   }
   // The fill of one point (with weight w) given how to add to a cell.
   template <class AddOne>
   __attribute__((always_inline)) Int_t FillOne(Double_t x, AddOne addOne);
   template <class AddWeight>
   Int_t            FillWeighted(Double_t x, Double_t w, AddWeight addWeight);
   // The stream of a class storing the cells: version, base part (streamBase), array.
   template <class StreamBase>
   void             StreamWithStorage(TBuffer &b, const TClass *cl, Version_t version, StreamBase streamBase);
   virtual Double_t RetrieveBinContent(Int_t bin) const = 0;
   virtual void     UpdateBinContent(Int_t bin, Double_t content) = 0;
   // The storage of the derived class, for reading and checking.
   virtual TArray  *GetStorage() = 0;
   // The array's own stream (the leaf class' Streamer overrides the array's too).
   virtual void     StreamStorage(TBuffer &b) = 0;
   virtual Double_t GetBinErrorSqUnchecked(Int_t bin) const;
   // Whether bins of another histogram line up with these (Add, Divide); reports why not.
   Bool_t           CheckCompatible(const TH1 *h, const char *where) const;
   // Sum of the contents (or of the squared errors) of a block of bins.
   Double_t         DoIntegral(Int_t binx1, Int_t binx2, Int_t biny1, Int_t biny2, Int_t binz1, Int_t binz2,
                               Double_t *error, Option_t *option) const;
   Bool_t           GetStatOverflowsBehaviour() const
   {
      return fStatOverflows == kNeutral ? fgStatOverflows : fStatOverflows == kConsider;
   }
   // The number of cells the axes give for this dimension (0 when they give too many).
   Int_t            ExpectedCells() const;
   // Reads the members of the stream (version 8); kFALSE (reported) when they disagree.
   Bool_t           ReadMembers(TBuffer &b);
   void             WriteMembers(TBuffer &b) const;
   // Checks the storage read after the members; marks the buffer bad when it does not fit.
   void             CheckStorageRead(TBuffer &b);

public:
   virtual ~TH1();

   virtual void     Add(const TH1 *h1, Double_t c1 = 1);
   virtual void     Add(const TH1 *h1, const TH1 *h2, Double_t c1 = 1, Double_t c2 = 1);
   virtual void     AddBinContent(Int_t bin) = 0;
   virtual void     AddBinContent(Int_t bin, Double_t w) = 0;
   static void      AddDirectory(Bool_t add = kTRUE);
   static Bool_t    AddDirectoryStatus();
   virtual TObject *Clone(const char *newname = "") const;
   virtual void     Copy(TObject &hnew) const;
   virtual void     Divide(const TH1 *h1);
   // this = c1*h1 / (c2*h2); option "B": binomial errors (h1 a subset of h2, as for efficiencies).
   virtual void     Divide(const TH1 *h1, const TH1 *h2, Double_t c1 = 1, Double_t c2 = 1, Option_t *option = "");
   // Draws on the current pad (a new canvas if none): without "same" it clears the pad first.
   virtual void     Draw(Option_t *option = "");
   virtual TH1     *DrawCopy(Option_t *option = "", const char *name_postfix = "_copy") const;
   virtual Int_t    Fill(Double_t x);
   virtual Int_t    Fill(Double_t x, Double_t w);
   virtual Int_t    FindBin(Double_t x, Double_t y = 0, Double_t z = 0);
   virtual Int_t    FindFixBin(Double_t x, Double_t y = 0, Double_t z = 0) const;
   virtual Int_t    GetBin(Int_t binx, Int_t biny = 0, Int_t binz = 0) const;
   virtual void     GetBinXYZ(Int_t binglobal, Int_t &binx, Int_t &biny, Int_t &binz) const;
   virtual Double_t GetBinCenter(Int_t bin) const { return fXaxis.GetBinCenter(bin); }
   virtual Double_t GetBinContent(Int_t bin) const;
   virtual Double_t GetBinContent(Int_t binx, Int_t biny) const { return GetBinContent(GetBin(binx, biny)); }
   virtual Double_t GetBinContent(Int_t binx, Int_t biny, Int_t binz) const
   {
      return GetBinContent(GetBin(binx, biny, binz));
   }
   virtual Double_t GetBinError(Int_t bin) const;
   virtual Double_t GetBinError(Int_t binx, Int_t biny) const { return GetBinError(GetBin(binx, biny)); }
   virtual Double_t GetBinError(Int_t binx, Int_t biny, Int_t binz) const
   {
      return GetBinError(GetBin(binx, biny, binz));
   }
   virtual Double_t GetBinLowEdge(Int_t bin) const { return fXaxis.GetBinLowEdge(bin); }
   virtual Double_t GetBinWidth(Int_t bin) const { return fXaxis.GetBinWidth(bin); }
   EBinErrorOpt     GetBinErrorOption() const { return fBinStatErrOpt; }
   const TArrayD   *GetContour() const { return &fContour; }
   Int_t            GetDimension() const { return fDimension; }
   TDirectory      *GetDirectory() const { return fDirectory; }
   virtual Double_t GetEffectiveEntries() const;
   virtual Double_t GetEntries() const { return fEntries; }
   TList           *GetListOfFunctions() const { return fFunctions; }
   virtual Double_t GetMaximum(Double_t maxval = 3.40282e38) const;
   virtual Int_t    GetMaximumBin() const;
   virtual Double_t GetMaximumStored() const { return fMaximum; }
   virtual Double_t GetMean(Int_t axis = 1) const;
   virtual Double_t GetMeanError(Int_t axis = 1) const;
   virtual Double_t GetMinimum(Double_t minval = -3.40282e38) const;
   virtual Int_t    GetMinimumBin() const;
   virtual Double_t GetMinimumStored() const { return fMinimum; }
   virtual Int_t    GetNbinsX() const { return fXaxis.GetNbins(); }
   virtual Int_t    GetNbinsY() const { return fYaxis.GetNbins(); }
   virtual Int_t    GetNbinsZ() const { return fZaxis.GetNbins(); }
   virtual Int_t    GetNcells() const { return fNcells; }
   virtual Double_t GetNormFactor() const { return fNormFactor; }
   Option_t        *GetOption() const { return fOption.Data(); }
   TVirtualHistPainter *GetPainter(Option_t *option = "");
   virtual Double_t GetRMS(Int_t axis = 1) const { return GetStdDev(axis); }
   virtual Double_t GetStdDev(Int_t axis = 1) const;
   virtual Double_t GetStdDevError(Int_t axis = 1) const;
   // stats[0..3] = sum w, w², wx, wx² (TH2 adds wy, wy², wxy); from the bins when the sums are
   // unknown or an x range is set.
   // Fits f to the bins with content (chi-square, errors from the bins), over the axis
   // range shown, or [xmin, xmax] when xmax > xmin, or f's range with "R". "L" maximises
   // the Poisson likelihood of all bins instead (for bins of counts); "Q" prints nothing.
   // f keeps the parameters, their errors, the chi-square and the degrees of freedom.
   // Returns 0 on success.
   virtual Int_t    Fit(TF1 *f, Option_t *option = "", Option_t *goption = "", Double_t xmin = 0, Double_t xmax = 0);
   // Fits a predefined function ("gaus", "landau"), kept by the histogram: GetFunction(formula).
   virtual Int_t    Fit(const char *formula, Option_t *option = "", Option_t *goption = "", Double_t xmin = 0,
                        Double_t xmax = 0);
   // The function of the last fit by formula, if named so.
   TF1             *GetFunction(const char *name) const;
   // Deletes the function of the last fit by formula, as the histogram goes.
   static void      DeleteFitFunction(const TH1 *h);
   virtual void     GetStats(Double_t *stats) const;
   virtual Double_t GetSumOfWeights() const;
   virtual TArrayD *GetSumw2() { return &fSumw2; }
   virtual const TArrayD *GetSumw2() const { return &fSumw2; }
   virtual Int_t    GetSumw2N() const { return fSumw2.fN; }
   TAxis           *GetXaxis() { return &fXaxis; }
   TAxis           *GetYaxis() { return &fYaxis; }
   TAxis           *GetZaxis() { return &fZaxis; }
   const TAxis     *GetXaxis() const { return &fXaxis; }
   const TAxis     *GetYaxis() const { return &fYaxis; }
   const TAxis     *GetZaxis() const { return &fZaxis; }
   // Sum of the bin contents in the x range shown (1..nbins by default); "width" multiplies by widths.
   virtual Double_t Integral(Option_t *option = "") const;
   virtual Double_t Integral(Int_t binx1, Int_t binx2, Option_t *option = "") const;
   virtual Double_t IntegralAndError(Int_t binx1, Int_t binx2, Double_t &err, Option_t *option = "") const;
   virtual void     Paint(Option_t *option = "");
   virtual void     Print(Option_t *option = "") const;
   virtual void     PutStats(Double_t *stats);
   virtual void     Reset(Option_t *option = "");
   // Recomputes the statistics from the bins; the entries become the effective entries.
   virtual void     ResetStats();
   // Multiplies contents by c1 (errors likewise); turns on the sum of squares first.
   // "width" also divides each bin by its width.
   virtual void     Scale(Double_t c1 = 1, Option_t *option = "");
   virtual void     SetBinContent(Int_t bin, Double_t content);
   virtual void     SetBinContent(Int_t binx, Int_t biny, Double_t content) { SetBinContent(GetBin(binx, biny), content); }
   virtual void     SetBinError(Int_t bin, Double_t error);
   virtual void     SetBinError(Int_t binx, Int_t biny, Double_t error) { SetBinError(GetBin(binx, biny), error); }
   virtual void     SetBinErrorOption(EBinErrorOpt type) { fBinStatErrOpt = type; }
   virtual void     SetBins(Int_t nx, Double_t xmin, Double_t xmax);
   virtual void     SetDirectory(TDirectory *dir);
   virtual void     SetEntries(Double_t n) { fEntries = n; }
   virtual void     SetMaximum(Double_t maximum = -1111) { fMaximum = maximum; }
   virtual void     SetMinimum(Double_t minimum = -1111) { fMinimum = minimum; }
   virtual void     SetName(const char *name);
   virtual void     SetNameTitle(const char *name, const char *title);
   virtual void     SetNormFactor(Double_t factor = 1) { fNormFactor = factor; }
   virtual void     SetOption(Option_t *option = " ") { fOption = option; }
   virtual void     SetStats(Bool_t stats = kTRUE) { SetBit(kNoStats, !stats); }
   void             SetStatOverflows(EStatOverflows statover) { fStatOverflows = statover; }
   // "title;x title;y title;z title" sets the axis titles too.
   virtual void     SetTitle(const char *title);
   static void      SetDefaultSumw2(Bool_t sumw2 = kTRUE);
   static void      StatOverflows(Bool_t flag = kTRUE);
   static Bool_t    GetDefaultSumw2() { return fgDefaultSumw2; }
   // Starts keeping the sum of squares of weights per bin, from the current contents.
   virtual void     Sumw2(Bool_t flag = kTRUE);

   // Called when the histogram is read from a file: it joins the directory (unless disabled).
   virtual void     DirectoryAutoAdd(TDirectory *dir);

   ClassDef(TH1, 8) // 1-Dim histogram base class
};

// A weight as a cell of type T holds it: integer cells take the nearest representable count
// (NaN adds nothing), floating cells take it as it is.
template <class T>
inline T CellValue(Double_t w)
{
   if constexpr (std::is_floating_point<T>::value) {
      return (T)w;
   } else {
      if (!(w == w)) return 0;
      if (w >= 2147483647.) return 2147483647;
      if (w <= -2147483648.) return -2147483647 - 1;
      return (T)w;
   }
}

// The cells of a histogram class stored in the array class A of numbers T.
template <class Base, class A, class T>
class THStorage : public Base, public A {
protected:
   using Base::Base;
   THStorage() {}
   virtual Double_t RetrieveBinContent(Int_t bin) const { return (Double_t)A::fArray[bin]; }
   virtual void     UpdateBinContent(Int_t bin, Double_t content) { A::fArray[bin] = CellValue<T>(content); }
   virtual TArray  *GetStorage() { return static_cast<A *>(this); }
   virtual void     StreamStorage(TBuffer &b) { A::Streamer(b); }

public:
   using Base::Fill;
   using Base::Copy;
   using Base::Reset;
   virtual void     AddBinContent(Int_t bin) { A::fArray[bin] += (T)1; }
   virtual void     AddBinContent(Int_t bin, Double_t w) { AddToCell(bin, w); }
   void             AddToCell(Int_t bin, Double_t w) { A::fArray[bin] = CellValue<T>(A::fArray[bin] + w); }
};

class TH1F : public THStorage<TH1, TArrayF, Float_t> {
public:
   TH1F();
   TH1F(const char *name, const char *title, Int_t nbinsx, Double_t xlow, Double_t xup);
   TH1F(const char *name, const char *title, Int_t nbinsx, const Float_t *xbins);
   TH1F(const char *name, const char *title, Int_t nbinsx, const Double_t *xbins);
   TH1F(const TH1F &h);
   TH1F &operator=(const TH1F &h);
   virtual ~TH1F();
   __attribute__((always_inline)) virtual Int_t Fill(Double_t x) final
   {
      return FillOne(x, [this](Int_t bin) { ++fArray[bin]; });
   }
   virtual Int_t Fill(Double_t x, Double_t w) final
   {
      return FillWeighted(x, w, [this](Int_t bin, Double_t weight) { AddToCell(bin, weight); });
   }

   ClassDef(TH1F, 3) // 1-Dim histograms (one float per channel)
};

class TH1D : public THStorage<TH1, TArrayD, Double_t> {
public:
   TH1D();
   TH1D(const char *name, const char *title, Int_t nbinsx, Double_t xlow, Double_t xup);
   TH1D(const char *name, const char *title, Int_t nbinsx, const Float_t *xbins);
   TH1D(const char *name, const char *title, Int_t nbinsx, const Double_t *xbins);
   TH1D(const TH1D &h);
   TH1D &operator=(const TH1D &h);
   virtual ~TH1D();
   __attribute__((always_inline)) virtual Int_t Fill(Double_t x)
   {
      return FillOne(x, [this](Int_t bin) { ++fArray[bin]; });
   }
   virtual Int_t Fill(Double_t x, Double_t w)
   {
      return FillWeighted(x, w, [this](Int_t bin, Double_t weight) { AddToCell(bin, weight); });
   }

   ClassDef(TH1D, 3) // 1-Dim histograms (one double per channel)
};

class TH1I : public THStorage<TH1, TArrayI, Int_t> {
public:
   TH1I();
   TH1I(const char *name, const char *title, Int_t nbinsx, Double_t xlow, Double_t xup);
   TH1I(const char *name, const char *title, Int_t nbinsx, const Float_t *xbins);
   TH1I(const char *name, const char *title, Int_t nbinsx, const Double_t *xbins);
   TH1I(const TH1I &h);
   TH1I &operator=(const TH1I &h);
   virtual ~TH1I();
   __attribute__((always_inline)) virtual Int_t Fill(Double_t x) final
   {
      return FillOne(x, [this](Int_t bin) { ++fArray[bin]; });
   }
   virtual Int_t Fill(Double_t x, Double_t w) final
   {
      return FillWeighted(x, w, [this](Int_t bin, Double_t weight) { AddToCell(bin, weight); });
   }

   ClassDef(TH1I, 3) // 1-Dim histograms (one 32 bits integer per channel)
};

// The fills, inline so that the leaf classes fill their arrays directly (their Fill is final:
// a loop over a TH1F or TH1I fills without a virtual call). The weight-1 fills and the leaf
// classes' Fill(x) are inlined always: clang keeps them out of line otherwise.
template <class AddOne>
inline Int_t TH1::FillOne(Double_t x, AddOne addOne)
{
   const Int_t nbins = fXaxis.GetNbins();
   const Int_t bin = fXaxis.FindFixBin(x);
   addOne(bin);
   if (fSumw2.fN) ++fSumw2.fArray[bin];
   fEntries++;
   // A fill that does not count adds -0.0 to the sums, which leaves each as it was: the sums
   // are added to on every fill, without a branch, so that a loop of fills holds them in
   // registers (with the values to add worked out first: the compiler keeps it that way).
   const Bool_t counted = Counts(bin, nbins);
   const Double_t one = counted ? 1.0 : -0.0, sumx = counted ? x : -0.0, sumx2 = counted ? x * x : -0.0;
   fTsumw += one;
   fTsumw2 += one;
   fTsumwx += sumx;
   fTsumwx2 += sumx2;
   return counted ? bin : -1;
}

template <class AddWeight>
inline Int_t TH1::FillWeighted(Double_t x, Double_t w, AddWeight addWeight)
{
   fEntries++;
   Int_t bin = fXaxis.FindFixBin(x);
   if (!fSumw2.fN && w != 1.0 && !TestBit(kIsNotW)) Sumw2();
   if (fSumw2.fN) fSumw2.fArray[bin] += w * w;
   addWeight(bin, w);
   if (!Counts(bin, fXaxis.GetNbins())) return -1;
   fTsumw += w;
   fTsumw2 += w * w;
   fTsumwx += w * x;
   fTsumwx2 += w * x * x;
   return bin;
}

template <class StreamBase>
void TH1::StreamWithStorage(TBuffer &b, const TClass *cl, Version_t version, StreamBase streamBase)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      Version_t v = b.ReadVersion(&start, &count, cl);
      if (v != version) {
         Error("Streamer", "cannot read version %d of class %s", v, cl->GetName());
         b.CheckRead(-1);
      } else {
         streamBase(b);
         if (b.CheckRead(0)) StreamStorage(b);
      }
      CheckStorageRead(b);
      if (b.CheckRead(0)) b.CheckByteCount(start, count, cl);
   } else {
      UInt_t cntpos = b.WriteVersion(cl, kTRUE);
      streamBase(b);
      StreamStorage(b);
      b.SetByteCount(cntpos, kTRUE);
   }
}

#endif
