#ifndef NORRIK_TKaEvent
#define NORRIK_TKaEvent

#include "TNamed.h"
#include "TCollection.h"

class TObjArray;
class TIterator;
class TKaDetFamily;

// Data type of a record; any Int_t value read from a file is representable.
enum TKaEvent_t : Int_t { kSIGNAL = 1, kpedestal = 2, kcalibration = 3, kerror = 4 };

// One recorded event: the header words of the last record read and the
// detector families that make up the set-up.
class TKaEvent : public TNamed {
protected:
   TObjArray *fFamilyList;     //ObjArray of all Familys in Family
   TIterator *fFamilyIterator; //Iterator for Family list
   Int_t      fSoftware;       //Sofware Version
   Int_t      fEvent;          //Event Number
   Int_t      fRun;            //Run Number
   Int_t      fDate;           //Date (YYYYMMDD)
   Int_t      fTime;           //time (HHMMSS)
   TKaEvent_t fDataType;       //(kSIGNAL      =1, kpedestal=2, 

public:
   TKaEvent();
   TKaEvent(const TKaEvent &event);
   TKaEvent &operator=(const TKaEvent &rhs) = delete;
   virtual ~TKaEvent();

   virtual TObjArray *GetFamilyList() { return fFamilyList; }
   virtual void ResetFamilyIterator();
   virtual void SetupFamilyIterator(Bool_t dir = kIterForward);
   virtual TKaDetFamily *GetNextFamily();
   virtual TKaDetFamily *GetFamily(Int_t ID);
   virtual Int_t GetNFamily();
   virtual Int_t GetNFamilyMembers(Int_t TypeID);
   virtual void AddFamily(TKaDetFamily *family);
   virtual Int_t DropFamily(TKaDetFamily *family);
   virtual Int_t DropFamily(Int_t ID);
   virtual void DropAllHits();
   virtual void FillData();
   virtual void CalcPed();
   virtual void AddPed();
   virtual Bool_t Draw(Int_t color = -1);
   virtual Bool_t DrawPoint(Int_t color = -1);
   virtual Int_t GetSoftware() { return fSoftware; }
   virtual Int_t GetEventNumber() { return fEvent; }
   virtual Int_t GetRun() { return fRun; }
   virtual Int_t GetDate() { return fDate; }
   virtual Int_t GetTime() { return fTime; }
   virtual TKaEvent_t GetDataType() { return fDataType; }
   virtual void SetSoftware(Int_t x) { fSoftware = x; }
   virtual void SetEvent(Int_t x) { fEvent = x; }
   virtual void SetRun(Int_t x) { fRun = x; }
   virtual void SetDate(Int_t x) { fDate = x; }
   virtual void SetTime(Int_t x) { fTime = x; }
   virtual void SetDataType(TKaEvent_t x) { fDataType = x; }

   ClassDef(TKaEvent,1) //SARNEX Event base class
};

#endif
