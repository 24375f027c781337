// The library classes' streams: pinned bytes for small objects, and a whole
// set-up event written through one detector and read back with sharing restored.

#include "SetupEvent.h"
#include "StreamBytes.h"

#include "TKaDetHit.h"
#include "TKaEvent.h"
#include "TKaPad.h"
#include "TKaPed.h"
#include "TKaRK53Pad.h"
#include "TKaSarnDetector.h"

#include "TBufferFile.h"
#include "TNamed.h"
#include "TObjArray.h"
#include "TPolyLine3D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace StreamBytes;

// Doubles in big-endian IEEE form: D0 is 0, D1 is 1, D2 is 2, DH is 0.5 and DM1 is -1. These are
// macros so that they join with the string literals next to them.
#define D0 "0000000000000000"
#define D1 "3FF0000000000000"
#define D2 "4000000000000000"
#define DH "3FE0000000000000"
#define DM1 "BFF0000000000000"
// The null object tag, written for a pointer that is not set.
#define NOREF "00000000"
// Version 1, unique ID 0 and bits 0: 10 bytes in all, with no byte count in front.
#define TOBJ "0001 00000000 00000000"

namespace {

// Pad 3 of plane 1 of family 5: a unit square at z = 0.5 centred on (1, 2).
void SetSquare(TKaPad &pad)
{
   // What is not set here, such as corners X0, X3, Y0 and Y1, must still be zero in the pad passed
   // in. The expected bytes rely on that, so pass a newly made one.
   pad.SetID(3);
   pad.SetPlane(1);
   pad.SetFamily(5);
   pad.SetXcent(1.0);
   pad.SetYcent(2.0);
   pad.SetZcent(0.5);
   pad.SetXcentP(-1.0);
   pad.SetCornersX1(1.0);
   pad.SetCornersX2(1.0);
   pad.SetCornersY2(1.0);
   pad.SetCornersY3(1.0);
   pad.SetCornersZ0(0.5);
   pad.SetCornersZ1(0.5);
   pad.SetCornersZ2(0.5);
   pad.SetCornersZ3(0.5);
   pad.SetWidth(1.0);
   pad.SetHeight(1.0);
   pad.SetThickness(0.5);
}

// The pad's stream from its version to the active flag, 197 bytes. The three corner arrays carry
// their length 4 in front. The two outline pointers come after this part and are left to the
// caller, since they may be null or whole objects.
const std::string kSquareBody = Normal("0001" TOBJ "00000003 00000001 00000005" D1 D2 DH DM1 D0
                                       "00000004" D0 D1 D1 D0 "00000004" D0 D0 D1 D1 "00000004" DH DH DH DH
                                       D1 D1 DH "01");

std::string Stream(const TObject &obj)
{
   // A new buffer for every call, so that positions, and with them the tags, start again from
   // zero.
   TBufferFile out(TBuffer::kWrite);
   out.WriteObject(&obj);
   return Written(out);
}

} // namespace

// The count 0x2F is 47: tag 4, name 7, version 2, TObject 10 and three doubles of 8.
TEST(LibraryStreams, PedIsThreeDoubles)
{
   TKaPed ped;
   ped.SetPedestal(1.0);
   ped.SetSigma(0.5);
   ped.SetCutoff(2.0);
   EXPECT_EQ(Stream(ped), Normal("4000002F FFFFFFFF 544B61506564 00 0001" TOBJ D1 DH D2));
}

// The pad is written in full inside the hit, because this is its first appearance in the buffer.
// Its count 0xD8 is 216: tag 4, name 7, the 197 bytes of kSquareBody and two null outlines. The
// third null after it is the hit's own detector pointer.
TEST(LibraryStreams, HitCarriesItsPad)
{
   TKaPad pad;
   SetSquare(pad);
   TKaDetHit hit;
   hit.SetID(3);
   hit.SetValue(1.5f);
   hit.SetPad(&pad);
   const std::string expected = Normal("40000102 FFFFFFFF 544B61446574486974 00 0001" TOBJ "00000003 3FC00000"
                                       "400000D8 FFFFFFFF 544B61506164 00") +
                                kSquareBody + Normal(NOREF NOREF NOREF);
   EXPECT_EQ(Stream(hit), expected);

   Reader in(expected);
   TKaDetHit *back = nullptr;
   in.fBuf >> back;
   ASSERT_NE(back, nullptr);
   ASSERT_NE(back->GetPad(), nullptr);
   EXPECT_EQ(back->GetPad()->GetCornersY3(), 1.0);
   EXPECT_EQ(back->GetDetector(), nullptr);
   // Writing the copy again compares the remaining members without naming them one by one.
   EXPECT_EQ(Stream(*back), expected);
   // The pad goes first, while the hit is still there to give its address.
   delete back->GetPad();
   delete back;
}

// The outline sits in the pad with the same 77 bytes it has when written alone, as nothing in it
// refers to a position. The pad's count 0x121 is 289, made of 208 before the outline, these 77,
// and 4 for the null second pointer.
TEST(LibraryStreams, PadWithOutline)
{
   TKaPad pad;
   pad.SetID(1);
   TPolyLine3D *outline = new TPolyLine3D(2);
   outline->SetPoint(0, 0, 0, 0);
   outline->SetPoint(1, 1, 2, 3);
   outline->SetLineColor(2);
   // From here on the test does not delete the outline itself, and it deletes just the pad it
   // reads back.
   pad.SetPoly(outline);
   const std::string expected = Normal("40000121 FFFFFFFF 544B61506164 00 0001" TOBJ "00000001 00000000 00000000"
                                       D0 D0 D0 D0 D0 "00000004" D0 D0 D0 D0 "00000004" D0 D0 D0 D0
                                       "00000004" D0 D0 D0 D0 D0 D0 D0 "01"
                                       "40000049 FFFFFFFF 54506F6C794C696E653344 00 40000035 0001" TOBJ
                                       "40000008 0002 0002 0001 0001"
                                       "00000002 00000000 00000000 00000000 3F800000 40000000 40400000 00" NOREF);
   EXPECT_EQ(Stream(pad), expected);

   Reader in(expected);
   TKaPad *back = nullptr;
   in.fBuf >> back;
   ASSERT_NE(back, nullptr);
   ASSERT_NE(back->GetPoly(), nullptr);
   EXPECT_EQ(back->GetPoly()->GetN(), 2);
   delete back;
}

TEST(LibraryStreams, DerivedStreamsHoldTheirBaseStreamWhole)
{
   TKaRK53Pad ring;
   const std::string rk = Stream(ring);
   // Bytes 0 to 18 are count, tag and name. Then come the ring pad's version, the base pad's
   // version and TObject, which makes 33.
   EXPECT_EQ(rk.substr(0, 2 * 33), Normal("40000106 FFFFFFFF 544B61524B3533506164 00 0001 0001" TOBJ));
   // After the 19 bytes of tag and 2 of version, the base pad takes 205, which leaves 40 for the
   // ring pad's own members.
   EXPECT_EQ(rk.size(), 2u * 266);

   TKaSarnDetector sarn;
   // Count, tag and the 16 bytes of the name with its zero fill the first 24 bytes.
   const std::string sd = Stream(sarn);
   // Sarn version, then the detector's version and its TNamed part with byte count.
   EXPECT_EQ(sd.substr(2 * 24, 2 * 8), Normal("0001 0001 4000000E"));
}

TEST(LibraryStreams, WrongClassInAReferenceReadsAsNull)
{
   // The count 4000001D covers the whole TNamed, 29 bytes, so the reader can step over it and find
   // the detector reference that follows. The hit itself comes back, with a null pad.
   Reader in("40000047 FFFFFFFF 544B61446574486974 00 0001" TOBJ "00000003 3FC00000"
             "4000001D FFFFFFFF 544E616D656400 4000000E 0001" TOBJ "00 00" NOREF);
   TKaDetHit *hit = nullptr;
   std::string err = StderrOf([&] { in.fBuf >> hit; });
   EXPECT_EQ(err, "Error in <TBufferFile::ReadObject>: got object of wrong class! requested TKaPad but got TNamed\n");
   ASSERT_NE(hit, nullptr);
   EXPECT_EQ(hit->GetPad(), nullptr);
   EXPECT_FALSE(in.fBuf.IsBad());
   delete hit;
}

// Builds an event, writes one of its detectors and reads it back, anew for each test. The detector
// points to its event and the event leads to the rest, so a single WriteObject carries everything.
// The original and the copy are separate trees, and each is deleted through its event.
class SetupEventStream : public testing::Test {
protected:
   // Declared before fWritten, whose initializer uses it; members are initialized in this order.
   TKaEvent    *fEvent = SetupEvent::Build(2, 8, 3);
   TKaDetector *fWritten = fEvent->GetFamily(TKaSarnFamily::kFamID)->GetDetector(2);
   TBufferFile  fOut{TBuffer::kWrite};
   TKaDetector *fRead = nullptr;
   TKaEvent    *fReadEvent = nullptr;

   void SetUp() override
   {
      fOut.WriteObject(fWritten);
      // The reader ends with SetUp, while the objects it made live on until TearDown.
      Reader in(fOut);
      in.fBuf >> fRead;
      ASSERT_NE(fRead, nullptr);
      EXPECT_EQ(in.fBuf.Length(), fOut.Length());
      EXPECT_FALSE(in.fBuf.IsBad());
      // The event is looked up by member name, spelled with the star as the inspector reports it.
      fReadEvent = SetupEvent::PointerOf<TKaEvent>(fRead, "*fEventPointer");
      ASSERT_NE(fReadEvent, nullptr);
   }
   void TearDown() override
   {
      // Takes the detector read with it, so fRead must not be deleted as well. If SetUp stopped
      // early this is null and the delete does nothing.
      delete fReadEvent;
      delete fEvent;
   }
};

TEST_F(SetupEventStream, OneDetectorBringsTheWholeEvent)
{
   EXPECT_EQ(fReadEvent->GetNFamily(), 2);
   EXPECT_EQ(fReadEvent->GetRun(), 1202);
   EXPECT_EQ(fReadEvent->GetTime(), 134501);
   TKaDetFamily *sarn = fReadEvent->GetFamily(TKaSarnFamily::kFamID);
   ASSERT_NE(sarn, nullptr);
   EXPECT_STREQ(sarn->ClassName(), "TKaSarnFamily");
   EXPECT_EQ(sarn->GetNDetectors(), 2);
   // The very object being read, not a second copy. The event's lists lead back to the detector
   // while it is still half read, so it must be known to the buffer before its members are.
   EXPECT_EQ(sarn->GetDetector(2), fRead);
   EXPECT_EQ(fReadEvent->GetFamily(TKaTeleFamily::kFamID)->GetNDetectors(), 2);
   EXPECT_EQ(fRead->GetZcent(), 20.0);
   EXPECT_EQ(fRead->GetCut(), 3.0f);
}

// Compares addresses, not contents: a hit's pad has to be the one in the detector's list, and its
// detector the one that was read.
TEST_F(SetupEventStream, SharedObjectsAreSharedAgain)
{
   // Without hits the loop below would check nothing, so the counts are required first.
   ASSERT_EQ(fRead->GetNDetHits(), 3);
   ASSERT_EQ(fRead->GetNPads(), 8);
   fRead->ResetDetHitIterator();
   while (TKaDetHit *hit = fRead->GetNextDetHit()) {
      EXPECT_EQ(hit->GetPad(), fRead->GetPad(hit->GetID()));
      EXPECT_EQ(hit->GetDetector(), fRead);
   }
}

TEST_F(SetupEventStream, DataArraysAreNotStreamed)
{
   // Makes sure there was data to leave out, so that the null in the copy means something.
   EXPECT_NE(fWritten->GetRawData(), nullptr);
   EXPECT_EQ(fRead->GetRawData(), nullptr);
   EXPECT_EQ(fRead->GetPedData(), nullptr);
   EXPECT_EQ(SetupEvent::PointerOf<TIterator>(fRead, "*fPadIterator"), nullptr);
}

// The detector is what ReadObject returns, yet it belongs to the event read along with it. The
// list of unclaimed objects therefore holds one entry, the event, and deleting that entry is
// enough. Deleting det too would free it twice.
TEST(SetupEventRoots, TheEventIsTheOnlyUnclaimedObject)
{
   TKaEvent *event = SetupEvent::Build(2, 4, 2);
   TBufferFile out(TBuffer::kWrite);
   out.WriteObject(event->GetFamily(TKaTeleFamily::kFamID)->GetDetector(1));
   Reader in(out);
   TObject *det = in.fBuf.ReadObject(TKaDetector::Class());
   ASSERT_NE(det, nullptr);
   std::vector<TObject *> roots = in.fBuf.GetUnclaimedObjects();
   ASSERT_EQ(roots.size(), 1u);
   EXPECT_EQ(roots[0], SetupEvent::PointerOf<TKaEvent>(det, "*fEventPointer"));
   delete roots[0]; // and with it the detector read
   delete event;
}

// Tags are positions in the buffer, so equal bytes also mean that objects were first met in the
// same order and that the same ones are shared.
TEST_F(SetupEventStream, WritingWhatWasReadGivesTheSameBytes)
{
   TBufferFile again(TBuffer::kWrite);
   again.WriteObject(fRead);
   EXPECT_EQ(Written(again), Written(fOut));
}
