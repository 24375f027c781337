// Every library class: the members it shows to the inspector, in declaration
// order, and the first bytes of its stream (version 1 and its base part).

#include "StreamBytes.h"

#include "TBufferFile.h"
#include "TClass.h"
#include "TMemberInspector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace StreamBytes;

namespace {

// Collects the names a class reports for itself. ShowMembers also visits the base classes, and
// their members arrive with another TClass, so comparing with fClass drops them. The names stay in
// the order of the calls, which the comparison with the table depends on.
class OwnMembers : public TMemberInspector {
public:
   explicit OwnMembers(TClass *cl) : fClass(cl) {}
   void Inspect(TClass *cl, const char *, const char *name, const void *) override
   {
      if (cl == fClass) fNames.push_back(name);
   }
   TClass                  *fClass;
   std::vector<std::string> fNames;
};

// Expected values for one class. Names are spelled as the inspector gets them: a star in front of
// a pointer, the length in brackets behind an array. A null head marks a class that cannot be
// created.
struct ClassCase {
   const char              *name;
   std::vector<std::string> members;
   const char              *head; // the stream after the class tag: versions down to TObject's
};

// The heads nest from the class down to its bases. For TKaSarnDetector, 0001 0001 are its own
// version and that of the detector base. 4000000E is the byte count of the TNamed part, and the
// last two are the versions of TNamed and TObject. The count 14 is 2 + 10 + 1 + 1, so name and
// title are both empty.
const ClassCase kClasses[] = {
   {"TKaDetHit", {"fID", "fValue", "*fPad", "*fDetector"}, "0001 0001"},
   {"TKaPad",
    {"fID", "fPlane", "fFamily", "fXcent", "fYcent", "fZcent", "fXcentP", "fYcentP", "fX[4]", "fY[4]", "fZ[4]",
     "fWidth", "fHeight", "fThickness", "fActive", "*fPoly", "*fPolyM"},
    "0001 0001"},
   {"TKaRK53Pad",
    {"fPreampChip", "fChipChannel", "fPadPhi", "fPadRadius", "fCenterRadius", "fCenterPhi", "fPseudorapidity"},
    "0001 0001 0001"},
   {"TKaDetector",
    {"fDetID", "fDetTypeID", "fHitIDMin", "fHitIDMax", "fXcent", "fYcent", "fZcent", "fThX", "fThY", "fThZ", "fPhX",
     "fPhY", "fPhZ", "*fRaw", "*fPed", "fCut", "fFrac", "*fDetHitList", "*fPadList", "*fDetHitIterator",
     "*fPadIterator", "*fEventPointer", "fNPedEvent"},
    "0001 4000000E 0001 0001"},
   {"TKaSarnDetector", {"fNRows", "fNCols", "*fRow", "*fCol", "fPadWidth", "fPadHeight"}, "0001 0001 4000000E 0001 0001"},
   {"TKaTeleDetector", {"fPadWidth"}, "0001 0001 4000000E 0001 0001"},
   {"TKaDetFamily", {"fID", "fDetTypeID", "*fEvent", "*fDetectorList", "*fDetectorIterator"}, nullptr},
   {"TKaSarnFamily", {}, "0001 0001 4000000E 0001 0001"},
   {"TKaTeleFamily", {}, "0001 0001 4000000E 0001 0001"},
   {"TKaRK53Family", {"*PadRadiiLow", "*PadRadiiHigh"}, "0001 0001 4000000E 0001 0001"},
   {"TKaEvent",
    {"*fFamilyList", "*fFamilyIterator", "fSoftware", "fEvent", "fRun", "fDate", "fTime", "fDataType"},
    "0001 4000000E 0001 0001"},
   {"TKaPed", {"fPedestal", "fSigma", "fCutoff"}, "0001 0001"},
   {"TKaSetup", {}, "0001 0001"},
   {"TKaTestData",
    {"fSoftware", "fRunNumber", "fEventNumber", "fDate", "fTime", "fDataType", "fNumberBytes", "fNumberVA1",
     "fVA1gain", "fBytesADC", "fNumberADC", "fBytesTDC", "fNumberTDC", "fBytesRK53", "fNumberFADC", "fRK53MAR",
     "fRK53CSR", "fNumberMIP", "fFileName[256]", "fEndofFile", "fBeginEvent", "fNextEvent", "fEOF"},
    "0001 0001"},
};

} // namespace

TEST(LibraryMembers, InspectedNamesAndStreamHeads)
{
   for (const ClassCase &c : kClasses) {
      SCOPED_TRACE(c.name);
      TClass *cl = TClass::GetClass(c.name);
      ASSERT_NE(cl, nullptr);
      EXPECT_EQ(cl->GetClassVersion(), 1);
      // New cannot make an object of an abstract class, so for it the checks end with the version.
      if (!c.head) continue; // abstract
      std::unique_ptr<TObject> obj;
      // The capture has to be ended before the next one starts, so it encloses just the
      // construction.
      testing::internal::CaptureStdout(); // some constructors say hello
      obj.reset(cl->New());
      testing::internal::GetCapturedStdout();
      ASSERT_NE(obj, nullptr);
      OwnMembers names(cl);
      // An empty prefix for the names; OwnMembers ignores this argument.
      char parent[1] = "";
      obj->ShowMembers(names, parent);
      EXPECT_EQ(names.fNames, c.members);

      TBufferFile out(TBuffer::kWrite);
      out.WriteObject(obj.get());
      // Byte count 4, new-class tag 4, then the name and its zero byte. For TKaPed that is 8 + 6 +
      // 1 = 15, where the object's own version begins.
      const Int_t tagLength = 8 + (Int_t)std::strlen(c.name) + 1;
      // Only as many hex digits as the head has are compared, because what follows differs from
      // class to class.
      EXPECT_EQ(Written(out, tagLength).substr(0, Normal(c.head).size()), Normal(c.head));
   }
}

// The count 0x19 is 25: tag 4, name 9, version 2 and TObject 10. There is no room for a member, so
// adding one to the stream would fail here.
TEST(LibraryMembers, SetupStreamsItsVersionAndTObjectOnly)
{
   std::unique_ptr<TObject> setup(TClass::GetClass("TKaSetup")->New());
   TBufferFile out(TBuffer::kWrite);
   out.WriteObject(setup.get());
   EXPECT_EQ(Written(out), Normal("40000019 FFFFFFFF 544B61536574757000 0001 0001 00000000 00000000"));
}

// The file name is a fixed array of 256 characters, written with its count of 4 bytes however
// short the name is. It starts at byte 104 and ends at 364, and the last 13 of the 377 bytes hold
// the four members declared after it.
TEST(LibraryMembers, TestDataFileNameAlwaysTakes260Bytes)
{
   testing::internal::CaptureStdout();
   std::unique_ptr<TObject> data(TClass::GetClass("TKaTestData")->New());
   testing::internal::GetCapturedStdout();
   TBufferFile out(TBuffer::kWrite);
   out.WriteObject(data.get());
   ASSERT_EQ(out.Length(), 4 + 373);
   // class tag 20 bytes, version 2, TObject 10, 18 header words 72: then the array count.
   EXPECT_EQ(Written(out).substr(2 * 104, 8), "00000100");

   Reader in(out);
   std::unique_ptr<TObject> back;
   // Reading creates an object too, so its constructor output is caught again.
   testing::internal::CaptureStdout();
   back.reset(in.fBuf.ReadObject(TClass::GetClass("TKaTestData")));
   testing::internal::GetCapturedStdout();
   ASSERT_NE(back, nullptr);
   // Equal lengths show that the reader took exactly the bytes the writer put out.
   EXPECT_EQ(in.fBuf.Length(), out.Length());
   EXPECT_FALSE(in.fBuf.IsBad());
}
