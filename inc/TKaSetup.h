#ifndef NORRIK_TKaSetup
#define NORRIK_TKaSetup

#include "TObject.h"

class TKaEvent;

// Places every detector of an event in space from the all-geometry file,
// creating the telescope and ring pad families and detectors it lacks.
class TKaSetup : public TObject {
public:
   TKaSetup();
   TKaSetup(const TKaSetup &setup);
   virtual ~TKaSetup();

   virtual void Print();
   virtual void SetupGeometry(TKaEvent *event, char *filename1);

   ClassDef(TKaSetup,1) //TestBeam Setup class
};

#endif
