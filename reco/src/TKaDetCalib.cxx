/*
 * Keeps the calibration of one detector: pedestal, noise, use count and status bits for each
 * channel, and spread, range and a histogram for each chip. The object owns all these arrays,
 * whose sizes follow from the channel count and chip size given to the constructor or read by the
 * streamer. Setters ignore an index out of range and getters answer it with a neutral value, so
 * callers need no checks of their own. A status of 0 marks a good channel, and only such channels
 * enter the mean pedestal and noise.
 */
#include "TKaDetCalib.h"

#include "KaRecoStream.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"

#include <algorithm>

ClassImp(TKaDetCalib)

const UChar_t TKaDetCalib::kDead;
const UChar_t TKaDetCalib::kNoisy;
const UChar_t TKaDetCalib::kNoData;
const UChar_t TKaDetCalib::kHot;
const Int_t TKaDetCalib::kCMBins;

namespace {

// Gives null for a count of zero or less, so an object without channels has null arrays and loops
// over them do not run. The caller owns the result and must free it with delete[].
template <class T>
T *NewArray(Int_t n, T value)
{
   if (n <= 0) return nullptr;
   T *a = new T[n];
   std::fill(a, a + n, value);
   return a;
}

template <class T>
T *CopyArray(const T *from, Int_t n)
{
   if (!from || n <= 0) return nullptr;
   T *a = new T[n];
   std::copy(from, from + n, a);
   return a;
}

// Rounds up, so that a partly filled last chip counts: 130 channels in chips of 64 give (130 + 63)
// / 64 = 3.
Int_t ChipCount(Int_t nChannels, Int_t chipSize)
{
   return nChannels > 0 && chipSize > 0 ? (nChannels + chipSize - 1) / chipSize : 0;
}

} // namespace

TKaDetCalib::TKaDetCalib()
   : fFamID(0), fDetID(0), fNChannels(0), fChipSize(0), fNChips(0), fNRecords(0), fPedestal(nullptr),
     fRawNoise(nullptr), fNoise(nullptr), fNUsed(nullptr), fStatus(nullptr), fCMSpread(nullptr), fCMRange(nullptr),
     fCMCounts(nullptr)
{
}

// A chip size of zero or less makes the whole detector one chip, and a larger one than the
// detector is cut down: with 100 channels, 0 and 128 both become 100. The size is at least 1, so
// it can be divided by. Members are initialised in the order of their declaration, so the counts
// must stay declared ahead of the arrays sized from them. Every channel starts as kNoData and is
// not good until SetStatus clears that.
TKaDetCalib::TKaDetCalib(Int_t famID, Int_t detID, Int_t nChannels, Int_t chipSize)
   : TNamed(TString::Format("Fam%dDet%d", famID, detID).Data(), TString::Format("family %d detector %d", famID, detID).Data()),
     fFamID(famID), fDetID(detID), fNChannels(std::max(nChannels, 0)),
     fChipSize(chipSize > 0 ? std::min(chipSize, std::max(nChannels, 1)) : std::max(nChannels, 1)),
     fNChips(ChipCount(fNChannels, fChipSize)), fNRecords(0), fPedestal(NewArray<Float_t>(fNChannels, 0)),
     fRawNoise(NewArray<Float_t>(fNChannels, 0)), fNoise(NewArray<Float_t>(fNChannels, 0)),
     fNUsed(NewArray<Int_t>(fNChannels, 0)), fStatus(NewArray<UChar_t>(fNChannels, kNoData)),
     fCMSpread(NewArray<Float_t>(fNChips, 0)), fCMRange(NewArray<Float_t>(fNChips, 0)),
     fCMCounts(NewArray<Float_t>(fNChips * kCMBins, 0))
{
}

// Copies the contents of each array into new memory, since both objects will delete their own.
TKaDetCalib::TKaDetCalib(const TKaDetCalib &o)
   : TNamed(o), fFamID(o.fFamID), fDetID(o.fDetID), fNChannels(o.fNChannels), fChipSize(o.fChipSize),
     fNChips(o.fNChips), fNRecords(o.fNRecords), fPedestal(CopyArray(o.fPedestal, o.fNChannels)),
     fRawNoise(CopyArray(o.fRawNoise, o.fNChannels)), fNoise(CopyArray(o.fNoise, o.fNChannels)),
     fNUsed(CopyArray(o.fNUsed, o.fNChannels)), fStatus(CopyArray(o.fStatus, o.fNChannels)),
     fCMSpread(CopyArray(o.fCMSpread, o.fNChips)), fCMRange(CopyArray(o.fCMRange, o.fNChips)),
     fCMCounts(CopyArray(o.fCMCounts, o.fNChips * kCMBins))
{
}

TKaDetCalib::~TKaDetCalib()
{
   delete[] fPedestal;
   delete[] fRawNoise;
   delete[] fNoise;
   delete[] fNUsed;
   delete[] fStatus;
   delete[] fCMSpread;
   delete[] fCMRange;
   delete[] fCMCounts;
}

Int_t TKaDetCalib::GetChip(Int_t channel) const
{
   // The range test also guards the division: a default-made object has chip size 0, but no
   // channels either, so it gets -1.
   return channel >= 0 && channel < fNChannels ? channel / fChipSize : -1;
}

Int_t TKaDetCalib::GetChipFirst(Int_t chip) const
{
   return chip >= 0 && chip < fNChips ? chip * fChipSize : 0;
}

Int_t TKaDetCalib::GetChipEnd(Int_t chip) const
{
   // One past the chip's last channel, cut at the channel count. With 130 channels in chips of 64,
   // chip 2 runs from 128 to 130. For an invalid chip both first and end are 0, which makes an
   // empty loop.
   return chip >= 0 && chip < fNChips ? std::min((chip + 1) * fChipSize, fNChannels) : 0;
}

Float_t TKaDetCalib::GetPedestal(Int_t i) const { return i >= 0 && i < fNChannels ? fPedestal[i] : 0; }
Float_t TKaDetCalib::GetRawNoise(Int_t i) const { return i >= 0 && i < fNChannels ? fRawNoise[i] : 0; }
Float_t TKaDetCalib::GetNoise(Int_t i) const { return i >= 0 && i < fNChannels ? fNoise[i] : 0; }
Int_t TKaDetCalib::GetNUsed(Int_t i) const { return i >= 0 && i < fNChannels ? fNUsed[i] : 0; }
// An unknown channel reports kNoData rather than 0, because 0 would mean good.
UChar_t TKaDetCalib::GetStatus(Int_t i) const { return i >= 0 && i < fNChannels ? fStatus[i] : kNoData; }
Float_t TKaDetCalib::GetCMSpread(Int_t chip) const { return chip >= 0 && chip < fNChips ? fCMSpread[chip] : 0; }

// Leaves the status alone, so a channel just filled still carries kNoData until SetStatus is
// called.
void TKaDetCalib::SetChannel(Int_t i, Float_t pedestal, Float_t rawNoise, Float_t noise, Int_t used)
{
   if (i < 0 || i >= fNChannels) return;
   fPedestal[i] = pedestal;
   fRawNoise[i] = rawNoise;
   fNoise[i] = noise;
   fNUsed[i] = used;
}

void TKaDetCalib::SetStatus(Int_t i, UChar_t status)
{
   if (i >= 0 && i < fNChannels) fStatus[i] = status;
}

// Adds bits to those already set and cannot remove any; SetStatus replaces them all.
void TKaDetCalib::AddStatus(Int_t i, UChar_t bits)
{
   if (i >= 0 && i < fNChannels) fStatus[i] |= bits;
}

void TKaDetCalib::SetCMSpread(Int_t chip, Float_t spread)
{
   if (chip >= 0 && chip < fNChips) fCMSpread[chip] = spread;
}

Float_t TKaDetCalib::GetCMRange(Int_t chip) const { return chip >= 0 && chip < fNChips ? fCMRange[chip] : 0; }

Float_t TKaDetCalib::GetCMCount(Int_t chip, Int_t bin) const
{
   // The histograms of all chips lie one after another in a single array, kCMBins values for each
   // chip.
   return chip >= 0 && chip < fNChips && bin >= 0 && bin < kCMBins ? fCMCounts[chip * kCMBins + bin] : 0;
}

// The array passed in must hold at least kCMBins values. They are copied, so the caller keeps its
// own.
void TKaDetCalib::SetCMDistribution(Int_t chip, Float_t range, const Float_t *counts)
{
   if (chip < 0 || chip >= fNChips || !counts) return;
   fCMRange[chip] = range;
   std::copy(counts, counts + kCMBins, fCMCounts + chip * kCMBins);
}

// The mask 0xff matches any status bit, so what remains are the channels with status 0.
Int_t TKaDetCalib::GetNGood() const { return fNChannels - GetNWith(0xff); }

Int_t TKaDetCalib::GetNWith(UChar_t bits) const
{
   return Int_t(std::count_if(fStatus, fStatus + fNChannels, [bits](UChar_t s) { return (s & bits) != 0; }));
}

namespace {

// Returns 0 when no channel is good, which a caller cannot tell from a true mean of 0.
Double_t MeanOverGood(const Float_t *values, const UChar_t *status, Int_t n)
{
   Double_t sum = 0;
   Int_t good = 0;
   for (Int_t i = 0; i < n; ++i)
      if (status[i] == 0) {
         sum += values[i];
         ++good;
      }
   return good ? sum / good : 0;
}

} // namespace

Double_t TKaDetCalib::GetMeanPedestal() const { return MeanOverGood(fPedestal, fStatus, fNChannels); }
Double_t TKaDetCalib::GetMeanNoise() const { return MeanOverGood(fNoise, fStatus, fNChannels); }

// Averages over all chips, whatever the status of their channels.
Double_t TKaDetCalib::GetMeanCMSpread() const
{
   Double_t sum = 0;
   for (Int_t c = 0; c < fNChips; ++c) sum += fCMSpread[c];
   return fNChips ? sum / fNChips : 0;
}

TString TKaDetCalib::StatusText(UChar_t status)
{
   if (status == 0) return "good";
   static const struct {
      UChar_t bit;
      const char *text;
   } kTexts[] = {{kDead, "dead"}, {kNoisy, "noisy"}, {kNoData, "no usable records"}, {kHot, "hot"}};
   // Joins the texts of all bits set, in table order: kDead and kNoisy together give "dead,
   // noisy".
   TString text;
   for (const auto &t : kTexts)
      if (status & t.bit) {
         if (text.Length()) text += ", ";
         text += t.text;
      }
   return text;
}

// ---- streaming

void TKaDetCalib::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      b.ReadVersion();
      TNamed::Streamer(b);
      Int_t famID = 0, detID = 0, n = 0, chipSize = 0, nRecords = 0;
      b >> famID >> detID >> n >> chipSize >> nRecords;
      // A temporary object built from the stored counts applies the constructor's limits and
      // allocates arrays that fit. The sizes are then taken from it and not from the buffer, so
      // they match the arrays.
      TKaDetCalib shape(famID, detID, KaRecoStream::CheckedCount(b, n, "TKaDetCalib::Streamer"), chipSize);
      fFamID = famID;
      fDetID = detID;
      fNRecords = nRecords;
      fNChannels = shape.fNChannels;
      fChipSize = shape.fChipSize;
      fNChips = shape.fNChips;
      // After the swaps the temporary holds the old arrays and frees them when it goes out of
      // scope.
      std::swap(fPedestal, shape.fPedestal);
      std::swap(fRawNoise, shape.fRawNoise);
      std::swap(fNoise, shape.fNoise);
      std::swap(fNUsed, shape.fNUsed);
      std::swap(fStatus, shape.fStatus);
      std::swap(fCMSpread, shape.fCMSpread);
      std::swap(fCMRange, shape.fCMRange);
      std::swap(fCMCounts, shape.fCMCounts);
      // The arrays must be filled in the order in which the write branch stores them.
      KaRecoStream::Read(b, fPedestal, fNChannels);
      KaRecoStream::Read(b, fRawNoise, fNChannels);
      KaRecoStream::Read(b, fNoise, fNChannels);
      KaRecoStream::Read(b, fNUsed, fNChannels);
      KaRecoStream::Read(b, fStatus, fNChannels);
      KaRecoStream::Read(b, fCMSpread, fNChips);
      KaRecoStream::Read(b, fCMRange, fNChips);
      KaRecoStream::Read(b, fCMCounts, fNChips * kCMBins);
   } else {
      b.WriteVersion(TKaDetCalib::Class());
      TNamed::Streamer(b);
      // The number of chips is not stored, because the constructor works it out again from channel
      // count and chip size.
      b << fFamID << fDetID << fNChannels << fChipSize << fNRecords;
      KaRecoStream::Write(b, fPedestal, fNChannels);
      KaRecoStream::Write(b, fRawNoise, fNChannels);
      KaRecoStream::Write(b, fNoise, fNChannels);
      KaRecoStream::Write(b, fNUsed, fNChannels);
      KaRecoStream::Write(b, fStatus, fNChannels);
      KaRecoStream::Write(b, fCMSpread, fNChips);
      KaRecoStream::Write(b, fCMRange, fNChips);
      KaRecoStream::Write(b, fCMCounts, fNChips * kCMBins);
   }
}

void TKaDetCalib::ShowMembers(TMemberInspector &insp, char *parent)
{
   TClass *cl = TKaDetCalib::Class();
   insp.Inspect(cl, parent, "fFamID", &fFamID);
   insp.Inspect(cl, parent, "fDetID", &fDetID);
   insp.Inspect(cl, parent, "fNChannels", &fNChannels);
   insp.Inspect(cl, parent, "fChipSize", &fChipSize);
   insp.Inspect(cl, parent, "fNChips", &fNChips);
   insp.Inspect(cl, parent, "fNRecords", &fNRecords);
   // The leading star in the name tells ROOT's inspector that the member is a pointer.
   insp.Inspect(cl, parent, "*fPedestal", &fPedestal);
   insp.Inspect(cl, parent, "*fRawNoise", &fRawNoise);
   insp.Inspect(cl, parent, "*fNoise", &fNoise);
   insp.Inspect(cl, parent, "*fNUsed", &fNUsed);
   insp.Inspect(cl, parent, "*fStatus", &fStatus);
   insp.Inspect(cl, parent, "*fCMSpread", &fCMSpread);
   insp.Inspect(cl, parent, "*fCMRange", &fCMRange);
   insp.Inspect(cl, parent, "*fCMCounts", &fCMCounts);
   TNamed::ShowMembers(insp, parent);
}
