/*
 * Gives run-time descriptions of classes. CreateClass registers at most one TClass per name in a
 * process-wide map; GetClass finds it there or runs the dictionary function held by TClassTable to
 * have it made. The lists of bases, data members and methods are caches that LoadDictionaryInfo
 * rebuilds when the dictionary generation has changed. List pointers and their entries are
 * therefore good only until the next rebuild.
 */
#include "TClass.h"

#include "G__ci.h"
#include "TBaseClass.h"
#include "TBuffer.h"
#include "TClassTable.h"
#include "TDataMember.h"
#include "TList.h"
#include "TMemberInspector.h"
#include "TMethod.h"
#include "TMethodArg.h"

#include <string>
#include <unordered_map>

ClassImp(TClass)

namespace {

// Every TClass made so far, by name. TClass objects live as long as the process.
std::unordered_map<std::string, TClass *> &ClassesByName()
{
   static auto *classes = new std::unordered_map<std::string, TClass *>;
   return *classes;
}

// Deletes the elements as well as the list, and nulls the caller's pointer so that a second call
// does nothing.
void DeleteList(TList *&list)
{
   if (!list) return;
   list->Delete();
   delete list;
   list = nullptr;
}

} // namespace

TClass::TClass()
   : fClassVersion(0), fDeclFileLine(0), fImplFileLine(0), fNew(nullptr), fIsInstance(nullptr), fDirAutoAdd(nullptr), fBase(nullptr),
     fAllBases(nullptr), fData(nullptr), fMethod(nullptr), fProperty(0), fDictGeneration(0)
{
}

TClass::TClass(const char *name, Version_t cversion, const char *dfil, const char *ifil, Int_t dl, Int_t il)
   : TDictionary(name, ""), fClassVersion(cversion), fDeclFileName(dfil), fImplFileName(ifil), fDeclFileLine(dl),
     fImplFileLine(il), fNew(nullptr), fIsInstance(nullptr), fDirAutoAdd(nullptr), fBase(nullptr), fAllBases(nullptr), fData(nullptr),
     fMethod(nullptr), fProperty(0), fDictGeneration(0)
{
}

TClass::~TClass()
{
   ClearDictionaryInfo();
}

// Const because it drops only data that can be built again. Each list pointer ends up null, which
// makes the next LoadDictionaryInfo start afresh.
void TClass::ClearDictionaryInfo() const
{
   // The direct bases are also in fAllBases, which owns them.
   if (fBase) fBase->Clear();
   delete fBase;
   fBase = nullptr;
   DeleteList(fAllBases);
   DeleteList(fData);
   DeleteList(fMethod);
   fProperty = 0;
}

// Builds the reflection lists from the dictionary, again whenever a dictionary came or went.
void TClass::LoadDictionaryInfo() const
{
   const ROOT::Cint::TagInfo *tag = ROOT::Cint::FindTag(GetName());
   const unsigned long generation = ROOT::Cint::Generation();
   // A non-null fData means the lists were built before. If that was at generation 3 and the
   // generation is now 4, they are thrown away and rebuilt.
   if (fData && fDictGeneration == generation) return;
   ClearDictionaryInfo();
   // Recorded before the bases are made, since TBaseClass may run another class's dictionary
   // function. If that changes the generation, the next query rebuilds.
   fDictGeneration = generation;
   fBase = new TList;
   fAllBases = new TList;
   fData = new TList;
   fMethod = new TList;
   auto *self = const_cast<TClass *>(this);
   // Without a dictionary the lists stay empty but not null, so the lookups below can search them
   // without a check.
   if (!tag) {
      self->fTitle = "";
      return;
   }
   self->fTitle = tag->fTitle.c_str();
   fProperty = tag->fProperty;
   for (const ROOT::Cint::BaseInfo &b : tag->fBases) {
      auto *base = new TBaseClass(b.fName.c_str(), self, b.fProperty);
      fAllBases->Add(base);
      // If D derives from B and B from A, and both are listed, fAllBases gets B and A while fBase
      // gets only B.
      if (base->IsDirect()) fBase->Add(base);
   }
   for (const ROOT::Cint::VarInfo &v : tag->fVars)
      fData->Add(new TDataMember(v.fName.c_str(), v.fType.c_str(), v.fComment.c_str(), v.fProperty, v.fMaxIndex, self));
   for (const ROOT::Cint::FuncInfo &f : tag->fFuncs) {
      auto *method = new TMethod(f.fName.c_str(), f.fReturnType.c_str(), f.fComment.c_str(), f.fProperty, self);
      for (const ROOT::Cint::ArgInfo &a : f.fArgs)
         method->AddArg(new TMethodArg(a.fName.c_str(), a.fType.c_str(), a.fDefault.c_str(), a.fHasDefault, method));
      fMethod->Add(method);
   }
}

// The title comes from the dictionary, so it has to be loaded first. The text belongs to fTitle
// and may change with a later reload.
const char *TClass::GetTitle() const
{
   LoadDictionaryInfo();
   return fTitle.Data();
}

// Returns null when no factory function is set, as is the case after RemoveClass.
TObject *TClass::New() const
{
   return fNew ? fNew() : nullptr;
}

// Without the hook no object is recognised. TBuffer::ClaimList would then drop every entry of a
// list checked against this class.
Bool_t TClass::IsInstance(const TObject *obj) const
{
   return obj && fIsInstance && fIsInstance(obj);
}

void TClass::SetHooks(ROOT::Internal::NewFunc_t newFunc, ROOT::Internal::IsInstanceFunc_t isInstance)
{
   fNew = newFunc;
   fIsInstance = isInstance;
}

TList *TClass::GetListOfBases() const
{
   LoadDictionaryInfo();
   return fBase;
}

TList *TClass::GetListOfAllBases() const
{
   LoadDictionaryInfo();
   return fAllBases;
}

TList *TClass::GetListOfDataMembers() const
{
   LoadDictionaryInfo();
   return fData;
}

TList *TClass::GetListOfMethods() const
{
   LoadDictionaryInfo();
   return fMethod;
}

// Searches direct and indirect bases, which is what lets InheritsFrom see the whole ancestry.
TBaseClass *TClass::GetBaseClass(const char *classname) const
{
   return classname ? static_cast<TBaseClass *>(GetListOfAllBases()->FindObject(classname)) : nullptr;
}

TDataMember *TClass::GetDataMember(const char *datamember) const
{
   return datamember ? static_cast<TDataMember *>(GetListOfDataMembers()->FindObject(datamember)) : nullptr;
}

TMethod *TClass::GetMethodAny(const char *method) const
{
   return method ? static_cast<TMethod *>(GetListOfMethods()->FindObject(method)) : nullptr;
}

// Compares parameter types as text, joined by commas without spaces. Arguments Int_t and Float_t
// give "Int_t,Float_t", so "Int_t, Float_t" finds nothing; a method without arguments matches an
// empty string.
TMethod *TClass::GetMethodWithPrototype(const char *method, const char *params) const
{
   if (!method || !params) return nullptr;
   TList *methods = GetListOfMethods();
   for (Int_t i = 0; i < methods->GetSize(); i++) {
      auto *m = static_cast<TMethod *>(methods->At(i));
      if (std::string(m->GetName()) != method) continue;
      std::string types;
      TList *args = m->GetListOfMethodArgs();
      for (Int_t a = 0; a < args->GetSize(); a++) {
         if (a) types += ",";
         types += static_cast<TMethodArg *>(args->At(a))->GetFullTypeName();
      }
      if (types == params) return m;
   }
   return nullptr;
}

// A class counts as inheriting from itself, and that case is settled before any list is loaded.
Bool_t TClass::InheritsFrom(const char *classname) const
{
   if (!classname) return kFALSE;
   return std::string(GetName()) == classname || GetBaseClass(classname) != nullptr;
}

// Compares names, not TClass addresses.
Bool_t TClass::InheritsFrom(const TClass *cl) const
{
   return cl && InheritsFrom(cl->GetName());
}

// Gives 0 for a class without a dictionary, because ClearDictionaryInfo resets the bits before
// each load.
Long_t TClass::Property() const
{
   LoadDictionaryInfo();
   return fProperty;
}

// Asks the dictionary directly, so the reflection lists are not built just for this answer.
Bool_t TClass::HasDictionary() const
{
   return ROOT::Cint::FindTag(GetName()) != nullptr;
}

TClass *TClass::GetClass(const char *name)
{
   if (!name || !*name) return nullptr;
   auto &classes = ClassesByName();
   auto it = classes.find(name);
   if (it != classes.end()) return it->second;
   VoidFuncPtr_t dict = TClassTable::GetDict(name);
   if (!dict) return nullptr;
   dict();
   // The dictionary function returns nothing; whether it registered the class shows only in a
   // second lookup.
   it = classes.find(name);
   return it == classes.end() ? nullptr : it->second;
}

// The TClass is taken out of the map but not deleted, so pointers held elsewhere remain valid; New
// then returns null and IsInstance false.
void TClass::RemoveClass(const char *name)
{
   if (!name) return;
   auto &classes = ClassesByName();
   auto it = classes.find(name);
   if (it == classes.end()) return;
   // Objects of the class can no longer be made or recognised: its code is gone.
   it->second->SetHooks(nullptr, nullptr);
   it->second->SetDirectoryAutoAdd(nullptr);
   classes.erase(it);
}

void TClass::Streamer(TBuffer &)
{
}

void TClass::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(Class(), parent, "fClassVersion", &fClassVersion);
   insp.Inspect(Class(), parent, "fDeclFileName", &fDeclFileName);
   insp.Inspect(Class(), parent, "fImplFileName", &fImplFileName);
   insp.Inspect(Class(), parent, "fDeclFileLine", &fDeclFileLine);
   insp.Inspect(Class(), parent, "fImplFileLine", &fImplFileLine);
   TDictionary::ShowMembers(insp, parent);
}

// The first registration wins: if the name exists with version 2, a call with version 3 returns
// the version 2 object unchanged. The name must not be null, as it becomes a std::string key.
TClass *CreateClass(const char *cname, Version_t id, const char *dfil, const char *ifil, Int_t dl, Int_t il)
{
   auto &classes = ClassesByName();
   auto it = classes.find(cname);
   if (it != classes.end()) return it->second;
   TClass *cl = new TClass(cname, id, dfil, ifil, dl, il);
   classes[cname] = cl;
   return cl;
}

namespace ROOT {
namespace Internal {

void SetClassHooks(TClass *cl, NewFunc_t newFunc, IsInstanceFunc_t isInstance)
{
   if (cl) cl->SetHooks(newFunc, isInstance);
}

void SetDirectoryAutoAdd(TClass *cl, DirAutoAddFunc_t func)
{
   if (cl) cl->SetDirectoryAutoAdd(func);
}

} // namespace Internal
} // namespace ROOT
