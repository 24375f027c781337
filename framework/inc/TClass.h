#ifndef ROOT_TClass
#define ROOT_TClass

#include "TNamed.h"

#include <string>
#include <vector>

// What the framework knows of a class: name, version, files, and how to make its objects.
class TClass : public TNamed {
private:
   Version_t fClassVersion;
   TString   fDeclFileName;
   TString   fImplFileName;
   Int_t     fDeclFileLine;
   Int_t     fImplFileLine;
   ROOT::Internal::NewFunc_t        fNew;
   ROOT::Internal::IsInstanceFunc_t fIsInstance;

public:
   TClass();
   TClass(const char *name, Version_t cversion, const char *dfil = "", const char *ifil = "",
          Int_t dl = 0, Int_t il = 0);
   virtual ~TClass();

   Version_t   GetClassVersion() const { return fClassVersion; }
   const char *GetDeclFileName() const { return fDeclFileName.Data(); }
   const char *GetImplFileName() const { return fImplFileName.Data(); }
   Int_t       GetDeclFileLine() const { return fDeclFileLine; }
   Int_t       GetImplFileLine() const { return fImplFileLine; }

   // A new object made with the default constructor, or null for an abstract class.
   TObject    *New() const;
   Bool_t      HasDefaultConstructor() const { return fNew != nullptr; }
   // Whether obj is an object of this class or of a class derived from it.
   Bool_t      IsInstance(const TObject *obj) const;

   void        SetHooks(ROOT::Internal::NewFunc_t newFunc, ROOT::Internal::IsInstanceFunc_t isInstance);

   // The class of that name, made through the class table on first use; null if unknown.
   static TClass *GetClass(const char *name);

   ClassDef(TClass, 0) // Dictionary of a class
};

#endif
