#ifndef ROOT_TLeafI
#define ROOT_TLeafI

#include "TLeafNumber.h"

// A leaf of Int_t values (type letter I, or i unsigned).
class TLeafI : public TLeafNumber<Int_t> {
public:
   TLeafI() {}
   TLeafI(TBranch *parent, const char *name, const char *type) : TLeafNumber<Int_t>(parent, name, type) {}
   virtual ~TLeafI() {}

   ClassDef(TLeafI, 1) // A TLeaf for Int_t values
};

#endif
