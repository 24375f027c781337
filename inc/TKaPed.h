#ifndef NORRIK_TKaPed
#define NORRIK_TKaPed

#include "TObject.h"

// Pedestal record of one channel: mean, sigma and cutoff.
class TKaPed : public TObject {
protected:
   Double_t fPedestal; //Mean Ped Value           
   Double_t fSigma;    //Sigma of Ped Peak
   Double_t fCutoff;   //Cutoff for Ped subtraction

public:
   TKaPed();
   virtual ~TKaPed();

   virtual Double_t GetPedestal() { return fPedestal; }
   virtual Double_t GetSigma() { return fSigma; }
   virtual Double_t GetCutoff() { return fCutoff; }
   virtual void SetPedestal(Double_t x) { fPedestal = x; }
   virtual void SetSigma(Double_t x) { fSigma = x; }
   virtual void SetCutoff(Double_t x) { fCutoff = x; }

   ClassDef(TKaPed,1) //SARNEX hit data class
};

#endif
