/*
 * Describes one argument of a method: its type as written, its default and the property bits
 * worked out from the type text.
 */
#include "TMethodArg.h"

#include "TBuffer.h"
#include "TMemberInspector.h"

#include <cstring>

ClassImp(TMethodArg)

TMethodArg::TMethodArg(const char *name, const char *fullType, const char *def, Bool_t hasDefault, TMethod *method)
   : TDictionary(name, ""), fMethod(method), fFullTypeName(fullType), fDefault(def), fHasDefault(hasDefault),
     fProperty(0)
{
   // The bits come from the spelling alone: "const char*" sets pointer and constant, while "char
   // *const" sets pointer only, because the const must come first. A null type leaves them all
   // zero.
   if (fullType && std::strchr(fullType, '*')) fProperty |= kIsPointer;
   if (fullType && std::strchr(fullType, '&')) fProperty |= kIsReference;
   if (fullType && std::strncmp(fullType, "const ", 6) == 0) fProperty |= kIsConstant;
}

void TMethodArg::Streamer(TBuffer &b)
{
   TDictionary::Streamer(b);
}

void TMethodArg::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(Class(), parent, "*fMethod", &fMethod);
   insp.Inspect(Class(), parent, "fFullTypeName", &fFullTypeName);
   insp.Inspect(Class(), parent, "fDefault", &fDefault);
   insp.Inspect(Class(), parent, "fHasDefault", &fHasDefault);
   insp.Inspect(Class(), parent, "fProperty", &fProperty);
   TDictionary::ShowMembers(insp, parent);
}
