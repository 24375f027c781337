/*
 * Converts between bin numbers and positions on an axis, and keeps its displayed range and stream
 * form. fXbins.fN selects the mode: 0 means equal bins computed from the limits, otherwise fXbins
 * holds fNbins + 1 edges. Bins count from 1 to fNbins, with 0 below and fNbins + 1 above. The Set
 * methods establish this and clear the range; Streamer takes the fields as stored, and
 * CheckConsistency is the separate test of these rules.
 */
#include "TAxis.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TError.h"
#include "TMemberInspector.h"

#include <algorithm>
#include <cmath>
#include <vector>

ClassImp(TAxis)

TAxis::TAxis()
   : fNbins(1), fXmin(0), fXmax(1), fFirst(0), fLast(0), fBits2(0), fTimeDisplay(kFALSE), fParent(nullptr),
     fLabels(nullptr), fModLabs(nullptr)
{
}

// The default constructor runs first, so the pointers are null before Set is called.
TAxis::TAxis(Int_t nbins, Double_t xmin, Double_t xmax) : TAxis()
{
   Set(nbins, xmin, xmax);
}

TAxis::TAxis(Int_t nbins, const Double_t *xbins) : TAxis()
{
   Set(nbins, xbins);
}

// The label lists are owned and not copied. They start as null here, so two axes never delete the
// same list.
TAxis::TAxis(const TAxis &axis) : TNamed(axis), TAttAxis(axis), fParent(nullptr), fLabels(nullptr), fModLabs(nullptr)
{
   axis.Copy(*this);
}

TAxis &TAxis::operator=(const TAxis &axis)
{
   if (this != &axis) axis.Copy(*this);
   return *this;
}

TAxis::~TAxis()
{
   delete fLabels;
   delete fModLabs;
}

// obj must be a TAxis, as the cast is unchecked. The target keeps its own parent and label lists.
void TAxis::Copy(TObject &obj) const
{
   TAxis &axis = static_cast<TAxis &>(obj);
   TNamed::Copy(axis);
   TAttAxis::Copy(axis);
   axis.fNbins = fNbins;
   axis.fXmin = fXmin;
   axis.fXmax = fXmax;
   axis.fXbins = fXbins;
   axis.fFirst = fFirst;
   axis.fLast = fLast;
   axis.fBits2 = fBits2;
   axis.fTimeDisplay = fTimeDisplay;
   axis.fTimeFormat = fTimeFormat;
   // Has to travel with fFirst and fLast, which GetFirst and GetLast ignore while the bit is off.
   axis.SetBit(kAxisRange, TestBit(kAxisRange));
   axis.SetBit(kCenterTitle, TestBit(kCenterTitle));
}

Double_t TAxis::GetBinCenter(Int_t bin) const
{
   // Outside the edges of a variable axis the mean width is used: with edges {0, 1, 4} it is 2, so
   // bin 3 has its centre at 5, while bin 2 gives 2.5 from its own edges.
   if (!fXbins.fN || bin < 1 || bin > fNbins) {
      Double_t width = (fXmax - fXmin) / fNbins;
      return fXmin + (bin - 1) * width + 0.5 * width;
   }
   return 0.5 * (fXbins.fArray[bin - 1] + fXbins.fArray[bin]);
}

Double_t TAxis::GetBinLowEdge(Int_t bin) const
{
   // Includes the overflow bin, whose low edge is the last stored edge.
   if (fXbins.fN && bin > 0 && bin <= fNbins + 1) return fXbins.fArray[bin - 1];
   Double_t width = (fXmax - fXmin) / fNbins;
   return fXmin + (bin - 1) * width;
}

Double_t TAxis::GetBinUpEdge(Int_t bin) const
{
   if (fXbins.fN && bin >= 0 && bin <= fNbins) return fXbins.fArray[bin];
   // Returns the limit itself, because fXmin + fNbins * width may differ from it by rounding.
   if (!fXbins.fN && bin == fNbins) return fXmax;
   Double_t width = (fXmax - fXmin) / fNbins;
   return fXmin + bin * width;
}

Double_t TAxis::GetBinWidth(Int_t bin) const
{
   if (fNbins <= 0) return 0;
   if (!fXbins.fN || bin < 1 || bin > fNbins) return (fXmax - fXmin) / fNbins;
   return fXbins.fArray[bin] - fXbins.fArray[bin - 1];
}

// edge needs room for fNbins values; the upper edge of the last bin is not among them.
void TAxis::GetLowEdge(Double_t *edge) const
{
   for (Int_t bin = 1; bin <= fNbins; bin++) edge[bin - 1] = GetBinLowEdge(bin);
}

Int_t TAxis::GetFirst() const
{
   // The bit decides, not fFirst, because 0 is also a valid start: the underflow bin.
   if (!TestBit(kAxisRange)) return 1;
   return fFirst;
}

Int_t TAxis::GetLast() const
{
   if (!TestBit(kAxisRange)) return fNbins;
   return fLast;
}

// Compares exactly, without tolerance. An axis with stored edges differs from an equal-width one
// even when the edges coincide.
Bool_t TAxis::HasSameBinning(const TAxis &other) const
{
   if (fNbins != other.fNbins || fXmin != other.fXmin || fXmax != other.fXmax) return kFALSE;
   if (fXbins.fN != other.fXbins.fN) return kFALSE;
   for (Int_t i = 0; i < fXbins.fN; i++)
      if (fXbins.fArray[i] != other.fXbins.fArray[i]) return kFALSE;
   return kTRUE;
}

void TAxis::Set(Int_t nbins, Double_t xmin, Double_t xmax)
{
   fNbins = nbins > 0 ? nbins : 1;
   fXmin = xmin;
   fXmax = xmax;
   // Dropping the edges is what makes the axis one of equal bins.
   fXbins.Set(0);
   fFirst = fLast = 0;
   // A range set earlier refers to the old bin numbers.
   ResetBit(kAxisRange);
}

// Reads nbins + 1 values from xbins and copies them.
void TAxis::Set(Int_t nbins, const Double_t *xbins)
{
   if (nbins <= 0 || !xbins) {
      Error("Set", "illegal number of bins: %d", nbins);
      Set(1, 0., 1.);
      return;
   }
   for (Int_t i = 0; i <= nbins; i++) {
      // Finiteness is tested as well because a comparison with NaN is false and would let it pass.
      // Equal neighbours are accepted and give a bin of width 0.
      if (!std::isfinite(xbins[i]) || (i > 0 && xbins[i] < xbins[i - 1])) {
         Error("Set", "bins must be finite and in increasing order: edge %d is %g", i, xbins[i]);
         Set(nbins, 0., 1.);
         return;
      }
   }
   fNbins = nbins;
   fXbins.Set(nbins + 1, xbins);
   fXmin = xbins[0];
   fXmax = xbins[nbins];
   fFirst = fLast = 0;
   ResetBit(kAxisRange);
}

void TAxis::Set(Int_t nbins, const Float_t *xbins)
{
   if (nbins <= 0 || !xbins) {
      // The cast selects the double version, which reports the error and sets one bin from 0 to 1.
      Set(nbins, (const Double_t *)nullptr);
      return;
   }
   // The widened edges need to live only until Set has copied them.
   std::vector<Double_t> edges(xbins, xbins + nbins + 1);
   Set(nbins, edges.data());
}

void TAxis::SetLimits(Double_t xmin, Double_t xmax)
{
   fXmin = xmin;
   fXmax = xmax;
}

// With 100 bins, (5, 500) is cut to 5..101, while (0, 0) or a reversed pair removes the range.
void TAxis::SetRange(Int_t first, Int_t last)
{
   if (last <= 0 || first > last) {
      fFirst = fLast = 0;
      ResetBit(kAxisRange);
      return;
   }
   fFirst = std::max(first, 0);
   fLast = std::min(last, fNbins + 1);
   // A range that covers all regular bins counts as no range: (1, 100) and (0, 101) of 100 bins
   // both clear the bit, and GetFirst and GetLast then return 1 and 100.
   SetBit(kAxisRange, !(fFirst <= 1 && fLast >= fNbins));
   if (!TestBit(kAxisRange)) fFirst = fLast = 0;
}

void TAxis::SetRangeUser(Double_t ufirst, Double_t ulast)
{
   SetRange(FindFixBin(ufirst), FindFixBin(ulast));
}

// Stops at the first broken rule and reports it under the name given in where.
Bool_t TAxis::CheckConsistency(const char *where) const
{
   if (fNbins < 1) {
      ::Error(where, "axis %s has %d bins", GetName(), fNbins);
      return kFALSE;
   }
   if (!std::isfinite(fXmin) || !std::isfinite(fXmax) || fXmax < fXmin) {
      ::Error(where, "axis %s has the limits [%g, %g]", GetName(), fXmin, fXmax);
      return kFALSE;
   }
   if (fXbins.fN != 0) {
      // Checked before the edges themselves, since the other methods index fXbins by bin number up
      // to fNbins.
      if (fXbins.fN != fNbins + 1) {
         ::Error(where, "axis %s has %d bins but %d bin edges", GetName(), fNbins, fXbins.fN);
         return kFALSE;
      }
      for (Int_t i = 0; i < fXbins.fN; i++) {
         if (!std::isfinite(fXbins.fArray[i]) || (i > 0 && fXbins.fArray[i] < fXbins.fArray[i - 1])) {
            ::Error(where, "axis %s has edge %d at %g, out of order", GetName(), i, fXbins.fArray[i]);
            return kFALSE;
         }
      }
   }
   // 0 and fNbins + 1 are allowed, as SetRange can store them.
   if (fFirst < 0 || fLast > fNbins + 1) {
      ::Error(where, "axis %s shows bins %d to %d of %d", GetName(), fFirst, fLast, fNbins);
      return kFALSE;
   }
   return kTRUE;
}

// An object pointer of the stream, kept only when this axis may own it.
static TObject *ReadOwnedObject(TBuffer &b)
{
   TObject *obj = b.ReadObject(TObject::Class());
   // An object that cannot be claimed becomes null, so the destructor does not delete something
   // owned elsewhere.
   return obj && b.ClaimObject(obj) ? obj : nullptr;
}

void TAxis::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      Version_t v = b.ReadVersion(&start, &count, TAxis::Class());
      // Other versions are refused before any field is read, leaving the axis unchanged.
      if (v != 10) {
         Error("Streamer", "cannot read axis version %d", v);
         b.CheckRead(-1);
         return;
      }
      TNamed::Streamer(b);
      TAttAxis::Streamer(b);
      b >> fNbins >> fXmin >> fXmax;
      fXbins.Streamer(b);
      b >> fFirst >> fLast >> fBits2 >> fTimeDisplay;
      fTimeFormat.Streamer(b);
      // The old lists go first, because the pointers are overwritten by the ones read next.
      delete fLabels;
      delete fModLabs;
      fLabels = ReadOwnedObject(b);
      fModLabs = ReadOwnedObject(b);
      b.CheckByteCount(start, count, TAxis::Class());
   } else {
      // The order here, the reading branch and the MakeTAxis record describe one format and must
      // stay in step.
      UInt_t cntpos = b.WriteVersion(TAxis::Class(), kTRUE);
      TNamed::Streamer(b);
      TAttAxis::Streamer(b);
      b << fNbins << fXmin << fXmax;
      fXbins.Streamer(b);
      b << fFirst << fLast << fBits2 << fTimeDisplay;
      fTimeFormat.Streamer(b);
      b.WriteObject(fLabels);
      b.WriteObject(fModLabs);
      b.SetByteCount(cntpos, kTRUE);
   }
}

// The leading star in a name marks a pointer member; the base classes report their fields last.
void TAxis::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TAxis::Class(), parent, "fNbins", &fNbins);
   insp.Inspect(TAxis::Class(), parent, "fXmin", &fXmin);
   insp.Inspect(TAxis::Class(), parent, "fXmax", &fXmax);
   insp.Inspect(TAxis::Class(), parent, "fXbins", &fXbins);
   insp.Inspect(TAxis::Class(), parent, "fFirst", &fFirst);
   insp.Inspect(TAxis::Class(), parent, "fLast", &fLast);
   insp.Inspect(TAxis::Class(), parent, "fBits2", &fBits2);
   insp.Inspect(TAxis::Class(), parent, "fTimeDisplay", &fTimeDisplay);
   insp.Inspect(TAxis::Class(), parent, "fTimeFormat", &fTimeFormat);
   insp.Inspect(TAxis::Class(), parent, "*fLabels", &fLabels);
   insp.Inspect(TAxis::Class(), parent, "*fModLabs", &fModLabs);
   TNamed::ShowMembers(insp, parent);
   TAttAxis::ShowMembers(insp, parent);
}
