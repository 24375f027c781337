#ifndef NORRIK_TKaCalibrator
#define NORRIK_TKaCalibrator

#include "TObject.h"
#include "TString.h"

class KaCalibWork;
class TKaCalibration;
class TKaEvent;

// The calibration pass over a pedestal run. Begin binds it to an event whose
// detectors the raw data reader fills; AddRecord takes the raw values of the
// current record; Finish makes the calibration.
//
// The first records of the run (fFirstRecords) give a first estimate per
// channel: the median, then a mean and spread from sigma clipping, and from
// those the common mode per chip and record and a first common-mode-corrected
// noise. Every record (the first ones again) is then taken with that
// estimate: per chip the common mode is the mean of the deviations of the
// chip's good channels, iterated without the channels beyond fSignalCut noise
// widths; a channel's value counts only when its corrected deviation stays
// within fSignalCut widths, so that signal in a pedestal run changes nothing.
// Memory is that of the first records, whatever the length of the run.
// Noise figures are those of the channels themselves: the variance that the
// rounding to whole counts adds (1/12) is taken off.
//
// Bad channels, judged per chip against the median of its channels:
//   dead   noise (raw or common-mode-corrected) below fDeadCut times the median (default 0.5)
//   noisy  common-mode-corrected noise above fNoisyCut times the median (default 2)
//   no usable records: fewer than fMinRecords values left
class TKaCalibrator : public TObject {
public:
   static const Int_t kDefaultMinRecords = 100;
   // The first estimate only sets windows of fSignalCut spreads and the
   // common-mode sets: 100 records give a spread to 7%, the figures come
   // from every record.
   static const Int_t kDefaultFirstRecords = 100;

protected:
   Int_t        fMinRecords;   //Fewest records a calibration is made from
   Int_t        fFirstRecords; //Records of the first estimate
   Float_t      fSignalCut;    //Corrected deviations beyond this many noise widths are signal
   Float_t      fDeadCut;      //Dead below this fraction of the chip's median noise
   Float_t      fNoisyCut;     //Noisy above this multiple of the chip's median noise
   KaCalibWork *fWork;         //! state of the pass

public:
   TKaCalibrator();
   TKaCalibrator(const TKaCalibrator &other);
   TKaCalibrator &operator=(const TKaCalibrator &rhs) = delete;
   virtual ~TKaCalibrator();

   virtual Int_t GetMinRecords() const { return fMinRecords; }
   virtual Int_t GetFirstRecords() const { return fFirstRecords; }
   virtual Float_t GetSignalCut() const { return fSignalCut; }
   virtual Float_t GetDeadCut() const { return fDeadCut; }
   virtual Float_t GetNoisyCut() const { return fNoisyCut; }
   virtual void SetMinRecords(Int_t n);
   virtual void SetFirstRecords(Int_t n);
   virtual void SetSignalCut(Float_t widths) { fSignalCut = widths; }
   virtual void SetDeadCut(Float_t fraction) { fDeadCut = fraction; }
   virtual void SetNoisyCut(Float_t factor) { fNoisyCut = factor; }

   // Channels per readout chip of a detector (detID 0: every detector of the
   // family); 0 makes the whole detector one group. Without a setting the
   // family decides: 128 (VA1) on the telescope, 64 on the ring pad
   // detector, the whole detector on the silicon pad detector.
   virtual void SetChipSize(Int_t famID, Int_t detID, Int_t channels);
   virtual Int_t GetChipSize(Int_t famID, Int_t detID, Int_t nChannels) const;

   // Starts a pass on the detectors of the event; false (why says it) when
   // the event has none to calibrate.
   virtual Bool_t Begin(TKaEvent *event, TString &why);
   virtual void AddRecord();
   virtual Long64_t GetNRecords() const;
   // The calibration of the pass (owned by the caller), or null when the run
   // was too short; the pass is over either way.
   virtual TKaCalibration *Finish(TString &why);

   ClassDef(TKaCalibrator,1) //Calibration pass over a pedestal run
};

#endif
