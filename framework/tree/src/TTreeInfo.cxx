// The StreamerInfo records of the tree classes, element for element as the framework's own
// files describe them, so that readers without the classes decode trees and branches.
#include "TStreamerElement.h"
#include "TStreamerInfo.h"

namespace {

// Turns constant tables into TStreamerInfo records and registers one builder for each class with
// TStreamerInfo::AddLayout during static initialization. A builder lists its class as rows of
// Element, bases first and then members in stream order, and passes them to Make, which picks the
// TStreamerElement subclass by the row's kind. Row order becomes element order, so moving a row
// changes how the bytes are decoded. The leaf classes that add only a minimum and a maximum share
// one template. Everything has internal linkage, and gRegistration at the end is what connects the
// builders to the framework.
enum Kind { kBaseEl, kBasic, kCountedPtr, kAnyEl, kObjectEl, kPointerEl, kStringEl };

// Rows are filled by position, so the field order here must match the tables. Some kinds leave
// fields unused: Make ignores the type code of object and pointer rows, the size of pointer rows,
// and everything but name and title for strings.
struct Element {
   Kind        kind;
   const char *name;
   Int_t       type;     // type code; base version for bases
   Int_t       size;     // size; base checksum for bases
   const char *typeName; // type name; counter name for counted pointers
   const char *title;
};

// Kept unsigned because values such as 0xDFB74A3C exceed the Int_t range. kLeafSum goes with
// version 2 of TLeaf, the layout built by MakeLeaf, so the two have to change together.
const UInt_t kNamedSum = 0xDFB74A3C, kAttLineSum = 0x94074549, kAttFillSum = 0xFFD92A92,
             kAttMarkerSum = 0x291D8BEC, kLeafSum = 0x6D1E8152;

// Returns a new record and keeps no pointer to it. countClass and countVersion name the class that
// holds the counter and are used only by kCountedPtr rows, so a table without such rows can leave
// the defaults.
TStreamerInfo *Make(const char *className, Int_t version, const Element *elements, Int_t n,
                    const char *countClass = nullptr, Int_t countVersion = 0)
{
   TStreamerInfo *info = new TStreamerInfo(className, version);
   for (Int_t i = 0; i < n; i++) {
      const Element &e = elements[i];
      // There is no default case: a kind without a branch here would add no element and shift all
      // that follow it, so a new Kind needs its own case.
      switch (e.kind) {
      case kBaseEl: {
         // TNamed has a type code of its own in the framework; other bases, such as TAttLine, take
         // the general one. The TString makes this a comparison of text rather than of pointers.
         Int_t type = TString(e.name) == "TNamed" ? TStreamerInfo::kTNamed : TStreamerInfo::kBase;
         // For a base, e.type is its version. The cast undoes the one in the table: 0xDFB74A3C is
         // stored as -541636036 and comes back with the same bits.
         info->AddElement(new TStreamerBase(e.name, e.title, type, e.type, (UInt_t)e.size));
         break;
      }
      case kBasic: info->AddElement(new TStreamerBasicType(e.name, e.title, e.type, e.typeName, e.size)); break;
      case kCountedPtr:
         // typeName holds the counter's name here, so the pointer type is derived from the element
         // size: 4 gives int*, as for fBasketBytes, and any other size gives Long64_t*. A counted
         // array of another type would need a further case.
         info->AddElement(new TStreamerBasicPointer(e.name, e.title, e.type, e.size == 4 ? "int*" : "Long64_t*",
                                                    e.typeName, countClass, countVersion));
         break;
      case kAnyEl: info->AddElement(new TStreamerObjectAny(e.name, e.title, e.typeName, e.size)); break;
      case kObjectEl: info->AddElement(new TStreamerObject(e.name, e.title, e.typeName, e.size)); break;
      case kPointerEl: info->AddElement(new TStreamerObjectPointer(e.name, e.title, e.typeName)); break;
      case kStringEl: info->AddElement(new TStreamerString(e.name, e.title)); break;
      }
   }
   return info;
}

// Base rows are shared so that the class tables agree on version and checksum; MakeTree,
// MakeBranch and MakeLeaf all start with this one.
const Element kNamedBase = {kBaseEl, "TNamed", 1, (Int_t)kNamedSum, "", "The basis for a named object (name, title)"};
const Element kAttLineBase = {kBaseEl, "TAttLine", 2, (Int_t)kAttLineSum, "", "Line attributes"};
const Element kAttFillBase = {kBaseEl, "TAttFill", 2, (Int_t)kAttFillSum, "", "Fill area attributes"};
const Element kAttMarkerBase = {kBaseEl, "TAttMarker", 2, (Int_t)kAttMarkerSum, "", "Marker attributes"};

// fNClusterRange has type code 6, which marks an int that counts arrays, instead of the plain 3.
// It must come before fClusterRangeEnd and fClusterSize, since a reader needs its value to know
// their length: with 2 ranges, each array holds 2 entries.
TStreamerInfo *MakeTree()
{
   const Element e[] = {
      kNamedBase, kAttLineBase, kAttFillBase, kAttMarkerBase,
      {kBasic, "fEntries", 16, 8, "Long64_t", "Number of entries"},
      {kBasic, "fTotBytes", 16, 8, "Long64_t", "Total number of bytes in all branches before compression"},
      {kBasic, "fZipBytes", 16, 8, "Long64_t", "Total number of bytes in all branches after compression"},
      {kBasic, "fSavedBytes", 16, 8, "Long64_t", "Number of autosaved bytes"},
      {kBasic, "fFlushedBytes", 16, 8, "Long64_t", "Number of auto-flushed bytes"},
      {kBasic, "fWeight", 8, 8, "double", "Tree weight (see TTree::SetWeight)"},
      {kBasic, "fTimerInterval", 3, 4, "int", "Timer interval in milliseconds"},
      {kBasic, "fScanField", 3, 4, "int", "Number of runs before prompting in Scan"},
      {kBasic, "fUpdate", 3, 4, "int", "Update frequency for EntryLoop"},
      {kBasic, "fDefaultEntryOffsetLen", 3, 4, "int", "Initial Length of fEntryOffset table in the basket buffers"},
      {kBasic, "fNClusterRange", 6, 4, "int", "Number of Cluster range in addition to the one defined by 'AutoFlush'"},
      {kBasic, "fMaxEntries", 16, 8, "Long64_t", "Maximum number of entries in case of circular buffers"},
      {kBasic, "fMaxEntryLoop", 16, 8, "Long64_t", "Maximum number of entries to process"},
      {kBasic, "fMaxVirtualSize", 16, 8, "Long64_t", "Maximum total size of buffers kept in memory"},
      {kBasic, "fAutoSave", 16, 8, "Long64_t",
       "Autosave tree when fAutoSave entries written or -fAutoSave (compressed) bytes produced"},
      {kBasic, "fAutoFlush", 16, 8, "Long64_t",
       "Auto-flush tree when fAutoFlush entries written or -fAutoFlush (compressed) bytes produced"},
      {kBasic, "fEstimate", 16, 8, "Long64_t", "Number of entries to estimate histogram limits"},
      {kCountedPtr, "fClusterRangeEnd", 56, 8, "fNClusterRange", "[fNClusterRange] Last entry of a cluster range."},
      {kCountedPtr, "fClusterSize", 56, 8, "fNClusterRange",
       "[fNClusterRange] Number of entries in each cluster for a given range."},
      {kAnyEl, "fIOFeatures", 62, 1, "ROOT::TIOFeatures", "IO features to define for newly-written baskets and branches."},
      {kObjectEl, "fBranches", 61, 64, "TObjArray", "List of Branches"},
      {kObjectEl, "fLeaves", 61, 64, "TObjArray", "Direct pointers to individual branch leaves"},
      {kPointerEl, "fAliases", 64, 8, "TList*", "List of aliases for expressions based on the tree branches."},
      {kAnyEl, "fIndexValues", 62, 24, "TArrayD", "Sorted index values"},
      {kAnyEl, "fIndex", 62, 24, "TArrayI", "Index of sorted values"},
      {kPointerEl, "fTreeIndex", 64, 8, "TVirtualIndex*", "Pointer to the tree Index (if any)"},
      {kPointerEl, "fFriends", 64, 8, "TList*", "pointer to list of friend elements"},
      {kPointerEl, "fUserInfo", 64, 8, "TList*", "pointer to a list of user objects associated to this Tree"},
      {kPointerEl, "fBranchRef", 64, 8, "TBranchRef*", "Branch supporting the TRefTable (if any)"},
   };
   // The first name and version describe the record, the second pair the owner of fNClusterRange.
   // Both are TTree itself, so a new version number goes in both places.
   return Make("TTree", 20, e, sizeof(e) / sizeof(e[0]), "TTree", 20);
}

// fMaxBaskets is the counter of three arrays near the end. With a value of 10 they hold 10 int
// lengths, 10 Long64_t first entries and 10 Long64_t addresses, or 40, 80 and 80 bytes of data.
// Their codes are the element's code plus 40: 43 for int, 56 for Long64_t.
TStreamerInfo *MakeBranch()
{
   const Element e[] = {
      kNamedBase, kAttFillBase,
      {kBasic, "fCompress", 3, 4, "int", "Compression level and algorithm"},
      {kBasic, "fBasketSize", 3, 4, "int", "Initial Size of  Basket Buffer"},
      {kBasic, "fEntryOffsetLen", 3, 4, "int", "Initial Length of fEntryOffset table in the basket buffers"},
      {kBasic, "fWriteBasket", 3, 4, "int", "Last basket number written"},
      {kBasic, "fEntryNumber", 16, 8, "Long64_t", "Current entry number (last one filled in this branch)"},
      {kAnyEl, "fIOFeatures", 62, 1, "ROOT::TIOFeatures", "IO features for newly-created baskets."},
      {kBasic, "fOffset", 3, 4, "int", "Offset of this branch"},
      {kBasic, "fMaxBaskets", 6, 4, "int", "Maximum number of Baskets so far"},
      {kBasic, "fSplitLevel", 3, 4, "int", "Branch split level"},
      {kBasic, "fEntries", 16, 8, "Long64_t", "Number of entries"},
      {kBasic, "fFirstEntry", 16, 8, "Long64_t", "Number of the first entry in this branch"},
      {kBasic, "fTotBytes", 16, 8, "Long64_t", "Total number of bytes in all leaves before compression"},
      {kBasic, "fZipBytes", 16, 8, "Long64_t", "Total number of bytes in all leaves after compression"},
      {kObjectEl, "fBranches", 61, 64, "TObjArray", "-> List of Branches of this branch"},
      {kObjectEl, "fLeaves", 61, 64, "TObjArray", "-> List of leaves of this branch"},
      {kObjectEl, "fBaskets", 61, 64, "TObjArray", "-> List of baskets of this branch"},
      {kCountedPtr, "fBasketBytes", 43, 4, "fMaxBaskets", "[fMaxBaskets] Length of baskets on file"},
      {kCountedPtr, "fBasketEntry", 56, 8, "fMaxBaskets", "[fMaxBaskets] Table of first entry in each basket"},
      {kCountedPtr, "fBasketSeek", 56, 8, "fMaxBaskets", "[fMaxBaskets] Addresses of baskets on file"},
      {kStringEl, "fFileName", 65, 24, "TString",
       "Name of file where buffers are stored (\"\" if in same file as Tree header)"},
   };
   return Make("TBranch", 13, e, sizeof(e) / sizeof(e[0]), "TBranch", 13);
}

// The version passed to Make here, 2, must equal the one in the TLeaf base row of MakeLeafOf.
TStreamerInfo *MakeLeaf()
{
   const Element e[] = {
      kNamedBase,
      {kBasic, "fLen", 3, 4, "int", "Number of fixed length elements in the leaf's data."},
      {kBasic, "fLenType", 3, 4, "int", "Number of bytes for this data type"},
      {kBasic, "fOffset", 3, 4, "int", "Offset in ClonesArray object (if one)"},
      {kBasic, "fIsRange", 18, 1, "bool",
       "(=kTRUE if leaf has a range, kFALSE otherwise).  This is equivalent to being a 'leafcount'.  For a "
       "TLeafElement the range information is actually store in the TBranchElement."},
      {kBasic, "fIsUnsigned", 18, 1, "bool", "(=kTRUE if unsigned, kFALSE otherwise)"},
      {kPointerEl, "fLeafCount", 64, 8, "TLeaf*",
       "Pointer to Leaf count if variable length (we do not own the counter)"},
   };
   return Make("TLeaf", 2, e, sizeof(e) / sizeof(e[0]));
}

// kType, kSize and typeName must describe the same basic type, as nothing checks them against each
// other. MakeLeafOf<3, 4>("TLeafI", "int") gives the TLeaf base followed by two 4-byte members of
// code 3.
template <Int_t kType, Int_t kSize>
TStreamerInfo *MakeLeafOf(const char *className, const char *typeName)
{
   const Element e[] = {
      {kBaseEl, "TLeaf", 2, (Int_t)kLeafSum, "", "Leaf: description of a Branch data type"},
      {kBasic, "fMinimum", kType, kSize, typeName, "Minimum value if leaf range is specified"},
      {kBasic, "fMaximum", kType, kSize, typeName, "Maximum value if leaf range is specified"},
   };
   // The count is written out, so a row added to the table is left out until the 3 is raised.
   return Make(className, 1, e, 3);
}

// The single byte here agrees with the size of 1 that the fIOFeatures rows of TTree and TBranch
// give.
TStreamerInfo *MakeIOFeatures()
{
   const Element e[] = {{kBasic, "fIOBits", 11, 1, "unsigned char", ""}};
   return Make("ROOT::TIOFeatures", 1, e, 1);
}

// The name given to AddLayout must be the one the builder passes to Make, or a lookup would yield
// another class's record.
struct Registration {
   Registration()
   {
      TStreamerInfo::AddLayout("TTree", MakeTree);
      TStreamerInfo::AddLayout("TBranch", MakeBranch);
      TStreamerInfo::AddLayout("TLeaf", MakeLeaf);
      // The lambdas capture nothing and bind the template's two arguments, which gives them the
      // same form as MakeTree: no parameters, a TStreamerInfo pointer as result.
      TStreamerInfo::AddLayout("TLeafO", [] { return MakeLeafOf<18, 1>("TLeafO", "bool"); });
      TStreamerInfo::AddLayout("TLeafB", [] { return MakeLeafOf<1, 1>("TLeafB", "char"); });
      TStreamerInfo::AddLayout("TLeafS", [] { return MakeLeafOf<2, 2>("TLeafS", "short"); });
      TStreamerInfo::AddLayout("TLeafI", [] { return MakeLeafOf<3, 4>("TLeafI", "int"); });
      TStreamerInfo::AddLayout("TLeafL", [] { return MakeLeafOf<16, 8>("TLeafL", "Long64_t"); });
      TStreamerInfo::AddLayout("TLeafF", [] { return MakeLeafOf<5, 4>("TLeafF", "float"); });
      TStreamerInfo::AddLayout("TLeafD", [] { return MakeLeafOf<8, 8>("TLeafD", "double"); });
      TStreamerInfo::AddLayout("ROOT::TIOFeatures", MakeIOFeatures);
   }
} gRegistration;

} // namespace
