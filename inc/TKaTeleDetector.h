#ifndef NORRIK_TKaTeleDetector
#define NORRIK_TKaTeleDetector

#include "TKaDetector.h"

// A telescope plane of parallel strips of equal pitch, one strip per channel.
class TKaTeleDetector : public TKaDetector {
protected:
   Double_t fPadWidth; //Width of channels

public:
   TKaTeleDetector();
   TKaTeleDetector(const TKaTeleDetector &det);
   TKaTeleDetector &operator=(const TKaTeleDetector &rhs) = delete;
   virtual ~TKaTeleDetector();

   Double_t GetPadWidth() { return fPadWidth; }
   void SetPadWidth(Double_t padWidth) { fPadWidth = padWidth; }
   void FillGeometry();
   void CalcXYZ(Int_t id = -1);
   virtual Bool_t Draw(Int_t color = -1);

   ClassDef(TKaTeleDetector,1) //SARNEX geometry and calibration interface
};

#endif
