#ifndef NORRIK_TKaDetCalib
#define NORRIK_TKaDetCalib

#include "TNamed.h"

// The calibration of one detector from a pedestal run: per channel the
// pedestal, the raw noise (spread of the raw values, common mode included),
// the common-mode-corrected noise and a status; per readout chip (a group of
// consecutive channels) the spread of the common mode. Values are in ADC
// counts.
class TKaDetCalib : public TNamed {
public:
   // Status bits of a channel; 0 is a good channel.
   static const UChar_t kDead = 1;    // noise far below its chip's median
   static const UChar_t kNoisy = 2;   // noise far above its chip's median
   static const UChar_t kNoData = 4;  // too few usable records to measure it
   static const UChar_t kHot = 8;     // fires far more often than its chip in signal runs
   // Bins of the distribution of the common mode of each chip.
   static const Int_t kCMBins = 60;

protected:
   Int_t    fFamID;      //Family ID of the detector
   Int_t    fDetID;      //Detector ID
   Int_t    fNChannels;  //Number of channels
   Int_t    fChipSize;   //Channels per readout chip (the last chip may be shorter)
   Int_t    fNChips;     //Number of readout chips
   Int_t    fNRecords;   //Pedestal records the calibration was made from
   Float_t *fPedestal;   //[fNChannels] pedestal per channel
   Float_t *fRawNoise;   //[fNChannels] spread of the raw values per channel
   Float_t *fNoise;      //[fNChannels] common-mode-corrected noise per channel
   Int_t   *fNUsed;      //[fNChannels] records used per channel
   UChar_t *fStatus;     //[fNChannels] status bits per channel
   Float_t *fCMSpread;   //[fNChips] common-mode spread per chip
   Float_t *fCMRange;    //[fNChips] the common-mode distribution of a chip runs from -range to +range
   Float_t *fCMCounts;   //[fNChips*kCMBins] records per bin of each chip's common mode (ends: beyond the range)

public:
   TKaDetCalib();
   TKaDetCalib(Int_t famID, Int_t detID, Int_t nChannels, Int_t chipSize);
   TKaDetCalib(const TKaDetCalib &other);
   TKaDetCalib &operator=(const TKaDetCalib &rhs) = delete;
   virtual ~TKaDetCalib();

   virtual Int_t GetFamID() const { return fFamID; }
   virtual Int_t GetDetID() const { return fDetID; }
   virtual Int_t GetNChannels() const { return fNChannels; }
   virtual Int_t GetChipSize() const { return fChipSize; }
   virtual Int_t GetNChips() const { return fNChips; }
   virtual Int_t GetNRecords() const { return fNRecords; }
   virtual Int_t GetChip(Int_t channel) const;
   virtual Int_t GetChipFirst(Int_t chip) const;
   virtual Int_t GetChipEnd(Int_t chip) const;

   virtual Float_t GetPedestal(Int_t channel) const;
   virtual Float_t GetRawNoise(Int_t channel) const;
   virtual Float_t GetNoise(Int_t channel) const;
   virtual Int_t GetNUsed(Int_t channel) const;
   virtual UChar_t GetStatus(Int_t channel) const;
   virtual Bool_t IsGood(Int_t channel) const { return GetStatus(channel) == 0; }
   virtual Float_t GetCMSpread(Int_t chip) const;
   virtual Float_t GetCMRange(Int_t chip) const;
   virtual Float_t GetCMCount(Int_t chip, Int_t bin) const;

   virtual void SetNRecords(Int_t n) { fNRecords = n; }
   virtual void SetChannel(Int_t channel, Float_t pedestal, Float_t rawNoise, Float_t noise, Int_t used);
   virtual void SetStatus(Int_t channel, UChar_t status);
   virtual void AddStatus(Int_t channel, UChar_t bits);
   virtual void SetCMSpread(Int_t chip, Float_t spread);
   // The distribution of a chip's common mode: kCMBins counts over [-range, range].
   virtual void SetCMDistribution(Int_t chip, Float_t range, const Float_t *counts);

   // Summary figures over the good channels (0 when there is none).
   virtual Int_t GetNGood() const;
   virtual Int_t GetNWith(UChar_t bits) const;
   virtual Double_t GetMeanPedestal() const;
   virtual Double_t GetMeanNoise() const;
   virtual Double_t GetMeanCMSpread() const;

   // Why a channel is bad, in words ("good" for status 0).
   static TString StatusText(UChar_t status);

   ClassDef(TKaDetCalib,1) //Pedestal, noise, common mode and channel status of one detector
};

#endif
