// Pedestal accumulation and hit extraction on one detector.

#include "KaModelTesting.h"
#include "TKaDetHit.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using KaTesting::Capture;
using KaTesting::MakeDetector;

namespace {

// Gives each test a new detector with ID 1 and two channels, so counts and pedestals start from
// the same state whatever ran before. The tests load raw values through Raw, call AddPed, CalcPed
// or ZeroPed, and read the pedestals and the event count back.
class PedestalFixture : public testing::Test {
protected:
   void SetUp() override { fDet.reset(MakeDetector(1, 2)); }
   void Raw(Short_t a, Short_t b)
   {
      fDet->SetRaw(0, a);
      fDet->SetRaw(1, b);
   }
   std::unique_ptr<TKaDetector> fDet;
};

} // namespace

// The first call stores 100, the second gives (100 * 1 + 110) / 2 = 105; each call raises the
// count by one.
TEST_F(PedestalFixture, AddPedIsRunningMean)
{
   Raw(100, 200);
   fDet->AddPed();
   Raw(110, 190);
   fDet->AddPed();
   EXPECT_FLOAT_EQ(fDet->GetPed(0), 105.0f);
   EXPECT_FLOAT_EQ(fDet->GetPed(1), 195.0f);
   EXPECT_EQ(fDet->GetNPedEvent(), 2);
}

// A count set from outside acts as the weight of the stored pedestal: (100 * 3 + 120) / 4 = 105.
TEST_F(PedestalFixture, AddPedWeighsRestoredCount)
{
   fDet->SetNPedEvent(3);
   fDet->SetPed(0, 100.0f);
   Raw(120, 0);
   fDet->AddPed();
   EXPECT_FLOAT_EQ(fDet->GetPed(0), 105.0f);
   EXPECT_EQ(fDet->GetNPedEvent(), 4);
}

// A negative count gives the old pedestal no weight, so the 100 is lost and the raw value 120 is
// taken as it is.
TEST_F(PedestalFixture, AddPedWithNegativeCountStartsAfresh)
{
   fDet->SetNPedEvent(-1);
   fDet->SetPed(0, 100.0f);
   Raw(120, 0);
   fDet->AddPed();
   EXPECT_FLOAT_EQ(fDet->GetPed(0), 120.0f);
}

TEST_F(PedestalFixture, CountsSaturate)
{
   fDet->SetNPedEvent(INT_MAX);
   fDet->AddPed();
   EXPECT_EQ(fDet->GetNPedEvent(), INT_MAX);
   fDet->SetNPedEvent(INT_MAX - 1);
   // CalcPed raises the count by two, so INT_MAX - 1 would overflow if the sum were not held at
   // INT_MAX.
   fDet->CalcPed();
   EXPECT_EQ(fDet->GetNPedEvent(), INT_MAX);
}

TEST_F(PedestalFixture, CalcPedCopiesThenWeighs)
{
   Raw(100, 50);
   fDet->CalcPed();
   EXPECT_FLOAT_EQ(fDet->GetPed(0), 100.0f);
   EXPECT_EQ(fDet->GetNPedEvent(), 2);
   Raw(110, 50);
   // The result is (100 + 110 / 3) / (1 + 1 / 3) = 102.5, and the count goes from 2 to 4.
   fDet->CalcPed(); // N = 3, weight 1/3
   EXPECT_FLOAT_EQ(fDet->GetPed(0), 102.5f);
   EXPECT_EQ(fDet->GetNPedEvent(), 4);
}

TEST_F(PedestalFixture, CalcPedWeightBecomesFracFromTheFiftyFirstCall)
{
   fDet->SetFrac(0.01f);
   // After 50 calls the count is 100: the next call sees N = 101 and weight 0.01.
   fDet->SetNPedEvent(100);
   fDet->SetPed(0, 100.0f);
   Raw(201, 0);
   fDet->CalcPed();
   const Float_t f = 0.01f;
   // The value is (100 + 2.01) / 1.01 = 101. The formula repeats the mix of Double_t product and
   // Float_t divisor to keep rounding differences within the tolerance of the comparison.
   EXPECT_FLOAT_EQ(fDet->GetPed(0), Float_t((100.0 + Double_t(f) * 201) / Float_t(1 + f)));
   // With N = 99 the weight is still 1/99.
   fDet->SetNPedEvent(98);
   fDet->SetPed(0, 100.0f);
   fDet->CalcPed();
   const Float_t g = Float_t(1.0 / 99);
   // Here 1/99 is still larger than the fraction 0.01, which gives (9900 + 201) / 100 = 101.01.
   EXPECT_FLOAT_EQ(fDet->GetPed(0), Float_t((100.0 + Double_t(g) * 201) / Float_t(1 + g)));
}

TEST_F(PedestalFixture, CalcPedWithoutFracCopies)
{
   // With a fraction of 0 the old pedestal has no influence, yet the count still grows by two per
   // call, to 6 after three.
   fDet->SetFrac(0);
   for (Short_t raw : {100, 140, 90}) {
      Raw(raw, 1);
      fDet->CalcPed();
      EXPECT_FLOAT_EQ(fDet->GetPed(0), raw);
   }
   EXPECT_EQ(fDet->GetNPedEvent(), 6);
}

TEST_F(PedestalFixture, ZeroPedKeepsCount)
{
   Raw(100, 200);
   fDet->AddPed();
   fDet->AddPed();
   // The count of 2 survives, so a later AddPed weighs the zeros as two events: a raw value of 100
   // would give 100 / 3.
   fDet->ZeroPed();
   EXPECT_EQ(fDet->GetPed(0), 0.0f);
   EXPECT_EQ(fDet->GetPed(1), 0.0f);
   EXPECT_EQ(fDet->GetNPedEvent(), 2);
}

// Without arrays the calls do nothing to pedestals and print nothing, but AddPed still adds one
// and CalcPed two, which makes 3.
TEST(Pedestal, MissingArraysStillCount)
{
   TKaDetector det;
   auto output = Capture([&] {
      det.AddPed();
      det.CalcPed();
      det.ZeroPed();
   });
   EXPECT_EQ(det.GetNPedEvent(), 3);
   EXPECT_EQ(output.err, "");
   EXPECT_EQ(output.out, "");
}

TEST(FillData, ThresholdCases)
{
   struct Case {
      Short_t raw;
      Bool_t hit;
   };
   // Pedestal 100, cut 10.
   const Case cases[] = {{120, kTRUE}, {111, kTRUE}, {110, kFALSE}, {100, kFALSE}, {-1, kFALSE}, {32767, kTRUE}};
   // The comparison is strict: 110 - 100 equals the cut and gives no hit, 111 does. Channels 0 and
   // 2 get no raw value and must stay below the cut, or the count of one would not hold.
   for (const Case &c : cases) {
      std::unique_ptr<TKaDetector> det(MakeDetector(1, 3));
      for (Int_t i = 0; i < 3; i++) det->SetPed(i, 100.0f);
      det->SetRaw(1, c.raw);
      auto output = Capture([&] { det->FillData(); });
      EXPECT_EQ(output.err, "") << c.raw;
      ASSERT_EQ(det->GetNDetHits(), c.hit ? 1 : 0) << c.raw;
      if (!c.hit) continue;
      TKaDetHit *hit = det->GetDetHit(1);
      ASSERT_NE(hit, nullptr);
      EXPECT_FLOAT_EQ(hit->GetValue(), c.raw - 100.0f);
      EXPECT_EQ(hit->GetPad(), det->GetPad(1));
      EXPECT_EQ(hit->GetDetector(), det.get());
   }
}

TEST(FillData, HitIdIsChannelIndexNotPadId)
{
   // Pad IDs start at 10, so channel 2 belongs to pad 12, while the hit keeps the index 2.
   std::unique_ptr<TKaDetector> det(MakeDetector(1, 4, 10));
   det->SetRaw(2, 500);
   det->FillData();
   ASSERT_EQ(det->GetNDetHits(), 1);
   TKaDetHit *hit = det->GetNextDetHit();
   EXPECT_EQ(hit->GetID(), 2);
   EXPECT_EQ(hit->GetPad()->GetID(), 12);
}

TEST(FillData, DeadPadIsSkippedWithMessage)
{
   std::unique_ptr<TKaDetector> det(MakeDetector(1, 3));
   det->GetPad(1)->SetActive(kFALSE);
   det->SetRaw(1, 500);
   det->SetRaw(2, 500);
   // The dead pad costs its own data point but does not end the loop, so channel 2 still gives a
   // hit.
   auto output = Capture([&] { det->FillData(); });
   EXPECT_EQ(output.err, "Pad not active, data point skipped\n");
   EXPECT_EQ(output.out, "");
   ASSERT_EQ(det->GetNDetHits(), 1);
   EXPECT_EQ(det->GetNextDetHit()->GetID(), 2);
}

TEST(FillData, MissingPadIsReportedWithItsId)
{
   TKaDetector det;
   det.SetupAllData(4, 10);
   // ID 12 is left out, which leaves channel 2 without a pad; channel 3 after it must still be
   // filled.
   for (Int_t id : {10, 11, 13}) det.AddPad(new TKaPad(), id);
   for (Int_t i = 0; i < 4; i++) det.SetRaw(i, 500);
   auto output = Capture([&] { det.FillData(); });
   EXPECT_EQ(output.err, "Pad not found for id #12\n");
   EXPECT_EQ(det.GetNDetHits(), 3);
   EXPECT_EQ(det.GetDetHit(2), nullptr);
}

TEST(FillData, AppendsUntilHitsAreDropped)
{
   std::unique_ptr<TKaDetector> det(MakeDetector(1, 4));
   Short_t raw[4] = {500, 0, 500, 0};
   det->SetRawData(raw);
   det->FillData();
   det->FillData();
   EXPECT_EQ(det->GetNDetHits(), 4);
   det->DropAllHits();
   // The raw values are loaded again, so the two hits expected below do not depend on what
   // DropAllHits does to them.
   det->SetRawData(raw);
   det->FillData();
   EXPECT_EQ(det->GetNDetHits(), 2);
}

TEST(FillData, NoStorageNoHits)
{
   TKaDetector det;
   det.SetupPadList(2);
   det.AddPad(new TKaPad(), 0);
   auto output = Capture([&] { det.FillData(); });
   EXPECT_EQ(output.err, "Data storage not set up\n");
   EXPECT_EQ(output.out, "");
   EXPECT_EQ(det.GetNDetHits(), 0);
   // A raw array alone is not enough: the same message comes again.
   det.SetupRawData(2);
   output = Capture([&] { det.FillData(); });
   EXPECT_EQ(output.err, "Data storage not set up\n");
}
