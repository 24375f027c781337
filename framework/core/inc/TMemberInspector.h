#ifndef ROOT_TMemberInspector
#define ROOT_TMemberInspector

#include "Rtypes.h"

// Visitor of an object's data members, called by ShowMembers.
class TMemberInspector {
public:
   TMemberInspector() {}
   virtual ~TMemberInspector() {}
   virtual void Inspect(TClass *cl, const char *parent, const char *name, const void *addr) = 0;
};

#endif
