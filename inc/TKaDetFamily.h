#ifndef NORRIK_TKaDetFamily
#define NORRIK_TKaDetFamily

#include "TNamed.h"
#include "TCollection.h"

class TObjArray;
class TIterator;
class TKaEvent;
class TKaDetector;

// Abstract detector family: owns its detectors and runs the family-wide
// operations (hits, pedestals, pedestal files, drawing) over all of them.
class TKaDetFamily : public TNamed {
protected:
   Int_t      fID;               //Detector ID
   Int_t      fDetTypeID;        //Detector type ID
   TKaEvent  *fEvent;            //Pointer to Event;
   TObjArray *fDetectorList;     //ObjArray of all detectors in Family
   TIterator *fDetectorIterator; //Iterator for detector list

public:
   TKaDetFamily();
   TKaDetFamily(const TKaDetFamily &fam);
   TKaDetFamily &operator=(const TKaDetFamily &rhs) = delete;
   virtual ~TKaDetFamily();

   virtual Bool_t Draw(Int_t color = -1);
   virtual Bool_t DrawPoint(Int_t color = -1);
   virtual TObjArray *GetDetectorList() { return fDetectorList; }
   virtual void ResetDetectorIterator();
   virtual void SetupDetectorIterator(Bool_t dir = kIterForward);
   virtual TKaDetector *GetNextDetector();
   virtual TKaDetector *GetDetector(Int_t ID);
   virtual Int_t GetNDetectors();
   virtual void AddDetector(TKaDetector *det);
   virtual Int_t DropDetector(TKaDetector *det);
   virtual Int_t DropDetector(Int_t ID);
   virtual void DropAllHits();
   virtual Int_t GetID() { return fID; }
   virtual Int_t GetDetTypeID() { return fDetTypeID; }
   virtual void SetEvent(TKaEvent *x) { fEvent = x; }
   virtual Bool_t ReadGeometry(Char_t *fname1, Char_t *fname2) = 0;
   virtual Bool_t ReadPedFile(char *fname1 = NULL);
   virtual Bool_t WritePedFile(char *fname1 = NULL);
   virtual void FillData();
   virtual void CalcPed();
   virtual void AddPed();

   ClassDef(TKaDetFamily,1) //SARNEX DetFamily base class
};

#endif
