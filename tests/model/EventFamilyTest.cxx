// Events and detector families: lists, lookups, drops, iterators, cascades.

#include "KaModelTesting.h"
#include "MemberAccess.h"
#include "TKaDetHit.h"
#include "TKaEvent.h"

#include <gtest/gtest.h>

using KaTesting::Capture;
using KaTesting::MakeDetector;
using KaTesting::StubFamily;

namespace {

// A hit on channel 0 of det, so that the detector's destruction shows in the
// live-hit counter.
void GiveHit(TKaDetector *det)
{
   // The detector deletes its hits, so the hit comes from new and has no other owner. Its ID is
   // left at the default of 0, which makes it a hit on channel 0.
   TKaDetHit *hit = new TKaDetHit();
   hit->SetDetector(det);
   det->AddDetHit(hit);
}

// A family with one detector that holds one hit.
StubFamily *FamilyWithOneHit(Int_t id)
{
   // The caller owns the returned family until AddFamily hands it to an event.
   StubFamily *family = new StubFamily(id);
   family->AddDetector(MakeDetector(1, 4));
   GiveHit(family->GetDetector(1));
   return family;
}

} // namespace

// A new event has no family list at all, so lookups, walks and cascades must cope with a null
// list. A missing family reads as null from GetFamily, as 0 from GetNFamilyMembers and as -1 from
// DropFamily.
TEST(Event, NewEventIsEmpty)
{
   TKaEvent event;
   EXPECT_EQ(event.GetFamilyList(), nullptr);
   EXPECT_EQ(event.GetNFamily(), 0);
   EXPECT_EQ(event.GetNextFamily(), nullptr);
   EXPECT_EQ(event.GetFamily(5), nullptr);
   EXPECT_EQ(event.GetNFamilyMembers(5), 0);
   EXPECT_EQ(event.DropFamily(5), -1);
   EXPECT_EQ(event.GetSoftware(), 0);
   EXPECT_EQ(event.GetEventNumber(), 0);
   EXPECT_EQ(event.GetRun(), 0);
   EXPECT_EQ(event.GetDate(), 0);
   EXPECT_EQ(event.GetTime(), 0);
   EXPECT_EQ(event.GetDataType(), 0);
   // Running the cascades inside Capture shows that an event without families does nothing
   // silently: a message on either output stream fails the test.
   auto output = Capture([&] {
      event.FillData();
      event.AddPed();
      event.CalcPed();
      event.DropAllHits();
      event.ResetFamilyIterator();
      event.SetupFamilyIterator(kIterBackward);
   });
   EXPECT_EQ(output.out, "");
   EXPECT_EQ(output.err, "");
   EXPECT_EQ(event.GetNextFamily(), nullptr);
}

TEST(Event, EachHeaderSetterChangesOnlyItsWord)
{
   using KaTesting::Member;
   // The six values differ from one another and from the 0 of a new event, so a setter wired to a
   // neighbouring word shows up.
   KaTesting::ExpectEachSetterChangesOnlyItsMember<TKaEvent>({
      Member<TKaEvent>("Software", &TKaEvent::SetSoftware, &TKaEvent::GetSoftware, 3),
      Member<TKaEvent>("Event", &TKaEvent::SetEvent, &TKaEvent::GetEventNumber, 17),
      Member<TKaEvent>("Run", &TKaEvent::SetRun, &TKaEvent::GetRun, 42),
      Member<TKaEvent>("Date", &TKaEvent::SetDate, &TKaEvent::GetDate, 19970612),
      Member<TKaEvent>("Time", &TKaEvent::SetTime, &TKaEvent::GetTime, 235959),
      Member<TKaEvent>("DataType", &TKaEvent::SetDataType, &TKaEvent::GetDataType, kpedestal),
   });
   // The data type is part of the event stream, so renumbering these constants would change the
   // meaning of events already written.
   EXPECT_EQ(kSIGNAL, 1);
   EXPECT_EQ(kpedestal, 2);
   EXPECT_EQ(kcalibration, 3);
   EXPECT_EQ(kerror, 4);
}

TEST(Event, AddFamilySetsBackPointerAndFindsIt)
{
   TKaEvent event;
   // The event owns both families once they are added, which is why nothing here deletes them.
   StubFamily *sarn = new StubFamily(5);
   StubFamily *tele = new StubFamily(7);
   event.AddFamily(sarn);
   event.AddFamily(tele);
   EXPECT_EQ(event.GetNFamily(), 2);
   EXPECT_EQ(sarn->GetEvent(), &event);
   EXPECT_EQ(event.GetFamily(5), sarn);
   EXPECT_EQ(event.GetFamily(7), tele);
   EXPECT_EQ(event.GetFamily(12), nullptr);
}

TEST(Event, DuplicateFamilyIsRefusedWithOneMessage)
{
   TKaEvent event;
   event.AddFamily(new StubFamily(5));
   // A refused family stays with its caller, so this one can live on the stack. If the event took
   // it, the event's destructor would delete a stack object.
   StubFamily second(5);
   auto output = Capture([&] { event.AddFamily(&second); });
   EXPECT_EQ(output.err, "Adding Family that already exists\n");
   EXPECT_EQ(output.out, "");
   EXPECT_EQ(event.GetNFamily(), 1);
   // The refusal must come before the back pointer is set; otherwise the caller's family would
   // point to an event that does not list it.
   EXPECT_EQ(second.GetEvent(), nullptr);
   EXPECT_NE(event.GetFamily(5), &second);
}

TEST(Event, GetNFamilyMembersCountsDetectors)
{
   TKaEvent event;
   StubFamily *family = new StubFamily(7);
   family->AddDetector(MakeDetector(1, 2));
   family->AddDetector(MakeDetector(2, 2));
   event.AddFamily(family);
   EXPECT_EQ(event.GetNFamilyMembers(7), 2);
   // An absent family counts 0 members, the same answer as for a listed family without detectors.
   EXPECT_EQ(event.GetNFamilyMembers(5), 0);
}

TEST(Event, DropFamily)
{
   // The counters are shared by all objects of a class, so the checks compare with a starting
   // value instead of fixed numbers.
   const Int_t aliveBefore = StubFamily::Alive();
   TKaEvent event;
   StubFamily *listed = FamilyWithOneHit(5);
   event.AddFamily(listed);
   event.AddFamily(new StubFamily(7));
   StubFamily stranger(12);

   // A null pointer counts as success and drops nothing, while an unlisted family or an unknown ID
   // gives -1 and leaves the list alone.
   EXPECT_EQ(event.DropFamily((TKaDetFamily *)nullptr), 0);
   EXPECT_EQ(event.GetNFamily(), 2);
   EXPECT_EQ(event.DropFamily(&stranger), -1);
   EXPECT_EQ(stranger.GetID(), 12); // still alive
   EXPECT_EQ(event.DropFamily(99), -1);

   // The probe is a live hit itself, so it has to exist before the count is read. With no other
   // hits around, hitsBefore is 2, the probe and the listed family's hit, and the drop takes it to
   // 1.
   TKaDetHit probe;
   const Int_t hitsBefore = probe.GetNCreated();
   EXPECT_EQ(event.DropFamily(listed), 0);
   EXPECT_EQ(event.GetNFamily(), 1);
   EXPECT_EQ(event.GetFamily(5), nullptr);
   EXPECT_EQ(probe.GetNCreated(), hitsBefore - 1); // its detector went with it
   // Three families were made and one was deleted, which leaves family 7 and the stranger.
   EXPECT_EQ(StubFamily::Alive(), aliveBefore + 2);

   EXPECT_EQ(event.DropFamily(7), 0);
   EXPECT_EQ(event.GetNFamily(), 0);
   EXPECT_EQ(event.GetNextFamily(), nullptr);
}

TEST(Event, DestructorDeletesFamiliesAndDetectors)
{
   const Int_t aliveBefore = StubFamily::Alive();
   TKaDetHit probe;
   const Int_t hitsBefore = probe.GetNCreated();
   {
      // The inner scope ends the event's life before the counters are read again. Both must be
      // back at their starting values, so the deletion has to pass from event to family to
      // detector to hit.
      TKaEvent event;
      event.AddFamily(FamilyWithOneHit(5));
      event.AddFamily(new StubFamily(7));
      EXPECT_EQ(StubFamily::Alive(), aliveBefore + 2);
   }
   EXPECT_EQ(StubFamily::Alive(), aliveBefore);
   EXPECT_EQ(probe.GetNCreated(), hitsBefore);
}

TEST(Event, BackwardIteratorDrivesWalksAndCascades)
{
   // The log is declared before the event, so it is destroyed after the families that were given
   // its address. Sharing one log makes the order across families visible.
   std::vector<std::string> log;
   TKaEvent event;
   event.AddFamily(new StubFamily(5, &log));
   event.AddFamily(new StubFamily(7, &log));
   event.AddFamily(new StubFamily(12, &log));

   event.SetupFamilyIterator(kIterBackward);
   EXPECT_EQ(event.GetNextFamily()->GetID(), 12);
   EXPECT_EQ(event.GetNextFamily()->GetID(), 7);
   EXPECT_EQ(event.GetNextFamily()->GetID(), 5);
   EXPECT_EQ(event.GetNextFamily(), nullptr);

   // The walk above has reached its end, yet both cascades visit all three families. Each cascade
   // must rewind the iterator and keep its backward direction.
   event.FillData();
   event.AddPed();
   EXPECT_EQ(log, (std::vector<std::string>{"FillData 12", "FillData 7", "FillData 5", "AddPed 12",
                                             "AddPed 7", "AddPed 5"}));

   // Reset keeps the direction.
   event.ResetFamilyIterator();
   EXPECT_EQ(event.GetNextFamily()->GetID(), 12);
   // Setup without an argument goes forward and also starts over, so 5 follows although the last
   // walk stood at 12.
   event.SetupFamilyIterator();
   EXPECT_EQ(event.GetNextFamily()->GetID(), 5);
}

TEST(Event, LookupLeavesIteratorAfterTheMatch)
{
   TKaEvent event;
   event.AddFamily(new StubFamily(5));
   event.AddFamily(new StubFamily(7));
   event.AddFamily(new StubFamily(12));
   // GetFamily moves the same iterator that GetNextFamily uses. Finding 7 in 5, 7, 12 leaves 12 as
   // the next family, so a lookup inside a GetNextFamily loop disturbs that loop.
   ASSERT_NE(event.GetFamily(7), nullptr);
   EXPECT_EQ(event.GetNextFamily()->GetID(), 12);
   EXPECT_EQ(event.GetNextFamily(), nullptr);
   // A finished walk stays finished until it is reset; it does not wrap around to the first
   // family.
   EXPECT_EQ(event.GetNextFamily(), nullptr);
}

TEST(Event, DroppedSlotIsSkippedByWalksAndCounts)
{
   TKaEvent event;
   event.AddFamily(new StubFamily(5));
   event.AddFamily(new StubFamily(7));
   event.AddFamily(new StubFamily(12));
   ASSERT_EQ(event.DropFamily(7), 0);
   // The count covers the families left, not the slots of the list. The walk must also step over
   // the gap, because a null in the middle would look like the end to a caller.
   EXPECT_EQ(event.GetNFamily(), 2);
   event.ResetFamilyIterator();
   EXPECT_EQ(event.GetNextFamily()->GetID(), 5);
   EXPECT_EQ(event.GetNextFamily()->GetID(), 12);
   EXPECT_EQ(event.GetNextFamily(), nullptr);
}

TEST(Event, CascadesReachEveryDetector)
{
   TKaEvent event;
   StubFamily *a = new StubFamily(5);
   StubFamily *b = new StubFamily(7);
   // Detector IDs need to be unique only for lookups within a family: both families have a
   // detector 1 here.
   a->AddDetector(MakeDetector(1, 2));
   b->AddDetector(MakeDetector(1, 2));
   b->AddDetector(MakeDetector(2, 2));
   event.AddFamily(a);
   event.AddFamily(b);

   auto forEachDetector = [&](const std::function<void(TKaDetector *)> &f) {
      f(a->GetDetector(1));
      f(b->GetDetector(1));
      f(b->GetDetector(2));
   };
   // Only channel 0 is high enough to pass the cut, so FillData gives one hit per detector.
   forEachDetector([](TKaDetector *d) { d->SetRaw(0, 150); d->SetRaw(1, 5); });

   event.AddPed();
   forEachDetector([](TKaDetector *d) {
      EXPECT_EQ(d->GetNPedEvent(), 1);
      EXPECT_FLOAT_EQ(d->GetPed(0), 150);
      // Clearing the pedestals also takes the event count back to 0, so the 3 expected after
      // CalcPed does not include the 1 from AddPed.
      d->ZeroPed();
   });
   event.CalcPed();
   // The pedestals have to be cleared again before FillData, which subtracts them: a pedestal of
   // 150 would cancel the raw 150 and leave no hit.
   forEachDetector([](TKaDetector *d) { EXPECT_EQ(d->GetNPedEvent(), 3); d->ZeroPed(); });

   event.FillData();
   forEachDetector([](TKaDetector *d) { EXPECT_EQ(d->GetNDetHits(), 1); });
   // Dropping the hits also resets the raw values, to -1 and not to 0, so new raw data must be set
   // before the next FillData.
   event.DropAllHits();
   forEachDetector([](TKaDetector *d) {
      EXPECT_EQ(d->GetNDetHits(), 0);
      EXPECT_EQ(d->GetRaw(0), -1);
   });
}

TEST(Family, NewFamilyIsEmpty)
{
   StubFamily family(5);
   EXPECT_EQ(family.GetID(), 5);
   // The single constructor argument serves as both family ID and detector type.
   EXPECT_EQ(family.GetDetTypeID(), 5);
   EXPECT_EQ(family.GetEvent(), nullptr);
   EXPECT_EQ(family.GetDetectorList(), nullptr);
   EXPECT_EQ(family.GetNDetectors(), 0);
   EXPECT_EQ(family.GetNextDetector(), nullptr);
   EXPECT_EQ(family.GetDetector(1), nullptr);
   EXPECT_EQ(family.DropDetector(7), -1);
   EXPECT_EQ(family.DropDetector((TKaDetector *)nullptr), 0);
}

TEST(Family, BackwardSetupWithoutDetectorsLeavesNoIterator)
{
   StubFamily family(5);
   // With no detectors there is nothing to iterate over, and the wish for a backward walk is not
   // remembered. Detectors 1 and 2 then come in forward order, so the direction must be set after
   // the first detector is added.
   family.SetupDetectorIterator(kIterBackward);
   family.AddDetector(MakeDetector(1, 1));
   family.AddDetector(MakeDetector(2, 1));
   EXPECT_EQ(family.GetNextDetector()->GetDetID(), 1);
   EXPECT_EQ(family.GetNextDetector()->GetDetID(), 2);
}

TEST(Family, FirstGetNextDetectorMakesTheIteratorThroughSetupAndReset)
{
   // Overriding the two virtual methods records the calls that GetNextDetector makes internally;
   // each override still forwards to the base so that the walk works.
   class IteratorLog : public StubFamily, public KaTesting::CallLog {
   public:
      IteratorLog() : StubFamily(5) {}
      void SetupDetectorIterator(Bool_t dir) override { Note("setup", dir); StubFamily::SetupDetectorIterator(dir); }
      void ResetDetectorIterator() override { Note("reset"); StubFamily::ResetDetectorIterator(); }
   } family;
   family.AddDetector(MakeDetector(1, 1));
   EXPECT_EQ(family.GetNextDetector()->GetDetID(), 1);
   EXPECT_EQ(family.fCalls, "setup forward, reset, ");
   EXPECT_EQ(family.GetNextDetector(), nullptr);
   // The end of the walk must not trigger another setup or reset, or a loop over GetNextDetector
   // would not terminate.
   EXPECT_EQ(family.fCalls, "setup forward, reset, ");
}

TEST(Family, GetNextDetectorStaysNullUntilReset)
{
   StubFamily family(5);
   family.AddDetector(MakeDetector(1, 1));
   EXPECT_NE(family.GetNextDetector(), nullptr);
   EXPECT_EQ(family.GetNextDetector(), nullptr);
   // A detector added after the walk has ended is not picked up by it. Only a reset starts a new
   // walk, again from detector 1.
   family.AddDetector(MakeDetector(2, 1));
   EXPECT_EQ(family.GetNextDetector(), nullptr);
   family.ResetDetectorIterator();
   EXPECT_EQ(family.GetNextDetector()->GetDetID(), 1);
}

TEST(Family, LookupByIdFollowsIteratorDirection)
{
   StubFamily family(5);
   // Unlike an event with its families, a family accepts two detectors with the same ID. In the
   // list 3, 4, 3 a forward lookup finds the first and a backward lookup the last.
   TKaDetector *first = MakeDetector(3, 1);
   TKaDetector *second = MakeDetector(3, 1);
   family.AddDetector(first);
   family.AddDetector(MakeDetector(4, 1));
   family.AddDetector(second);
   EXPECT_EQ(family.GetDetector(3), first);
   family.SetupDetectorIterator(kIterBackward);
   EXPECT_EQ(family.GetDetector(3), second);
   EXPECT_EQ(family.GetDetector(9), nullptr);
}

TEST(Family, DropDetector)
{
   StubFamily family(5);
   TKaDetector *det = MakeDetector(1, 2);
   GiveHit(det);
   family.AddDetector(det);
   family.AddDetector(MakeDetector(2, 2));
   TKaDetector stranger;

   EXPECT_EQ(family.DropDetector(&stranger), -1);
   EXPECT_EQ(family.DropDetector(7), -1);
   TKaDetHit probe;
   const Int_t hitsBefore = probe.GetNCreated();
   // Deletes the detector along with its hit, so det must not be used after this.
   EXPECT_EQ(family.DropDetector(det), 0);
   EXPECT_EQ(probe.GetNCreated(), hitsBefore - 1);
   EXPECT_EQ(family.GetNDetectors(), 1);
   EXPECT_EQ(family.DropDetector(2), 0);
   EXPECT_EQ(family.GetNDetectors(), 0);
}

TEST(Family, SameDetectorAddedTwiceIsListedOnce)
{
   StubFamily family(5);
   TKaDetector *det = MakeDetector(1, 2);
   family.AddDetector(det);
   // The check is on the pointer, not on the ID.
   family.AddDetector(det);
   EXPECT_EQ(family.GetNDetectors(), 1);
   // The family's destructor must delete it exactly once.
}

TEST(Family, CascadesFollowDetectorIterator)
{
   StubFamily family(5);
   for (Int_t id = 1; id <= 3; id++) {
      TKaDetector *det = MakeDetector(id, 1);
      // Raw values of 100, 200 and 300 tell the detectors apart when their pedestals are read
      // back.
      det->SetRaw(0, Short_t(100 * id));
      family.AddDetector(det);
   }
   family.SetupDetectorIterator(kIterBackward);
   family.AddPed();
   // The cascade has used up the iterator. The reset keeps it backward, so the loop expects IDs 3,
   // 2, 1.
   family.ResetDetectorIterator();
   for (Int_t id = 3; id >= 1; id--) {
      TKaDetector *det = family.GetNextDetector();
      ASSERT_NE(det, nullptr);
      EXPECT_EQ(det->GetDetID(), id);
      EXPECT_FLOAT_EQ(det->GetPed(0), 100.0f * id);
   }
   // Each pedestal now equals its raw value, for example 300 - 300 = 0, so no channel rises above
   // the cut.
   family.FillData();
   family.ResetDetectorIterator();
   while (TKaDetector *det = family.GetNextDetector()) EXPECT_EQ(det->GetNDetHits(), 0);
}
