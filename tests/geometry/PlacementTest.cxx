// The pad placement transform, through both of its entry points.

#include "GeometryTesting.h"

#include "TKaSarnDetector.h"
#include "TKaSarnFamily.h"
#include "TKaTeleDetector.h"

#include <functional>
#include <memory>

using namespace KaGeometryTesting;

namespace {

// One way to reach the transform: how to build the detector and how to call its placement. The
// caller takes ownership of what make returns, and place must get a detector built by the make of
// the same entry.
struct EntryPoint {
   const char *name;
   std::function<TKaDetector *()> make;
   std::function<void(TKaDetector *, Int_t)> place;
};

// The casts are unchecked and rely on that pairing. The Sarn call also takes a family, for which
// null is passed here.
const EntryPoint kEntryPoints[] = {
   {"Sarn", [] { return new TKaSarnDetector; },
    [](TKaDetector *d, Int_t id) { static_cast<TKaSarnDetector *>(d)->CalcXYZ(nullptr, id); }},
   {"Tele", [] { return new TKaTeleDetector; },
    [](TKaDetector *d, Int_t id) { static_cast<TKaTeleDetector *>(d)->CalcXYZ(id); }},
};

// Centre and full size of a pad in the detector's own plane, before any placement.
struct PlanePad {
   Double_t xp, yp, width, height;
};

// Runs each test once per entry point with the same expected numbers, so the two calls cannot
// drift apart.
class Placement : public testing::TestWithParam<EntryPoint> {
protected:
   // A detector with one pad per entry, pad IDs 0 .. n-1.
   TKaDetector *Make(std::initializer_list<PlanePad> pads)
   {
      fDet.reset(GetParam().make());
      // Gives the detector one channel per pad, with IDs from 0, before the pads go into their
      // slots.
      fDet->SetupAllData((Int_t)pads.size(), 0);
      Int_t id = 0;
      for (const PlanePad &p : pads) {
         TKaPad *pad = new TKaPad;
         pad->SetXcentP(p.xp);
         pad->SetYcentP(p.yp);
         pad->SetWidth(p.width);
         pad->SetHeight(p.height);
         fDet->AddPad(pad, id++);
      }
      return fDet.get();
   }
   // The default of -1 places all pads.
   void Place(Int_t id = -1) { GetParam().place(fDet.get(), id); }
   // Stores the centre in the detector without moving any pad; pad coordinates change at the next
   // Place.
   void SetCentre(Double_t x, Double_t y, Double_t z)
   {
      fDet->SetXcent(x);
      fDet->SetYcent(y);
      fDet->SetZcent(z);
   }

   std::unique_ptr<TKaDetector> fDet;
};

// For results that are plain sums. Tests with sines and cosines allow 1e-6, as their expected
// values are rounded to seven decimals.
const Double_t kTight = 1e-12;

TEST_P(Placement, DefaultPlacementIsATranslationByTheCentre)
{
   Make({{2, 1, 1, 0.5}});
   Place();
   TKaPad *pad = fDet->GetPad(0);
   ExpectNear(Centre(pad), {2, 1, 0}, kTight, "centre");
   // Corners lie half a width and half a height from the centre: 2 - 1/2 = 1.5 and 1 - 0.5/2 =
   // 0.75. They run from low x and low y through high y to high x.
   ExpectNear(Corner(pad, 0), {1.5, 0.75, 0}, kTight, "corner 0");
   ExpectNear(Corner(pad, 1), {1.5, 1.25, 0}, kTight, "corner 1");
   ExpectNear(Corner(pad, 2), {2.5, 1.25, 0}, kTight, "corner 2");
   ExpectNear(Corner(pad, 3), {2.5, 0.75, 0}, kTight, "corner 3");
}

TEST_P(Placement, PlaneTurnedAboutTheBeamAxis)
{
   Make({{2, 1, 1, 0.5}});
   SetCentre(10, 20, 30);
   fDet->SetPhX(30);
   fDet->SetPhY(120);
   Place();
   TKaPad *pad = fDet->GetPad(0);
   // Local x points along 30 degrees and local y along 120, so x = 10 + 2 cos 30 + 1 cos 120 =
   // 11.232 and y = 20 + 2 sin 30 + 1 sin 120 = 21.866.
   ExpectNear(Centre(pad), {11.2320508, 21.8660254, 30}, 1e-6, "centre");
   ExpectNear(Corner(pad, 0), {10.9240381, 21.3995191, 30}, 1e-6, "corner 0");
   ExpectNear(Corner(pad, 2), {11.5400635, 22.3325318, 30}, 1e-6, "corner 2");
}

TEST_P(Placement, LocalXAxisTiltedOutOfThePlane)
{
   Make({{2, 0, 0, 0}});
   SetCentre(10, 20, 30);
   fDet->SetThX(45);
   Place();
   // ThX is measured from the z axis: the 2 units along local x split into 2 sin 45 = 1.414 in x
   // and 2 cos 45 = 1.414 in z.
   ExpectNear(Centre(fDet->GetPad(0)), {11.4142136, 20, 31.4142136}, 1e-6, "centre");
}

TEST_P(Placement, NormalHasNoEffect)
{
   Make({{2, 1, 1, 0.5}});
   SetCentre(1, 2, 3);
   fDet->SetThZ(37);
   fDet->SetPhZ(12);
   Place();
   TKaPad *pad = fDet->GetPad(0);
   // The same sums as without the two angles: 2 + 1, 1 + 2 and 0 + 3.
   ExpectNear(Centre(pad), {3, 3, 3}, kTight, "centre");
   ExpectNear(Corner(pad, 1), {2.5, 3.25, 3}, kTight, "corner 1");
}

TEST_P(Placement, PadWithoutSizeHasItsCornersAtItsCentre)
{
   Make({{-3, 4, 0, 0}});
   SetCentre(1, 1, 1);
   Place();
   TKaPad *pad = fDet->GetPad(0);
   for (Int_t k = 0; k < 4; k++) ExpectNear(Corner(pad, k), {-2, 5, 1}, kTight, "corner");
}

TEST_P(Placement, IdSelectsOnePadAndAnyNegativeIdAll)
{
   Make({{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}});
   SetCentre(0, 0, 5);
   Place(2);
   // Pads 0 and 1 were not selected and keep the z of 0 they were made with.
   EXPECT_EQ(fDet->GetPad(0)->GetZcent(), 0);
   EXPECT_EQ(fDet->GetPad(1)->GetZcent(), 0);
   EXPECT_EQ(fDet->GetPad(2)->GetXcent(), 3);
   EXPECT_EQ(fDet->GetPad(2)->GetZcent(), 5);

   SetCentre(0, 0, 7);
   Place(-5);
   for (Int_t i = 0; i < 3; i++) EXPECT_EQ(fDet->GetPad(i)->GetZcent(), 7) << "pad " << i;
}

TEST_P(Placement, IdOfTheChannelCountOrMoreIsRefused)
{
   // IDs 0 and 1 exist, so 2 is the first one refused. The z values below show that no pad was
   // moved on the way to the message.
   Make({{1, 0, 0, 0}, {2, 0, 0, 0}});
   SetCentre(0, 0, 5);
   Output out = Capture([&] { Place(2); });
   EXPECT_EQ(out.err, "TKaDetector::CalcXYZ bad input ID\n");
   EXPECT_EQ(out.out, "");
   EXPECT_EQ(fDet->GetPad(0)->GetZcent(), 0);
   EXPECT_EQ(fDet->GetPad(1)->GetZcent(), 0);
}

TEST_P(Placement, DetectorWithoutPads)
{
   fDet.reset(GetParam().make());
   // Without channels, "all pads" is an empty loop and stays silent, while ID 0 already equals the
   // channel count and is refused.
   EXPECT_EQ(Capture([&] { Place(-1); }).err, "");
   EXPECT_EQ(Capture([&] { Place(0); }).err, "TKaDetector::CalcXYZ bad input ID\n");
}

TEST_P(Placement, EmptySlotInRangeIsPassedOver)
{
   fDet.reset(GetParam().make());
   // Three channels but pads for IDs 0 and 2 alone, so the loop over all IDs meets a null at 1 and
   // must still reach the last pad, at 4 + 1 = 5.
   fDet->SetupAllData(3, 0);
   fDet->AddPad(new TKaPad, 0);
   TKaPad *last = new TKaPad;
   last->SetXcentP(4);
   fDet->AddPad(last, 2);
   SetCentre(1, 0, 0);
   Output out = Capture([&] { Place(-1); });
   EXPECT_EQ(out.err, "");
   EXPECT_EQ(fDet->GetPad(0)->GetXcent(), 1);
   EXPECT_EQ(last->GetXcent(), 5);
}

// The entry's name becomes part of the test name, so it must be unique and made of characters a
// test name allows.
INSTANTIATE_TEST_SUITE_P(BothEntryPoints, Placement, testing::ValuesIn(kEntryPoints),
                         [](const testing::TestParamInfo<EntryPoint> &info) { return info.param.name; });

} // namespace
