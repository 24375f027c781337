#ifndef NORRIK_TKaDetHit
#define NORRIK_TKaDetHit

#include "TObject.h"

#include <cstddef>

class TKaPad;
class TKaDetector;

// One channel of an event that stood above its pedestal by more than the cut.
class TKaDetHit : public TObject {
protected:
   Int_t        fID;        //Hit Id number           
   Float_t      fValue;     //Stored Value
   TKaPad      *fPad;       //Pointer to Geometry Pad
   TKaDetector *fDetector;  //Pointer to Detector
   static Int_t fNumberHits; //total detector hits created

   Int_t Bogus(); //Dummy Routine

public:
   TKaDetHit();
   TKaDetHit(const TKaDetHit &hit);
   TKaDetHit &operator=(const TKaDetHit &rhs);
   virtual ~TKaDetHit();

   // Hits come and go with every event: their memory is recycled.
   static void *operator new(size_t size);
   static void operator delete(void *p, size_t size);

   virtual TKaDetector *GetDetector() { return fDetector; }
   virtual TKaPad *GetPad() { return fPad; }
   virtual Int_t GetID() { return fID; }
   virtual Float_t GetValue() { return fValue; }
   virtual void SetPad(TKaPad *x) { fPad = x; }
   virtual void SetDetector(TKaDetector *x) { fDetector = x; }
   virtual void SetID(Int_t x) { fID = x; }
   virtual void SetValue(Float_t x) { fValue = x; }

   // Hits live now: made and deleted on any threads, counted atomically.
   Int_t GetNCreated() { return __atomic_load_n(&fNumberHits, __ATOMIC_RELAXED); }

   ClassDef(TKaDetHit,1) //SARNEX hit data class
};

#endif
