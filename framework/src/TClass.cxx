/*
 * Keeps one registry of class descriptors by name, filled by CreateClass and searched by GetClass.
 * For a name not yet registered, GetClass runs the dictionary function that TClassTable has for it
 * and searches again, relying on that function to register the class. The object factory and the
 * instance test are attached separately through SetHooks; until then New returns null and
 * IsInstance returns false.
 */
#include "TClass.h"

#include "TBuffer.h"
#include "TClassTable.h"
#include "TMemberInspector.h"

#include <string>
#include <unordered_map>

ClassImp(TClass)

namespace {

// Every TClass made so far, by name. TClass objects live as long as the process.
std::unordered_map<std::string, TClass *> &ClassesByName()
{
   // Allocated once and never deleted, so lookups made while static objects are destroyed still
   // find the map.
   static auto *classes = new std::unordered_map<std::string, TClass *>;
   return *classes;
}

} // namespace

TClass::TClass()
   : fClassVersion(0), fDeclFileLine(0), fImplFileLine(0), fNew(nullptr), fIsInstance(nullptr)
{
}

TClass::TClass(const char *name, Version_t cversion, const char *dfil, const char *ifil, Int_t dl, Int_t il)
   : TNamed(name, ""), fClassVersion(cversion), fDeclFileName(dfil), fImplFileName(ifil), fDeclFileLine(dl),
     fImplFileLine(il), fNew(nullptr), fIsInstance(nullptr)
{
}

TClass::~TClass()
{
}

TObject *TClass::New() const
{
   return fNew ? fNew() : nullptr;
}

Bool_t TClass::IsInstance(const TObject *obj) const
{
   return obj && fIsInstance && fIsInstance(obj);
}

void TClass::SetHooks(ROOT::Internal::NewFunc_t newFunc, ROOT::Internal::IsInstanceFunc_t isInstance)
{
   fNew = newFunc;
   fIsInstance = isInstance;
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
   // The dictionary function may have inserted into the map, so the earlier iterator is not
   // reused.
   it = classes.find(name);
   return it == classes.end() ? nullptr : it->second;
}

void TClass::Streamer(TBuffer &)
{
}

void TClass::ShowMembers(TMemberInspector &insp, char *parent)
{
   TNamed::ShowMembers(insp, parent);
}

TClass *CreateClass(const char *cname, Version_t id, const char *dfil, const char *ifil, Int_t dl, Int_t il)
{
   auto &classes = ClassesByName();
   auto it = classes.find(cname);
   // A repeated name returns the first descriptor; the new version, files and lines are ignored.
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

} // namespace Internal
} // namespace ROOT
