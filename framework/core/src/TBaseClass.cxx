/*
 * Describes one base of a class by name, and looks up the base's own TClass by that name on each
 * request.
 */
#include "TBaseClass.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"

ClassImp(TBaseClass)

TBaseClass::TBaseClass(const char *name, TClass *derived, Long_t property)
   : TDictionary(name, ""), fClass(derived), fProperty(property)
{
   // GetTitle loads the base's reflection lists, so describing one class can work its way up its
   // bases.
   if (TClass *base = TClass::GetClass(name)) SetTitle(base->GetTitle());
}

TClass *TBaseClass::GetClassPointer() const
{
   return TClass::GetClass(GetName());
}

void TBaseClass::Streamer(TBuffer &b)
{
   TDictionary::Streamer(b);
}

void TBaseClass::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(Class(), parent, "*fClass", &fClass);
   insp.Inspect(Class(), parent, "fProperty", &fProperty);
   TDictionary::ShowMembers(insp, parent);
}
