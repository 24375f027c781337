// The StreamerInfo records of the histogram classes, element by element as the framework's
// own files describe them, so that readers without these classes decode them.
#include "TStreamerElement.h"
#include "TStreamerInfo.h"

#include <initializer_list>

namespace {

// The kind decides which TStreamerElement class MakeElement creates. Pointers to objects
// (kPointer) and pointers to counted arrays of numbers (kBasicPointer) are kept apart because the
// latter also need a counter.
enum EKind { kBaseElement, kBasic, kObject, kAny, kString, kPointer, kBasicPointer };

// One row of a record. Base and Member fill it by position, so a field added or moved here must be
// added or moved in both brace lists. The strings are only pointed to, not copied; the rows in use
// pass literals or constants.
struct Element {
   EKind       fKind;
   const char *fName;
   // Passed on for base classes, basic members and both pointer kinds. MakeElement does not use it
   // for kObject, kAny and kString, whose element classes are built without a type code.
   Int_t       fType;
   const char *fTypeName;
   // Bytes the member takes in memory. Only the kBasic, kObject and kAny elements receive it.
   Int_t       fSize;
   const char *fTitle;
   Int_t       fVersion;   // base: its version; counted array: the counter class' version
   UInt_t      fCheckSum;  // base: its checksum
   const char *fCounter;   // counted array: counter member and class
   const char *fCounterClass;
};

// A base class row carries "BASE" as its type name and size 0. The version and checksum tell a
// reader which layout of the base to look for, so they must change together with the base's own
// record.
Element Base(const char *name, Int_t type, const char *title, Int_t version, UInt_t checksum)
{
   return {kBaseElement, name, type, "BASE", 0, title, version, checksum, nullptr, nullptr};
}

// Leaves version, checksum and counter empty. A kBasicPointer row is therefore incomplete after
// this call, and the caller has to fill in the counter fields, as MakeTH1 does for fBuffer.
Element Member(EKind kind, const char *name, Int_t type, const char *typeName, Int_t size, const char *title)
{
   return {kind, name, type, typeName, size, title, 0, 0, nullptr, nullptr};
}

// Turns a row into a newly allocated element; the final null is reached only for a kind outside
// the enum. A new EKind value needs its own case here.
TStreamerElement *MakeElement(const Element &e)
{
   switch (e.fKind) {
   case kBaseElement: return new TStreamerBase(e.fName, e.fTitle, e.fType, e.fVersion, e.fCheckSum);
   case kBasic: return new TStreamerBasicType(e.fName, e.fTitle, e.fType, e.fTypeName, e.fSize);
   case kObject: return new TStreamerObject(e.fName, e.fTitle, e.fTypeName, e.fSize);
   case kAny: return new TStreamerObjectAny(e.fName, e.fTitle, e.fTypeName, e.fSize);
   case kString: return new TStreamerString(e.fName, e.fTitle);
   case kPointer: return new TStreamerObjectPointer(e.fName, e.fTitle, e.fTypeName, e.fType);
   // For this kind fVersion is the version of the class that holds the counter, not that of a
   // base.
   case kBasicPointer:
      return new TStreamerBasicPointer(e.fName, e.fTitle, e.fType, e.fTypeName, e.fCounter, e.fCounterClass,
                                       e.fVersion);
   }
   return nullptr;
}

// Adds the elements in list order. That order is part of the format: a reader without the class
// walks the record and takes the bytes in the same sequence, so each list must follow what the
// class streams, with base classes first. The new record is returned as a raw pointer.
TStreamerInfo *MakeInfo(const char *className, Int_t version, std::initializer_list<Element> elements)
{
   TStreamerInfo *info = new TStreamerInfo(className, version);
   for (const Element &e : elements) info->AddElement(MakeElement(e));
   return info;
}

// The checksums ROOT gives the base classes (their records are written from their own layouts).
const UInt_t kTNamedSum = 0xDFB74A3C, kTAttLineSum = 0x94074549, kTAttFillSum = 0xFFD92A92,
             kTAttMarkerSum = 0x291D8BEC, kTAttAxisSum = 0x5C6FFF3E, kTH1Sum = 0x1C3740C4, kTH2Sum = 0x0182347F,
             kTH1DSum = 0xF9B1569F, kTArrayFSum = 0x5A0BF6F1, kTArrayDSum = 0x7139EF34, kTArrayISum = 0xD9D571C7;
// Shared by the TAxis and TH1 records, which both begin with a TNamed base.
const char *const kNamedTitle = "The basis for a named object (name, title)";
const Int_t kTInt = TStreamerInfo::kInt, kTShort = TStreamerInfo::kShort, kTFloat = TStreamerInfo::kFloat,
            kTDouble = TStreamerInfo::kDouble;

// The same eleven fields, in the same order, as TAttAxis::Streamer writes. One int, five shorts
// and five floats give 4 + 10 + 20 = 34 bytes after the version header; a field added in only one
// of the two places would shift everything a reader decodes after it.
TStreamerInfo *MakeTAttAxis()
{
   return MakeInfo("TAttAxis", 4,
                   {Member(kBasic, "fNdivisions", kTInt, "int", 4, "Number of divisions(10000*n3 + 100*n2 + n1)"),
                    Member(kBasic, "fAxisColor", kTShort, "short", 2, "Color of the line axis"),
                    Member(kBasic, "fLabelColor", kTShort, "short", 2, "Color of labels"),
                    Member(kBasic, "fLabelFont", kTShort, "short", 2, "Font for labels"),
                    Member(kBasic, "fLabelOffset", kTFloat, "float", 4, "Offset of labels"),
                    Member(kBasic, "fLabelSize", kTFloat, "float", 4, "Size of labels"),
                    Member(kBasic, "fTickLength", kTFloat, "float", 4, "Length of tick marks"),
                    Member(kBasic, "fTitleOffset", kTFloat, "float", 4, "Offset of axis title"),
                    Member(kBasic, "fTitleSize", kTFloat, "float", 4, "Size of axis title"),
                    Member(kBasic, "fTitleColor", kTShort, "short", 2, "Color of axis title"),
                    Member(kBasic, "fTitleFont", kTShort, "short", 2, "Font for axis title")});
}

// Mirrors TAxis::Streamer, which accepts only version 10, so the number and the list have to
// change together with it. fParent is not listed because it is not streamed. The label lists are
// kObjectP, pointers that may be null in the stream.
TStreamerInfo *MakeTAxis()
{
   return MakeInfo(
      "TAxis", 10,
      {Base("TNamed", TStreamerInfo::kTNamed, kNamedTitle, 1, kTNamedSum),
       Base("TAttAxis", TStreamerInfo::kBase, "Axis attributes", 4, kTAttAxisSum),
       Member(kBasic, "fNbins", kTInt, "int", 4, "Number of bins"),
       Member(kBasic, "fXmin", kTDouble, "double", 8, "low edge of first bin"),
       Member(kBasic, "fXmax", kTDouble, "double", 8, "upper edge of last bin"),
       Member(kAny, "fXbins", TStreamerInfo::kAny, "TArrayD", 24, "Bin edges array in X"),
       Member(kBasic, "fFirst", kTInt, "int", 4, "first bin to display"),
       Member(kBasic, "fLast", kTInt, "int", 4, "last bin to display"),
       Member(kBasic, "fBits2", TStreamerInfo::kUShort, "unsigned short", 2, "second bit status word"),
       Member(kBasic, "fTimeDisplay", TStreamerInfo::kBool, "bool", 1, "on/off displaying time values instead of numerics"),
       Member(kString, "fTimeFormat", TStreamerInfo::kTString, "TString", 24, "Date&time format, ex: 09/12/99 12:34:00"),
       Member(kPointer, "fLabels", TStreamerInfo::kObjectP, "THashList*", 8, "List of labels"),
       Member(kPointer, "fModLabs", TStreamerInfo::kObjectP, "TList*", 8, "List of modified labels")});
}

// fBuffer is prepared outside the list because Member has no arguments for a counter. Its length
// is in fBufferSize, a member of TH1 itself, so the counter class is "TH1" and fVersion must equal
// the version given to MakeInfo below.
TStreamerInfo *MakeTH1()
{
   // The type code of a pointer to numbers is kOffsetP plus the code of the number type. The title
   // repeats the counter in brackets, ROOT's notation for a variable-length array.
   Element buffer = Member(kBasicPointer, "fBuffer", TStreamerInfo::kOffsetP + kTDouble, "double*", 8,
                           "[fBufferSize] entry buffer");
   buffer.fCounter = "fBufferSize";
   buffer.fCounterClass = "TH1";
   buffer.fVersion = 8;
   // fBufferSize comes directly before fBuffer and has the type kCounter, so a reader knows the
   // length before it meets the array. fFunctions is kObjectp rather than kObjectP, matching the
   // "->" in its title, which in ROOT promises a pointer that is never null. The two enum members
   // keep their enum type names but are described as 4-byte ints.
   return MakeInfo(
      "TH1", 8,
      {Base("TNamed", TStreamerInfo::kTNamed, kNamedTitle, 1, kTNamedSum),
       Base("TAttLine", TStreamerInfo::kBase, "Line attributes", 2, kTAttLineSum),
       Base("TAttFill", TStreamerInfo::kBase, "Fill area attributes", 2, kTAttFillSum),
       Base("TAttMarker", TStreamerInfo::kBase, "Marker attributes", 2, kTAttMarkerSum),
       Member(kBasic, "fNcells", kTInt, "int", 4, "number of bins(1D), cells (2D) +U/Overflows"),
       Member(kObject, "fXaxis", TStreamerInfo::kObject, "TAxis", 216, "X axis descriptor"),
       Member(kObject, "fYaxis", TStreamerInfo::kObject, "TAxis", 216, "Y axis descriptor"),
       Member(kObject, "fZaxis", TStreamerInfo::kObject, "TAxis", 216, "Z axis descriptor"),
       Member(kBasic, "fBarOffset", kTShort, "short", 2, "(1000*offset) for bar charts or legos"),
       Member(kBasic, "fBarWidth", kTShort, "short", 2, "(1000*width) for bar charts or legos"),
       Member(kBasic, "fEntries", kTDouble, "double", 8, "Number of entries"),
       Member(kBasic, "fTsumw", kTDouble, "double", 8, "Total Sum of weights"),
       Member(kBasic, "fTsumw2", kTDouble, "double", 8, "Total Sum of squares of weights"),
       Member(kBasic, "fTsumwx", kTDouble, "double", 8, "Total Sum of weight*X"),
       Member(kBasic, "fTsumwx2", kTDouble, "double", 8, "Total Sum of weight*X*X"),
       Member(kBasic, "fMaximum", kTDouble, "double", 8, "Maximum value for plotting"),
       Member(kBasic, "fMinimum", kTDouble, "double", 8, "Minimum value for plotting"),
       Member(kBasic, "fNormFactor", kTDouble, "double", 8, "Normalization factor"),
       Member(kAny, "fContour", TStreamerInfo::kAny, "TArrayD", 24, "Array to display contour levels"),
       Member(kAny, "fSumw2", TStreamerInfo::kAny, "TArrayD", 24, "Array of sum of squares of weights"),
       Member(kString, "fOption", TStreamerInfo::kTString, "TString", 24, "histogram options"),
       Member(kPointer, "fFunctions", TStreamerInfo::kObjectp, "TList*", 8,
              "->Pointer to list of functions (fits and user)"),
       Member(kBasic, "fBufferSize", TStreamerInfo::kCounter, "int", 4, "fBuffer size"),
       buffer,
       Member(kBasic, "fBinStatErrOpt", kTInt, "TH1::EBinErrorOpt", 4, "option for bin statistical errors"),
       Member(kBasic, "fStatOverflows", kTInt, "TH1::EStatOverflows", 4,
              "per object flag to use under/overflows in statistics")});
}

// Adds the sums that involve y to the x sums of the TH1 part. The base version 8 has to match
// MakeTH1; the TH1F, TH1D and TH1I records repeat it, so a new TH1 version means editing all of
// them, with kTH1Sum.
TStreamerInfo *MakeTH2()
{
   return MakeInfo("TH2", 5,
                   {Base("TH1", TStreamerInfo::kBase, "1-Dim histogram base class", 8, kTH1Sum),
                    Member(kBasic, "fScalefactor", kTDouble, "double", 8, "Scale factor"),
                    Member(kBasic, "fTsumwy", kTDouble, "double", 8, "Total Sum of weight*Y"),
                    Member(kBasic, "fTsumwy2", kTDouble, "double", 8, "Total Sum of weight*Y*Y"),
                    Member(kBasic, "fTsumwxy", kTDouble, "double", 8, "Total Sum of weight*X*Y")});
}

// Follows the member order of the TProfile class, and version 7 is the one in its ClassDef. The
// TH1D base brings the cells and, through TH1, the axes and x sums. The enum fErrorMode is
// described as an int.
TStreamerInfo *MakeTProfile()
{
   return MakeInfo(
      "TProfile", 7,
      {Base("TH1D", TStreamerInfo::kBase, "1-Dim histograms (one double per channel)", 3, kTH1DSum),
       Member(kAny, "fBinEntries", TStreamerInfo::kAny, "TArrayD", 24, "number of entries per bin"),
       Member(kBasic, "fErrorMode", kTInt, "EErrorType", 4, "Option to compute errors"),
       Member(kBasic, "fYmin", kTDouble, "double", 8, "Lower limit in Y (if set)"),
       Member(kBasic, "fYmax", kTDouble, "double", 8, "Upper limit in Y (if set)"),
       Member(kBasic, "fTsumwy", kTDouble, "double", 8, "Total Sum of weight*Y"),
       Member(kBasic, "fTsumwy2", kTDouble, "double", 8, "Total Sum of weight*Y*Y"),
       Member(kAny, "fBinSumw2", TStreamerInfo::kAny, "TArrayD", 24, "Array of sum of squares of weights per bin")});
}

// No members of its own: the TH1 part comes first, then the cells as the TArrayF base. The number
// type of the cells shows only in that second base.
TStreamerInfo *MakeTH1F()
{
   return MakeInfo("TH1F", 3, {Base("TH1", TStreamerInfo::kBase, "1-Dim histogram base class", 8, kTH1Sum),
                               Base("TArrayF", TStreamerInfo::kBase, "Array of floats", 1, kTArrayFSum)});
}

// TProfile names this record as its base with version 3, so the two must agree.
TStreamerInfo *MakeTH1D()
{
   return MakeInfo("TH1D", 3, {Base("TH1", TStreamerInfo::kBase, "1-Dim histogram base class", 8, kTH1Sum),
                               Base("TArrayD", TStreamerInfo::kBase, "Array of doubles", 1, kTArrayDSum)});
}

// Same shape as TH1F, with 4-byte integer cells.
TStreamerInfo *MakeTH1I()
{
   return MakeInfo("TH1I", 3, {Base("TH1", TStreamerInfo::kBase, "1-Dim histogram base class", 8, kTH1Sum),
                               Base("TArrayI", TStreamerInfo::kBase, "Array of ints", 1, kTArrayISum)});
}

// The base is TH2 version 5, which leads a reader on to TH1 version 8; the cells follow the whole
// TH2 part.
TStreamerInfo *MakeTH2F()
{
   return MakeInfo("TH2F", 4, {Base("TH2", TStreamerInfo::kBase, "2-Dim histogram base class", 5, kTH2Sum),
                               Base("TArrayF", TStreamerInfo::kBase, "Array of floats", 1, kTArrayFSum)});
}

// Uses the same TArrayD base row as TH1D, so both must carry the same array version and checksum.
TStreamerInfo *MakeTH2D()
{
   return MakeInfo("TH2D", 4, {Base("TH2", TStreamerInfo::kBase, "2-Dim histogram base class", 5, kTH2Sum),
                               Base("TArrayD", TStreamerInfo::kBase, "Array of doubles", 1, kTArrayDSum)});
}

// Arrays have no StreamerInfo of their own: readers know their stream (a length, then the
// elements) by their class name.
const struct Registration {
   // Runs while this file's globals are initialised, so AddLayout has to work at that stage,
   // whatever the order in which other files' globals are constructed. It hands over function
   // addresses; no record is built here.
   Registration()
   {
      // The name must be the one the function passes to MakeInfo. A class added above also needs a
      // line here, or its function is never registered.
      TStreamerInfo::AddLayout("TAttAxis", &MakeTAttAxis);
      TStreamerInfo::AddLayout("TAxis", &MakeTAxis);
      TStreamerInfo::AddLayout("TH1", &MakeTH1);
      TStreamerInfo::AddLayout("TH1F", &MakeTH1F);
      TStreamerInfo::AddLayout("TH1D", &MakeTH1D);
      TStreamerInfo::AddLayout("TH1I", &MakeTH1I);
      TStreamerInfo::AddLayout("TH2", &MakeTH2);
      TStreamerInfo::AddLayout("TH2F", &MakeTH2F);
      TStreamerInfo::AddLayout("TH2D", &MakeTH2D);
      TStreamerInfo::AddLayout("TProfile", &MakeTProfile);
   }
} kRegistration;

} // namespace
