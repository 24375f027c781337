#ifndef ROOT_TMethodArg
#define ROOT_TMethodArg

#include "TDictionary.h"

class TMethod;

// A parameter of a member function: type, name and default argument.
class TMethodArg : public TDictionary {
private:
   TMethod *fMethod;       // the method it belongs to
   TString  fFullTypeName; // type as declared
   TString  fDefault;      // default argument as written
   Bool_t   fHasDefault;   // whether there is a default argument
   Long_t   fProperty;     // EProperty bits

public:
   TMethodArg() : fMethod(nullptr), fHasDefault(kFALSE), fProperty(0) {}
   TMethodArg(const char *name, const char *fullType, const char *def, Bool_t hasDefault, TMethod *method);
   virtual ~TMethodArg() {}

   TMethod    *GetMethod() const { return fMethod; }
   const char *GetFullTypeName() const { return fFullTypeName.Data(); }
   const char *GetTypeName() const { return fFullTypeName.Data(); }
   // The default argument as written in the declaration, or null if there is none.
   const char *GetDefault() const { return fHasDefault ? fDefault.Data() : nullptr; }
   virtual Long_t Property() const { return fProperty; }

   ClassDef(TMethodArg, 0) // Dictionary for a method argument
};

#endif
