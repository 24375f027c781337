#ifndef ROOT_TClassTable
#define ROOT_TClassTable

#include "Rtypes.h"

// The framework's table of every class known by name, version and dictionary function.
class TClassTable {
public:
   static void          AddClass(const char *cname, Version_t id, VoidFuncPtr_t dict);
   static void          RemoveClass(const char *cname);
   static VoidFuncPtr_t GetDict(const char *cname);
   static Version_t     GetID(const char *cname);
   static Bool_t        IsKnown(const char *cname) { return GetDict(cname) != nullptr; }
   // Number of classes in the table, and their names in the order they were added.
   static Int_t         Classes();
   static const char   *At(Int_t index);
   static void          Print();
};

#endif
