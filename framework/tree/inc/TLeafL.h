#ifndef ROOT_TLeafL
#define ROOT_TLeafL

#include "TLeafNumber.h"

// A leaf of Long64_t values (type letter L, or l unsigned).
class TLeafL : public TLeafNumber<Long64_t> {
public:
   TLeafL() {}
   TLeafL(TBranch *parent, const char *name, const char *type) : TLeafNumber<Long64_t>(parent, name, type) {}
   virtual ~TLeafL() {}

   ClassDef(TLeafL, 1) // A TLeaf for Long64_t values
};

#endif
