// Detector: pad table, hit list, channel arrays, ownership.

#include "KaModelTesting.h"
#include "KaSizedArray.h"
#include "MemberAccess.h"
#include "TKaDetHit.h"
#include "TObjArray.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using KaTesting::Capture;
using KaTesting::MakeDetector;
using KaTesting::WatchedPad;

namespace {

// Checks how a detector keeps its pads, hits and channel arrays in step. Most tests build a
// detector, change it through its public calls and then compare the table range, the iterators and
// what was printed. Ownership is followed in two ways: a watched pad raises a flag when it is
// deleted, and the count of live hits is compared before and after a step. Pads and hits that a
// detector has accepted are deleted with it, so tests put objects on the stack where the detector
// must not take them.
bool Contains(const std::string &text, const std::string &part)
{
   return text.find(part) != std::string::npos;
}

// The detector takes over the new hit, so callers don't delete it. The channel is set apart from
// the pad and may differ from the pad's ID, which some tests use.
TKaDetHit *HitOn(TKaDetector *det, Int_t channel, TKaPad *pad)
{
   TKaDetHit *hit = new TKaDetHit();
   hit->SetID(channel);
   hit->SetPad(pad);
   hit->SetDetector(det);
   det->AddDetHit(hit);
   return hit;
}

// The probe is itself a live hit and is taken off again. With three hits alive it reads 4 and
// returns 3.
Int_t LiveHits()
{
   TKaDetHit probe;
   return probe.GetNCreated() - 1;
}

} // namespace

TEST(Detector, NewDetectorDefaults)
{
   TKaDetector det;
   EXPECT_EQ(det.GetDetID(), 0);
   EXPECT_EQ(det.GetDetTypeID(), 0);
   EXPECT_EQ(det.GetNPads(), 0);
   EXPECT_EQ(det.GetNChannels(), 0);
   EXPECT_EQ(det.GetNDetHits(), 0);
   EXPECT_EQ(det.GetNextPad(), nullptr);
   EXPECT_EQ(det.GetNextDetHit(), nullptr);
   EXPECT_EQ(det.GetDetHit(0), nullptr);
   EXPECT_EQ(det.GetPad(0), nullptr);
   EXPECT_EQ(det.GetRawData(), nullptr);
   EXPECT_EQ(det.GetPedData(), nullptr);
   EXPECT_EQ(det.GetPadList(), nullptr);
   EXPECT_EQ(det.GetDetHitList(), nullptr);
   EXPECT_FLOAT_EQ(det.GetCut(), 10.0f);
   EXPECT_FLOAT_EQ(det.GetFrac(), 0.01f);
   EXPECT_EQ(det.GetNPedEvent(), 0);
   // The six angles describe an unrotated detector: x points to theta 90, phi 0, y to theta 90,
   // phi 90, and z to theta 0.
   EXPECT_DOUBLE_EQ(det.GetThX(), 90.0);
   EXPECT_DOUBLE_EQ(det.GetPhX(), 0.0);
   EXPECT_DOUBLE_EQ(det.GetThY(), 90.0);
   EXPECT_DOUBLE_EQ(det.GetPhY(), 90.0);
   EXPECT_DOUBLE_EQ(det.GetThZ(), 0.0);
   EXPECT_DOUBLE_EQ(det.GetPhZ(), 0.0);
   EXPECT_DOUBLE_EQ(det.GetXcent(), 0.0);
   // Without a table the id range is empty.
   EXPECT_EQ(det.GetHitIDMin(), 0);
   EXPECT_EQ(det.GetHitIDMax(), -1);
}

TEST(Detector, EachSetterChangesOnlyItsMember)
{
   using Det = TKaDetector;
   // The values differ from one another and from the defaults, so a setter that wrote to a
   // neighbour's member would not go unnoticed.
   KaTesting::ExpectEachSetterChangesOnlyItsMember<Det>({
      KaTesting::Member<Det>("Xcent", &Det::SetXcent, &Det::GetXcent, 1.25),
      KaTesting::Member<Det>("Ycent", &Det::SetYcent, &Det::GetYcent, 2.25),
      KaTesting::Member<Det>("Zcent", &Det::SetZcent, &Det::GetZcent, 3.25),
      KaTesting::Member<Det>("ThX", &Det::SetThX, &Det::GetThX, 4.25),
      KaTesting::Member<Det>("ThY", &Det::SetThY, &Det::GetThY, 5.25),
      KaTesting::Member<Det>("ThZ", &Det::SetThZ, &Det::GetThZ, 6.25),
      KaTesting::Member<Det>("PhX", &Det::SetPhX, &Det::GetPhX, 7.25),
      KaTesting::Member<Det>("PhY", &Det::SetPhY, &Det::GetPhY, 8.25),
      KaTesting::Member<Det>("PhZ", &Det::SetPhZ, &Det::GetPhZ, 9.25),
      KaTesting::Member<Det>("DetID", &Det::SetDetID, &Det::GetDetID, 3),
      KaTesting::Member<Det>("DetTypeID", &Det::SetDetTypeID, &Det::GetDetTypeID, 7),
      KaTesting::Member<Det>("Cut", &Det::SetCut, &Det::GetCut, 2.5f),
      KaTesting::Member<Det>("Frac", &Det::SetFrac, &Det::GetFrac, 0.5f),
      KaTesting::Member<Det>("NPedEvent", &Det::SetNPedEvent, &Det::GetNPedEvent, 9),
   });
}

TEST(Detector, FullTableFromZero)
{
   TKaDetector *det = MakeDetector(1, 64, 0);
   EXPECT_EQ(det->GetNChannels(), 64);
   EXPECT_EQ(det->GetNPads(), 64);
   EXPECT_EQ(det->GetHitIDMin(), 0);
   EXPECT_EQ(det->GetHitIDMax(), 63);
   for (Int_t i = 0; i < 64; i++) {
      // A channel without data reads -1, while a pedestal that was never set reads 0.
      EXPECT_EQ(det->GetRaw(i), -1);
      EXPECT_EQ(det->GetPed(i), 0.0f);
      EXPECT_EQ(det->GetPad(i)->GetID(), i);
   }
   delete det;
}

TEST(Detector, TableWithLowIdAndGaps)
{
   TKaDetector det;
   // There is room for four pads from id 10, but the channel count follows the last pad in use: 12
   // - 10 + 1 = 3, with the gap at 11 counted.
   det.SetupAllData(4, 10);
   TKaPad *p10 = new TKaPad();
   TKaPad *p12 = new TKaPad();
   det.AddPad(p10, 10);
   det.AddPad(p12, 12);
   EXPECT_EQ(det.GetNChannels(), 3);
   EXPECT_EQ(det.GetHitIDMin(), 10);
   EXPECT_EQ(det.GetHitIDMax(), 12);
   EXPECT_EQ(det.GetPad(11), nullptr);
   EXPECT_EQ(det.GetNextPad(), p10);
   EXPECT_EQ(det.GetNextPad(), p12);
   EXPECT_EQ(det.GetNextPad(), nullptr);
   // Setting up the iterator again starts a new walk from the other end, and the gap at 11 is
   // skipped in this direction too.
   det.SetupPadIterator(kIterBackward);
   EXPECT_EQ(det.GetNextPad(), p12);
   EXPECT_EQ(det.GetNextPad(), p10);
}

TEST(Detector, EmptyTableReportsLowIdMinusOne)
{
   TKaDetector det;
   det.SetupPadList(4, 10);
   EXPECT_EQ(det.GetNChannels(), 0);
   EXPECT_EQ(det.GetHitIDMin(), 10);
   // The highest id is the low id plus the channel count minus one, here 10 + 0 - 1 = 9. A loop
   // from the lowest to the highest id then does nothing.
   EXPECT_EQ(det.GetHitIDMax(), 9);
}

TEST(Detector, GetPadOutsideTableIsNull)
{
   TKaDetector *det = MakeDetector(1, 4, 10);
   auto output = Capture([&] {
      // The table covers ids 10 to 13, so one id lies below it and the other above. Both lookups
      // give null and print nothing to standard output.
      EXPECT_EQ(det->GetPad(3), nullptr);
      EXPECT_EQ(det->GetPad(1000), nullptr);
   });
   EXPECT_EQ(output.out, "");
   delete det;
}

TEST(Detector, AddPadWithoutTableMakesOne)
{
   TKaDetector det;
   TKaPad *p = new TKaPad();
   auto output = Capture([&] { det.AddPad(p, 7); });
   EXPECT_EQ(output.err, "Pad list not initialized\n");
   EXPECT_EQ(output.out, "");
   // The table made on demand starts at the id of its first pad, so a later pad at 9 gives the
   // range 7 to 9, three channels.
   EXPECT_EQ(det.GetHitIDMin(), 7);
   EXPECT_EQ(det.GetPad(7), p);
   EXPECT_EQ(p->GetID(), 7);
   TKaPad *q = new TKaPad();
   output = Capture([&] { det.AddPad(q, 9); });
   EXPECT_EQ(output.err, "");
   EXPECT_EQ(det.GetNChannels(), 3);
   EXPECT_EQ(q->GetID(), 9);
}

TEST(Detector, AddPadRefusedByTheTable)
{
   // Below the low id, or beyond the channels a detector may have: the pad is
   // not stored, its ID is the low id minus one and it stays the caller's (it
   // lives on the stack, so the detector must not delete it).
   const struct {
      Int_t lowid, id;
      const char *message;
   } cases[] = {{5, 3, "Error in <TObjArray::AddAtAndExpand>: index 3 out of bounds"},
                {0, INT_MAX, "Error in <TKaDetector::AddPad>: pad id 2147483647 lies beyond the 16384 channels of a "
                             "detector from id 0\n"},
                {-10, 16374, "Error in <TKaDetector::AddPad>: pad id 16374 lies beyond the 16384 channels of a "
                             "detector from id -10\n"}};
   for (const auto &c : cases) {
      SCOPED_TRACE(testing::Message() << "low id " << c.lowid << ", id " << c.id);
      TKaDetector det;
      det.SetupPadList(4, c.lowid);
      TKaPad p;
      // An ID of 99 fits none of the expected results, so the check below shows that AddPad did
      // overwrite it.
      p.SetID(99);
      auto output = Capture([&] { det.AddPad(&p, c.id); });
      EXPECT_TRUE(Contains(output.err, c.message)) << output.err;
      EXPECT_EQ(p.GetID(), c.lowid - 1);
      EXPECT_EQ(det.GetNChannels(), 0);
   }
   TKaDetector det;
   det.SetupPadList(4, -10);
   TKaPad *last = new TKaPad();
   // The highest id allowed is accepted without a message: 16373 + 10 + 1 = 16384 channels. This
   // pad is made with new because the detector keeps it.
   EXPECT_EQ(Capture([&] { det.AddPad(last, 16373); }).err, "");
   EXPECT_EQ(det.GetNChannels(), 16384);
}

// Counts beyond the library's channel limit are refused with a message before any
// allocation, and the detector keeps what it had.
TEST(Detector, SetupBeyondTheChannelLimitIsRefused)
{
   TKaDetector det;
   // Arrays of three channels are set up first, so that a refused call has something it could have
   // damaged.
   det.SetupAllData(3);
   const struct {
      const char *method;
      void (*setup)(TKaDetector &, Int_t);
   } cases[] = {{"SetupAllData", [](TKaDetector &d, Int_t n) { d.SetupAllData(n); }},
                {"SetupPadList", [](TKaDetector &d, Int_t n) { d.SetupPadList(n); }},
                {"SetupRawData", [](TKaDetector &d, Int_t n) { d.SetupRawData(n); }},
                {"SetupPedData", [](TKaDetector &d, Int_t n) { d.SetupPedData(n); }}};
   for (const auto &c : cases) {
      // One count is far too large and the other is a single channel over the limit, which pins
      // down the exact boundary.
      for (Int_t n : {2000000000, 16385}) {
         auto output = Capture([&] { c.setup(det, n); });
         EXPECT_EQ(output.err, std::string("Error in <TKaDetector::") + c.method + ">: " + std::to_string(n) +
                                  " channels requested, a detector has at most 16384\n");
         EXPECT_EQ(output.out, "");
         EXPECT_NE(det.GetPadList(), nullptr);
         EXPECT_EQ(KaSizedArray::Length(det.GetRawData()), 3);
         EXPECT_EQ(KaSizedArray::Length(det.GetPedData()), 3);
      }
   }
   // The limit itself is accepted. The two messages come from the arrays of length 3 that were
   // already there, which are replaced by longer ones.
   EXPECT_EQ(Capture([&] { det.SetupAllData(16384); }).err, "Raw Data Already setup\npedestal Data Already setup\n");
   EXPECT_EQ(KaSizedArray::Length(det.GetRawData()), 16384);
}

TEST(Detector, TableFromTheSmallestId)
{
   TKaDetector det;
   // The usual "low id minus one" for an empty table would overflow here, so the highest id stays
   // at INT_MIN as well.
   det.SetupAllData(4, INT_MIN);
   EXPECT_EQ(det.GetHitIDMin(), INT_MIN);
   EXPECT_EQ(det.GetHitIDMax(), INT_MIN); // nothing lies below it
   TKaPad *first = new TKaPad();
   TKaPad *second = new TKaPad();
   TKaPad stranger;
   auto output = Capture([&] {
      det.AddPad(first, INT_MIN);
      det.AddPad(second, INT_MIN + 1);
      // A pad that is not in the table must still be reported as missing, even though no id lies
      // below the low one to mark it.
      EXPECT_EQ(det.DropPad(&stranger), -1);
   });
   EXPECT_EQ(output.err, "");
   EXPECT_EQ(first->GetID(), INT_MIN);
   EXPECT_EQ(det.GetPad(INT_MIN + 1), second);
   EXPECT_EQ(det.GetHitIDMax(), INT_MIN + 1);
   EXPECT_EQ(det.GetNChannels(), 2);
   EXPECT_EQ(det.DropPad(first), 0);
   // Dropping the first pad leaves a gap at the front. The last pad keeps its place, so there are
   // still two channels.
   EXPECT_EQ(det.GetNChannels(), 2);
}

TEST(Detector, AddPadOverOccupiedSlotDeletesTheOldPadAndItsHits)
{
   TKaDetector *det = MakeDetector(1, 4);
   Bool_t oldGone = kFALSE;
   // The flag lives outside the pad, so it can be read after the pad has been deleted.
   WatchedPad *old = new WatchedPad(&oldGone);
   det->AddPad(old, 2);
   HitOn(det, 2, old);
   HitOn(det, 1, det->GetPad(1));
   TKaPad *replacement = new TKaPad();
   // The count is taken after both hits exist, so the difference below comes from the replacement
   // alone.
   const Int_t hitsBefore = LiveHits();

   det->AddPad(replacement, 2);
   EXPECT_TRUE(oldGone);
   EXPECT_EQ(det->GetPad(2), replacement);
   EXPECT_EQ(replacement->GetID(), 2);
   // Just the hit on the old pad goes. The one on pad 1 stays and is still found under its
   // channel.
   EXPECT_EQ(LiveHits(), hitsBefore - 1);
   ASSERT_EQ(det->GetNDetHits(), 1);
   EXPECT_EQ(det->GetDetHit(1)->GetPad(), det->GetPad(1));
   delete det;
}

TEST(Detector, AddPadTwiceKeepsOneCopy)
{
   TKaDetector *det = MakeDetector(1, 4);
   Bool_t gone = kFALSE;
   WatchedPad *pad = new WatchedPad(&gone);
   // This first call replaces the pad MakeDetector had put in slot 1. The second finds the same
   // pad there and must not delete it as an old occupant.
   det->AddPad(pad, 1);
   det->AddPad(pad, 1); // same slot: nothing replaced
   EXPECT_FALSE(gone);
   EXPECT_EQ(det->GetPad(1), pad);

   // A pad sits in one slot at a time: moving it empties slot 1, changes its ID and pushes out the
   // earlier pad of slot 3. If it stayed in both slots, the detector would hold two pointers to
   // one object.
   det->AddPad(pad, 3); // another slot: the pad moves
   EXPECT_FALSE(gone);
   EXPECT_EQ(det->GetPad(1), nullptr);
   EXPECT_EQ(det->GetPad(3), pad);
   EXPECT_EQ(pad->GetID(), 3);
   delete det;
   EXPECT_TRUE(gone);
}

TEST(Detector, DropPad)
{
   TKaDetector *det = MakeDetector(1, 6);
   TKaPad stranger;
   // Dropping null counts as done and returns 0, while a pad the table doesn't hold gives -1.
   EXPECT_EQ(det->DropPad((TKaPad *)nullptr), 0);
   EXPECT_EQ(det->DropPad(&stranger), -1);
   EXPECT_EQ(det->DropPad(3), 0);
   EXPECT_EQ(det->GetPad(3), nullptr);
   // A hole inside the table doesn't shorten it. Dropping the last pad, 5, does, and the highest
   // id becomes 4.
   EXPECT_EQ(det->GetNChannels(), 6);
   EXPECT_EQ(det->DropPad(3), -1);
   EXPECT_EQ(det->DropPad(5), 0);
   EXPECT_EQ(det->GetNChannels(), 5);
   EXPECT_EQ(det->GetHitIDMax(), 4);

   TKaDetector none;
   // Without a table both forms of DropPad report that nothing was found.
   EXPECT_EQ(none.DropPad(&stranger), -1);
   EXPECT_EQ(none.DropPad(0), -1);
   delete det;
}

TEST(Detector, PadThatLeavesTheTableTakesItsHitsAlong)
{
   TKaDetector *det = MakeDetector(1, 4);
   HitOn(det, 0, det->GetPad(0));
   HitOn(det, 2, det->GetPad(2));
   // This hit has channel 3 but points at pad 2. It has to go with pad 2, so hits are matched by
   // their pad pointer and not by channel.
   HitOn(det, 3, det->GetPad(2));
   const Int_t hitsBefore = LiveHits();
   ASSERT_EQ(det->DropPad(2), 0);
   EXPECT_EQ(LiveHits(), hitsBefore - 2);
   EXPECT_EQ(det->GetNDetHits(), 1);

   // Deleting the pads takes the remaining hit along, three in total, and leaves no table for the
   // iterator to walk.
   det->DeletePads();
   EXPECT_EQ(det->GetNDetHits(), 0);
   EXPECT_EQ(LiveHits(), hitsBefore - 3);
   EXPECT_EQ(det->GetPadList(), nullptr);
   EXPECT_EQ(det->GetNextPad(), nullptr);
   delete det;
}

TEST(Detector, SetupPadListReplacesTheTable)
{
   TKaDetector *det = MakeDetector(1, 4);
   // This call creates an iterator on the old table. The walk after the replacement must start on
   // the new table and find the pad at 21.
   det->GetNextPad();
   det->SetupPadList(8, 20);
   EXPECT_EQ(det->GetNPads(), 0);
   EXPECT_EQ(det->GetHitIDMin(), 20);
   TKaPad *pad = new TKaPad();
   det->AddPad(pad, 21);
   EXPECT_EQ(det->GetNextPad(), pad);
   delete det;
}

TEST(Detector, SetupArraysTwice)
{
   TKaDetector det;
   auto first = Capture([&] { det.SetupRawData(8); });
   EXPECT_EQ(first.err, "");
   // A value is stored so that the second set-up can be seen to start afresh: channel 3 reads -1
   // again and not 77.
   det.SetRaw(3, 77);
   auto second = Capture([&] { det.SetupRawData(8); });
   EXPECT_EQ(second.err, "Raw Data Already setup\n");
   for (Int_t i = 0; i < 8; i++) EXPECT_EQ(det.GetRaw(i), -1);

   Capture([&] { det.SetupPedData(8); });
   det.SetPed(2, 4.5);
   auto ped = Capture([&] { det.SetupPedData(8); });
   EXPECT_EQ(ped.err, "pedestal Data Already setup\n");
   EXPECT_EQ(ped.out, "");
   for (Int_t i = 0; i < 8; i++) EXPECT_EQ(det.GetPed(i), 0.0f);
}

TEST(Detector, HitIdSettersDoNotChangeReportedRange)
{
   TKaDetector *det = MakeDetector(1, 4, 2);
   // The reported range comes from the pad table, 2 to 2 + 4 - 1 = 5, whatever is stored through
   // these setters.
   det->SetHitIDMin(100);
   det->SetHitIDMax(200);
   EXPECT_EQ(det->GetHitIDMin(), 2);
   EXPECT_EQ(det->GetHitIDMax(), 5);
   delete det;
}

TEST(Detector, Hits)
{
   TKaDetector *det = MakeDetector(1, 4);
   TKaDetHit *h0 = HitOn(det, 0, det->GetPad(0));
   TKaDetHit *h2 = HitOn(det, 2, det->GetPad(2));
   EXPECT_EQ(det->GetNDetHits(), 2);
   // Hits are looked up by channel and not by position: the second hit added answers to 2, and
   // channel 1 has none.
   EXPECT_EQ(det->GetDetHit(2), h2);
   EXPECT_EQ(det->GetDetHit(1), nullptr);
   det->ResetDetHitIterator();
   EXPECT_EQ(det->GetNextDetHit(), h0);
   EXPECT_EQ(det->GetNextDetHit(), h2);
   EXPECT_EQ(det->GetNextDetHit(), nullptr);
   det->SetupDetHitIterator(kIterBackward);
   EXPECT_EQ(det->GetNextDetHit(), h2);

   EXPECT_EQ(det->DropDetHit((TKaDetHit *)nullptr), 0);
   // An unknown channel gives -1, while null, like a successful drop, gives 0.
   EXPECT_EQ(det->DropDetHit(7), -1);
   EXPECT_EQ(det->DropDetHit(0), 0);
   EXPECT_EQ(det->GetNDetHits(), 1);
   EXPECT_EQ(det->DropDetHit(h2), 0);
   EXPECT_EQ(det->GetNDetHits(), 0);
   delete det;
}

// A detector that notes how its iterators are made.
class IteratorLog : public TKaDetector, public KaTesting::CallLog {
public:
   // Each override notes the call and then passes it on, so the detector under test still works as
   // the base class does.
   void SetupPadIterator(Bool_t dir) override { Note("pad setup", dir); TKaDetector::SetupPadIterator(dir); }
   void ResetPadIterator() override { Note("pad reset"); TKaDetector::ResetPadIterator(); }
   void SetupDetHitIterator(Bool_t dir) override { Note("hit setup", dir); TKaDetector::SetupDetHitIterator(dir); }
   void ResetDetHitIterator() override { Note("hit reset"); TKaDetector::ResetDetHitIterator(); }
};

TEST(Detector, FirstGetNextMakesTheIteratorThroughSetupAndReset)
{
   IteratorLog det;
   det.SetupPadList(2);
   TKaPad *pad = new TKaPad();
   det.AddPad(pad, 0);
   TKaDetHit *hit = HitOn(&det, 0, pad);
   // Building the detector may have logged calls already. Clearing the log leaves the ones made by
   // the two GetNext calls.
   det.fCalls.clear();
   EXPECT_EQ(det.GetNextPad(), pad);
   EXPECT_EQ(det.GetNextDetHit(), hit);
   // The first call of each kind sets its iterator up in the forward direction and then resets it,
   // in that order. A derived class can rely on both hooks being reached.
   EXPECT_EQ(det.fCalls, "pad setup forward, pad reset, hit setup forward, hit reset, ");
   det.fCalls.clear();
   EXPECT_EQ(det.GetNextPad(), nullptr);
   EXPECT_EQ(det.GetNextDetHit(), nullptr);
   // At the end of the walk the iterators are still there, so nothing is set up again and the log
   // stays empty.
   EXPECT_EQ(det.fCalls, "");
}

TEST(Detector, DropDetHitOfAnotherDetectorLeavesItAlive)
{
   TKaDetector *mine = MakeDetector(1, 2);
   TKaDetector *other = MakeDetector(2, 2);
   TKaDetector bare;
   HitOn(mine, 0, mine->GetPad(0));
   TKaDetHit *foreign = HitOn(other, 1, other->GetPad(1));
   EXPECT_EQ(mine->DropDetHit(foreign), -1);
   // A detector that never had a hit gives the same answer as one whose hits don't include this
   // one.
   EXPECT_EQ(bare.DropDetHit(foreign), -1);
   // Reading the hit after both refusals shows that neither call deleted it. Its owner still
   // counts it as well.
   EXPECT_EQ(foreign->GetID(), 1);
   EXPECT_EQ(other->GetNDetHits(), 1);
   delete mine;
   delete other;
}

TEST(Detector, DropAllHitsClearsHitsAndRawOnly)
{
   TKaDetector *det = MakeDetector(1, 4);
   for (Int_t i = 0; i < 4; i++) {
      // Raw values of 200 to 203 over a pedestal of 50 leave at least 150 in each channel, and
      // FillData turns them into four hits.
      det->SetRaw(i, Short_t(200 + i));
      det->SetPed(i, 50.0f);
   }
   det->FillData();
   ASSERT_EQ(det->GetNDetHits(), 4);
   const Int_t hitsBefore = LiveHits();
   det->DropAllHits();
   EXPECT_EQ(det->GetNDetHits(), 0);
   // The list itself goes along with the hits, so the accessor gives null and not an empty list.
   EXPECT_EQ(det->GetDetHitList(), nullptr);
   EXPECT_EQ(det->GetNextDetHit(), nullptr);
   EXPECT_EQ(LiveHits(), hitsBefore - 4);
   for (Int_t i = 0; i < 4; i++) {
      // Raw data return to the unset value -1, while pedestals and pads stay ready for the next
      // event.
      EXPECT_EQ(det->GetRaw(i), -1);
      EXPECT_EQ(det->GetPed(i), 50.0f);
   }
   EXPECT_EQ(det->GetNPads(), 4);
   delete det;
}

TEST(Detector, DestructorDeletesHitsAndPads)
{
   Bool_t padGone = kFALSE;
   const Int_t hitsBefore = LiveHits();
   {
      TKaDetector det;
      det.SetupAllData(2);
      WatchedPad *pad = new WatchedPad(&padGone);
      det.AddPad(pad, 0);
      HitOn(&det, 0, pad);
      // A second hit on the same pad and channel checks that both are deleted, each of them once,
      // when the block ends.
      HitOn(&det, 0, pad);
   }
   EXPECT_TRUE(padGone);
   EXPECT_EQ(LiveHits(), hitsBefore);
}

TEST(Detector, ArraysWithoutStorage)
{
   TKaDetector det;
   Short_t raw[2] = {1, 2};
   Float_t ped[2] = {1, 2};
   // Without a set-up array the values are refused with a message. The call makes no storage of
   // its own, as the null check below confirms.
   auto output = Capture([&] { det.SetRawData(raw); });
   EXPECT_EQ(output.err, "No place to store data\n");
   output = Capture([&] { det.SetPedData(ped); });
   EXPECT_EQ(output.err, "No place to store pedestals\n");
   EXPECT_EQ(output.out, "");
   EXPECT_EQ(det.GetRawData(), nullptr);
}

TEST(Detector, SetRawDataCopiesOneValuePerChannel)
{
   TKaDetector det;
   det.SetupAllData(6, 0);
   // Three pads over arrays of six: the copy stops at the channel count. Channel 2 gets 12, while
   // channel 3 keeps -1 and a pedestal of 0.
   for (Int_t i = 0; i < 3; i++) det.AddPad(new TKaPad(), i);
   Short_t raw[6] = {10, 11, 12, 13, 14, 15};
   Float_t ped[6] = {1.5, 2.5, 3.5, 4.5, 5.5, 6.5};
   det.SetRawData(raw);
   det.SetPedData(ped);
   EXPECT_EQ(det.GetRawData(), det.GetRawData());
   // The detector holds its own copy, so the caller's array may go away afterwards.
   EXPECT_NE(det.GetRawData(), raw);
   EXPECT_EQ(det.GetRaw(2), 12);
   EXPECT_EQ(det.GetRaw(3), -1);
   EXPECT_FLOAT_EQ(det.GetPed(2), 3.5f);
   EXPECT_EQ(det.GetPed(3), 0.0f);
}

// Pads added past the end of the channel arrays: no operation may touch
// memory beyond the arrays (the sanitizer build checks the accesses).
TEST(Detector, TableLongerThanArraysStaysWithinArrays)
{
   TKaDetector *det = MakeDetector(1, 4);
   // The table grows to eight channels while the arrays still hold four, so loops have to stop at
   // the shorter of the two.
   for (Int_t id = 4; id < 8; id++) det->AddPad(new TKaPad(), id);
   ASSERT_EQ(det->GetNChannels(), 8);
   Short_t raw[8] = {500, 500, 500, 500, 500, 500, 500, 500};
   Float_t ped[8] = {0, 0, 0, 0, 0, 0, 0, 0};
   det->SetRawData(raw);
   det->SetPedData(ped);
   det->AddPed();
   // The pedestal calls run in a row on the mismatched sizes, CalcPed twice, because each of them
   // walks the channel arrays.
   det->CalcPed();
   det->CalcPed();
   det->ZeroPed();
   det->FillData();
   // Hits come from channels 0 to 3, where storage exists. Channel 4 has a pad but no data and
   // gets none.
   EXPECT_EQ(det->GetNDetHits(), 4);
   EXPECT_EQ(det->GetDetHit(4), nullptr);
   det->DropAllHits();
   EXPECT_EQ(det->GetRaw(3), -1);
   delete det;
}

TEST(Detector, ChannelAccessOutsideArraysIsRefused)
{
   TKaDetector det;
   det.SetupAllData(4);
   struct Case {
      const char *what;
      // The access runs inside Capture, so the value it returns and the message it prints are
      // checked together. Index 4 is the first one past an array of four.
      std::function<void()> access;
   };
   const Case cases[] = {
      {"GetRaw", [&] { EXPECT_EQ(det.GetRaw(4), -1); }},
      {"GetRaw", [&] { EXPECT_EQ(det.GetRaw(-1), -1); }},
      {"GetPed", [&] { EXPECT_EQ(det.GetPed(70000), 0.0f); }},
      {"SetRaw", [&] { det.SetRaw(4, 9); }},
      {"SetPed", [&] { det.SetPed(-3, 9); }},
   };
   for (const Case &c : cases) {
      auto output = Capture(c.access);
      EXPECT_TRUE(Contains(output.err, std::string("Error in <TKaDetector::") + c.what + ">")) << output.err;
      EXPECT_TRUE(Contains(output.err, "out of range")) << output.err;
      EXPECT_EQ(output.out, "");
   }
   // A detector without arrays refuses even channel 0, with the same kind of message and the unset
   // value -1.
   TKaDetector bare;
   auto output = Capture([&] { EXPECT_EQ(bare.GetRaw(0), -1); });
   EXPECT_TRUE(Contains(output.err, "out of range")) << output.err;
}

TEST(Detector, NegativeOrHugeSizesGiveNoStorage)
{
   TKaDetector det;
   auto output = Capture([&] {
      // A negative size leaves the pointers null, so later calls see a detector that was never set
      // up.
      det.SetupRawData(-5);
      det.SetupPedData(-5);
   });
   EXPECT_EQ(det.GetRawData(), nullptr);
   EXPECT_EQ(det.GetPedData(), nullptr);
   // Filling without storage ends in a message and does not read through the null arrays.
   output = Capture([&] { det.FillData(); });
   EXPECT_EQ(output.err, "Data storage not set up\n");
}
