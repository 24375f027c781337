/*
 * Records which classes have a dictionary function, with their version, so that TClass::GetClass
 * can create a class description on demand. A ClassRegistrar adds its class when constructed and
 * withdraws it when destroyed. Entries sit in a vector that keeps the order of addition, and a map
 * from name to position must agree with it after each change.
 */
#include "TClassTable.h"

#include "TClass.h"

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct ClassEntry {
   std::string   name;
   Version_t     version;
   VoidFuncPtr_t dict;
};

// Entries in the order they were added; the index finds them by name.
struct ClassTableStore {
   std::vector<ClassEntry>                 entries;
   std::unordered_map<std::string, size_t> index;

   // Needed after an erase, which moves the later entries down. With A, B, C, removing A leaves B
   // at 0 and C at 1, while the old index still says 1 and 2.
   void Reindex()
   {
      index.clear();
      for (size_t i = 0; i < entries.size(); i++) index[entries[i].name] = i;
   }
};

// Built on first use, so that registrations from static initialisers find it ready.
ClassTableStore &Store()
{
   // Never deleted, so registrars destroyed at process exit can still reach it.
   static ClassTableStore *store = new ClassTableStore;
   return *store;
}

// The pointer leads into the vector, so use it before the next class is added or removed.
const ClassEntry *FindEntry(const char *cname)
{
   if (!cname) return nullptr;
   ClassTableStore &store = Store();
   auto it = store.index.find(cname);
   return it == store.index.end() ? nullptr : &store.entries[it->second];
}

} // namespace

// Adding a known name again replaces its version and function but keeps its position.
void TClassTable::AddClass(const char *cname, Version_t id, VoidFuncPtr_t dict)
{
   if (!cname) return;
   ClassTableStore &store = Store();
   auto it = store.index.find(cname);
   if (it != store.index.end()) {
      store.entries[it->second].version = id;
      store.entries[it->second].dict = dict;
      return;
   }
   // Taken before the push_back: with three entries the new one lands at position 3.
   store.index[cname] = store.entries.size();
   store.entries.push_back({cname, id, dict});
}

void TClassTable::RemoveClass(const char *cname)
{
   if (!cname) return;
   ClassTableStore &store = Store();
   auto it = store.index.find(cname);
   if (it == store.index.end()) return;
   store.entries.erase(store.entries.begin() + (long)it->second);
   store.Reindex();
}

VoidFuncPtr_t TClassTable::GetDict(const char *cname)
{
   const ClassEntry *entry = FindEntry(cname);
   return entry ? entry->dict : nullptr;
}

// Returns -1 for an unknown class.
Version_t TClassTable::GetID(const char *cname)
{
   const ClassEntry *entry = FindEntry(cname);
   return entry ? entry->version : -1;
}

Int_t TClassTable::Classes()
{
   return (Int_t)Store().entries.size();
}

// Positions follow the order of addition and shift when an earlier class is removed; outside the
// range the result is null.
const char *TClassTable::At(Int_t index)
{
   ClassTableStore &store = Store();
   if (index < 0 || (size_t)index >= store.entries.size()) return nullptr;
   return store.entries[(size_t)index].name.c_str();
}

void TClassTable::Print()
{
   ClassTableStore &store = Store();
   std::printf("\nDefined classes\n");
   std::printf("class                             version  bits  initialized\n");
   std::printf("================================================================\n");
   for (const ClassEntry &entry : store.entries)
      std::printf("%-35s %6d        No\n", entry.name.c_str(), entry.version);
   std::printf("----------------------------------------------------------------\n");
   std::printf("Total classes: %4d\n", (int)store.entries.size());
}

namespace ROOT {
namespace Internal {

ClassRegistrar::ClassRegistrar(const char *cname, Version_t id, VoidFuncPtr_t dict) : fName(cname)
{
   TClassTable::AddClass(cname, id, dict);
}

ClassRegistrar::~ClassRegistrar()
{
   // The table entry goes first. Once the TClass is out of its map too, GetClass finds neither an
   // object nor a function to make one.
   TClassTable::RemoveClass(fName);
   TClass::RemoveClass(fName);
}

} // namespace Internal
} // namespace ROOT
