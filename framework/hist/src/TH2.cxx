/*
 * Fills, sums, projects, rebins and stores histograms of two variables. The constructors let TH1
 * set up the x axis and SetYBins the y axis, which also fixes fNcells; the cell array belongs to
 * the leaf classes generated by the macro at the end. Three sums involving y extend the statistics
 * of TH1, and GetStats either hands out the running sums or rebuilds them from the cells. Copy,
 * PutStats, Reset and Streamer let TH1 do its part and then treat the y sums, so a new sum has to
 * be added to each of them.
 */
#include "TH2.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TError.h"
#include "TMemberInspector.h"

#include <algorithm>
#include <cmath>
#include <vector>

ClassImp(TH2)
ClassImp(TH2F)
ClassImp(TH2D)

TH2::TH2() : fScalefactor(1), fTsumwy(0), fTsumwy2(0), fTsumwxy(0)
{
   fDimension = 2;
   // Three by three cells: one bin, an underflow and an overflow on each axis. The leaf's default
   // constructor sizes its array from this number.
   fNcells = 9;
}

// Completes a constructor once TH1 has set up the x axis. Given edges win over ylow and yup, and a
// bin count of 0 or less falls back to a single bin from 0 to 1.
void TH2::SetYBins(Int_t nbinsy, const Double_t *ybins, Double_t ylow, Double_t yup)
{
   fDimension = 2;
   if (nbinsy <= 0) {
      Warning("TH2", "nbinsy is <=0 - set to nbinsy = 1");
      fYaxis.Set(1, 0., 1.);
   } else if (ybins) {
      fYaxis.Set(nbinsy, ybins);
   } else {
      fYaxis.Set(nbinsy, ylow, yup);
   }
   // Has to follow the axis setup, as the count depends on both axes: 10 by 5 bins with underflow
   // and overflow make 12 * 7 = 84 cells.
   fNcells = ExpectedCells();
}

TH2::TH2(const char *name, const char *title, Int_t nbinsx, Double_t xlow, Double_t xup, Int_t nbinsy, Double_t ylow,
         Double_t yup)
   : TH1(name, title, nbinsx, xlow, xup), fScalefactor(1), fTsumwy(0), fTsumwy2(0), fTsumwxy(0)
{
   SetYBins(nbinsy, nullptr, ylow, yup);
}

TH2::TH2(const char *name, const char *title, Int_t nbinsx, const Double_t *xbins, Int_t nbinsy, Double_t ylow,
         Double_t yup)
   : TH1(name, title, nbinsx, xbins), fScalefactor(1), fTsumwy(0), fTsumwy2(0), fTsumwxy(0)
{
   SetYBins(nbinsy, nullptr, ylow, yup);
}

TH2::TH2(const char *name, const char *title, Int_t nbinsx, Double_t xlow, Double_t xup, Int_t nbinsy,
         const Double_t *ybins)
   : TH1(name, title, nbinsx, xlow, xup), fScalefactor(1), fTsumwy(0), fTsumwy2(0), fTsumwxy(0)
{
   SetYBins(nbinsy, ybins, 0, 1);
}

TH2::TH2(const char *name, const char *title, Int_t nbinsx, const Double_t *xbins, Int_t nbinsy, const Double_t *ybins)
   : TH1(name, title, nbinsx, xbins), fScalefactor(1), fTsumwy(0), fTsumwy2(0), fTsumwxy(0)
{
   SetYBins(nbinsy, ybins, 0, 1);
}

// Converts the edges to Double_t and delegates the rest. The converted arrays are temporaries that
// last only until the other constructor returns, so nothing may keep their address.
TH2::TH2(const char *name, const char *title, Int_t nbinsx, const Float_t *xbins, Int_t nbinsy, const Float_t *ybins)
   : TH2(name, title, nbinsx, EdgesOf(nbinsx, xbins).data(), nbinsy, EdgesOf(nbinsy, ybins).data())
{
}

TH2::~TH2()
{
}

void TH2::Copy(TObject &obj) const
{
   TH1::Copy(obj);
   TH2 &h = static_cast<TH2 &>(obj);
   h.fScalefactor = fScalefactor;
   h.fTsumwy = fTsumwy;
   h.fTsumwy2 = fTsumwy2;
   h.fTsumwxy = fTsumwxy;
}

Int_t TH2::Fill(Double_t)
{
   Error("Fill", "Invalid signature - do nothing");
   return -1;
}

Int_t TH2::Fill(Double_t x, Double_t y)
{
   return FillOne2(x, y, [this](Int_t bin) { AddBinContent(bin); });
}

Int_t TH2::Fill(Double_t x, Double_t y, Double_t w)
{
   return FillWeighted2(x, y, w, [this](Int_t bin, Double_t weight) { AddBinContent(bin, weight); });
}

void TH2::GetStats(Double_t *stats) const
{
   // The running sums serve only while they describe the whole histogram. With a range on either
   // axis, or with entries but no summed weight, the seven sums are rebuilt from the cells.
   if ((fTsumw == 0 && fEntries > 0) || fXaxis.TestBit(TAxis::kAxisRange) || fYaxis.TestBit(TAxis::kAxisRange)) {
      for (Int_t i = 0; i < 7; i++) stats[i] = 0;
      Int_t firstX = fXaxis.GetFirst(), lastX = fXaxis.GetLast();
      Int_t firstY = fYaxis.GetFirst(), lastY = fYaxis.GetLast();
      // An axis without a range also takes its underflow and overflow when these count in the
      // statistics: 10 bins then run from 0 to 11. An axis with a range keeps exactly that range.
      if (GetStatOverflowsBehaviour()) {
         if (!fXaxis.TestBit(TAxis::kAxisRange)) {
            if (firstX == 1) firstX = 0;
            if (lastX == fXaxis.GetNbins()) lastX++;
         }
         if (!fYaxis.TestBit(TAxis::kAxisRange)) {
            if (firstY == 1) firstY = 0;
            if (lastY == fYaxis.GetNbins()) lastY++;
         }
      }
      for (Int_t biny = firstY; biny <= lastY; biny++) {
         Double_t y = fYaxis.GetBinCenter(biny);
         for (Int_t binx = firstX; binx <= lastX; binx++) {
            Int_t bin = GetBin(binx, biny);
            // The bin centre stands in for the filled positions, so rebuilt sums can differ from
            // running ones. A cell of content 4 at x = 2, y = 3 adds 8, 16, 12, 36 and 24 to slots
            // 2 to 6.
            Double_t x = fXaxis.GetBinCenter(binx);
            Double_t w = RetrieveBinContent(bin);
            stats[0] += w;
            stats[1] += GetBinErrorSqUnchecked(bin);
            stats[2] += w * x;
            stats[3] += w * x * x;
            stats[4] += w * y;
            stats[5] += w * y * y;
            stats[6] += w * x * y;
         }
      }
   } else {
      stats[0] = fTsumw;
      stats[1] = fTsumw2;
      stats[2] = fTsumwx;
      stats[3] = fTsumwx2;
      stats[4] = fTsumwy;
      stats[5] = fTsumwy2;
      stats[6] = fTsumwxy;
   }
}

// Expects seven slots in the order GetStats writes them; 4 to 6 are those with y.
void TH2::PutStats(Double_t *stats)
{
   TH1::PutStats(stats);
   fTsumwy = stats[4];
   fTsumwy2 = stats[5];
   fTsumwxy = stats[6];
}

Double_t TH2::Integral(Option_t *option) const
{
   return Integral(fXaxis.GetFirst(), fXaxis.GetLast(), fYaxis.GetFirst(), fYaxis.GetLast(), option);
}

Double_t TH2::Integral(Int_t binx1, Int_t binx2, Int_t biny1, Int_t biny2, Option_t *option) const
{
   return DoIntegral(binx1, binx2, biny1, biny2, 0, -1, nullptr, option);
}

Double_t TH2::IntegralAndError(Int_t binx1, Int_t binx2, Int_t biny1, Int_t biny2, Double_t &err,
                               Option_t *option) const
{
   return DoIntegral(binx1, binx2, biny1, biny2, 0, -1, &err, option);
}

// One projection: the cells of the other axis' bins first..last summed into each bin of axis.
static TH1D *Project(const TH2 &h, const char *name, const TAxis &axis, const TAxis &other, Bool_t alongX,
                     Int_t first, Int_t last)
{
   Int_t n = other.GetNbins();
   // The pair 0, -1, like any reversed range, means all bins with underflow and overflow. With 10
   // bins, 0..-1 becomes 0..11, 5..20 is cut to 5..11, and 15..20 ends as an empty loop, which
   // leaves zeros.
   if (last < first || (first == 0 && last == -1)) {
      first = 0;
      last = n + 1;
   }
   first = std::max(first, 0);
   last = std::min(last, n + 1);
   TH1D *p = axis.IsVariableBinSize()
                ? new TH1D(name, h.GetTitle(), axis.GetNbins(), axis.GetXbins()->GetArray())
                : new TH1D(name, h.GetTitle(), axis.GetNbins(), axis.GetXmin(), axis.GetXmax());
   p->GetXaxis()->SetTitle(axis.GetTitle());
   p->Sumw2();
   for (Int_t bin = 0; bin <= axis.GetNbins() + 1; bin++) {
      Double_t sum = 0, err2 = 0;
      for (Int_t k = first; k <= last; k++) {
         // GetBin takes the x bin first, so the two indices swap places for a projection onto y.
         Int_t global = alongX ? h.GetBin(bin, k) : h.GetBin(k, bin);
         sum += h.GetBinContent(global);
         Double_t e = h.GetBinError(global);
         // Independent errors add in quadrature: cells with errors 3 and 4 give a bin error of 5.
         err2 += e * e;
      }
      p->SetBinContent(bin, sum);
      p->SetBinError(bin, std::sqrt(err2));
   }
   p->SetEntries(h.GetEntries());
   // ResetStats rebuilds the sums from the bins and may change the entry count, so the count is
   // saved and put back. It is that of the whole of h, even for a narrow range.
   Double_t entries = p->GetEntries();
   p->ResetStats();
   p->SetEntries(entries);
   return p;
}

TH1D *TH2::ProjectionX(const char *name, Int_t firstybin, Int_t lastybin, Option_t *) const
{
   TString pname = name ? name : "_px";
   // Both a null name and "_px" give the histogram's own name plus the suffix, so h becomes h_px.
   if (pname == "_px") pname = TString(GetName()) + "_px";
   return Project(*this, pname.Data(), fXaxis, fYaxis, kTRUE, firstybin, lastybin);
}

TH1D *TH2::ProjectionY(const char *name, Int_t firstxbin, Int_t lastxbin, Option_t *) const
{
   TString pname = name ? name : "_py";
   if (pname == "_py") pname = TString(GetName()) + "_py";
   return Project(*this, pname.Data(), fYaxis, fXaxis, kFALSE, firstxbin, lastxbin);
}

void TH2::Reset(Option_t *option)
{
   TH1::Reset(option);
   TString opt(option ? option : "");
   opt.ToUpper();
   // With ICE but no S the statistics are to survive, so the y sums must stay too; ICES or an
   // empty option clears them.
   if (opt.Contains("ICE") && !opt.Contains("S")) return;
   fTsumwy = fTsumwy2 = fTsumwxy = 0;
}

void TH2::SetBins(Int_t nx, Double_t xmin, Double_t xmax, Int_t ny, Double_t ymin, Double_t ymax)
{
   fXaxis.Set(nx, xmin, xmax);
   fYaxis.Set(ny, ymin, ymax);
   fNcells = ExpectedCells();
   // Emptying the array first drops the old contents, which a plain resize would carry over into
   // cells that now stand for other bins.
   GetStorage()->Set(0);
   GetStorage()->Set(fNcells);
   if (fSumw2.fN) {
      fSumw2.Set(0);
      fSumw2.Set(fNcells);
   }
   Double_t zero[kNstat] = {0};
   // Goes through PutStats so that the sums of TH1 and those of this class are cleared together.
   PutStats(zero);
   fEntries = 0;
}

void TH2::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      Version_t v = b.ReadVersion(&start, &count, TH2::Class());
      // Only this layout can be read. The order below, TH1 part, scale factor, then the three
      // sums, has to match the writing branch.
      if (v != 5) {
         Error("Streamer", "cannot read version %d of class TH2", v);
         b.CheckRead(-1);
         return;
      }
      TH1::Streamer(b);
      b >> fScalefactor >> fTsumwy >> fTsumwy2 >> fTsumwxy;
      if (b.CheckRead(0)) b.CheckByteCount(start, count, TH2::Class());
   } else {
      // The length is unknown until all is written, so the place of the byte count is remembered
      // and filled in at the end.
      UInt_t cntpos = b.WriteVersion(TH2::Class(), kTRUE);
      TH1::Streamer(b);
      b << fScalefactor << fTsumwy << fTsumwy2 << fTsumwxy;
      b.SetByteCount(cntpos, kTRUE);
   }
}

void TH2::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TH2::Class(), parent, "fScalefactor", &fScalefactor);
   insp.Inspect(TH2::Class(), parent, "fTsumwy", &fTsumwy);
   insp.Inspect(TH2::Class(), parent, "fTsumwy2", &fTsumwy2);
   insp.Inspect(TH2::Class(), parent, "fTsumwxy", &fTsumwxy);
   TH1::ShowMembers(insp, parent);
}

// Writes out the members that the leaf classes share word for word, with H as the class name. The
// default constructor sizes the array for the 9 cells set by TH2; the others call Build in their
// body, when the base constructors have fixed the axes and fNcells. Copying starts from an empty
// histogram and goes through Copy on a TH1 reference, and assignment to itself does nothing.
// Streamer passes the TH2 part as a callback. A line added inside must end in a backslash, or the
// macro stops there.
#define NORRIK_TH2_LEAF(H)                                                                                     \
   H::H() { Set(fNcells); }                                                                                    \
   H::H(const char *name, const char *title, Int_t nbinsx, Double_t xlow, Double_t xup, Int_t nbinsy,          \
        Double_t ylow, Double_t yup)                                                                           \
      : THStorage(name, title, nbinsx, xlow, xup, nbinsy, ylow, yup)                                          \
   {                                                                                                           \
      Build();                                                                                                 \
   }                                                                                                           \
   H::H(const char *name, const char *title, Int_t nbinsx, const Double_t *xbins, Int_t nbinsy, Double_t ylow, \
        Double_t yup)                                                                                          \
      : THStorage(name, title, nbinsx, xbins, nbinsy, ylow, yup)                                              \
   {                                                                                                           \
      Build();                                                                                                 \
   }                                                                                                           \
   H::H(const char *name, const char *title, Int_t nbinsx, Double_t xlow, Double_t xup, Int_t nbinsy,          \
        const Double_t *ybins)                                                                                 \
      : THStorage(name, title, nbinsx, xlow, xup, nbinsy, ybins)                                              \
   {                                                                                                           \
      Build();                                                                                                 \
   }                                                                                                           \
   H::H(const char *name, const char *title, Int_t nbinsx, const Double_t *xbins, Int_t nbinsy,                \
        const Double_t *ybins)                                                                                 \
      : THStorage(name, title, nbinsx, xbins, nbinsy, ybins)                                                  \
   {                                                                                                           \
      Build();                                                                                                 \
   }                                                                                                           \
   H::H(const char *name, const char *title, Int_t nbinsx, const Float_t *xbins, Int_t nbinsy,                 \
        const Float_t *ybins)                                                                                  \
      : THStorage(name, title, nbinsx, xbins, nbinsy, ybins)                                                  \
   {                                                                                                           \
      Build();                                                                                                 \
   }                                                                                                           \
   H::H(const H &h) : THStorage() { static_cast<const TH1 &>(h).Copy(*this); }                                \
   H &H::operator=(const H &h)                                                                                 \
   {                                                                                                           \
      if (this != &h) static_cast<const TH1 &>(h).Copy(*this);                                                 \
      return *this;                                                                                            \
   }                                                                                                           \
   H::~H() {}                                                                                                  \
   void H::Streamer(TBuffer &b) { StreamWithStorage(b, H::Class(), 4, [this](TBuffer &buf) { TH2::Streamer(buf); }); } \
   void H::ShowMembers(TMemberInspector &insp, char *parent)                                                   \
   {                                                                                                           \
      TH2::ShowMembers(insp, parent);                                                                          \
      insp.Inspect(H::Class(), parent, "*fArray", &fArray);                                                    \
   }

NORRIK_TH2_LEAF(TH2F)
NORRIK_TH2_LEAF(TH2D)
