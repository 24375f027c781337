/*
 * Prints the members of an object as lines of text. Inspect receives a member's name and address,
 * looks the member up in its class and passes the result to FormatValue, which picks the text by
 * pointer, array, basic type or class. The helpers first turn the type name into a kind and a
 * size, and the bytes at the address are then read according to that pair.
 */
#include "TDumpMembers.h"

#include "G__ci.h"
#include "TClass.h"
#include "TDataMember.h"
#include "TString.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace {

// Both widths count the blank that follows the column: Inspect pads to one less, so a 29-character
// name still fits. Longer text is not cut and pushes the rest to the right.
const int kNameWidth  = 30;
const int kValueWidth = 20;
// Arrays show their first elements only.
const Int_t kMaxShown = 10;

// kChar stands apart from kSigned so that FormatValue can show a one-dimensional char array as
// text.
enum EBasicKind { kNotBasic, kSigned, kUnsigned, kReal, kBool, kChar };

struct BasicType {
   EBasicKind kind;
   size_t     size;
};

// Follows typedefs declared to the interpreter down to a C++ type name.
std::string TrueTypeName(std::string type)
{
   // The limit of eight steps ends the loop when typedefs refer to each other in a circle.
   for (int depth = 0; depth < 8; depth++) {
      const ROOT::Cint::TypedefInfo *td = ROOT::Cint::FindTypedef(type.c_str());
      if (!td || td->fTrueType == type) break;
      type = td->fTrueType;
   }
   return type;
}

BasicType Classify(const std::string &typeName)
{
   static const std::map<std::string, BasicType> basics = {
      {"char", {kChar, 1}},           {"signed char", {kSigned, 1}},     {"unsigned char", {kUnsigned, 1}},
      {"short", {kSigned, 2}},        {"unsigned short", {kUnsigned, 2}}, {"int", {kSigned, 4}},
      {"unsigned int", {kUnsigned, 4}}, {"long", {kSigned, sizeof(long)}},
      {"unsigned long", {kUnsigned, sizeof(long)}}, {"long long", {kSigned, 8}},
      {"unsigned long long", {kUnsigned, 8}}, {"float", {kReal, 4}}, {"double", {kReal, 8}},
      {"long double", {kReal, sizeof(long double)}}, {"bool", {kBool, 1}}};
   // Typedefs are resolved first, since the table lists built-in names only.
   const std::string type = TrueTypeName(typeName);
   auto it = basics.find(type);
   if (it != basics.end()) return it->second;
   const ROOT::Cint::TagInfo *tag = ROOT::Cint::FindTag(type.c_str());
   if (tag && (tag->fProperty & kIsEnum)) return {kSigned, sizeof(int)};
   return {kNotBasic, 0};
}

std::string FormatBasic(const BasicType &basic, const void *addr)
{
   char text[64];
   switch (basic.kind) {
   case kSigned: {
      long long v = 0;
      // Each width is read through a type of that size and then widened, so no neighbouring bytes
      // are taken in and one format serves them all.
      if (basic.size == 1) v = *static_cast<const signed char *>(addr);
      else if (basic.size == 2) v = *static_cast<const short *>(addr);
      else if (basic.size == 4) v = *static_cast<const int *>(addr);
      else v = *static_cast<const long long *>(addr);
      std::snprintf(text, sizeof text, "%lld", v);
      break;
   }
   case kUnsigned: {
      unsigned long long v = 0;
      if (basic.size == 1) v = *static_cast<const unsigned char *>(addr);
      else if (basic.size == 2) v = *static_cast<const unsigned short *>(addr);
      else if (basic.size == 4) v = *static_cast<const unsigned int *>(addr);
      else v = *static_cast<const unsigned long long *>(addr);
      std::snprintf(text, sizeof text, "%llu", v);
      break;
   }
   case kReal:
      if (basic.size == 4) std::snprintf(text, sizeof text, "%g", *static_cast<const float *>(addr));
      else if (basic.size == 8) std::snprintf(text, sizeof text, "%g", *static_cast<const double *>(addr));
      else std::snprintf(text, sizeof text, "%Lg", *static_cast<const long double *>(addr));
      break;
   case kBool: std::snprintf(text, sizeof text, "%d", *static_cast<const bool *>(addr) ? 1 : 0); break;
   // A single char is shown as its number: 'A' gives 65.
   case kChar: std::snprintf(text, sizeof text, "%d", *static_cast<const char *>(addr)); break;
   case kNotBasic: text[0] = 0; break;
   }
   return text;
}

std::string Address(const void *p)
{
   char text[32];
   std::snprintf(text, sizeof text, "%lx", (unsigned long)p);
   return text;
}

// A character array up to its first null, never past its end.
std::string CharArray(const char *chars, Int_t size)
{
   Int_t n = 0;
   while (n < size && chars[n]) n++;
   return std::string(chars, (size_t)n);
}

} // namespace

std::string TDumpMembers::FormatValue(const TDataMember *member, Bool_t isPointer, const void *addr)
{
   if (!addr) return "";
   if (isPointer) {
      // addr is where the pointer is stored, not where it points. The target is not read, so a
      // null pointer simply shows as ->0.
      const void *target = *static_cast<const void *const *>(addr);
      return "->" + Address(target);
   }
   // Without a dictionary entry the type is unknown; pointers were handled above because they need
   // none.
   if (!member) return "";
   const std::string typeName = member->GetTypeName();
   const BasicType basic = Classify(typeName);
   Int_t elements = 1;
   // The dimensions are multiplied and the array is walked as one row: an int [3][4] has 12
   // elements, of which 10 are shown, then the dots.
   for (Int_t d = 0; d < member->GetArrayDim(); d++) elements *= member->GetMaxIndex(d);
   if (member->GetArrayDim() > 0) {
      if (basic.kind == kChar && member->GetArrayDim() == 1)
         return CharArray(static_cast<const char *>(addr), elements);
      if (basic.kind == kNotBasic) return "->" + Address(addr);
      std::string list;
      const Int_t shown = elements < kMaxShown ? elements : kMaxShown;
      for (Int_t i = 0; i < shown; i++) {
         if (i) list += ", ";
         list += FormatBasic(basic, static_cast<const char *>(addr) + (size_t)i * basic.size);
      }
      if (shown < elements) list += ", ...";
      return list;
   }
   if (basic.kind != kNotBasic) return FormatBasic(basic, addr);
   // The declared name is compared here, not the one behind typedefs.
   if (typeName == "TString") return static_cast<const TString *>(addr)->Data();
   return "->" + Address(addr);
}

void TDumpMembers::Inspect(TClass *cl, const char *parent, const char *name, const void *addr)
{
   if (!name) return;
   const Bool_t isPointer = name[0] == '*';
   // The bare name serves the lookup: "*fArr[4]" is searched as fArr, while the printed name keeps
   // star and brackets.
   std::string bare = isPointer ? name + 1 : name;
   const size_t bracket = bare.find('[');
   if (bracket != std::string::npos) bare.erase(bracket);
   const TDataMember *member = cl ? cl->GetDataMember(bare.c_str()) : nullptr;

   const std::string fullName = std::string(parent ? parent : "") + name;
   const std::string value = FormatValue(member, isPointer, addr);
   std::printf("%-*s %-*s %s\n", kNameWidth - 1, fullName.c_str(), kValueWidth - 1, value.c_str(),
               member ? member->GetTitle() : "");
}
