#include "TStreamerInfoBuilder.h"

#include "TBaseClass.h"
#include "TClass.h"
#include "TDataMember.h"
#include "TError.h"
#include "TList.h"
#include "TStreamerElement.h"
#include "TStreamerInfo.h"

#include <cstring>
#include <map>
#include <string>

namespace {

struct MemberLayout {
   const char *name;
   Int_t       type;
   const char *typeName;
   Int_t       size;
   const char *title;
};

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
                                      "TStreamerString", "TStreamerObjectAny", "TStreamerObjectPointer",
                                      "TStreamerObject", "TStreamerBasicPointer"};

// Layouts that modules above this one registered for their classes.
std::map<std::string, TStreamerInfo *(*)()> &RegisteredLayouts()
{
   static std::map<std::string, TStreamerInfo *(*)()> layouts;
   return layouts;
}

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
   if (layout.base) info->AddElement(MakeBaseElement(layout.base));
   for (Int_t i = 0; i < layout.nmembers; i++) {
      const MemberLayout &m = layout.members[i];
      if (m.type == TStreamerInfo::kTString)
         info->AddElement(new TStreamerString(m.name, m.title));
      else
         info->AddElement(new TStreamerBasicType(m.name, m.title, m.type, m.typeName, m.size));
   }
   return info;
}

struct BasicType {
   const char *declared;
   Int_t       type;
   const char *name;
   Int_t       size;
};

// The framework's basic types as streams write them. Positions (Long64_t) go out as 32-bit
// unsigned words in the library's streams of the old kind.
const BasicType kBasicTypes[] = {
   {"Char_t", TStreamerInfo::kChar, "char", 1},          {"UChar_t", TStreamerInfo::kUChar, "unsigned char", 1},
   {"Short_t", TStreamerInfo::kShort, "short", 2},       {"UShort_t", TStreamerInfo::kUShort, "unsigned short", 2},
   {"Int_t", TStreamerInfo::kInt, "int", 4},             {"UInt_t", TStreamerInfo::kUInt, "unsigned int", 4},
   {"Float_t", TStreamerInfo::kFloat, "float", 4},       {"Double_t", TStreamerInfo::kDouble, "double", 8},
   {"Bool_t", TStreamerInfo::kBool, "bool", 1},          {"Long64_t", TStreamerInfo::kUInt, "unsigned int", 4},
   {"Color_t", TStreamerInfo::kShort, "short", 2},       {"Style_t", TStreamerInfo::kShort, "short", 2},
   {"Width_t", TStreamerInfo::kShort, "short", 2},       {"Size_t", TStreamerInfo::kFloat, "float", 4},
};

// The TArray class whose stream (a count, then the elements) is that of a fixed array written
// with its count.
const char *CountedArrayClass(Int_t type)
{
   switch (type) {
   case TStreamerInfo::kShort: return "TArrayS";
   case TStreamerInfo::kInt: return "TArrayI";
   case TStreamerInfo::kFloat: return "TArrayF";
   case TStreamerInfo::kDouble: return "TArrayD";
   default: return nullptr;
   }
}

const BasicType *FindBasicType(const char *declared)
{
   for (const BasicType &basic : kBasicTypes)
      if (std::strcmp(basic.declared, declared) == 0) return &basic;
   return nullptr;
}

// Whether objects of cl are TObjects. The dictionary gives the bases of the library's classes;
// the framework's own classes are known by the objects their class hooks make, which are TObjects.
Bool_t IsObjectClass(const TClass *cl)
{
   return cl && (cl->InheritsFrom("TObject") || cl->HasDefaultConstructor());
}

// The element for a data member as the library's streams of the old kind write it:
// numbers as they are, fixed arrays as their count and elements, pointers to objects as object
// references; pointers to plain arrays, iterators, file streams and static members not at all.
TStreamerElement *MemberElement(const TDataMember &dm)
{
   if ((dm.Property() & kIsStatic) || !dm.IsPersistent()) return nullptr;
   const char *title = dm.GetTitle();
   if (dm.IsaPointer()) {
      if (!IsObjectClass(TClass::GetClass(dm.GetTypeName())) || dm.GetArrayDim() > 0) return nullptr;
      return new TStreamerObjectPointer(dm.GetName(), title, dm.GetFullTypeName());
   }
   if (dm.IsEnum()) return new TStreamerBasicType(dm.GetName(), title, TStreamerInfo::kInt, dm.GetTypeName(), 4);
   const BasicType *basic = FindBasicType(dm.GetTypeName());
   if (!basic) return nullptr;
   if (dm.GetArrayDim() == 0) return new TStreamerBasicType(dm.GetName(), title, basic->type, basic->name, basic->size);
   // A character array with its count reads as a char* member.
   if (basic->type == TStreamerInfo::kChar)
      return new TStreamerBasicType(dm.GetName(), title, TStreamerInfo::kCharStar, "char*", (Int_t)sizeof(char *));
   const char *arrayClass = CountedArrayClass(basic->type);
   if (!arrayClass) return nullptr;
   return new TStreamerObjectAny(dm.GetName(), title, arrayClass, 24);
}

TStreamerInfo *BuildFromDictionary(const TClass *cl)
{
   TList *members = cl->GetListOfDataMembers();
   TList *bases = cl->GetListOfBases();
   if (!cl->HasDictionary() || !members || !bases) return nullptr;
   TStreamerInfo *info = new TStreamerInfo(cl->GetName(), cl->GetClassVersion());
   for (Int_t i = 0; i < bases->GetSize(); i++) info->AddElement(MakeBaseElement(bases->At(i)->GetName()));
   for (Int_t i = 0; i < members->GetSize(); i++) {
      const TDataMember *dm = dynamic_cast<const TDataMember *>(members->At(i));
      if (TStreamerElement *el = dm ? MemberElement(*dm) : nullptr) info->AddElement(el);
   }
   return info;
}

} // namespace

void TStreamerInfoBuilder::AddLayout(const char *className, TStreamerInfo *(*maker)())
{
   if (className && maker) RegisteredLayouts()[className] = maker;
}

TStreamerInfo *TStreamerInfoBuilder::Build(const TClass *cl)
{
   auto registered = RegisteredLayouts().find(cl->GetName());
   if (registered != RegisteredLayouts().end()) return registered->second();
   if (const ClassLayout *layout = FindLayout(cl->GetName())) return BuildFromLayout(*layout);
   if (IsSelfDescribed(cl->GetName())) return nullptr;
   if (TStreamerInfo *info = BuildFromDictionary(cl)) return info;
   Warning("TStreamerInfo::Build", "no description of the members of class %s: other readers cannot decode it",
           cl->GetName());
   return nullptr;
}
