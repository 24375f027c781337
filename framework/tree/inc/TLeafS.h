#ifndef ROOT_TLeafS
#define ROOT_TLeafS

#include "TLeafNumber.h"

// A leaf of Short_t values (type letter S, or s unsigned).
class TLeafS : public TLeafNumber<Short_t> {
public:
   TLeafS() {}
   TLeafS(TBranch *parent, const char *name, const char *type) : TLeafNumber<Short_t>(parent, name, type) {}
   virtual ~TLeafS() {}

   ClassDef(TLeafS, 1) // A TLeaf for Short_t values
};

#endif
