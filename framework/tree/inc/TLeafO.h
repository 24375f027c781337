#ifndef ROOT_TLeafO
#define ROOT_TLeafO

#include "TLeafNumber.h"

// A leaf of Bool_t values (type letter O).
class TLeafO : public TLeafNumber<Bool_t> {
public:
   TLeafO() {}
   TLeafO(TBranch *parent, const char *name, const char *type) : TLeafNumber<Bool_t>(parent, name, type) {}
   virtual ~TLeafO() {}

   ClassDef(TLeafO, 1) // A TLeaf for Bool_t values
};

#endif
