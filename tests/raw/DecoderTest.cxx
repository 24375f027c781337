// Sections into detectors: order of detector IDs, mismatches, the surplus
// ADC detector and missing families or detectors.

#include "RawTestSupport.h"

#include "TKaDetFamily.h"
#include "TKaSarnDetector.h"
#include "TKaSarnFamily.h"
#include "TKaTeleDetector.h"
#include "TKaTeleFamily.h"

using namespace rawtest;
using norrik::RawRecord;

namespace {

class DecoderTest : public RawFileTest {
protected:
   // Reads the first record of `records` into `event`; the record must be
   // consumed whole.
   Output ReadFirst(TKaEvent *event, const std::vector<RawRecord> &records)
   {
      fReader = Reader(Write("run.dat", records));
      return ReadNext(event);
   }
   Output ReadNext(TKaEvent *event)
   {
      return Capture([&] { EXPECT_TRUE(fReader->GetNextEvent(event)); });
   }

   static std::vector<Short_t> Raw(TKaEvent *event, int family, int det)
   {
      TKaDetector *d = event->GetFamily(family)->GetDetector(det);
      return std::vector<Short_t>(d->GetRawData(), d->GetRawData() + d->GetNChannels());
   }
   static std::vector<Short_t> Range(int from, int n)
   {
      std::vector<Short_t> v;
      for (int i = 0; i < n; ++i)
         v.push_back(Short_t(from + i));
      return v;
   }

   std::unique_ptr<TKaTestData> fReader;
};

// Two records, so that the first is checked against the next key.
std::vector<RawRecord> Twice(const RawRecord &rec)
{
   return {rec, rec};
}

} // namespace

TEST_F(DecoderTest, AdcValuesFillTheSiliconDetectorInFileOrder)
{
   auto event = MakeEvent({{32}, {}, {}});
   Output o = ReadFirst(event.get(), Twice(Record(32, 0, 0, 0)));
   EXPECT_EQ(o.out + o.err, "");
   EXPECT_EQ(Raw(event.get(), 5, 1), Range(1, 32));
}

TEST_F(DecoderTest, AdcValuesKeepTheirSixteenBitPattern)
{
   RawRecord rec = Record(4, 0, 0, 0);
   rec.adc = {0xFFFF, 0x0FFF, 0x8000, 0x7FFF};
   auto event = MakeEvent({{4}, {}, {}});
   ReadFirst(event.get(), Twice(rec));
   EXPECT_EQ(Raw(event.get(), 5, 1), (std::vector<Short_t>{-1, 4095, -32768, 32767}));
}

TEST_F(DecoderTest, SurplusAdcValuesGetADetectorOfTheirOwnOnce)
{
   auto event = MakeEvent({{32}, {}, {}});
   Output first = ReadFirst(event.get(), Twice(Record(40, 0, 0, 0)));
   EXPECT_EQ(first.out, "Creating storage for extra ADC\n");
   EXPECT_EQ(first.err, "");
   TKaDetFamily *family = event->GetFamily(5);
   ASSERT_EQ(family->GetNDetectors(), 2);
   auto *surplus = dynamic_cast<TKaSarnDetector *>(family->GetDetector(2));
   ASSERT_NE(surplus, nullptr);
   EXPECT_EQ(surplus->GetDetTypeID(), 5);
   EXPECT_EQ(surplus->GetNRows(), 1);
   EXPECT_EQ(surplus->GetNCols(), 8);
   EXPECT_EQ(surplus->GetPadWidth(), 1.0);
   EXPECT_EQ(surplus->GetPadHeight(), 1.0);
   EXPECT_EQ(surplus->GetNPads(), 8);
   for (int i = 0; i < 8; ++i) {
      ASSERT_NE(surplus->GetPad(i), nullptr);
      EXPECT_EQ(surplus->GetPad(i)->GetID(), i);
      EXPECT_EQ(surplus->GetPad(i)->GetPlane(), 2);
   }
   EXPECT_EQ(Raw(event.get(), 5, 1), Range(1, 32));
   EXPECT_EQ(Raw(event.get(), 5, 2), Range(33, 8));

   Output second = ReadNext(event.get());
   EXPECT_EQ(second.out, "Last Event\n");
   EXPECT_EQ(family->GetNDetectors(), 2);
   EXPECT_EQ(Raw(event.get(), 5, 2), Range(33, 8));
}

// With more than one silicon detector the surplus takes the next free ID,
// so that the walk over IDs 1, 2, ... reaches it.
TEST_F(DecoderTest, SurplusDetectorFollowsTheLastSiliconDetector)
{
   auto event = MakeEvent({{16, 16}, {}, {}});
   Output o = ReadFirst(event.get(), Twice(Record(40, 0, 0, 0)));
   EXPECT_EQ(o.out, "Creating storage for extra ADC\n");
   EXPECT_EQ(o.err, "");
   EXPECT_EQ(Raw(event.get(), 5, 1), Range(1, 16));
   EXPECT_EQ(Raw(event.get(), 5, 2), Range(17, 16));
   EXPECT_EQ(Raw(event.get(), 5, 3), Range(33, 8));
}

TEST_F(DecoderTest, VA1ChipsFillTelescopeDetectorsByIDNotByListOrder)
{
   auto event = std::make_unique<TKaEvent>();
   auto *family = new TKaTeleFamily();
   AddDetector(family, new TKaTeleDetector(), 2, 128);
   AddDetector(family, new TKaTeleDetector(), 1, 128);
   event->AddFamily(family);
   Output o = ReadFirst(event.get(), Twice(Record(0, 0, 2, 0)));
   EXPECT_EQ(o.out + o.err, "");
   EXPECT_EQ(Raw(event.get(), 7, 1), Range(0, 128));
   EXPECT_EQ(Raw(event.get(), 7, 2), Range(128, 128));
}

TEST_F(DecoderTest, RK53BytesFillTheRingPadDetectorsInTurn)
{
   RawRecord rec = Record(0, 0, 0, 96);
   for (int i = 0; i < 96; ++i)
      rec.rk53[std::size_t(i)] = std::uint8_t(i + 150);
   auto event = MakeEvent({{}, {}, {64, 32}});
   ReadFirst(event.get(), Twice(rec));
   EXPECT_EQ(Raw(event.get(), 12, 1), Range(150, 64));
   EXPECT_EQ(Raw(event.get(), 12, 2), Range(214, 32));
}

TEST_F(DecoderTest, AllSectionsOfOneRecord)
{
   RawRecord rec = Record(32, 5, 1, 10);
   auto event = MakeEvent({{32}, {128}, {10}});
   Output o = ReadFirst(event.get(), Twice(rec));
   EXPECT_EQ(o.out + o.err, "");
   EXPECT_EQ(Raw(event.get(), 5, 1), Range(1, 32));
   EXPECT_EQ(Raw(event.get(), 7, 1), Range(0, 128));
   EXPECT_EQ(Raw(event.get(), 12, 1), (std::vector<Short_t>{200, 199, 198, 197, 196, 195, 194, 193, 192, 191}));
}

// A section that disagrees with the geometry is passed over whole, so the
// record stays readable and no raw value is written.
TEST_F(DecoderTest, MismatchingSectionsArePassedOver)
{
   struct Case {
      const char *name;
      Geometry geo;
      RawRecord rec;
      int family;
      const char *err;
   };
   const Case cases[] = {
      {"adc", {{32}, {}, {}}, Record(24, 0, 0, 0), 5,
       "Not enough ADC to fill Sarnex Detector. Geometry:32 Header:24\n"},
      {"va1", {{}, {128, 128}, {}}, Record(0, 0, 3, 0), 7,
       " Number of VA1 does not match geometry\nHeader:384 Geometry:256\n"},
      {"rk53", {{}, {}, {64, 32}}, Record(0, 0, 0, 100), 12,
       " Number of RK53 bytes does not match geometry\n Geometry = 96 data = 100\n"},
   };
   for (const Case &c : cases) {
      auto event = MakeEvent(c.geo);
      Output o = ReadFirst(event.get(), Twice(c.rec));
      EXPECT_EQ(o.err, c.err) << c.name;
      EXPECT_EQ(o.out, "") << c.name;
      for (Short_t v : Raw(event.get(), c.family, 1))
         ASSERT_EQ(v, -1) << c.name;
   }
}

// A family that is not set up: its section is passed over, the reader says
// which section it could not read, and the record is still read whole.
TEST_F(DecoderTest, MissingFamilyPassesOverItsSection)
{
   struct Case {
      RawRecord rec;
      const char *err;
   };
   const Case cases[] = {
      {Record(32, 0, 0, 0), "Sarnex Family not setup\nError reading Sarnex Detector\n"},
      {Record(0, 0, 1, 0), "Telescope Family not setup\nError reading Corvel Telescope\n"},
      {Record(0, 0, 0, 64), "RK53 Family not setup\nError reading RK53 detector\n"},
   };
   for (const Case &c : cases) {
      TKaEvent event;
      Output o = ReadFirst(&event, Twice(c.rec));
      EXPECT_EQ(o.err, c.err);
      EXPECT_EQ(o.out, "");
   }
}

// Counts of 0 or less mean no section: nothing is read, no family is needed.
TEST_F(DecoderTest, EmptySectionsNeedNoFamily)
{
   RawRecord negative = Record(0, 0, 0, 0);
   negative[RawRecord::kNADC] = -1;
   negative[RawRecord::kNTDC] = -3;
   negative[RawRecord::kNVA1] = -2;
   negative[RawRecord::kBytesRK53] = kMinInt;
   for (const RawRecord &rec : {Record(0, 7, 0, 0), negative}) {
      TKaEvent event;
      Output o = ReadFirst(&event, Twice(rec));
      EXPECT_EQ(o.out + o.err, "");
   }
}

// A gap in the detector IDs: detectors before the gap are filled, the rest
// of the section is passed over.
TEST_F(DecoderTest, MissingDetectorIDStopsTheSection)
{
   auto event = std::make_unique<TKaEvent>();
   auto *family = new TKaSarnFamily();
   AddDetector(family, new TKaSarnDetector(), 1, 16);
   AddDetector(family, new TKaSarnDetector(), 3, 16);
   event->AddFamily(family);
   Output o = ReadFirst(event.get(), Twice(Record(32, 0, 0, 0)));
   EXPECT_EQ(o.err, "Sarnex Detector not setup\nError reading Sarnex Detector\n");
   EXPECT_EQ(Raw(event.get(), 5, 1), Range(1, 16));
   EXPECT_EQ(Raw(event.get(), 5, 3), std::vector<Short_t>(16, -1));
}

TEST_F(DecoderTest, EachRecordStartsFromDroppedHits)
{
   RawRecord second = Record(0, 0, 0, 0);
   auto event = MakeEvent({{4}, {}, {}});
   ReadFirst(event.get(), {Record(4, 0, 0, 0), second});
   EXPECT_EQ(Raw(event.get(), 5, 1), Range(1, 4));
   ReadNext(event.get());
   EXPECT_EQ(Raw(event.get(), 5, 1), std::vector<Short_t>(4, -1));
}

using DecoderDeathTest = DecoderTest;

// An ADC count far beyond the record: no storage is made for it, and the
// record fails the end-of-record check at once.
TEST_F(DecoderDeathTest, HugeAdcCountMakesNoStorage)
{
   struct Case {
      const char *name;
      std::int32_t size;
      long long cut;
   };
   const std::int32_t huge = 50000000;
   for (const Case &c : {Case{"record too short", 80, 0}, Case{"file too short", 80 + 2 * huge, 200}}) {
      RawRecord rec = Record(0, 0, 0, 0);
      rec[RawRecord::kNADC] = huge;
      rec[RawRecord::kNBytes] = c.size;
      std::string bytes = norrik::RecordBytes(rec) + norrik::RecordBytes(Record(0, 0, 0, 0));
      if (c.cut)
         bytes.resize(std::size_t(c.cut), '\0');
      fReader = Reader(WriteBytes("huge.dat", bytes));
      auto event = MakeEvent({{32}, {}, {}});
      EXPECT_EXIT(
         {
            MergeStdoutIntoStderr();
            fReader->GetNextEvent(event.get());
         },
         testing::ExitedWithCode(255),
         testing::AllOf(testing::HasSubstr("File not read correctly "),
                        testing::Not(testing::HasSubstr("Creating storage"))))
         << c.name;
   }
}
