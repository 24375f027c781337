#ifndef NORRIK_TKaCalibration
#define NORRIK_TKaCalibration

#include "TNamed.h"

class TObjArray;
class TDirectory;
class TKaDetCalib;
class TKaEvent;

// The calibration of a whole set-up from one pedestal run: one TKaDetCalib
// per detector, in the order of the event's families and detectors.
class TKaCalibration : public TNamed {
protected:
   Int_t      fRun;        //Run number of the pedestal run
   Int_t      fNRecords;   //Pedestal records the calibration was made from
   TObjArray *fDetCalibs;  //TKaDetCalib of every detector (owned)

public:
   TKaCalibration();
   explicit TKaCalibration(Int_t run);
   TKaCalibration(const TKaCalibration &other);
   TKaCalibration &operator=(const TKaCalibration &rhs) = delete;
   virtual ~TKaCalibration();

   virtual Int_t GetRun() const { return fRun; }
   virtual Int_t GetNRecords() const { return fNRecords; }
   virtual void SetRun(Int_t run) { fRun = run; }
   virtual void SetNRecords(Int_t n) { fNRecords = n; }

   virtual void AddDetCalib(TKaDetCalib *calib);
   virtual Int_t GetNDetCalibs() const;
   virtual TKaDetCalib *GetDetCalib(Int_t index) const;
   virtual TKaDetCalib *FindDetCalib(Int_t famID, Int_t detID) const;
   virtual Int_t GetNChannels() const;

   // Whether the calibration was made on the set-up of the event: the same
   // detectors with the same channel counts. If not, why names the first
   // difference.
   virtual Bool_t Matches(TKaEvent *event, TString &why) const;

   // The calibration file: this object under the name "calibration" and, per
   // detector, its histograms in a folder named after the detector.
   virtual Bool_t WriteTo(TDirectory *dir) const;
   static TKaCalibration *ReadFrom(TDirectory *dir, TString &why);
   // Writes the file under a temporary name and renames it when complete.
   virtual Bool_t WriteFile(const char *fileName, TString &why) const;
   static TKaCalibration *ReadFile(const char *fileName, TString &why);

   ClassDef(TKaCalibration,1) //Calibration of every detector of a set-up
};

#endif
