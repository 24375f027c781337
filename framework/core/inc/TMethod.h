#ifndef ROOT_TMethod
#define ROOT_TMethod

#include "TDictionary.h"

class TList;
class TMethodArg;

// A member function of a class, as declared: access, return type and parameters with their defaults.
class TMethod : public TDictionary {
private:
   TClass *fClass;          // class that declares it
   TString fReturnTypeName; // "" for constructors and destructors
   TString fSignature;      // "(Int_t Color = 3)"
   Long_t  fProperty;       // EProperty bits
   TList  *fMethodArgs;     // list of TMethodArg (owned)

   TMethod(const TMethod &) = delete;
   TMethod &operator=(const TMethod &) = delete;

public:
   TMethod() : fClass(nullptr), fProperty(0), fMethodArgs(nullptr) {}
   TMethod(const char *name, const char *returnType, const char *comment, Long_t property, TClass *cl);
   virtual ~TMethod();

   // Appends a parameter; the method keeps it.
   void        AddArg(TMethodArg *arg);
   TClass     *GetClass() const { return fClass; }
   const char *GetReturnTypeName() const { return fReturnTypeName.Data(); }
   const char *GetSignature() const { return fSignature.Data(); }
   // "virtual void TKaPad::Draw(Int_t Color = 3)"
   TString     GetPrototype() const;
   Int_t       GetNargs() const;
   Int_t       GetNargsOpt() const;
   TList      *GetListOfMethodArgs() const { return fMethodArgs; }
   Bool_t      IsVirtual() const { return (fProperty & kIsVirtual) != 0; }
   virtual Long_t Property() const { return fProperty; }

   ClassDef(TMethod, 0) // Dictionary for a class member function
};

#endif
