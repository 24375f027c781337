#ifndef ROOT_TDumpMembers
#define ROOT_TDumpMembers

#include "TMemberInspector.h"

#include <string>

class TDataMember;

// Prints one line per data member: name, value and the comment of its declaration.
class TDumpMembers : public TMemberInspector {
public:
   virtual void Inspect(TClass *cl, const char *parent, const char *name, const void *addr);

   // The value of the member at addr as Dump shows it.
   static std::string FormatValue(const TDataMember *member, Bool_t isPointer, const void *addr);
};

#endif
