/*
 * Turns a class name into a list of streamer elements with the help of two fixed lists. Build
 * first looks for the class in the layout table and, when found, BuildFromLayout makes one element
 * for the base class and one for each member. A class on the self-described list gets null
 * silently, and a class on neither list gets null with a warning, so callers have to handle a null
 * result.
 */
#include "TStreamerInfoBuilder.h"

#include "TClass.h"
#include "TError.h"
#include "TStreamerElement.h"
#include "TStreamerInfo.h"

#include <cstring>

namespace {

struct MemberLayout {
   const char *name;
   Int_t       type;
   const char *typeName;
   Int_t       size;
   const char *title;
};

// members has three slots and nmembers says how many are used. BuildFromLayout trusts that number,
// so a class with a fourth member needs a larger array first.
struct ClassLayout {
   const char  *name;
   const char  *title;
   Int_t        version;
   const char  *base; // single base class, null for none
   MemberLayout members[3];
   Int_t        nmembers;
};

// The framework classes whose stream is their members in order, as their readers know them.
const ClassLayout kFrameworkLayouts[] = {
   {"TObject", "Basic ROOT object", 1, nullptr,
    {{"fUniqueID", TStreamerInfo::kUInt, "unsigned int", 4, "object unique identifier"},
     {"fBits", TStreamerInfo::kBits, "unsigned int", 4, "bit field status word"}},
    2},
   {"TNamed", "The basis for a named object (name, title)", 1, "TObject",
    {{"fName", TStreamerInfo::kTString, "TString", 24, "object identifier"},
     {"fTitle", TStreamerInfo::kTString, "TString", 24, "object title"}},
    2},
   {"TAttLine", "Line attributes", 2, nullptr,
    {{"fLineColor", TStreamerInfo::kShort, "short", 2, "Line color"},
     {"fLineStyle", TStreamerInfo::kShort, "short", 2, "Line style"},
     {"fLineWidth", TStreamerInfo::kShort, "short", 2, "Line width"}},
    3},
   {"TAttFill", "Fill area attributes", 2, nullptr,
    {{"fFillColor", TStreamerInfo::kShort, "short", 2, "Fill area color"},
     {"fFillStyle", TStreamerInfo::kShort, "short", 2, "Fill area style"}},
    2},
   {"TAttMarker", "Marker attributes", 2, nullptr,
    {{"fMarkerColor", TStreamerInfo::kShort, "short", 2, "Marker color"},
     {"fMarkerStyle", TStreamerInfo::kShort, "short", 2, "Marker style"},
     {"fMarkerSize", TStreamerInfo::kFloat, "float", 4, "Marker size"}},
    3},
};

// Classes that readers decode with their own code: they get no StreamerInfo.
const char *const kSelfDescribed[] = {"TObjArray", "TList", "TPolyLine3D", "TPolyMarker3D", "TStreamerInfo",
                                      "TStreamerElement", "TStreamerBase", "TStreamerBasicType",
                                      "TStreamerString", "TStreamerObjectPointer"};

const ClassLayout *FindLayout(const char *name)
{
   for (const ClassLayout &layout : kFrameworkLayouts)
      if (std::strcmp(layout.name, name) == 0) return &layout;
   return nullptr;
}

Bool_t IsSelfDescribed(const char *name)
{
   for (const char *self : kSelfDescribed)
      if (std::strcmp(self, name) == 0) return kTRUE;
   return kFALSE;
}

// The two names TObject and TNamed have type codes of their own; another base gets kBase. Title
// and version come from the layout table if it has the base, else from the class descriptor, else
// they are "" and 0.
TStreamerBase *MakeBaseElement(const char *baseName)
{
   const ClassLayout *layout = FindLayout(baseName);
   TClass *base = TClass::GetClass(baseName);
   Int_t type = std::strcmp(baseName, "TObject") == 0  ? TStreamerInfo::kTObject
                : std::strcmp(baseName, "TNamed") == 0 ? TStreamerInfo::kTNamed
                                                       : TStreamerInfo::kBase;
   const char *title = layout ? layout->title : (base ? base->GetTitle() : "");
   Int_t version = layout ? layout->version : (base ? base->GetClassVersion() : 0);
   return new TStreamerBase(baseName, title, type, version, TStreamerInfo::GetCheckSum(baseName));
}

TStreamerInfo *BuildFromLayout(const ClassLayout &layout)
{
   TStreamerInfo *info = new TStreamerInfo(layout.name, layout.version);
   // The base comes before the members, matching the order in the stream: TNamed yields TObject,
   // fName, fTitle.
   if (layout.base) info->AddElement(MakeBaseElement(layout.base));
   for (Int_t i = 0; i < layout.nmembers; i++) {
      const MemberLayout &m = layout.members[i];
      // A string element takes just name and title, so the type name and size in the table are not
      // passed on for it.
      if (m.type == TStreamerInfo::kTString)
         info->AddElement(new TStreamerString(m.name, m.title));
      else
         info->AddElement(new TStreamerBasicType(m.name, m.title, m.type, m.typeName, m.size));
   }
   return info;
}

} // namespace

TStreamerInfo *TStreamerInfoBuilder::Build(const TClass *cl)
{
   if (const ClassLayout *layout = FindLayout(cl->GetName())) return BuildFromLayout(*layout);
   // Tested after the table, so a class on both lists would still get its layout.
   if (IsSelfDescribed(cl->GetName())) return nullptr;
   Warning("TStreamerInfo::Build", "no description of the members of class %s: other readers cannot decode it",
           cl->GetName());
   return nullptr;
}
