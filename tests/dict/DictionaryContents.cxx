// What the dictionary NorrikCint declares of the 14 classes, against the
// declarations the library promises: titles, bases, data members with their
// comments and access, member functions with access and default arguments.
#include "G__ci.h"
#include "TBaseClass.h"
#include "TClass.h"
#include "TDataMember.h"
#include "TList.h"
#include "TMethod.h"
#include "TMethodArg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// What one class must report about itself. The bases are the flattened ancestor list, so index 0
// has to be the one direct base: TKaRK53Pad lists TKaPad first and TObject second.
struct ClassCase {
   const char              *name;
   const char              *title;
   std::vector<std::string> bases; // direct first, then indirect
};

// Drives the three tests that loop over every class, so a row added here is also checked for
// version, file names, constructors and class macro members. Titles need not be unique: TKaDetHit
// and TKaPed share one.
const std::vector<ClassCase> kClasses = {
   {"TKaDetHit", "SARNEX hit data class", {"TObject"}},
   {"TKaPad", "SARNEX detector pad class", {"TObject"}},
   {"TKaDetector", "SARNEX detector base class", {"TNamed", "TObject"}},
   {"TKaEvent", "SARNEX Event base class", {"TNamed", "TObject"}},
   {"TKaDetFamily", "SARNEX DetFamily base class", {"TNamed", "TObject"}},
   {"TKaPed", "SARNEX hit data class", {"TObject"}},
   {"TKaSarnFamily", "SARNEX geometry and calibration interface", {"TKaDetFamily", "TNamed", "TObject"}},
   {"TKaSarnDetector", "SARNEX geometry and calibration interface", {"TKaDetector", "TNamed", "TObject"}},
   {"TKaTeleFamily", "SARNEX geometry and calibration interface", {"TKaDetFamily", "TNamed", "TObject"}},
   {"TKaRK53Family", "SARNEX geometry and calibration interface", {"TKaDetFamily", "TNamed", "TObject"}},
   {"TKaSetup", "TestBeam Setup class", {"TObject"}},
   {"TKaTeleDetector", "SARNEX geometry and calibration interface", {"TKaDetector", "TNamed", "TObject"}},
   {"TKaTestData", "Interface to Testbeam 1997 DAQ", {"TObject"}},
   {"TKaRK53Pad", "Individual pad geometry for RK53 detector", {"TKaPad", "TObject"}},
};

// One data member that must exist in cls. Whether it has to be static is not part of the row; that
// comes from kStaticMembers.
struct MemberCase {
   const char *cls;
   const char *name;
   // Compared character for character with the member's title, so trailing blanks and tabs, as in
   // the rows for TKaDetHit fID and TKaDetector fNPedEvent, are part of the expectation.
   const char *comment;
   // Exactly one of the public, protected and private bits, since the test masks the property with
   // those three and compares for equality.
   Long_t      access;
   Int_t       arrayDim; // 0, or the size of the one dimension
};

const Long_t kProt = kIsProtected;
const Long_t kPriv = kIsPrivate;

// Names members that must be present, not all that may be: each row is looked up by name, so a
// further member in the dictionary goes unnoticed here. The order of rows has no effect;
// declaration order is checked for TKaPad in a test of its own.
const std::vector<MemberCase> kMembers = {
   {"TKaDetHit", "fID", "Hit Id number           ", kProt, 0},
   {"TKaDetHit", "fValue", "Stored Value", kProt, 0},
   {"TKaDetHit", "fPad", "Pointer to Geometry Pad", kProt, 0},
   {"TKaDetHit", "fDetector", "Pointer to Detector", kProt, 0},
   {"TKaDetHit", "fNumberHits", "total detector hits created", kProt, 0},
   {"TKaPad", "fID", "Pad ID       ", kProt, 0},
   {"TKaPad", "fPlane", "Pad plane number", kProt, 0},
   {"TKaPad", "fFamily", "Pad Family ", kProt, 0},
   {"TKaPad", "fXcent", "Absolute X center position", kProt, 0},
   {"TKaPad", "fYcent", "Absolute Y center position", kProt, 0},
   {"TKaPad", "fZcent", "Absolute Z center position", kProt, 0},
   {"TKaPad", "fXcentP", "X center on plane", kProt, 0},
   {"TKaPad", "fYcentP", "Y center on plane", kProt, 0},
   {"TKaPad", "fX", "X corners of pad", kProt, 4},
   {"TKaPad", "fY", "Y corners of pad", kProt, 4},
   {"TKaPad", "fZ", "Z corners of pad", kProt, 4},
   {"TKaPad", "fWidth", "Pad width", kProt, 0},
   {"TKaPad", "fHeight", "Pad height", kProt, 0},
   {"TKaPad", "fThickness", "Si thickness", kProt, 0},
   {"TKaPad", "fActive", "kFalse if dead;", kProt, 0},
   {"TKaPad", "fPoly", "Outline of Pad", kProt, 0},
   {"TKaPad", "fPolyM", "Center of Pad", kProt, 0},
   {"TKaDetector", "fDetID", "Detector ID", kProt, 0},
   {"TKaDetector", "fDetTypeID", "Detector type ID", kProt, 0},
   {"TKaDetector", "fHitIDMin", "Minimum Hit ID ", kProt, 0},
   {"TKaDetector", "fHitIDMax", "Maximum Hit ID", kProt, 0},
   {"TKaDetector", "fXcent", "center of detector in X", kProt, 0},
   {"TKaDetector", "fYcent", "center of detector in Y", kProt, 0},
   {"TKaDetector", "fZcent", "center of detector in Z", kProt, 0},
   {"TKaDetector", "fThX", "X projection of Theta ?", kProt, 0},
   {"TKaDetector", "fThY", "Y projection of Theta ?", kProt, 0},
   {"TKaDetector", "fThZ", "Z projection of Theta ?", kProt, 0},
   {"TKaDetector", "fPhX", "X projection of Phi ?", kProt, 0},
   {"TKaDetector", "fPhY", "Y projection of Phi ?", kProt, 0},
   {"TKaDetector", "fPhZ", "Z projection of Phi ?", kProt, 0},
   {"TKaDetector", "fRaw", "Raw Data", kProt, 0},
   {"TKaDetector", "fPed", "Ped Data", kProt, 0},
   {"TKaDetector", "fCut", "Cut for data", kProt, 0},
   {"TKaDetector", "fFrac", "Fraction for Pedestal update.", kProt, 0},
   {"TKaDetector", "fDetHitList", "ObjArray of detector hits on one plane", kProt, 0},
   {"TKaDetector", "fPadList", "ObjArray of pads", kProt, 0},
   {"TKaDetector", "fDetHitIterator", "Iterator for Det Hit List", kProt, 0},
   {"TKaDetector", "fPadIterator", "Iterator for Pad List", kProt, 0},
   {"TKaDetector", "fEventPointer", "Pointer to event;", kProt, 0},
   {"TKaDetector", "fNPedEvent", "Current number of Pedestal Events\t", kProt, 0},
   {"TKaEvent", "fFamilyList", "ObjArray of all Familys in Family", kProt, 0},
   {"TKaEvent", "fFamilyIterator", "Iterator for Family list", kProt, 0},
   {"TKaEvent", "fSoftware", "Sofware Version", kProt, 0},
   {"TKaEvent", "fEvent", "Event Number", kProt, 0},
   {"TKaEvent", "fRun", "Run Number", kProt, 0},
   {"TKaEvent", "fDate", "Date (YYYYMMDD)", kProt, 0},
   {"TKaEvent", "fTime", "time (HHMMSS)", kProt, 0},
   {"TKaEvent", "fDataType", "(kSIGNAL      =1, kpedestal=2, ", kProt, 0},
   {"TKaDetFamily", "fID", "Detector ID", kProt, 0},
   {"TKaDetFamily", "fDetTypeID", "Detector type ID", kProt, 0},
   {"TKaDetFamily", "fEvent", "Pointer to Event;", kProt, 0},
   {"TKaDetFamily", "fDetectorList", "ObjArray of all detectors in Family", kProt, 0},
   {"TKaDetFamily", "fDetectorIterator", "Iterator for detector list", kProt, 0},
   {"TKaPed", "fPedestal", "Mean Ped Value           ", kProt, 0},
   {"TKaPed", "fSigma", "Sigma of Ped Peak", kProt, 0},
   {"TKaPed", "fCutoff", "Cutoff for Ped subtraction", kProt, 0},
   {"TKaSarnDetector", "fNRows", "Number of rows", kProt, 0},
   {"TKaSarnDetector", "fNCols", "Number of columns", kProt, 0},
   {"TKaSarnDetector", "fRow", "Row position of readout", kProt, 0},
   {"TKaSarnDetector", "fCol", "Col position of readout", kProt, 0},
   {"TKaSarnDetector", "fPadWidth", "Width of channels", kProt, 0},
   {"TKaSarnDetector", "fPadHeight", "Height of channels", kProt, 0},
   {"TKaTeleDetector", "fPadWidth", "Width of channels", kProt, 0},
   {"TKaTestData", "fSoftware", "Software version number", kPriv, 0},
   {"TKaTestData", "fRunNumber", "Run number ", kPriv, 0},
   {"TKaTestData", "fEventNumber", "event number", kPriv, 0},
   {"TKaTestData", "fDate", "date (YYYYMMDD)", kPriv, 0},
   {"TKaTestData", "fTime", "time (HHMMSS)", kPriv, 0},
   {"TKaTestData", "fDataType", "data type (signal = 1, pedestal = 2, calibration = 3, error = 4)", kPriv, 0},
   {"TKaTestData", "fNumberBytes", "event size in bytes (includes header)", kPriv, 0},
   {"TKaTestData", "fNumberVA1", "number of VA1 (128 channels 1 byte each)", kPriv, 0},
   {"TKaTestData", "fVA1gain", "gain of ADC for VA1", kPriv, 0},
   {"TKaTestData", "fBytesADC", "number of ADC bytes (2 bytes per chan)", kPriv, 0},
   {"TKaTestData", "fNumberADC", "number of ADC channels (12 chan per module)", kPriv, 0},
   {"TKaTestData", "fBytesTDC", "number of TCD bytes (2 bytes per chan)", kPriv, 0},
   {"TKaTestData", "fNumberTDC", "number of TDC channels (12 chan per module)", kPriv, 0},
   {"TKaTestData", "fBytesRK53", "number of RK53 bytes (1 byte per chan)", kPriv, 0},
   {"TKaTestData", "fNumberFADC", "number of FADC samples (4 bytes per sample)", kPriv, 0},
   {"TKaTestData", "fRK53MAR", "MAR for RK53", kPriv, 0},
   {"TKaTestData", "fRK53CSR", "CSR for RK53", kPriv, 0},
   {"TKaTestData", "fNumberMIP", "Number of MIP's", kPriv, 0},
   {"TKaTestData", "fFileName", "File name for Test file containing raw hits", kPriv, 256},
   {"TKaTestData", "fFile", "Input file", kPriv, 0},
   {"TKaTestData", "fEndofFile", "Size of file", kPriv, 0},
   {"TKaTestData", "fBeginEvent", "Location of begining of event", kPriv, 0},
   {"TKaTestData", "fNextEvent", "Location of next event", kPriv, 0},
   {"TKaTestData", "fEOF", "End of File Reached", kPriv, 0},
   {"TKaTestData", "kKEY", "1997 Test key", kPriv, 0},
   {"TKaTestData", "kHEADSIZE", "Size of header", kPriv, 0},
   {"TKaRK53Pad", "fPreampChip", "Preamp Chip number", kProt, 0},
   {"TKaRK53Pad", "fChipChannel", "Channel number on Chip", kProt, 0},
   {"TKaRK53Pad", "fPadPhi", "Pad Phi position", kProt, 0},
   {"TKaRK53Pad", "fPadRadius", "Pad Radius position", kProt, 0},
   {"TKaRK53Pad", "fCenterRadius", "Radius of Center of Pad ", kProt, 0},
   {"TKaRK53Pad", "fCenterPhi", "Phi of Center of Pad", kProt, 0},
   {"TKaRK53Pad", "fPseudorapidity", "Pseudorapidity = -log(tan(theta/2) ", kProt, 0},
   {"TKaRK53Family", "PadRadiiLow", "", kProt, 0},
   {"TKaRK53Family", "PadRadiiHigh", "", kProt, 0},
   {"TKaSarnFamily", "kFamID", "", kIsPublic, 0},
   {"TKaTeleFamily", "kFamID", "", kIsPublic, 0},
   {"TKaTeleFamily", "kChanVA1", "", kIsPublic, 0},
   {"TKaRK53Family", "kFamID", "", kIsPublic, 0},
   {"TKaRK53Family", "kDataSize", "", kIsPublic, 0},
   {"TKaRK53Family", "kNumRadius", "", kIsPublic, 0},
};

// Matched by bare name without the class, so a name listed here is expected to be static wherever
// kMembers has it: kFamID covers three family classes with one entry. An instance member of
// another class that reused such a name would fail the check.
const std::set<std::string> kStaticMembers = {"fNumberHits", "kKEY", "kHEADSIZE", "kFamID", "kChanVA1",
                                              "kDataSize", "kNumRadius", "fgIsA"};

// Virtual operations each class declares, in slot order (overloads by parameter types).
struct VirtualsCase {
   const char              *cls;
   // A plain name will do where the class has one function of that name. An overloaded one needs
   // its parameter types in parentheses, or the lookup could not tell which is meant.
   std::vector<std::string> methods;
};

// The order inside a row is what is tested: each method must stand later in the class's method
// list than the one before it. Gaps are allowed, so functions left out of a row may lie between
// two listed ones, but a new virtual function has to be inserted at its declared place, not
// appended.
const std::vector<VirtualsCase> kVirtuals = {
   {"TKaEvent",
    {"GetFamilyList", "ResetFamilyIterator", "SetupFamilyIterator", "GetNextFamily", "GetFamily", "GetNFamily",
     "GetNFamilyMembers", "AddFamily", "DropFamily(TKaDetFamily*)", "DropFamily(Int_t)", "DropAllHits",
     "FillData", "CalcPed", "AddPed", "Draw", "DrawPoint", "GetSoftware", "GetEventNumber", "GetRun", "GetDate",
     "GetTime", "GetDataType", "SetSoftware", "SetEvent", "SetRun", "SetDate", "SetTime", "SetDataType"}},
   {"TKaDetFamily",
    {"Draw", "DrawPoint", "GetDetectorList", "ResetDetectorIterator", "SetupDetectorIterator", "GetNextDetector",
     "GetDetector", "GetNDetectors", "AddDetector", "DropDetector(TKaDetector*)", "DropDetector(Int_t)",
     "DropAllHits", "GetID", "GetDetTypeID", "SetEvent", "ReadGeometry", "ReadPedFile", "WritePedFile", "FillData",
     "CalcPed", "AddPed"}},
   {"TKaDetector",
    {"Draw", "DrawPoint", "AddPed", "FillData", "CalcPed", "ZeroPed", "GetDetHitList", "GetPadList",
     "ResetDetHitIterator", "ResetPadIterator", "SetupDetHitIterator", "SetupPadIterator", "GetNextDetHit",
     "GetNextPad", "GetDetHit", "GetPad", "GetPed", "GetRaw", "GetNDetHits", "GetNPads", "AddDetHit", "AddPad",
     "DropDetHit(TKaDetHit*)", "DropDetHit(Int_t)", "DropPad(TKaPad*)", "DropPad(Int_t)", "DropAllHits",
     "DeleteDetHits", "DeletePads", "GetDetID", "GetDetTypeID", "GetHitIDMin", "GetHitIDMax", "GetNChannels",
     "GetXcent", "GetYcent", "GetZcent", "GetThX", "GetThY", "GetThZ", "GetPhX", "GetPhY", "GetPhZ", "GetRawData",
     "GetPedData", "GetCut", "GetFrac", "GetNPedEvent", "SetNPedEvent", "SetEventPointer", "SetFrac", "SetCut",
     "SetDetID", "SetDetTypeID", "SetHitIDMin", "SetHitIDMax", "SetXcent", "SetYcent", "SetZcent", "SetThX",
     "SetThY", "SetThZ", "SetPhX", "SetPhY", "SetPhZ", "SetRawData", "SetPedData", "SetPed", "SetRaw",
     "SetupPadList", "SetupPedData", "SetupRawData", "SetupAllData"}},
   {"TKaPad",
    {"GetID", "GetPlane", "GetFamily", "GetXcent", "GetYcent", "GetZcent", "GetXcentP", "GetYcentP", "GetWidth",
     "GetHeight", "GetThickness", "IsActive", "GetCornersX0", "GetCornersY0", "GetCornersZ0", "GetCornersX1",
     "GetCornersY1", "GetCornersZ1", "GetCornersX2", "GetCornersY2", "GetCornersZ2", "GetCornersX3",
     "GetCornersY3", "GetCornersZ3", "GetPoly", "SetID", "SetPlane", "SetFamily", "SetXcent", "SetYcent",
     "SetZcent", "SetXcentP", "SetYcentP", "SetWidth", "SetHeight", "SetThickness", "SetActive", "SetCornersX0",
     "SetCornersY0", "SetCornersZ0", "SetCornersX1", "SetCornersY1", "SetCornersZ1", "SetCornersX2",
     "SetCornersY2", "SetCornersZ2", "SetCornersX3", "SetCornersY3", "SetCornersZ3", "SetPoly", "Draw",
     "DrawPoint"}},
   {"TKaDetHit", {"GetDetector", "GetPad", "GetID", "GetValue", "SetPad", "SetDetector", "SetID", "SetValue"}},
   {"TKaPed", {"GetPedestal", "GetSigma", "GetCutoff", "SetPedestal", "SetSigma", "SetCutoff"}},
   {"TKaTestData", {"Open", "Close", "GetNextEvent", "ShowHeader", "IsEOF", "IsOpen"}},
   {"TKaSetup", {"Print", "SetupGeometry"}},
   {"TKaSarnFamily", {"ReadGeometry"}},
   {"TKaTeleFamily", {"ReadGeometry"}},
   {"TKaRK53Family", {"ReadGeometry"}},
   {"TKaSarnDetector", {"Draw"}},
   {"TKaTeleDetector", {"Draw"}},
   {"TKaRK53Pad", {"Draw", "DrawPoint"}},
};

// Member functions that are not virtual, with their access.
struct NonVirtualCase {
   const char *cls;
   const char *method;
   // One access bit, compared after masking, as in MemberCase.
   Long_t      access;
   const char *comment;
};

// One row speaks for all overloads of its name: each function found must be non-virtual and have
// the same access and comment. Overloads that differ in access could not be described by this
// table.
const std::vector<NonVirtualCase> kNonVirtuals = {
   {"TKaDetHit", "GetNCreated", kIsPublic, ""},
   {"TKaDetHit", "Bogus", kIsProtected, "Dummy Routine"},
   {"TKaSarnDetector", "GetNRows", kIsPublic, ""},
   {"TKaSarnDetector", "GetNCols", kIsPublic, ""},
   {"TKaSarnDetector", "GetPadWidth", kIsPublic, ""},
   {"TKaSarnDetector", "GetPadHeight", kIsPublic, ""},
   {"TKaSarnDetector", "GetRowData", kIsPublic, ""},
   {"TKaSarnDetector", "GetColData", kIsPublic, ""},
   {"TKaSarnDetector", "GetRow", kIsPublic, ""},
   {"TKaSarnDetector", "GetCol", kIsPublic, ""},
   {"TKaSarnDetector", "SetNRows", kIsPublic, ""},
   {"TKaSarnDetector", "SetNCols", kIsPublic, ""},
   {"TKaSarnDetector", "SetRow", kIsPublic, ""},
   {"TKaSarnDetector", "SetCol", kIsPublic, ""},
   {"TKaSarnDetector", "SetPadWidth", kIsPublic, ""},
   {"TKaSarnDetector", "SetPadHeight", kIsPublic, ""},
   {"TKaSarnDetector", "SetupRowCol", kIsPublic, ""},
   {"TKaSarnDetector", "SetRowData", kIsPublic, ""},
   {"TKaSarnDetector", "SetColData", kIsPublic, ""},
   {"TKaSarnDetector", "FillGeometry", kIsPublic, ""},
   {"TKaSarnDetector", "CalcXYZ", kIsPublic, ""},
   {"TKaTeleDetector", "GetPadWidth", kIsPublic, ""},
   {"TKaTeleDetector", "SetPadWidth", kIsPublic, ""},
   {"TKaTeleDetector", "FillGeometry", kIsPublic, ""},
   {"TKaTeleDetector", "CalcXYZ", kIsPublic, ""},
   {"TKaRK53Pad", "GetPreampChip", kIsPublic, ""},
   {"TKaRK53Pad", "GetChipChannel", kIsPublic, ""},
   {"TKaRK53Pad", "GetPadPhi", kIsPublic, ""},
   {"TKaRK53Pad", "GetPadRadius", kIsPublic, ""},
   {"TKaRK53Pad", "GetCenterRadius", kIsPublic, ""},
   {"TKaRK53Pad", "GetCenterPhi", kIsPublic, ""},
   {"TKaRK53Pad", "GetPseudorapidity", kIsPublic, ""},
   {"TKaRK53Pad", "SetPreampChip", kIsPublic, ""},
   {"TKaRK53Pad", "SetChipChannel", kIsPublic, ""},
   {"TKaRK53Pad", "SetPadPhi", kIsPublic, ""},
   {"TKaRK53Pad", "SetPadRadius", kIsPublic, ""},
   {"TKaRK53Pad", "SetCenterRadius", kIsPublic, ""},
   {"TKaRK53Pad", "SetCenterPhi", kIsPublic, ""},
   {"TKaRK53Pad", "SetPseudorapidity", kIsPublic, ""},
   {"TKaTestData", "ReadHeader", kIsPrivate, ""},
   {"TKaTestData", "ReadTelescope", kIsPrivate, ""},
   {"TKaTestData", "ReadSarnex", kIsPrivate, ""},
   {"TKaTestData", "ReadRK53", kIsPrivate, ""},
   {"TKaTestData", "GetInt", kIsPrivate, ""},
};

// Default arguments: "<null>" stands for any spelling of a null pointer.
struct DefaultCase {
   const char              *cls;
   const char              *method;
   // Selects the overload and fixes the number of parameters. The argNames and defaults vectors
   // run parallel to it and must be just as long, because the test uses one index for both.
   std::vector<std::string> argTypes;
   std::vector<std::string> argNames;
   std::vector<std::string> defaults; // "" where there is none
};

// Defaults are compared as source text, so kIterForward is expected by name and not by value. They
// belong to each class's own declaration: TKaDetFamily declares ReadGeometry without defaults,
// while TKaSarnFamily, TKaTeleFamily and TKaRK53Family give both parameters a null one.
const std::vector<DefaultCase> kDefaults = {
   {"TKaPad", "SetActive", {"Bool_t"}, {"x"}, {"kTRUE"}},
   {"TKaPad", "Draw", {"Int_t"}, {"Color"}, {"3"}},
   {"TKaPad", "DrawPoint", {"Int_t"}, {"Color"}, {"3"}},
   {"TKaRK53Pad", "Draw", {"Int_t"}, {"color"}, {"-1"}},
   {"TKaRK53Pad", "DrawPoint", {"Int_t"}, {"color"}, {"-1"}},
   {"TKaDetector", "Draw", {"Int_t"}, {"color"}, {"-1"}},
   {"TKaDetector", "DrawPoint", {"Int_t"}, {"color"}, {"-1"}},
   {"TKaSarnDetector", "Draw", {"Int_t"}, {"color"}, {"-1"}},
   {"TKaTeleDetector", "Draw", {"Int_t"}, {"color"}, {"-1"}},
   {"TKaDetector", "SetupDetHitIterator", {"Bool_t"}, {"dir"}, {"kIterForward"}},
   {"TKaDetector", "SetupPadIterator", {"Bool_t"}, {"dir"}, {"kIterForward"}},
   {"TKaDetector", "SetupPadList", {"Int_t", "Int_t"}, {"size", "lowid"}, {"", "0"}},
   {"TKaDetector", "SetupAllData", {"Int_t", "Int_t"}, {"size", "lowid"}, {"", "0"}},
   {"TKaEvent", "SetupFamilyIterator", {"Bool_t"}, {"dir"}, {"kIterForward"}},
   {"TKaEvent", "Draw", {"Int_t"}, {"color"}, {"-1"}},
   {"TKaEvent", "DrawPoint", {"Int_t"}, {"color"}, {"-1"}},
   {"TKaDetFamily", "Draw", {"Int_t"}, {"color"}, {"-1"}},
   {"TKaDetFamily", "DrawPoint", {"Int_t"}, {"color"}, {"-1"}},
   {"TKaDetFamily", "SetupDetectorIterator", {"Bool_t"}, {"dir"}, {"kIterForward"}},
   {"TKaDetFamily", "ReadPedFile", {"char*"}, {"fname1"}, {"<null>"}},
   {"TKaDetFamily", "WritePedFile", {"char*"}, {"fname1"}, {"<null>"}},
   {"TKaDetFamily", "ReadGeometry", {"Char_t*", "Char_t*"}, {"fname1", "fname2"}, {"", ""}},
   {"TKaSarnFamily", "ReadGeometry", {"char*", "char*"}, {"filename1", "filename2"}, {"<null>", "<null>"}},
   {"TKaTeleFamily", "ReadGeometry", {"Char_t*", "Char_t*"}, {"filename1", "filename2"}, {"<null>", "<null>"}},
   {"TKaRK53Family", "ReadGeometry", {"Char_t*", "Char_t*"}, {"", ""}, {"<null>", "<null>"}},
   {"TKaSarnDetector", "CalcXYZ", {"TKaSarnFamily*", "Int_t"}, {"fam", "id"}, {"", "-1"}},
   {"TKaTeleDetector", "CalcXYZ", {"Int_t"}, {"id"}, {"-1"}},
   {"TKaTestData", "ReadHeader", {"Int_t"}, {"show"}, {"-1"}},
   {"TKaTestData", "GetInt", {"Int_t"}, {"size"}, {"4"}},
};

// Reports an unknown class and still returns the null pointer, since the fatal ASSERT macros
// cannot be used in a function that returns a value. A caller that wants to stop there has to
// assert on the result itself.
TClass *ClassOf(const char *name)
{
   TClass *cl = TClass::GetClass(name);
   EXPECT_NE(cl, nullptr) << name;
   return cl;
}

// "DropPad(TKaPad*)" or plain "DropPad".
TMethod *FindMethod(TClass *cl, const std::string &signature)
{
   // The text is cut at the first parenthesis, and the closing one must be the last character. For
   // "DropPad(TKaPad*)" paren is 7 and the size 16, so the name is the first 7 characters and the
   // parameter list is the 16 - 7 - 2 = 7 characters from position 8, "TKaPad*".
   const size_t paren = signature.find('(');
   // Looks up by name alone, whatever the parameters are.
   if (paren == std::string::npos) return cl->GetMethodAny(signature.c_str());
   return cl->GetMethodWithPrototype(signature.substr(0, paren).c_str(),
                                     signature.substr(paren + 1, signature.size() - paren - 2).c_str());
}

// The position in the method list stands for declaration order. It is meaningful only in
// comparison with another method of the same class.
Int_t MethodIndex(TClass *cl, TMethod *m)
{
   return cl->GetListOfMethods()->IndexOf(m);
}

// Gathers all overloads in list order, and an empty vector when there are none. Names are compared
// whole, so "Draw" does not bring in "DrawPoint". Constructors are found under the class name and
// the destructor under the name with a leading tilde.
std::vector<TMethod *> MethodsNamed(TClass *cl, const std::string &name)
{
   std::vector<TMethod *> found;
   TList *methods = cl->GetListOfMethods();
   for (Int_t i = 0; i < methods->GetSize(); i++) {
      auto *m = static_cast<TMethod *>(methods->At(i));
      if (name == m->GetName()) found.push_back(m);
   }
   return found;
}

// Char_t is char: either spelling of a parameter type matches.
std::string SameSpelling(std::string type)
{
   const std::string alias = "Char_t";
   // Each pass replaces the first alias left and searches again from the start. This ends because
   // "char" does not contain "Char_t", with its capital C. "Char_t*" becomes "char*"; longer names
   // that contain the alias change too, but equally on both sides of a comparison.
   for (size_t pos = type.find(alias); pos != std::string::npos; pos = type.find(alias)) type.replace(pos, alias.size(), "char");
   return type;
}

// The member function of that name whose parameter types are types.
TMethod *FindOverload(TClass *cl, const char *name, const std::vector<std::string> &types)
{
   // Compares the types one by one instead of asking GetMethodWithPrototype, so that both sides
   // can pass through SameSpelling first. A row written with "char*" thereby finds a function
   // declared with "Char_t*".
   for (TMethod *m : MethodsNamed(cl, name)) {
      TList *args = m->GetListOfMethodArgs();
      // Beyond ruling out overloads of another length, this keeps the index in the loop below
      // within the argument list.
      if (args->GetSize() != (Int_t)types.size()) continue;
      bool same = true;
      for (size_t i = 0; i < types.size(); i++)
         same = same && SameSpelling(static_cast<TMethodArg *>(args->At((Int_t)i))->GetFullTypeName()) ==
                           SameSpelling(types[i]);
      if (same) return m;
   }
   // No overload fits; the caller asserts on this, so a changed parameter type shows up as a
   // missing method.
   return nullptr;
}

// A null def means that the parameter has no default at all. It is tested first because a
// std::string must not be built from a null pointer. The three spellings are matched exactly, so a
// cast such as "(char*)0" would not count.
bool IsNullSpelling(const char *def)
{
   return def && (std::string(def) == "0" || std::string(def) == "NULL" || std::string(def) == "nullptr");
}

} // namespace

TEST(Dictionary, EveryClassHasItsTitleVersionFilesAndBases)
{
   for (const ClassCase &c : kClasses) {
      // Adds the class name to every failure in this round of the loop, which would otherwise not
      // tell which row it came from.
      SCOPED_TRACE(c.name);
      TClass *cl = ClassOf(c.name);
      // ClassOf has only recorded the failure; this ends the test before the null pointer is used.
      ASSERT_NE(cl, nullptr);
      ASSERT_TRUE(cl->HasDictionary());
      EXPECT_STREQ(cl->GetTitle(), c.title);
      const ROOT::Cint::TagInfo *tag = ROOT::Cint::FindTag(c.name);
      ASSERT_NE(tag, nullptr);
      EXPECT_EQ(tag->fVersion, 1);
      EXPECT_EQ(tag->fLibrary, "NorrikCint");
      // The family class is the one whose files are not named after it: TKaRK53Family is declared
      // in TKaRK53Fam.h and implemented in TKaRK53Fam.cxx.
      const std::string file = std::string(c.name) == "TKaRK53Family" ? "TKaRK53Fam" : c.name;
      EXPECT_EQ(tag->fHeader, file + ".h");
      EXPECT_EQ(tag->fSource, file + ".cxx");

      TList *all = cl->GetListOfAllBases();
      // Fatal, because the loop below takes the bases by index and relies on both lists having the
      // same length.
      ASSERT_EQ(all->GetSize(), (Int_t)c.bases.size());
      for (size_t i = 0; i < c.bases.size(); i++) {
         auto *base = static_cast<TBaseClass *>(all->At((Int_t)i));
         EXPECT_EQ(base->GetName(), c.bases[i]);
         // Only the first entry may be direct. For TKaSarnFamily that is TKaDetFamily, while
         // TNamed and TObject are reached through it.
         EXPECT_EQ(base->IsDirect(), i == 0) << c.bases[i];
         EXPECT_TRUE(base->Property() & kIsPublic) << c.bases[i];
         EXPECT_TRUE(cl->InheritsFrom(c.bases[i].c_str()));
      }
      // GetListOfBases holds the direct bases alone, so its size of 1 demands single inheritance
      // even where the full list above has three entries.
      ASSERT_EQ(cl->GetListOfBases()->GetSize(), 1);
      EXPECT_EQ(cl->GetListOfBases()->At(0)->GetName(), c.bases[0]);
      // Compares addresses: the base entry must lead to the very TClass object that a lookup by
      // name gives, not to a second description of the class.
      EXPECT_EQ(static_cast<TBaseClass *>(cl->GetListOfBases()->At(0))->GetClassPointer(),
                TClass::GetClass(c.bases[0].c_str()));
   }
}

TEST(Dictionary, OnlyTheDetectorFamilyIsAbstractAndOffersNoConstructor)
{
   for (const ClassCase &c : kClasses) {
      SCOPED_TRACE(c.name);
      TClass *cl = ClassOf(c.name);
      const bool abstract = std::string(c.name) == "TKaDetFamily";
      // The masked property is an integer, so it is turned into a bool before it is compared with
      // abstract.
      EXPECT_EQ((cl->Property() & kIsAbstract) != 0, abstract);
      EXPECT_TRUE(cl->Property() & kIsClass);
      const std::vector<TMethod *> constructors = MethodsNamed(cl, c.name);
      const std::string destructor = std::string("~") + c.name;
      // Checked before the abstract class leaves the loop, so that class needs its one destructor
      // as well.
      EXPECT_EQ(MethodsNamed(cl, destructor).size(), 1u);
      if (abstract) {
         // An abstract class cannot be instantiated, so no constructor may be on offer, and the
         // constructor checks below do not apply to it.
         EXPECT_TRUE(constructors.empty());
         continue;
      }
      // Spelled without a blank before the ampersand, for example "const TKaPad&".
      const std::string copyType = std::string("const ") + c.name + "&";
      EXPECT_NE(cl->GetMethodWithPrototype(c.name, ""), nullptr) << "default constructor";
      // The reader's copy is deleted in its header: a stream cannot be shared by two readers.
      if (std::string(c.name) != "TKaTestData") {
         EXPECT_NE(cl->GetMethodWithPrototype(c.name, copyType.c_str()), nullptr) << "copy constructor";
      }
   }
   // Stands outside the loop because a constructor from a file name is asked of this class alone.
   EXPECT_NE(ClassOf("TKaTestData")->GetMethodWithPrototype("TKaTestData", "char*"), nullptr);
   // The pure virtual function that makes the family class abstract; the three derived families
   // each declare their own ReadGeometry.
   EXPECT_TRUE(ClassOf("TKaDetFamily")->GetMethodAny("ReadGeometry")->Property() & kIsPureVirtual);
}

TEST(Dictionary, DataMembersHaveTheirCommentsAccessAndArraySizes)
{
   for (const MemberCase &m : kMembers) {
      SCOPED_TRACE(std::string(m.cls) + "::" + m.name);
      TDataMember *member = ClassOf(m.cls)->GetDataMember(m.name);
      ASSERT_NE(member, nullptr);
      EXPECT_STREQ(member->GetTitle(), m.comment);
      // The property word also carries bits such as the static one, so everything but access is
      // masked away before the comparison.
      EXPECT_EQ(member->Property() & (kIsPublic | kIsProtected | kIsPrivate), m.access);
      // Works in both directions: a listed name must be static, and a name not listed must not be.
      EXPECT_EQ((member->Property() & kIsStatic) != 0, kStaticMembers.count(m.name) == 1);
      // The row holds the size of the array, while GetArrayDim gives the number of dimensions. For
      // TKaPad fX the row says 4, so one dimension is expected here and a maximum index of 4
      // below; a plain member has no dimension.
      EXPECT_EQ(member->GetArrayDim(), m.arrayDim ? 1 : 0);
      if (m.arrayDim) {
         EXPECT_EQ(member->GetMaxIndex(0), m.arrayDim);
      }
   }
}

TEST(Dictionary, DataMembersAreInDeclarationOrderWithTheirTypes)
{
   TList *members = ClassOf("TKaPad")->GetListOfDataMembers();
   std::vector<std::string> names;
   for (Int_t i = 0; i < members->GetSize(); i++) names.push_back(members->At(i)->GetName());
   // The complete list for this class, unlike kMembers, so adding, removing or moving a member of
   // TKaPad breaks the comparison. The member that the class macro brings in, fgIsA, comes last.
   const std::vector<std::string> expected = {"fID",    "fPlane",  "fFamily", "fXcent",     "fYcent",  "fZcent",
                                              "fXcentP", "fYcentP", "fX",      "fY",         "fZ",      "fWidth",
                                              "fHeight", "fThickness", "fActive", "fPoly", "fPolyM", "fgIsA"};
   EXPECT_EQ(names, expected);

   struct TypeCase {
      // The full type keeps the pointer star and the short one drops it, as with "TPolyLine3D*"
      // and "TPolyLine3D".
      const char *cls, *member, *fullType, *type;
      bool        pointer, basic;
   };
   // One row for each kind of member. A pointer to a basic type, such as fRaw, does not count as
   // basic, and neither does the enumeration fDataType. An array does: fX is reported as Double_t,
   // with its size left to the array queries.
   const TypeCase types[] = {
      {"TKaPad", "fPoly", "TPolyLine3D*", "TPolyLine3D", true, false},
      {"TKaPad", "fX", "Double_t", "Double_t", false, true},
      {"TKaDetector", "fRaw", "Short_t*", "Short_t", true, false},
      {"TKaEvent", "fDataType", "TKaEvent_t", "TKaEvent_t", false, false},
      {"TKaTestData", "fFileName", "Char_t", "Char_t", false, true},
      {"TKaDetHit", "fgIsA", "TClass*", "TClass", true, false},
   };
   for (const TypeCase &t : types) {
      SCOPED_TRACE(std::string(t.cls) + "::" + t.member);
      TDataMember *m = ClassOf(t.cls)->GetDataMember(t.member);
      ASSERT_NE(m, nullptr);
      EXPECT_STREQ(m->GetFullTypeName(), t.fullType);
      EXPECT_STREQ(m->GetTypeName(), t.type);
      EXPECT_EQ(m->IsaPointer(), t.pointer);
      EXPECT_EQ(m->IsBasic(), t.basic);
   }
   EXPECT_TRUE(ClassOf("TKaEvent")->GetDataMember("fDataType")->IsEnum());
   // fX has one dimension, so asking for the second gives -1 rather than a size.
   EXPECT_EQ(ClassOf("TKaPad")->GetDataMember("fX")->GetMaxIndex(1), -1);
   // An unknown name has to give null, or the lookups in the other tests would prove nothing.
   EXPECT_EQ(ClassOf("TKaPad")->GetDataMember("fNoSuchMember"), nullptr);
}

TEST(Dictionary, ClassMacroMembersAreDeclaredInEveryClass)
{
   for (const ClassCase &c : kClasses) {
      SCOPED_TRACE(c.name);
      TClass *cl = ClassOf(c.name);
      TDataMember *isa = cl->GetDataMember("fgIsA");
      ASSERT_NE(isa, nullptr);
      // Both bits have to be set. A test for a result other than zero would pass with just one of
      // them.
      EXPECT_EQ(isa->Property() & (kIsPrivate | kIsStatic), kIsPrivate | kIsStatic);
      // These describe the class rather than an object and must be callable without one, hence
      // static; the group further down works on an object and must be virtual.
      for (const char *name : {"Class", "Class_Version", "Dictionary", "DeclFileName", "DeclFileLine",
                               "ImplFileName", "ImplFileLine"}) {
         TMethod *m = cl->GetMethodAny(name);
         ASSERT_NE(m, nullptr) << name;
         EXPECT_TRUE(m->Property() & kIsStatic) << name;
      }
      EXPECT_STREQ(cl->GetMethodAny("Class_Version")->GetReturnTypeName(), "Version_t");
      for (const char *name : {"IsA", "Streamer", "ShowMembers"}) {
         TMethod *m = cl->GetMethodAny(name);
         ASSERT_NE(m, nullptr) << name;
         EXPECT_TRUE(m->Property() & kIsVirtual) << name;
      }
      EXPECT_TRUE(cl->GetMethodAny("IsA")->Property() & kIsMethConst);
      EXPECT_NE(cl->GetMethodWithPrototype("Streamer", "TBuffer&"), nullptr);
      // The parameter types are joined by a comma without a blank, the form in which this lookup
      // is given its lists throughout the file.
      EXPECT_NE(cl->GetMethodWithPrototype("ShowMembers", "TMemberInspector&,char*"), nullptr);
   }
}

TEST(Dictionary, VirtualOperationsAreDeclaredInSlotOrder)
{
   for (const VirtualsCase &c : kVirtuals) {
      SCOPED_TRACE(c.cls);
      TClass *cl = ClassOf(c.cls);
      // One below the first valid index, so a method at position 0 passes the comparison.
      Int_t previous = -1;
      for (const std::string &signature : c.methods) {
         TMethod *m = FindMethod(cl, signature);
         ASSERT_NE(m, nullptr) << signature;
         EXPECT_TRUE(m->Property() & kIsVirtual) << signature;
         EXPECT_TRUE(m->Property() & kIsPublic) << signature;
         // Strictly greater, so two signatures that led to the same function would fail too. That
         // is why DropPad by pointer and DropPad by Int_t are written with their types.
         EXPECT_GT(MethodIndex(cl, m), previous) << signature;
         previous = MethodIndex(cl, m);
      }
   }
}

TEST(Dictionary, NonVirtualMembersHaveTheirAccessAndComments)
{
   for (const NonVirtualCase &c : kNonVirtuals) {
      SCOPED_TRACE(std::string(c.cls) + "::" + c.method);
      // With no function of that name the loop body never runs and would pass silently; the check
      // after the loop catches that case.
      for (TMethod *m : MethodsNamed(ClassOf(c.cls), c.method)) {
         EXPECT_FALSE(m->Property() & kIsVirtual);
         EXPECT_EQ(m->Property() & (kIsPublic | kIsProtected | kIsPrivate), c.access);
         EXPECT_STREQ(m->GetTitle(), c.comment);
      }
      EXPECT_FALSE(MethodsNamed(ClassOf(c.cls), c.method).empty());
   }
}

TEST(Dictionary, DefaultArgumentsAreDeclaredAsInTheHeaders)
{
   for (const DefaultCase &c : kDefaults) {
      std::string params;
      // Joins the types with commas, none before the first, so two Int_t parameters give
      // "Int_t,Int_t". The text serves the failure trace only; the overload is chosen from the
      // vector.
      for (size_t i = 0; i < c.argTypes.size(); i++) params += (i ? "," : "") + c.argTypes[i];
      SCOPED_TRACE(std::string(c.cls) + "::" + c.method + "(" + params + ")");
      TMethod *m = FindOverload(ClassOf(c.cls), c.method, c.argTypes);
      // Fatal, since the argument list is read from m next.
      ASSERT_NE(m, nullptr);
      TList *args = m->GetListOfMethodArgs();
      ASSERT_EQ(args->GetSize(), (Int_t)c.defaults.size());
      // Counts the parameters expected to have a default, for comparison with what the method
      // itself reports.
      Int_t optional = 0;
      for (size_t i = 0; i < c.defaults.size(); i++) {
         auto *arg = static_cast<TMethodArg *>(args->At((Int_t)i));
         EXPECT_EQ(arg->GetName(), c.argNames[i]);
         if (c.defaults[i].empty()) {
            // A parameter without a default reports a null pointer, which differs from a default
            // whose text is empty.
            EXPECT_EQ(arg->GetDefault(), nullptr);
         } else if (c.defaults[i] == "<null>") {
            // Any accepted spelling of null passes here, whereas the branch below insists on the
            // exact text.
            EXPECT_TRUE(IsNullSpelling(arg->GetDefault())) << (arg->GetDefault() ? arg->GetDefault() : "none");
            optional++;
         } else {
            ASSERT_NE(arg->GetDefault(), nullptr);
            EXPECT_EQ(arg->GetDefault(), c.defaults[i]);
            optional++;
         }
      }
      // GetNargs counts all parameters, those with defaults included. SetupPadList takes size and
      // lowid and has a default for lowid only, so it must report 2 in all and 1 optional.
      EXPECT_EQ(m->GetNargs(), (Int_t)c.defaults.size());
      EXPECT_EQ(m->GetNargsOpt(), optional);
   }
   // The TString makes this a comparison of text; two character pointers would be compared by
   // address. A prototype has the virtual keyword, return type and class, while the signature
   // below is the parameter list alone.
   EXPECT_EQ(ClassOf("TKaPad")->GetMethodAny("Draw")->GetPrototype(), TString("virtual void TKaPad::Draw(Int_t Color = 3)"));
   EXPECT_STREQ(ClassOf("TKaEvent")->GetMethodAny("Draw")->GetSignature(), "(Int_t color = -1)");
}

TEST(Dictionary, DeclaresTheFrameworkClassesEnumerationAndBasicTypesItNames)
{
   // Types that the dictionary's classes refer to but that are not among its own 14. They need a
   // tag marked as a class, and nothing more is asked of them here.
   for (const char *name : {"TClass", "TObjArray", "TObject", "TIterator", "TNamed", "TPolyLine3D",
                            "TPolyMarker3D", "ifstream"}) {
      const ROOT::Cint::TagInfo *tag = ROOT::Cint::FindTag(name);
      ASSERT_NE(tag, nullptr) << name;
      EXPECT_TRUE(tag->fProperty & kIsClass) << name;
   }
   const ROOT::Cint::TagInfo *dataType = ROOT::Cint::FindTag("TKaEvent_t");
   ASSERT_NE(dataType, nullptr);
   EXPECT_TRUE(dataType->fProperty & kIsEnum);
   // The enumeration is known by name only: its tag holds no constants, and the next check makes
   // sure that an enumerator did not become a tag of its own.
   EXPECT_TRUE(dataType->fVars.empty());
   EXPECT_EQ(ROOT::Cint::FindTag("kSIGNAL"), nullptr);

   // Each alias with the type it must resolve to. The text is compared in full, so Option_t has to
   // keep its const and Long64_t must be "long long", not "long".
   const std::pair<const char *, const char *> basics[] = {
      {"Char_t", "char"},   {"Int_t", "int"},     {"Float_t", "float"},   {"Double_t", "double"},
      {"Bool_t", "bool"},   {"Version_t", "short"}, {"Option_t", "const char"}, {"Short_t", "short"},
      {"UInt_t", "unsigned int"}, {"Long64_t", "long long"}};
   for (const auto &b : basics) {
      const ROOT::Cint::TypedefInfo *td = ROOT::Cint::FindTypedef(b.first);
      ASSERT_NE(td, nullptr) << b.first;
      EXPECT_EQ(td->fTrueType, b.second) << b.first;
   }
}

TEST(Dictionary, SetsUpTheHeadersInTheirOrder)
{
   // Two framework headers, then one header for each of the 14 classes, with TKaRK53Fam.h standing
   // for TKaRK53Family. The vectors are compared element by element, so the same headers in
   // another order fail, and a new class header must be entered at its actual position.
   const std::vector<std::string> expected = {
      "TROOT.h",         "TMemberInspector.h", "TKaDetHit.h",    "TKaPed.h",      "TKaSarnDetector.h",
      "TKaSarnFamily.h", "TKaSetup.h",         "TKaTeleDetector.h", "TKaTeleFamily.h", "TKaTestData.h",
      "TKaDetector.h",   "TKaDetFamily.h",     "TKaEvent.h",     "TKaPad.h",      "TKaRK53Fam.h",
      "TKaRK53Pad.h"};
   EXPECT_EQ(ROOT::Cint::CompiledHeaders(), expected);
}
