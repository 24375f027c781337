#ifndef ROOT_TLeafD
#define ROOT_TLeafD

#include "TLeafNumber.h"

// A leaf of Double_t values (type letter D).
class TLeafD : public TLeafNumber<Double_t> {
public:
   TLeafD() {}
   TLeafD(TBranch *parent, const char *name, const char *type) : TLeafNumber<Double_t>(parent, name, type) {}
   virtual ~TLeafD() {}

   ClassDef(TLeafD, 1) // A TLeaf for Double_t values
};

#endif
