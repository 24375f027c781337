// Member inspection and object streams of the data model classes.

#include "KaModelTesting.h"
#include "TKaDetHit.h"
#include "TKaEvent.h"
#include "TKaPed.h"

#include "TBufferFile.h"
#include "TClass.h"
#include "TMemberInspector.h"
#include "TObjArray.h"
#include "TPolyLine3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using KaTesting::MakeDetector;

namespace {

// Collects the member names that ShowMembers reports for one class.
class NameCollector : public TMemberInspector {
public:
   explicit NameCollector(TClass *only) : fOnly(only) {}
   void Inspect(TClass *cl, const char *, const char *name, const void *) override
   {
      // ShowMembers reports base class members to the same inspector, each with its own class, so
      // without this test their names would be mixed into the list.
      if (cl == fOnly) fNames.push_back(name);
   }
   std::vector<std::string> fNames;

private:
   TClass *fOnly;
};

// T::Class() supplies the filter, so only the members declared by T itself are returned, in the
// order in which they are reported.
template <class T>
std::vector<std::string> MembersOf(T &obj)
{
   NameCollector collector(T::Class());
   char parent[1] = "";
   obj.ShowMembers(collector, parent);
   return collector.fNames;
}

// Writes obj into a buffer and reads it back as a new object.
template <class T>
std::unique_ptr<T> RoundTrip(T &obj)
{
   TBufferFile out(TBuffer::kWrite);
   out.WriteObject(&obj);
   // With kFALSE the reading buffer does not take over the memory, which still belongs to out.
   // Both would free it otherwise, and out must stay alive until the object has been read.
   TBufferFile in(TBuffer::kRead, out.Length(), out.Buffer(), kFALSE);
   // The caller owns the new object. The result can be null when reading fails, so the tests
   // assert on it before using it.
   return std::unique_ptr<T>(static_cast<T *>(in.ReadObject(T::Class())));
}

} // namespace

TEST(ShowMembers, NamesInDeclarationOrder)
{
   TKaDetHit hit;
   TKaPad pad;
   TKaDetector det;
   TKaEvent event;
   TKaPed ped;
   KaTesting::StubFamily family(5);
   // The family is collected by hand because the object is a StubFamily while the names wanted are
   // those of TKaDetFamily.
   NameCollector familyNames(TKaDetFamily::Class());
   char parent[1] = "";
   family.ShowMembers(familyNames, parent);

   // Pointers are reported with a leading asterisk and arrays with their size. Renaming or
   // reordering a member, or changing it to a pointer, means changing these lists too.
   EXPECT_EQ(MembersOf(hit), (std::vector<std::string>{"fID", "fValue", "*fPad", "*fDetector"}));
   EXPECT_EQ(MembersOf(pad),
             (std::vector<std::string>{"fID", "fPlane", "fFamily", "fXcent", "fYcent", "fZcent", "fXcentP",
                                       "fYcentP", "fX[4]", "fY[4]", "fZ[4]", "fWidth", "fHeight", "fThickness",
                                       "fActive", "*fPoly", "*fPolyM"}));
   EXPECT_EQ(MembersOf(det),
             (std::vector<std::string>{"fDetID", "fDetTypeID", "fHitIDMin", "fHitIDMax", "fXcent", "fYcent",
                                       "fZcent", "fThX", "fThY", "fThZ", "fPhX", "fPhY", "fPhZ", "*fRaw", "*fPed",
                                       "fCut", "fFrac", "*fDetHitList", "*fPadList", "*fDetHitIterator",
                                       "*fPadIterator", "*fEventPointer", "fNPedEvent"}));
   EXPECT_EQ(familyNames.fNames,
             (std::vector<std::string>{"fID", "fDetTypeID", "*fEvent", "*fDetectorList", "*fDetectorIterator"}));
   EXPECT_EQ(MembersOf(event), (std::vector<std::string>{"*fFamilyList", "*fFamilyIterator", "fSoftware", "fEvent",
                                                          "fRun", "fDate", "fTime", "fDataType"}));
   EXPECT_EQ(MembersOf(ped), (std::vector<std::string>{"fPedestal", "fSigma", "fCutoff"}));
}

TEST(ShowMembers, BaseMembersFollow)
{
   struct All : TMemberInspector {
      void Inspect(TClass *cl, const char *, const char *, const void *) override { fClasses.push_back(cl); }
      std::vector<TClass *> fClasses;
   } all;
   TKaDetector det;
   char parent[1] = "";
   det.ShowMembers(all, parent);
   // TKaDetector has 23 members of its own, so more than 23 reports means that base members came
   // as well. The first and last entries show that its own members come before those of the bases.
   ASSERT_GT(all.fClasses.size(), 23u);
   EXPECT_EQ(all.fClasses.front(), TKaDetector::Class());
   EXPECT_NE(all.fClasses.back(), TKaDetector::Class());
}

TEST(Stream, ClassVersions)
{
   // ROOT writes the class version along with the object's data, so a new number here goes with a
   // changed stream layout, and reading has to deal with the older one.
   EXPECT_EQ(TKaEvent::Class()->GetClassVersion(), 1);
   EXPECT_EQ(TKaDetFamily::Class()->GetClassVersion(), 1);
   EXPECT_EQ(TKaDetector::Class()->GetClassVersion(), 1);
   EXPECT_EQ(TKaPad::Class()->GetClassVersion(), 1);
   EXPECT_EQ(TKaDetHit::Class()->GetClassVersion(), 1);
   EXPECT_EQ(TKaPed::Class()->GetClassVersion(), 1);
}

TEST(Stream, PedRoundTrip)
{
   TKaPed ped;
   // Three different values, one of them negative, show whether members are read back in another
   // order than they were written.
   ped.SetPedestal(101.25);
   ped.SetSigma(1.5);
   ped.SetCutoff(-3.0);
   auto back = RoundTrip(ped);
   ASSERT_NE(back, nullptr);
   EXPECT_EQ(back->GetPedestal(), 101.25);
   EXPECT_EQ(back->GetSigma(), 1.5);
   EXPECT_EQ(back->GetCutoff(), -3.0);
}

TEST(Stream, EventHeaderRoundTrip)
{
   TKaEvent event;
   // The six values are all different, so two header words exchanged between writing and reading
   // cannot pass.
   event.SetSoftware(2);
   event.SetEvent(77);
   event.SetRun(42);
   event.SetDate(19970612);
   event.SetTime(101500);
   event.SetDataType(kcalibration);
   auto back = RoundTrip(event);
   ASSERT_NE(back, nullptr);
   EXPECT_EQ(back->GetSoftware(), 2);
   EXPECT_EQ(back->GetEventNumber(), 77);
   EXPECT_EQ(back->GetRun(), 42);
   EXPECT_EQ(back->GetDate(), 19970612);
   EXPECT_EQ(back->GetTime(), 101500);
   EXPECT_EQ(back->GetDataType(), kcalibration);
   EXPECT_EQ(back->GetNFamily(), 0);
}

TEST(Stream, PadRoundTripKeepsGeometryAndOutline)
{
   TKaPad pad;
   pad.SetID(3);
   pad.SetPlane(2);
   pad.SetFamily(5);
   pad.SetXcent(1.5);
   pad.SetYcentP(-2.5);
   // One corner from each of the three arrays, at indexes 0, 1 and 3, checks that whole arrays are
   // streamed and not just their first elements.
   pad.SetCornersX0(1);
   pad.SetCornersY1(2);
   pad.SetCornersZ3(3);
   pad.SetThickness(0.3);
   pad.SetActive(kFALSE);
   // The first trip is made without an outline, so a null pointer has to survive the stream as
   // null.
   auto plain = RoundTrip(pad);
   ASSERT_NE(plain, nullptr);
   EXPECT_EQ(plain->GetPoly(), nullptr);

   pad.SetPoly(new TPolyLine3D(5, ""));
   auto back = RoundTrip(pad);
   ASSERT_NE(back, nullptr);
   EXPECT_EQ(back->GetID(), 3);
   EXPECT_EQ(back->GetPlane(), 2);
   EXPECT_EQ(back->GetFamily(), 5);
   EXPECT_EQ(back->GetXcent(), 1.5);
   EXPECT_EQ(back->GetYcentP(), -2.5);
   EXPECT_EQ(back->GetCornersX0(), 1);
   EXPECT_EQ(back->GetCornersY1(), 2);
   EXPECT_EQ(back->GetCornersZ3(), 3);
   // 0.3 has no exact binary form, so this equality holds only if the value keeps full double
   // precision; a detour through float would change it.
   EXPECT_EQ(back->GetThickness(), 0.3);
   EXPECT_FALSE(back->IsActive());
   ASSERT_NE(back->GetPoly(), nullptr);
   // The outline read back must be a separate object, since a pad deletes its outline and two pads
   // sharing one would delete it twice.
   EXPECT_NE(back->GetPoly(), pad.GetPoly());
}

TEST(Stream, DetectorRoundTripSharesPadsWithHits)
{
   // Detector 4 of type 7 has three channels whose hit IDs start at 10, so its pads are 10, 11 and
   // 12.
   std::unique_ptr<TKaDetector> det(MakeDetector(4, 3, 10, 7));
   det->SetXcent(1.0);
   det->SetThZ(12.5);
   det->SetCut(3.0);
   det->SetFrac(0.25);
   det->SetNPedEvent(8);
   // Only channel 1 gets a raw value above the cut of 3, and its hit belongs to pad 10 + 1 = 11.
   det->SetRaw(1, 500);
   det->FillData();
   ASSERT_EQ(det->GetNDetHits(), 1);

   auto back = RoundTrip(*det);
   ASSERT_NE(back, nullptr);
   EXPECT_EQ(back->GetDetID(), 4);
   EXPECT_EQ(back->GetDetTypeID(), 7);
   EXPECT_EQ(back->GetXcent(), 1.0);
   EXPECT_EQ(back->GetThZ(), 12.5);
   EXPECT_EQ(back->GetCut(), 3.0f);
   EXPECT_EQ(back->GetFrac(), 0.25f);
   EXPECT_EQ(back->GetNPedEvent(), 8);
   EXPECT_EQ(back->GetNPads(), 3);
   EXPECT_EQ(back->GetHitIDMin(), 10);
   // The raw and pedestal arrays do not come back from the stream, so code that uses a detector
   // read from a file must expect null here.
   EXPECT_EQ(back->GetRawData(), nullptr);
   EXPECT_EQ(back->GetPedData(), nullptr);
   ASSERT_EQ(back->GetNDetHits(), 1);
   TKaDetHit *hit = back->GetNextDetHit();
   // The hit must point to the very pad in the detector's list, not to a second copy. ROOT keeps
   // such links when both are written to the same buffer.
   EXPECT_EQ(hit->GetPad(), back->GetPad(11));
   EXPECT_EQ(hit->GetDetector(), back.get());
   // The walk over the pads starts at the first one, although pad 11 has just been looked up by
   // ID.
   EXPECT_EQ(back->GetNextPad(), back->GetPad(10));
}

// A corner array whose count on the stream is far larger than the member.
TEST(Stream, PadArrayCountIsNotTrusted)
{
   TKaPad pad;
   pad.SetCornersX0(1234.5);
   TBufferFile out(TBuffer::kWrite);
   out.WriteObject(&pad);
   std::vector<unsigned char> bytes(out.Buffer(), out.Buffer() + out.Length());
   const unsigned char pattern[] = {0, 0, 0, 4, 0x40, 0x93, 0x4a, 0x00}; // count 4, then 1234.5
   // Searching for the count together with the start of the value finds the right place, as a bare
   // 4 could occur elsewhere. Corner X0 is the first element of its array, so it directly follows
   // the count.
   auto at = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
   ASSERT_NE(at, bytes.end());
   const unsigned char huge[] = {0x7f, 0xff, 0xff, 0xff};
   // Four bytes replace four, so everything after the count keeps its position. The new count is
   // 2147483647, the largest Int_t, for an array of 4.
   std::copy(std::begin(huge), std::end(huge), at);

   TBufferFile in(TBuffer::kRead, Int_t(bytes.size()), bytes.data(), kFALSE);
   testing::internal::CaptureStderr();
   std::unique_ptr<TObject> back(in.ReadObject(TKaPad::Class()));
   const std::string err = testing::internal::GetCapturedStderr();
   // Reading must report the bad count on stderr. It may then give up or still return a pad, and
   // in the second case the first corner has to be intact.
   EXPECT_NE(err, "");
   if (back) {
      EXPECT_EQ(static_cast<TKaPad *>(back.get())->GetCornersX0(), 1234.5);
   }
}
