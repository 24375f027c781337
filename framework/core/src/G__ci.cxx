/*
 * Keeps the process-wide registry of class dictionaries: tags with their bases, members and
 * functions, typedefs and compiled headers. Libraries register a setup function by name, and it
 * runs later, when a lookup or G__call_setup_funcs finds it pending. While it runs, its calls to
 * the table functions fill the store, and new entries are marked with the current library. That
 * mark lets G__remove_setup_func drop what a library contributed. There is no locking here, so
 * callers must serialise access themselves.
 */
#include "G__ci.h"

#include "TError.h"

#include <algorithm>
#include <map>

namespace {

using namespace ROOT::Cint;

struct SetupEntry {
   std::string fLibrary;
   G__incsetup fFunc;
   // Set just before the function runs, so each entry runs at most once.
   bool        fDone;
};

struct DictionaryStore {
   std::vector<SetupEntry>            fSetups;
   std::map<std::string, TagInfo>     fTags;
   std::map<std::string, TypedefInfo> fTypedefs;
   std::vector<std::pair<std::string, std::string>> fHeaders; // library, header
   std::string                        fCurrentLibrary;
   // Grows after each setup function run and each library removal, so a changed value means the
   // tables may have changed.
   unsigned long                      fGeneration = 0;
};

// Never destroyed: libraries may unregister from their own static destructors.
DictionaryStore &Store()
{
   static auto *store = new DictionaryStore;
   return *store;
}

std::string Text(const char *s)
{
   return s ? s : "";
}

// Finds the tag or creates it; an empty fName marks an entry the map has just made. The library
// that first mentions a tag owns it, even if that mention is just as a derived class in
// G__inheritance_setup.
TagInfo &Tag(const char *name)
{
   DictionaryStore &store = Store();
   TagInfo &tag = store.fTags[Text(name)];
   if (tag.fName.empty()) {
      tag.fName = Text(name);
      tag.fProperty = 0;
      tag.fVersion = 0;
      tag.fLibrary = store.fCurrentLibrary;
   }
   return tag;
}

// The result points into a vector, so it must not be kept across registering or removing a setup
// function.
SetupEntry *FindSetup(const char *libname)
{
   for (SetupEntry &entry : Store().fSetups)
      if (entry.fLibrary == libname) return &entry;
   return nullptr;
}

template <class Map>
void EraseLibrary(Map &map, const std::string &library)
{
   for (auto it = map.begin(); it != map.end();) {
      // erase returns the next valid iterator; incrementing the erased one would be undefined.
      if (it->second.fLibrary == library)
         it = map.erase(it);
      else
         ++it;
   }
}

} // namespace

int G__add_setup_func(const char *libname, G__incsetup func)
{
   if (!libname || !func) return -1;
   if (SetupEntry *entry = FindSetup(libname)) {
      // Registering a library again swaps its function but keeps fDone, so one that has already
      // run is not run again.
      entry->fFunc = func;
      return 0;
   }
   Store().fSetups.push_back({libname, func, false});
   return 0;
}

// Drops the setup entry and the tags, typedefs and headers marked with this library. Pointers
// obtained earlier from FindTag or FindTypedef for those entries dangle afterwards. An unknown
// name returns -1 and changes nothing.
int G__remove_setup_func(const char *libname)
{
   if (!libname) return -1;
   DictionaryStore &store = Store();
   auto it = std::find_if(store.fSetups.begin(), store.fSetups.end(),
                          [libname](const SetupEntry &e) { return e.fLibrary == libname; });
   if (it == store.fSetups.end()) return -1;
   store.fSetups.erase(it);
   const std::string library = libname;
   EraseLibrary(store.fTags, library);
   EraseLibrary(store.fTypedefs, library);
   store.fHeaders.erase(std::remove_if(store.fHeaders.begin(), store.fHeaders.end(),
                                       [&library](const auto &h) { return h.first == library; }),
                        store.fHeaders.end());
   store.fGeneration++;
   return 0;
}

G__incsetup G__get_setup_func(const char *libname)
{
   if (!libname) return nullptr;
   SetupEntry *entry = FindSetup(libname);
   return entry ? entry->fFunc : nullptr;
}

int G__call_setup_funcs()
{
   DictionaryStore &store = Store();
   int ran = 0;
   // A setup function may register further ones, so walk by index.
   for (size_t i = 0; i < store.fSetups.size(); i++) {
      if (store.fSetups[i].fDone) continue;
      // Marked before the call because a lookup made inside the setup function comes back here and
      // would otherwise run it again without end.
      store.fSetups[i].fDone = true;
      store.fCurrentLibrary = store.fSetups[i].fLibrary;
      store.fSetups[i].fFunc();
      store.fCurrentLibrary.clear();
      store.fGeneration++;
      ran++;
   }
   return ran;
}

int G__check_setup_version(int version, const char *func)
{
   if (version == G__CREATED_BY_CINT) return 1;
   ::Error("G__check_setup_version", "%s was generated for dictionary revision %d, this framework reads %d",
           func ? func : "dictionary", version, G__CREATED_BY_CINT);
   return 0;
}

void G__add_compiledheader(const char *headerfile)
{
   DictionaryStore &store = Store();
   store.fHeaders.emplace_back(store.fCurrentLibrary, Text(headerfile));
}

// Overwrites the descriptive fields, while bases, variables and functions already collected under
// the tag stay, so the setup calls for a class may come in a different order.
void G__tagtable_setup(const char *name, Long_t property, const char *title, const char *header,
                       const char *source, Version_t version)
{
   if (!name || !*name) return;
   TagInfo &tag = Tag(name);
   tag.fProperty = property;
   tag.fTitle = Text(title);
   tag.fHeader = Text(header);
   tag.fSource = Text(source);
   tag.fVersion = version;
}

void G__inheritance_setup(const char *derived, const char *base, Long_t property)
{
   if (!derived || !base) return;
   Tag(derived).fBases.push_back({base, property});
}

void G__typetable_setup(const char *name, const char *trueType)
{
   if (!name || !*name) return;
   DictionaryStore &store = Store();
   // The last definition wins and takes over the library mark, unlike a tag, which keeps its first
   // owner.
   store.fTypedefs[name] = {name, Text(trueType), store.fCurrentLibrary};
}

void G__memvar_setup(const char *tagname, const G__VarDesc *vars, Int_t nvars)
{
   if (!tagname || !vars) return;
   TagInfo &tag = Tag(tagname);
   for (Int_t i = 0; i < nvars; i++) {
      const G__VarDesc &v = vars[i];
      VarInfo info{Text(v.fName), Text(v.fType), Text(v.fComment), v.fProperty, {}};
      // Clamps the dimension count to 0..4: -1 copies no extents, 2 copies two and 6 copies four.
      const Int_t dims = std::min<Int_t>(std::max<Int_t>(v.fArrayDim, 0), 4);
      info.fMaxIndex.assign(v.fMaxIndex, v.fMaxIndex + dims);
      tag.fVars.push_back(std::move(info));
   }
}

void G__memfunc_setup(const char *tagname, const G__FuncDesc *funcs, Int_t nfuncs)
{
   if (!tagname || !funcs) return;
   TagInfo &tag = Tag(tagname);
   for (Int_t i = 0; i < nfuncs; i++) {
      const G__FuncDesc &f = funcs[i];
      FuncInfo info{Text(f.fName), Text(f.fReturnType), Text(f.fComment), f.fProperty, {}};
      for (Int_t a = 0; a < f.fNargs && f.fArgs; a++) {
         const G__ArgDesc &arg = f.fArgs[a];
         // Text turns a null default into "", so the flag records separately whether a default
         // exists.
         info.fArgs.push_back({Text(arg.fType), Text(arg.fName), Text(arg.fDefault), arg.fDefault != nullptr});
      }
      tag.fFuncs.push_back(std::move(info));
   }
}

namespace ROOT {
namespace Cint {

// Runs pending setup functions first, so a library registered a moment ago is already visible. The
// pointer stays valid while other tags are added, since map nodes do not move.
const TagInfo *FindTag(const char *name)
{
   if (!name) return nullptr;
   G__call_setup_funcs();
   auto &tags = Store().fTags;
   auto it = tags.find(name);
   return it == tags.end() ? nullptr : &it->second;
}

const TypedefInfo *FindTypedef(const char *name)
{
   if (!name) return nullptr;
   G__call_setup_funcs();
   auto &types = Store().fTypedefs;
   auto it = types.find(name);
   return it == types.end() ? nullptr : &it->second;
}

// Headers come in registration order and duplicates are kept, whereas TagNames returns unique
// names in sorted order.
std::vector<std::string> CompiledHeaders()
{
   G__call_setup_funcs();
   std::vector<std::string> headers;
   for (const auto &h : Store().fHeaders) headers.push_back(h.second);
   return headers;
}

std::vector<std::string> TagNames()
{
   G__call_setup_funcs();
   std::vector<std::string> names;
   for (const auto &t : Store().fTags) names.push_back(t.first);
   return names;
}

// Reads the counter without running pending setup functions, so newly registered libraries do not
// show in it until a lookup runs them.
unsigned long Generation()
{
   return Store().fGeneration;
}

} // namespace Cint
} // namespace ROOT
