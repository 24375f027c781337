// Pads, hits and pedestal records.

#include "KaModelTesting.h"
#include "MemberAccess.h"
#include "TKaDetHit.h"
#include "TKaPed.h"
#include "TPolyLine3D.h"

#include <gtest/gtest.h>

using KaTesting::Capture;
using KaTesting::ExpectEachSetterChangesOnlyItsMember;
using KaTesting::Member;

namespace {

// Holds a setter and its getter as member pointers, so that one loop can test many members. The
// getters are not const, which is why the pads under test are not const either.
struct CornerAccess {
   const char *name;
   void (TKaPad::*set)(Double_t);
   Double_t (TKaPad::*get)();
};

// One row for each coordinate of the four corners, 12 in all. The tests compare rows with one
// another, so a row whose setter and getter do not match fails.
const CornerAccess kCorners[] = {
   {"X0", &TKaPad::SetCornersX0, &TKaPad::GetCornersX0}, {"Y0", &TKaPad::SetCornersY0, &TKaPad::GetCornersY0},
   {"Z0", &TKaPad::SetCornersZ0, &TKaPad::GetCornersZ0}, {"X1", &TKaPad::SetCornersX1, &TKaPad::GetCornersX1},
   {"Y1", &TKaPad::SetCornersY1, &TKaPad::GetCornersY1}, {"Z1", &TKaPad::SetCornersZ1, &TKaPad::GetCornersZ1},
   {"X2", &TKaPad::SetCornersX2, &TKaPad::GetCornersX2}, {"Y2", &TKaPad::SetCornersY2, &TKaPad::GetCornersY2},
   {"Z2", &TKaPad::SetCornersZ2, &TKaPad::GetCornersZ2}, {"X3", &TKaPad::SetCornersX3, &TKaPad::GetCornersX3},
   {"Y3", &TKaPad::SetCornersY3, &TKaPad::GetCornersY3}, {"Z3", &TKaPad::SetCornersZ3, &TKaPad::GetCornersZ3},
};

const CornerAccess kScalars[] = {
   {"Xcent", &TKaPad::SetXcent, &TKaPad::GetXcent},       {"Ycent", &TKaPad::SetYcent, &TKaPad::GetYcent},
   {"Zcent", &TKaPad::SetZcent, &TKaPad::GetZcent},       {"XcentP", &TKaPad::SetXcentP, &TKaPad::GetXcentP},
   {"YcentP", &TKaPad::SetYcentP, &TKaPad::GetYcentP},    {"Width", &TKaPad::SetWidth, &TKaPad::GetWidth},
   {"Height", &TKaPad::SetHeight, &TKaPad::GetHeight},    {"Thickness", &TKaPad::SetThickness, &TKaPad::GetThickness},
};

// An outline that tells when it is destroyed.
class WatchedLine : public TPolyLine3D {
public:
   // The flag belongs to the test and must outlive the line, because the destructor writes to it.
   // It is cleared here, so it turns true only on destruction.
   explicit WatchedLine(Bool_t *destroyed) : TPolyLine3D(5, ""), fDestroyed(destroyed) { *fDestroyed = kFALSE; }
   ~WatchedLine() override { *fDestroyed = kTRUE; }

private:
   Bool_t *fDestroyed;
};

class BogusCaller : public TKaDetHit {
public:
   // A derived class can reach Bogus even when it is protected.
   Int_t CallBogus() { return Bogus(); }
};

} // namespace

TEST(Pad, NewPadIsActiveAndZero)
{
   TKaPad pad;
   // Activity is the one member whose default is not zero or null.
   EXPECT_TRUE(pad.IsActive());
   EXPECT_EQ(pad.GetPoly(), nullptr);
   EXPECT_EQ(pad.GetID(), 0);
   EXPECT_EQ(pad.GetPlane(), 0);
   EXPECT_EQ(pad.GetFamily(), 0);
   for (const CornerAccess &c : kCorners) EXPECT_EQ((pad.*c.get)(), 0.0) << c.name;
   for (const CornerAccess &c : kScalars) EXPECT_EQ((pad.*c.get)(), 0.0) << c.name;
}

TEST(Pad, EachCornerSetterChangesOnlyItsCorner)
{
   for (const CornerAccess &target : kCorners) {
      // A fresh pad for each setter keeps earlier values from hiding a mistake.
      TKaPad pad;
      (pad.*target.set)(4.5);
      // Comparing row addresses picks out the one getter that should return 4.5; the other 11 must
      // still read 0. The loop variables have to be references into the table, as copies would
      // have different addresses.
      for (const CornerAccess &c : kCorners)
         EXPECT_EQ((pad.*c.get)(), &c == &target ? 4.5 : 0.0) << "set " << target.name << ", read " << c.name;
   }
}

TEST(Pad, EachScalarSetterChangesOnlyItsMember)
{
   for (const CornerAccess &target : kScalars) {
      TKaPad pad;
      (pad.*target.set)(-2.25);
      for (const CornerAccess &c : kScalars)
         EXPECT_EQ((pad.*c.get)(), &c == &target ? -2.25 : 0.0) << "set " << target.name << ", read " << c.name;
   }
}

TEST(Pad, EachIntegerSetterAndActivityChangeOnlyTheirMember)
{
   // A new pad is active already, so the activity row has to use kFALSE to change anything. The
   // two floating-point rows are there to notice an integer setter that writes into them.
   ExpectEachSetterChangesOnlyItsMember<TKaPad>({
      Member<TKaPad>("ID", &TKaPad::SetID, &TKaPad::GetID, 12),
      Member<TKaPad>("Plane", &TKaPad::SetPlane, &TKaPad::GetPlane, 3),
      Member<TKaPad>("Family", &TKaPad::SetFamily, &TKaPad::GetFamily, 5),
      Member<TKaPad>("Active", &TKaPad::SetActive, &TKaPad::IsActive, kFALSE),
      Member<TKaPad>("Xcent", &TKaPad::SetXcent, &TKaPad::GetXcent, 1.5),
      Member<TKaPad>("Width", &TKaPad::SetWidth, &TKaPad::GetWidth, 2.5),
   });
   TKaPad pad;
   // Starting from inactive shows that SetActive without an argument really switches the pad on.
   pad.SetActive(kFALSE);
   pad.SetActive();
   EXPECT_TRUE(pad.IsActive());
}

TEST(Pad, OwnsItsOutline)
{
   Bool_t firstGone = kFALSE, secondGone = kFALSE;
   WatchedLine *first = new WatchedLine(&firstGone);
   {
      TKaPad pad;
      pad.SetPoly(first);
      EXPECT_EQ(pad.GetPoly(), first);
      // Replacing an outline does not delete the old one, so a caller that still needs to free it
      // must keep its own pointer, as first does here.
      pad.SetPoly(new WatchedLine(&secondGone));
      EXPECT_FALSE(firstGone); // a replaced outline goes back to the caller
   }
   // The pad's destructor deletes just the outline held at that moment.
   EXPECT_TRUE(secondGone);
   EXPECT_FALSE(firstGone);
   delete first;
}

TEST(Pad, CopyHasGeometryButNoGraphics)
{
   Bool_t gone = kFALSE;
   TKaPad pad;
   pad.SetCornersY2(4.5);
   pad.SetPlane(2);
   pad.SetActive(kFALSE);
   pad.SetPoly(new WatchedLine(&gone));
   {
      TKaPad copy(pad);
      EXPECT_EQ(copy.GetCornersY2(), 4.5);
      EXPECT_EQ(copy.GetPlane(), 2);
      EXPECT_FALSE(copy.IsActive());
      // The copy gets no outline because both pads would otherwise delete the same object.
      // Assignment follows the same rule.
      EXPECT_EQ(copy.GetPoly(), nullptr);
      TKaPad assigned;
      assigned = pad;
      EXPECT_EQ(assigned.GetCornersY2(), 4.5);
      EXPECT_EQ(assigned.GetPoly(), nullptr);
   }
   // Both copies are gone by now, and the outline must still be alive for the original pad.
   EXPECT_FALSE(gone);
}

TEST(DetHit, NewHitIsEmptyAndEachSetterChangesOnlyItsMember)
{
   TKaDetHit hit;
   EXPECT_EQ(hit.GetID(), 0);
   EXPECT_EQ(hit.GetValue(), 0.0f);
   EXPECT_EQ(hit.GetPad(), nullptr);
   EXPECT_EQ(hit.GetDetector(), nullptr);
   // The hits receive only the addresses of these two objects; being static, they outlive the hits
   // that the helper tests.
   static TKaPad pad;
   static TKaDetector det;
   ExpectEachSetterChangesOnlyItsMember<TKaDetHit>({
      Member<TKaDetHit>("ID", &TKaDetHit::SetID, &TKaDetHit::GetID, 5),
      Member<TKaDetHit>("Value", &TKaDetHit::SetValue, &TKaDetHit::GetValue, 20.5f),
      Member<TKaDetHit>("Pad", &TKaDetHit::SetPad, &TKaDetHit::GetPad, &pad),
      Member<TKaDetHit>("Detector", &TKaDetHit::SetDetector, &TKaDetHit::GetDetector, &det),
   });
}

TEST(DetHit, CounterCountsLiveHits)
{
   TKaDetHit probe;
   const Int_t before = probe.GetNCreated();
   TKaDetHit *a = new TKaDetHit();
   TKaDetHit *b = new TKaDetHit();
   // A copied hit counts as well. Its destructor will lower the counter, so leaving out the copy
   // constructor would make the count drift downwards.
   TKaDetHit *c = new TKaDetHit(*a);
   EXPECT_EQ(probe.GetNCreated(), before + 3);
   delete b;
   EXPECT_EQ(probe.GetNCreated(), before + 2);
   *c = *a;
   // Assignment creates no hit, so the count stays where it was.
   EXPECT_EQ(probe.GetNCreated(), before + 2);
   delete a;
   delete c;
   EXPECT_EQ(probe.GetNCreated(), before);
}

TEST(DetHit, BogusPrintsAndReturnsZero)
{
   BogusCaller hit;
   // Starting from -1 makes sure that the 0 comes from the call. It is stored through the lambda
   // because Capture itself returns the printed text.
   Int_t result = -1;
   auto output = Capture([&] { result = hit.CallBogus(); });
   EXPECT_EQ(result, 0);
   EXPECT_EQ(output.out, "This routine is a dummy routine.\n");
   EXPECT_EQ(output.err, "");
}

TEST(Ped, NewRecordIsZeroAndEachSetterChangesOnlyItsValue)
{
   TKaPed ped;
   EXPECT_EQ(ped.GetPedestal(), 0.0);
   EXPECT_EQ(ped.GetSigma(), 0.0);
   EXPECT_EQ(ped.GetCutoff(), 0.0);
   // The three values differ, so a setter that writes to another member of the record is noticed.
   ExpectEachSetterChangesOnlyItsMember<TKaPed>({
      Member<TKaPed>("Pedestal", &TKaPed::SetPedestal, &TKaPed::GetPedestal, 101.5),
      Member<TKaPed>("Sigma", &TKaPed::SetSigma, &TKaPed::GetSigma, 2.25),
      Member<TKaPed>("Cutoff", &TKaPed::SetCutoff, &TKaPed::GetCutoff, 7.0),
   });
}
