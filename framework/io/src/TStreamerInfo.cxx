/*
 * Holds the description of one version of a class: its name, version, a checksum and an owned list
 * of elements. Build gets a description from TStreamerInfoBuilder, which fills it through
 * AddElement, and each addition renews the checksum. Base elements carry the checksum of their own
 * class, obtained through GetCheckSum, so a change in a base class also reaches the classes
 * derived from it. When a description is read from a stream, the checksum and the list come from
 * there and nothing is recomputed.
 */
#include "TStreamerInfo.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TError.h"
#include "TMemberInspector.h"
#include "TObjArray.h"
#include "TStreamerElement.h"
#include "TStreamerInfoBuilder.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

ClassImp(TStreamerInfo)

namespace {

// Folds a string into the running sum, in unsigned arithmetic that wraps: "ab" from 0 gives 97,
// then 97 * 3 + 98 = 389. A null string leaves the sum alone. The cast makes bytes above 127 count
// the same whether char is signed or not.
UInt_t AddToCheckSum(UInt_t id, const char *s)
{
   for (const char *c = s; c && *c; c++) id = id * 3 + (UChar_t)*c;
   return id;
}

// An element of type kInt whose type name is not listed here is taken for an enumeration by
// ComputeCheckSum.
Bool_t IsBasicTypeName(const char *name)
{
   static const char *const kBasic[] = {"char", "unsigned char", "short", "unsigned short", "int", "unsigned int",
                                        "long", "unsigned long", "float", "double", "bool", "Long64_t",
                                        "ULong64_t", "Double32_t", "Float16_t", "long long",
                                        "unsigned long long", "char*"};
   for (const char *basic : kBasic)
      if (std::strcmp(name, basic) == 0) return kTRUE;
   return kFALSE;
}

} // namespace

TStreamerInfo::TStreamerInfo() : fCheckSum(0), fClassVersion(0), fElements(new TObjArray)
{
   // Makes the array delete its elements, so the destructor has only the array to delete.
   fElements->SetOwner();
}

TStreamerInfo::TStreamerInfo(const char *className, Int_t classVersion)
   : TNamed(className, ""), fCheckSum(0), fClassVersion(classVersion), fElements(new TObjArray)
{
   fElements->SetOwner();
}

TStreamerInfo::~TStreamerInfo()
{
   delete fElements;
}

// Takes over the element. Set its array dimensions before adding it, as later changes do not reach
// fCheckSum.
void TStreamerInfo::AddElement(TStreamerElement *element)
{
   fElements->Add(element);
   fCheckSum = ComputeCheckSum();
}

Int_t TStreamerInfo::GetNelements() const
{
   return fElements ? fElements->GetEntriesFast() : 0;
}

// Gives null for an index out of range and for an entry that is not a TStreamerElement, so callers
// test the result.
TStreamerElement *TStreamerInfo::GetElement(Int_t i) const
{
   return (fElements && i >= 0 && i < GetNelements()) ? dynamic_cast<TStreamerElement *>(fElements->At(i))
                                                      : nullptr;
}

// Runs over the bases first and the other members second, each in list order; swapping two members
// therefore normally changes the sum, but moving a base among the members does not.
UInt_t TStreamerInfo::ComputeCheckSum() const
{
   UInt_t id = AddToCheckSum(0, GetName());
   for (Int_t i = 0; i < GetNelements(); i++) {
      TStreamerElement *el = GetElement(i);
      if (!el || !el->IsBase()) continue;
      id = AddToCheckSum(id, el->GetName());
      id = id * 3 + static_cast<TStreamerBase *>(el)->GetBaseCheckSum();
   }
   for (Int_t i = 0; i < GetNelements(); i++) {
      TStreamerElement *el = GetElement(i);
      if (!el || el->IsBase()) continue;
      if (el->GetType() == kInt && !IsBasicTypeName(el->GetTypeName())) id = id * 3 + 1; // an enumeration
      id = AddToCheckSum(id, el->GetName());
      id = AddToCheckSum(id, el->GetTypeName());
      for (Int_t dim = 0; dim < el->GetArrayDim(); dim++) id = id * 3 + (UInt_t)el->GetMaxIndex(dim);
      const char *title = el->GetTitle();
      while (*title == '/' || *title == ' ' || *title == '\t') title++;
      // Only a bracket at the start of the comment counts: "//[fN] values" adds the characters f
      // and N, while the rest of the text can change freely. Without a closing bracket nothing is
      // added.
      if (*title == '[') {
         const char *close = std::strchr(title, ']');
         for (const char *c = title + 1; close && c < close; c++) id = id * 3 + (UChar_t)*c;
      }
   }
   return id;
}

void TStreamerInfo::ls(Option_t *) const
{
   std::printf("StreamerInfo for class: %s, version=%d, checksum=0x%x\n", GetName(), fClassVersion, fCheckSum);
   for (Int_t i = 0; i < GetNelements(); i++) {
      TStreamerElement *el = GetElement(i);
      if (!el) continue;
      TString name(el->GetName());
      // Dimensions are appended to the name, so an array of 2 by 3 shows as name[2][3].
      for (Int_t dim = 0; dim < el->GetArrayDim(); dim++) name += TString::Format("[%d]", el->GetMaxIndex(dim));
      std::printf("  %-14s %-16s offset=%3d type=%2d %s\n", el->GetTypeName(), name.Data(), 0, el->GetType(),
                  el->GetTitle());
   }
}

// The caller deletes the result. It is null for a null class or one that the builder cannot
// describe.
TStreamerInfo *TStreamerInfo::Build(const TClass *cl)
{
   return cl ? TStreamerInfoBuilder::Build(cl) : nullptr;
}

void TStreamerInfo::AddLayout(const char *className, LayoutMaker_t maker)
{
   TStreamerInfoBuilder::AddLayout(className, maker);
}

// Builds a description just to take its sum, and gives 0 if there is none. Building calls this
// again for each base class, so the calls descend through the inheritance tree.
UInt_t TStreamerInfo::GetCheckSum(const char *className)
{
   TStreamerInfo *info = Build(TClass::GetClass(className));
   UInt_t sum = info ? info->GetCheckSum() : 0;
   delete info;
   return sum;
}

void TStreamerInfo::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      b.ReadVersion(&start, &count, TStreamerInfo::Class());
      TNamed::Streamer(b);
      b >> fCheckSum >> fClassVersion;
      TObject *elements = b.ReadObject(TObjArray::Class());
      TObjArray *array = dynamic_cast<TObjArray *>(elements);
      // The array and its elements become this record's: each is claimed, so that none is
      // owned twice however the stream lies.
      if (array) b.ClaimList(array, TStreamerElement::Class());
      if (array) { // ClaimList leaves it null if it belongs to another already
         // Replaces the list made by the constructor. If no usable array was read, the present one
         // stays, so fElements does not become null here.
         delete fElements;
         fElements = array;
         fElements->SetOwner();
      }
      // Anything else was mapped by the buffer and may be referred to again: it is not deleted here.
      b.CheckByteCount(start, count, TStreamerInfo::Class());
   } else {
      UInt_t cntpos = b.WriteVersion(TStreamerInfo::Class(), kTRUE);
      TNamed::Streamer(b);
      b << fCheckSum << fClassVersion;
      // Written with its class as an object reference, which is the form ReadObject expects in the
      // reading branch.
      b.WriteObjectAny(fElements, TObjArray::Class());
      b.SetByteCount(cntpos, kTRUE);
   }
}

void TStreamerInfo::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TStreamerInfo::Class(), parent, "fCheckSum", &fCheckSum);
   insp.Inspect(TStreamerInfo::Class(), parent, "fClassVersion", &fClassVersion);
   insp.Inspect(TStreamerInfo::Class(), parent, "*fElements", &fElements);
   TNamed::ShowMembers(insp, parent);
}
