#ifndef ROOT_TLeafF
#define ROOT_TLeafF

#include "TLeafNumber.h"

// A leaf of Float_t values (type letter F).
class TLeafF : public TLeafNumber<Float_t> {
public:
   TLeafF() {}
   TLeafF(TBranch *parent, const char *name, const char *type) : TLeafNumber<Float_t>(parent, name, type) {}
   virtual ~TLeafF() {}

   ClassDef(TLeafF, 1) // A TLeaf for Float_t values
};

#endif
