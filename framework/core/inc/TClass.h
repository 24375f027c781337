#ifndef ROOT_TClass
#define ROOT_TClass

#include "TDictionary.h"

#include <string>
#include <vector>

class TBaseClass;
class TDataMember;
class TList;
class TMethod;

// What the framework knows of a class: name, version, files, how to make its objects,
// and what the interpreter dictionary declares of it.
class TClass : public TDictionary {
private:
   Version_t fClassVersion;
   TString   fDeclFileName;
   TString   fImplFileName;
   Int_t     fDeclFileLine;
   Int_t     fImplFileLine;
   ROOT::Internal::NewFunc_t        fNew;
   ROOT::Internal::IsInstanceFunc_t fIsInstance;
   ROOT::Internal::DirAutoAddFunc_t fDirAutoAdd;

   mutable TList        *fBase;           //! direct base classes (TBaseClass)
   mutable TList        *fAllBases;       //! direct and indirect base classes
   mutable TList        *fData;           //! data members (TDataMember)
   mutable TList        *fMethod;         //! member functions (TMethod)
   mutable Long_t        fProperty;       //! EProperty bits from the dictionary
   mutable unsigned long fDictGeneration; //! dictionary state the lists were built from

   TClass(const TClass &) = delete;
   TClass &operator=(const TClass &) = delete;

   void   LoadDictionaryInfo() const;
   void   ClearDictionaryInfo() const;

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
   // The one-line description of the class declaration, from the dictionary.
   virtual const char *GetTitle() const;

   // A new object made with the default constructor, or null for an abstract class.
   TObject    *New() const;
   Bool_t      HasDefaultConstructor() const { return fNew != nullptr; }
   // Whether obj is an object of this class or of a class derived from it.
   Bool_t      IsInstance(const TObject *obj) const;

   void        SetHooks(ROOT::Internal::NewFunc_t newFunc, ROOT::Internal::IsInstanceFunc_t isInstance);
   // What to do with an object of this class read from a directory (null: nothing).
   ROOT::Internal::DirAutoAddFunc_t GetDirectoryAutoAdd() const { return fDirAutoAdd; }
   void        SetDirectoryAutoAdd(ROOT::Internal::DirAutoAddFunc_t func) { fDirAutoAdd = func; }

   // Reflection from the interpreter dictionary; the lists belong to the class.
   TList       *GetListOfBases() const;
   TList       *GetListOfAllBases() const;
   TList       *GetListOfDataMembers() const;
   TList       *GetListOfMethods() const;
   TBaseClass  *GetBaseClass(const char *classname) const;
   TDataMember *GetDataMember(const char *datamember) const;
   // The first member function of that name.
   TMethod     *GetMethodAny(const char *method) const;
   // The member function of that name whose parameter types, comma separated, are params.
   TMethod     *GetMethodWithPrototype(const char *method, const char *params) const;
   // Whether this class is classname or derives from it.
   virtual Bool_t InheritsFrom(const char *classname) const;
   virtual Bool_t InheritsFrom(const TClass *cl) const;
   // kIsClass, kIsAbstract as the dictionary declares the class.
   virtual Long_t Property() const;
   Bool_t      HasDictionary() const;

   // The class of that name, made through the class table on first use; null if unknown.
   static TClass *GetClass(const char *name);
   // Forgets the class of that name when its library goes away; the TClass itself stays valid.
   static void    RemoveClass(const char *name);

   ClassDef(TClass, 0) // Dictionary of a class
};

#endif
