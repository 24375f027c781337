#ifndef ROOT_TBaseClass
#define ROOT_TBaseClass

#include "TDictionary.h"

// A base class of a class, as the dictionary declares it.
class TBaseClass : public TDictionary {
private:
   TClass *fClass;    // the derived class
   Long_t  fProperty; // access, kIsDirectInherit

public:
   TBaseClass() : fClass(nullptr), fProperty(0) {}
   TBaseClass(const char *name, TClass *derived, Long_t property);
   virtual ~TBaseClass() {}

   // The base's own TClass, or null if the framework does not know it by name.
   TClass *GetClassPointer() const;
   TClass *GetClass() const { return fClass; }
   Bool_t  IsDirect() const { return (fProperty & kIsDirectInherit) != 0; }
   virtual Long_t Property() const { return fProperty; }

   ClassDef(TBaseClass, 0) // Description of a base class
};

#endif
