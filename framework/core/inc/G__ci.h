#ifndef ROOT_G__ci
#define ROOT_G__ci

#include "RtypesCore.h"

#include <string>
#include <vector>

// The interpreter's side of a generated dictionary: the setup functions of the
// loaded dictionaries, and the reflection data they declare when they run.

// Revision of the dictionary layout; a generated dictionary checks it before it sets up.
#define G__CREATED_BY_CINT 1

typedef void (*G__incsetup)();

// Tables that a generated dictionary hands over; the strings are copied.
struct G__ArgDesc {
   const char *fType;
   const char *fName;    // "" for an unnamed parameter
   const char *fDefault; // null without a default argument
};

struct G__FuncDesc {
   const char       *fName;
   const char       *fReturnType; // "" for constructors and destructors
   Long_t            fProperty;   // EProperty bits of TDictionary.h
   const G__ArgDesc *fArgs;
   Int_t             fNargs;
   const char       *fComment;
};

struct G__VarDesc {
   const char *fName;
   const char *fType;
   Long_t      fProperty;
   Int_t       fArrayDim;
   Int_t       fMaxIndex[4];
   const char *fComment;
};

int  G__add_setup_func(const char *libname, G__incsetup func);
int  G__remove_setup_func(const char *libname);
// The setup function registered under libname, or null.
G__incsetup G__get_setup_func(const char *libname);
// Runs every registered setup function that has not run yet.
int  G__call_setup_funcs();
// True when a dictionary generated for that revision can be set up.
int  G__check_setup_version(int version, const char *func);

// Declarations of the dictionary whose setup function is running.
void G__add_compiledheader(const char *headerfile);
void G__tagtable_setup(const char *name, Long_t property, const char *title, const char *header,
                       const char *source, Version_t version);
void G__inheritance_setup(const char *derived, const char *base, Long_t property);
void G__typetable_setup(const char *name, const char *trueType);
void G__memvar_setup(const char *tagname, const G__VarDesc *vars, Int_t nvars);
void G__memfunc_setup(const char *tagname, const G__FuncDesc *funcs, Int_t nfuncs);

namespace ROOT {
namespace Cint {

struct ArgInfo {
   std::string fType, fName, fDefault;
   bool        fHasDefault;
};

struct FuncInfo {
   std::string          fName, fReturnType, fComment;
   Long_t               fProperty;
   std::vector<ArgInfo> fArgs;
};

struct VarInfo {
   std::string        fName, fType, fComment;
   Long_t             fProperty;
   std::vector<Int_t> fMaxIndex; // one entry per array dimension
};

struct BaseInfo {
   std::string fName;
   Long_t      fProperty; // access, and kIsDirectInherit for a direct base
};

struct TagInfo {
   std::string           fName, fTitle, fHeader, fSource, fLibrary;
   Long_t                fProperty;
   Version_t             fVersion;
   std::vector<BaseInfo> fBases; // direct and indirect, nearest first
   std::vector<VarInfo>  fVars;  // in declaration order
   std::vector<FuncInfo> fFuncs; // in declaration order
};

struct TypedefInfo {
   std::string fName, fTrueType, fLibrary;
};

// Lookups in the declarations of every dictionary set up so far (running pending setups first).
const TagInfo     *FindTag(const char *name);
const TypedefInfo *FindTypedef(const char *name);
std::vector<std::string> CompiledHeaders();
std::vector<std::string> TagNames();
// Changes whenever a dictionary is set up or removed, so that caches know to rebuild.
unsigned long Generation();

} // namespace Cint
} // namespace ROOT

#endif
