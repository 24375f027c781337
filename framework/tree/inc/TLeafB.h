#ifndef ROOT_TLeafB
#define ROOT_TLeafB

#include "TLeafNumber.h"

// A leaf of Char_t values (type letter B, or b unsigned).
class TLeafB : public TLeafNumber<Char_t> {
public:
   TLeafB() {}
   TLeafB(TBranch *parent, const char *name, const char *type) : TLeafNumber<Char_t>(parent, name, type) {}
   virtual ~TLeafB() {}

   ClassDef(TLeafB, 1) // A TLeaf for Char_t values
};

#endif
