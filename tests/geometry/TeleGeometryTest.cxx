// Telescope family: the strip description file and the strip layout.

#include "GeometryTesting.h"

#include "TKaTeleDetector.h"
#include "TKaTeleFamily.h"

using namespace KaGeometryTesting;

namespace {

// Feeds strip description files to the telescope family and checks which detectors result, where
// their strips lie and which counts are refused. A record holds detector id, number of strips and
// pitch. Read stores the result and the captured text in the fixture and keeps one fFamily, so a
// test can read twice or add a detector beforehand; in both cases the reader must work with the
// detector it finds. The tables of cases use a new family for each entry.
class TeleGeometry : public TempFolder {
protected:
   Bool_t Read(const std::string &text, char *second = nullptr)
   {
      CName name(Write("tele.dat", text));
      fOut = Capture([&] { fResult = fFamily.ReadGeometry(name.Get(), second); });
      return fResult;
   }
   TKaTeleDetector *Detector(Int_t id) { return dynamic_cast<TKaTeleDetector *>(fFamily.GetDetector(id)); }

   TKaTeleFamily fFamily;
   Bool_t fResult = kFALSE;
   Output fOut;
};

TEST_F(TeleGeometry, FamilyIdentity)
{
   EXPECT_EQ(TKaTeleFamily::kFamID, 7);
   EXPECT_EQ(TKaTeleFamily::kChanVA1, 128);
   EXPECT_EQ(fFamily.GetID(), 7);
   EXPECT_EQ(fFamily.GetDetTypeID(), 7);
   TKaTeleDetector det;
   EXPECT_EQ(det.GetDetTypeID(), 7);
   EXPECT_EQ(det.GetPadWidth(), 0.0);
}

TEST_F(TeleGeometry, StripsSitOnePitchBelowACentredLayout)
{
   ASSERT_TRUE(Read("1 4 0.5\n"));
   EXPECT_EQ(fOut.out, "");
   EXPECT_EQ(fOut.err, "");
   TKaTeleDetector *det = Detector(1);
   ASSERT_NE(det, nullptr);
   EXPECT_EQ(det->GetDetTypeID(), 7);
   EXPECT_EQ(det->GetPadWidth(), 0.5);
   ASSERT_NE(det->GetPedData(), nullptr);
   // The reader allocates the pedestals too, and they start at zero.
   EXPECT_EQ(det->GetPedData()[3], 0.0f);
   // A centre is (i - n / 2 - 0.5) * pitch: strip 0 of 4 at pitch 0.5 gives -2.5 * 0.5 = -1.25 and
   // strip 3 gives 0.25. A centred layout would run from -0.75 to 0.75, one pitch higher.
   const Double_t x[4] = {-1.25, -0.75, -0.25, 0.25};
   for (Int_t i = 0; i < 4; i++) {
      TKaPad *strip = det->GetPad(i);
      ASSERT_NE(strip, nullptr);
      EXPECT_EQ(strip->GetPlane(), 1);
      EXPECT_EQ(strip->GetXcentP(), x[i]);
      EXPECT_EQ(strip->GetYcentP(), 0.0);
      EXPECT_EQ(strip->GetWidth(), 0.5);
      EXPECT_EQ(strip->GetHeight(), 2.0);
      EXPECT_EQ(strip->GetThickness(), 0.0);
      // Half a pitch to the left of the centre and half the height of 2.0 above it.
      ExpectNear(Corner(strip, 1), {x[i] - 0.25, 1.0, 0}, 1e-12, "corner 1");
   }
}

TEST_F(TeleGeometry, SecondFileNameIsNotUsed)
{
   CName missing(Path("missing.dat"));
   // The name given second does not exist, so any attempt to open it would show up as an error.
   EXPECT_TRUE(Read("1 2 0.5\n", missing.Get()));
   EXPECT_EQ(fOut.err, "");
   EXPECT_EQ(Detector(1)->GetNChannels(), 2);
}

TEST_F(TeleGeometry, RecordsUpToTheFirstOneThatCannotBeRead)
{
   struct Case {
      const char *text;
      Int_t detectors;
   };
   // Reading ends at the first record that does not parse, and this still counts as success. In
   // the third case "three" is no number, so the valid record for detector 4 after it is not
   // reached.
   const Case cases[] = {
      {"", 0},
      {" \n\t\n", 0},
      {"1 2 0.5\n2 2 0.5\nthree 2 0.5\n4 2 0.5\n", 2},
      {"1 2 0.5\n2 2\n", 1},
      {"1 2 0.5", 1},
   };
   for (const Case &c : cases) {
      TKaTeleFamily family;
      CName name(Write("tele.dat", c.text));
      Bool_t result = kFALSE;
      Output out = Capture([&] { result = family.ReadGeometry(name.Get()); });
      EXPECT_TRUE(result) << c.text;
      EXPECT_EQ(out.err, "") << c.text;
      EXPECT_EQ(family.GetNDetectors(), c.detectors) << c.text;
   }
}

TEST_F(TeleGeometry, DetectorWithoutChannels)
{
   ASSERT_TRUE(Read("1 0 0.5\n"));
   ASSERT_NE(Detector(1), nullptr);
   EXPECT_EQ(Detector(1)->GetNChannels(), 0);
}

TEST_F(TeleGeometry, DetectorOfTheSetUpDriverGetsStripsOnly)
{
   TKaTeleDetector *det = new TKaTeleDetector;
   det->SetDetID(1);
   det->SetZcent(50);
   // Added before the reading, as a detector placed by the set-up driver would be. The reader then
   // makes the strips at its z position but leaves the data arrays and the stored pitch alone,
   // unlike for a detector it creates itself.
   fFamily.AddDetector(det);
   ASSERT_TRUE(Read("1 4 0.5\n"));
   EXPECT_EQ(fFamily.GetNDetectors(), 1);
   EXPECT_EQ(det->GetNChannels(), 4);
   EXPECT_EQ(det->GetRawData(), nullptr);
   EXPECT_EQ(det->GetPedData(), nullptr);
   EXPECT_EQ(det->GetPadWidth(), 0.0);
   EXPECT_EQ(det->GetPad(3)->GetZcent(), 50);
   EXPECT_EQ(det->GetPad(3)->GetPlane(), 1);
}

TEST_F(TeleGeometry, SecondReadingKeepsPitchAndArrays)
{
   ASSERT_TRUE(Read("1 4 0.5\n"));
   // Kept to show by its address that the second reading does not allocate the raw data again.
   Short_t *raw = Detector(1)->GetRawData();
   ASSERT_TRUE(Read("1 4 0.25\n"));
   EXPECT_EQ(fFamily.GetNDetectors(), 1);
   EXPECT_EQ(Detector(1)->GetNChannels(), 4);
   EXPECT_EQ(Detector(1)->GetPadWidth(), 0.5);
   EXPECT_EQ(Detector(1)->GetRawData(), raw);
   // Still laid out with the first pitch: -2.5 * 0.5 = -1.25, where 0.25 would have given -0.625.
   EXPECT_EQ(Detector(1)->GetPad(0)->GetXcentP(), -1.25);
}

TEST_F(TeleGeometry, ExistingDetectorGetsNoMoreStripsThanItsArraysHold)
{
   ASSERT_TRUE(Read("1 4 0.5\n"));
   // Two strips more than the arrays hold are reported and left out, but the reading succeeds.
   EXPECT_TRUE(Read("1 6 0.5\n"));
   EXPECT_EQ(fOut.err, "Tele detector 1 holds 4 channels: the pads beyond them are not made.\n");
   EXPECT_EQ(Detector(1)->GetNChannels(), 4);
}

TEST_F(TeleGeometry, FileThatCannotBeOpened)
{
   CName missing(Path("missing.dat"));
   Bool_t result = kTRUE;
   Output out = Capture([&] { result = fFamily.ReadGeometry(missing.Get()); });
   EXPECT_FALSE(result);
   EXPECT_EQ(out.err, "Can not open '" + Path("missing.dat") + "' for input.\n");
   // The failed attempt to read must not leave an empty file behind.
   EXPECT_FALSE(std::filesystem::exists(Path("missing.dat")));
}

TEST_F(TeleGeometry, DefaultFileName)
{
   Write("Telegeom.dat", "1 128 0.1\n2 128 0.1\n");
   Bool_t result = kFALSE;
   Output out = CaptureIn(fDir, [&] { result = fFamily.ReadGeometry(); });
   EXPECT_TRUE(result);
   EXPECT_EQ(out.out, "No Tele Pad Description File! Trying:Telegeom.dat\n");
   EXPECT_EQ(fFamily.GetNDetectors(), 2);
}

TEST_F(TeleGeometry, CountsThatWouldDriveAllocationsAreRefused)
{
   struct Case {
      std::string text;
      const char *message;
      Int_t detectors;
   };
   std::string manyDetectors;
   // The detectors have no channels, so the limit of 256 detectors is met without touching the one
   // on channels.
   for (Int_t id = 1; id <= 257; id++) manyDetectors += std::to_string(id) + " 0 0.1\n";
   // Detectors accepted before the refused record stay in the family, hence the counts 1, 0 and
   // 256. The second count is the largest Int_t, where adding even one channel to it would
   // overflow.
   const Case cases[] = {
      {"1 128 0.1\n2 -128 0.1\n", "Invalid channel count -128 for Tele detector 2.\n", 1},
      {"1 2147483647 0.1\n", "Channel count 2147483647 for Tele detector 1 would take the family past 16384 channels.\n", 0},
      {manyDetectors, "No room for Tele detector 257: a family holds at most 256 detectors.\n", 256},
   };
   for (const Case &c : cases) {
      TKaTeleFamily family;
      CName name(Write("tele.dat", c.text));
      Bool_t result = kTRUE;
      Output out = Capture([&] { result = family.ReadGeometry(name.Get()); });
      EXPECT_FALSE(result) << c.message;
      EXPECT_EQ(out.err, c.message);
      EXPECT_EQ(family.GetNDetectors(), c.detectors) << c.message;
   }
}

} // namespace
