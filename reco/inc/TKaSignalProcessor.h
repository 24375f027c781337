#ifndef NORRIK_TKaSignalProcessor
#define NORRIK_TKaSignalProcessor

#include "TObject.h"
#include "TString.h"

class KaSignalWork;
class TKaCalibration;
class TKaDetCalib;
class TKaDetector;
class TKaEvent;

// Signal-run processing with a calibration: per record and detector the
// pedestal is subtracted, the common mode of every readout chip is taken
// out (the mean, or the median, of the chip's good channels without signal)
// and each channel gets its signal-to-noise ratio. Channels above the S/N
// cut of their detector are selected as hits, good channels on active pads
// only; the core's hits of FillData stay as they are.
//
// Planes are the detectors of the bound event in the order of the
// calibration's detectors; channel numbers are the detectors' own.
class TKaSignalProcessor : public TObject {
public:
   enum ECommonMode { kCMMean = 0, kCMMedian = 1 };
   static const Int_t kDefaultHotFactor = 10;

protected:
   TKaCalibration *fCalibration; //Calibration used (not owned)
   Int_t         fCMMethod;      //kCMMean or kCMMedian
   Float_t       fSNCut;         //Hit cut in noise widths of detectors without a cut of their own (default 5)
   Float_t       fSignalCut;     //Channels beyond this many noise widths stay out of the common mode (default 5)
   Float_t       fPedFollow;     //Fraction of a signal-free deviation the pedestal follows per record (0: fixed)
   KaSignalWork *fWork;          //! state of the run

public:
   TKaSignalProcessor();
   explicit TKaSignalProcessor(TKaCalibration *calibration);
   TKaSignalProcessor(const TKaSignalProcessor &other);
   TKaSignalProcessor &operator=(const TKaSignalProcessor &rhs) = delete;
   virtual ~TKaSignalProcessor();

   virtual TKaCalibration *GetCalibration() const { return fCalibration; }
   virtual void SetCalibration(TKaCalibration *calibration);
   virtual Int_t GetCMMethod() const { return fCMMethod; }
   virtual void SetCMMethod(Int_t method) { fCMMethod = method == kCMMedian ? kCMMedian : kCMMean; }
   virtual Float_t GetSNCut() const { return fSNCut; }
   virtual void SetSNCut(Float_t cut) { fSNCut = cut; }
   // The cut of one detector; a cut of 0 or less returns it to the default.
   virtual void SetSNCut(Int_t famID, Int_t detID, Float_t cut);
   virtual Float_t GetSNCut(Int_t famID, Int_t detID) const;
   virtual Float_t GetSignalCut() const { return fSignalCut; }
   virtual void SetSignalCut(Float_t widths) { fSignalCut = widths; }
   virtual Float_t GetPedFollow() const { return fPedFollow; }
   virtual void SetPedFollow(Float_t fraction) { fPedFollow = fraction; }

   // Binds to the event the reader fills; false (why names the difference)
   // when the calibration was made on another set-up.
   virtual Bool_t Bind(TKaEvent *event, TString &why);
   // Processes the raw values of the current record.
   virtual void Process();
   virtual Long64_t GetNRecords() const;

   virtual Int_t GetNPlanes() const;
   virtual Int_t FindPlane(Int_t famID, Int_t detID) const;
   virtual TKaDetector *GetDetector(Int_t plane) const;
   virtual TKaDetCalib *GetDetCalib(Int_t plane) const;
   // Of the current record:
   virtual Float_t GetSignal(Int_t plane, Int_t channel) const;  // corrected, in counts
   virtual Float_t GetSN(Int_t plane, Int_t channel) const;
   virtual Float_t GetCommonMode(Int_t plane, Int_t chip) const;
   virtual Int_t GetNHits(Int_t plane) const;
   virtual Int_t GetHitChannel(Int_t plane, Int_t hit) const;
   virtual Float_t GetPedestal(Int_t plane, Int_t channel) const; // as followed during the run
   // Over the run: how often a channel was selected.
   virtual Long64_t GetNFired(Int_t plane, Int_t channel) const;
   // Marks kHot in the calibration every good channel selected more than
   // factor times as often as the median channel of its chip (and clearly so
   // for the counts); returns how many.
   virtual Int_t FlagHotChannels(Float_t factor = kDefaultHotFactor);

   ClassDef(TKaSignalProcessor,1) //Pedestal, common mode and S/N hits of signal records
};

#endif
