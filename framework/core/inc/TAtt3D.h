#ifndef ROOT_TAtt3D
#define ROOT_TAtt3D

#include "Rtypes.h"

// Marks a class as a 3D shape; it has no data.
class TAtt3D {
public:
   TAtt3D() {}
   virtual ~TAtt3D() {}

   ClassDef(TAtt3D, 1) // 3D attributes
};

#endif
