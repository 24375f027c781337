/*
 * Describes one data member of a class: its type as written, the bare type name derived from it,
 * its property bits and its array dimensions.
 */
#include "TDataMember.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"

#include <string>

ClassImp(TDataMember)

namespace {

// "const TKaPad *" -> "TKaPad"
std::string BareTypeName(std::string type)
{
   // Only a leading "const " is removed, and then trailing pointer, reference and space
   // characters, so "Int_t" passes unchanged.
   if (type.compare(0, 6, "const ") == 0) type.erase(0, 6);
   while (!type.empty() && (type.back() == '*' || type.back() == '&' || type.back() == ' ')) type.pop_back();
   return type;
}

} // namespace

TDataMember::TDataMember(const char *name, const char *fullType, const char *comment, Long_t property,
                         const std::vector<Int_t> &maxIndex, TClass *cl)
   : TDictionary(name, comment), fClass(cl), fFullTypeName(fullType),
     fTypeName(BareTypeName(fullType ? fullType : "").c_str()), fProperty(property), fMaxIndex(maxIndex)
{
}

// For a member declared [3][4], dimension 0 gives 3 and dimension 1 gives 4; any other gives -1.
Int_t TDataMember::GetMaxIndex(Int_t dim) const
{
   if (dim < 0 || dim >= GetArrayDim()) return -1;
   return fMaxIndex[(size_t)dim];
}

// Type names and property bits are not streamed, only the TDictionary part.
void TDataMember::Streamer(TBuffer &b)
{
   TDictionary::Streamer(b);
}

void TDataMember::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(Class(), parent, "*fClass", &fClass);
   insp.Inspect(Class(), parent, "fFullTypeName", &fFullTypeName);
   insp.Inspect(Class(), parent, "fTypeName", &fTypeName);
   insp.Inspect(Class(), parent, "fProperty", &fProperty);
   TDictionary::ShowMembers(insp, parent);
}
