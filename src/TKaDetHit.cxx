#include "TKaDetHit.h"

#include "TKaDetector.h"
#include "TKaPad.h"

#include "TBuffer.h"
#include "TMemberInspector.h"

#include <iostream>

ClassImp(TKaDetHit)

Int_t TKaDetHit::fNumberHits = 0;

TKaDetHit::TKaDetHit() : fID(0), fValue(0), fPad(nullptr), fDetector(nullptr)
{
   fNumberHits++;
}

TKaDetHit::TKaDetHit(const TKaDetHit &hit)
   : TObject(hit), fID(hit.fID), fValue(hit.fValue), fPad(hit.fPad), fDetector(hit.fDetector)
{
   fNumberHits++;
}

TKaDetHit &TKaDetHit::operator=(const TKaDetHit &rhs)
{
   TObject::operator=(rhs);
   fID = rhs.fID;
   fValue = rhs.fValue;
   fPad = rhs.fPad;
   fDetector = rhs.fDetector;
   return *this;
}

TKaDetHit::~TKaDetHit()
{
   fNumberHits--;
}

Int_t TKaDetHit::Bogus()
{
   std::cout << "This routine is a dummy routine." << std::endl;
   return 0;
}

void TKaDetHit::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      b.ReadVersion();
      TObject::Streamer(b);
      b >> fID >> fValue;
      b >> fPad;
      b >> fDetector;
   } else {
      b.WriteVersion(TKaDetHit::Class());
      TObject::Streamer(b);
      b << fID << fValue;
      b.WriteObject(fPad);
      b.WriteObject(fDetector);
   }
}

void TKaDetHit::ShowMembers(TMemberInspector &insp, char *parent)
{
   TClass *cl = TKaDetHit::Class();
   insp.Inspect(cl, parent, "fID", &fID);
   insp.Inspect(cl, parent, "fValue", &fValue);
   insp.Inspect(cl, parent, "*fPad", &fPad);
   insp.Inspect(cl, parent, "*fDetector", &fDetector);
   TObject::ShowMembers(insp, parent);
}
