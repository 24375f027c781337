// Ring pad family: the radius file, the pad description file and the shape
// of the sector pads.

#include "GeometryTesting.h"

#include "TKaEvent.h"
#include "TKaRK53Fam.h"
#include "TKaRK53Pad.h"
#include "TKaSetup.h"

#include "TCanvas.h"
#include "TObjArray.h"
#include "TPolyLine3D.h"

#include <cmath>
#include <sstream>

using namespace KaGeometryTesting;

namespace {

// The family with its radius tables in view.
class RK53Family : public TKaRK53Family {
public:
   // Reads the table directly; ring must lie in 0 to 21.
   Double_t Low(Int_t ring) const { return PadRadiiLow[ring]; }
   Double_t High(Int_t ring) const { return PadRadiiHigh[ring]; }
};

// Radius file of rings 0 .. n-1 of 2 units from 10, record numbers as given.
std::string Radii(Int_t n, Int_t misnumbered = 0)
{
   // Record k describes ring k - 1, from 8 + 2k to 10 + 2k, so record 1 gives ring 0 the radii 10
   // to 12. A misnumbered value of 2 writes the second record with the number 3; the default 0
   // matches no record, as k starts at 1.
   std::ostringstream out;
   for (Int_t k = 1; k <= n; k++) out << (k == misnumbered ? k + 1 : k) << " " << 8 + 2 * k << " " << 10 + 2 * k << "\n";
   return out.str();
}

// Radius file with ring 2 from 20 to 40.
std::string RadiiWithRing2()
{
   // Record 3 is ring 2. Its radii, 20 to 40, put a pad with centre radius 30 in the middle of the
   // ring.
   std::ostringstream out;
   for (Int_t k = 1; k <= 22; k++) out << k << " " << (k == 3 ? 20 : k) << " " << (k == 3 ? 40 : k + 1) << "\n";
   return out.str();
}

// Keeps one family for the whole test, so a second Read works on what the first one left behind.
// Several tests depend on that to see what a reading replaces and what it keeps.
class RK53Geometry : public TempFolder {
protected:
   // Writes both files, overwriting those of an earlier call, and leaves the messages of this
   // reading in fOut.
   Bool_t Read(const std::string &pads, const std::string &radii)
   {
      CName padName(Write("pads.dat", pads)), radiusName(Write("radii.dat", radii));
      fOut = Capture([&] { fResult = fFamily.ReadGeometry(padName.Get(), radiusName.Get()); });
      return fResult;
   }
   // Null stands for a missing detector, a missing pad or a pad of another type, so one check
   // covers all three.
   TKaRK53Pad *Pad(Int_t det, Int_t id)
   {
      return fFamily.GetDetector(det) ? dynamic_cast<TKaRK53Pad *>(fFamily.GetDetector(det)->GetPad(id)) : nullptr;
   }

   RK53Family fFamily;
   Bool_t fResult = kFALSE;
   Output fOut;
};

// Fields in order: pad ID, preamp chip, chip channel, ring, phi index, centre radius, centre phi
// in degrees, pseudorapidity and detector ID.
const char *const kWorkedPad = "100 1 5 2 7 30.0 0.0 2.5 1\n";

TEST_F(RK53Geometry, FamilyIdentityAndDefaultRadii)
{
   EXPECT_EQ(TKaRK53Family::kFamID, 12);
   EXPECT_EQ(TKaRK53Family::kDataSize, 4096);
   EXPECT_EQ(TKaRK53Family::kNumRadius, 22);
   EXPECT_EQ(fFamily.GetID(), 12);
   EXPECT_EQ(fFamily.GetDetTypeID(), 12);
   // Before any file is read, ring r spans 5(r - 1) to 5r: ring 0 from -5 to 0, ring 3 from 10 to
   // 15, ring 21 from 100 to 105.
   EXPECT_EQ(fFamily.Low(0), -5.0);
   EXPECT_EQ(fFamily.High(0), 0.0);
   EXPECT_EQ(fFamily.Low(3), 10.0);
   EXPECT_EQ(fFamily.High(3), 15.0);
   EXPECT_EQ(fFamily.Low(21), 100.0);
   EXPECT_EQ(fFamily.High(21), 105.0);
   EXPECT_EQ(TKaRK53Pad().GetFamily(), 12);
}

TEST_F(RK53Geometry, SectorPadOfTheWorkedExample)
{
   ASSERT_TRUE(Read(kWorkedPad, RadiiWithRing2()));
   EXPECT_EQ(fOut.out, "");
   EXPECT_EQ(fOut.err, "");
   TKaDetector *det = fFamily.GetDetector(1);
   ASSERT_NE(det, nullptr);
   EXPECT_EQ(det->GetDetTypeID(), 12);
   EXPECT_EQ(det->GetHitIDMin(), 100);
   ASSERT_NE(det->GetRawData(), nullptr);
   // Index 1023 is the last channel, so this shows that the tables were made at full size and
   // filled although the file has a single pad.
   EXPECT_EQ(det->GetRawData()[1023], -1); // 1024 channels
   EXPECT_EQ(det->GetPedData()[1023], 0.0f);

   TKaRK53Pad *pad = Pad(1, 100);
   ASSERT_NE(pad, nullptr);
   EXPECT_EQ(pad->GetID(), 100);
   EXPECT_EQ(pad->GetPlane(), 1);
   EXPECT_EQ(pad->GetPreampChip(), 1);
   EXPECT_EQ(pad->GetChipChannel(), 5);
   EXPECT_EQ(pad->GetPadRadius(), 2);
   EXPECT_EQ(pad->GetPadPhi(), 7);
   EXPECT_EQ(pad->GetCenterRadius(), 30.0);
   EXPECT_EQ(pad->GetCenterPhi(), 0.0);
   EXPECT_EQ(pad->GetPseudorapidity(), 2.5);
   EXPECT_TRUE(pad->IsActive());
   EXPECT_EQ(pad->GetXcentP(), 30.0);
   EXPECT_EQ(pad->GetYcentP(), 0.0);
   ExpectNear(Centre(pad), {30, 0, 0}, 1e-12, "centre");
   // The width is the arc of 2 degrees at the centre radius, 30 * 2 * pi / 180 = 1.047; the height
   // is the ring's depth, 40 - 20.
   EXPECT_NEAR(pad->GetWidth(), 1.0471976, 1e-6);
   EXPECT_EQ(pad->GetHeight(), 20.0);
   // Corners lie on the ring's radii, 1 degree to either side of the centre: 40 cos 1 = 39.994 and
   // 40 sin 1 = 0.698. Corners 0 and 1 are on the outer radius, 2 and 3 on the inner one.
   ExpectNear(Corner(pad, 0), {39.9939078, -0.6980963, 0}, 1e-6, "corner 0");
   ExpectNear(Corner(pad, 1), {39.9939078, 0.6980963, 0}, 1e-6, "corner 1");
   ExpectNear(Corner(pad, 2), {19.9969539, 0.3490481, 0}, 1e-6, "corner 2");
   ExpectNear(Corner(pad, 3), {19.9969539, -0.3490481, 0}, 1e-6, "corner 3");
}

TEST_F(RK53Geometry, DeadPadIsAddedWithoutShape)
{
   // Ring -1 in the second record marks a dead pad. Its record values are kept, but position, size
   // and corners stay 0, and it still counts as a channel.
   ASSERT_TRUE(Read("0 1 0 0 0 5.0 1.0 3.0 1\n1 1 1 -1 1 5.0 3.0 3.0 1\n", Radii(22)));
   TKaRK53Pad *dead = Pad(1, 1);
   ASSERT_NE(dead, nullptr);
   EXPECT_FALSE(dead->IsActive());
   EXPECT_EQ(dead->GetPadRadius(), -1);
   EXPECT_EQ(dead->GetCenterRadius(), 5.0);
   EXPECT_EQ(dead->GetXcentP(), 0.0);
   EXPECT_EQ(dead->GetWidth(), 0.0);
   EXPECT_EQ(dead->GetCornersX0(), 0.0);
   EXPECT_EQ(fFamily.GetDetector(1)->GetNChannels(), 2);
}

TEST_F(RK53Geometry, RecordsOfOneDetectorNeedNotFollowEachOther)
{
   // The record of detector 2 stands between those of detector 1. Each detector takes its first
   // pad ID from its own first record, 10 and 0, so the order of records matters within a
   // detector.
   ASSERT_TRUE(Read("10 1 0 0 0 5 1 3 1\n11 1 1 0 1 5 3 3 1\n0 2 0 0 0 5 1 3 2\n12 1 2 0 2 5 5 3 1\n", Radii(22)));
   EXPECT_EQ(fFamily.GetNDetectors(), 2);
   EXPECT_EQ(fFamily.GetDetector(1)->GetNPads(), 3);
   EXPECT_EQ(fFamily.GetDetector(1)->GetHitIDMin(), 10);
   EXPECT_EQ(fFamily.GetDetector(2)->GetNPads(), 1);
   EXPECT_EQ(fFamily.GetDetector(2)->GetHitIDMin(), 0);
}

TEST_F(RK53Geometry, ShortRadiusFileKeepsTheRadiiOfTheMissingRings)
{
   EXPECT_TRUE(Read(kWorkedPad, Radii(20)));
   // One message for each missing ring, here rings 20 and 21; the reading goes on and succeeds.
   EXPECT_EQ(fOut.err, "Not enough lines in RK53 radius description file.\n"
                       "Not enough lines in RK53 radius description file.\n");
   // The last record in the file, number 20, gives ring 19 the inner radius 8 + 40 = 48. Ring 20
   // still has its default, 5 * 19 = 95.
   EXPECT_EQ(fFamily.Low(19), 48.0);
   EXPECT_EQ(fFamily.Low(20), 95.0);
   EXPECT_EQ(fFamily.High(20), 100.0);
   EXPECT_EQ(fFamily.Low(21), 100.0);
   EXPECT_EQ(fFamily.High(21), 105.0);
   EXPECT_EQ(fFamily.GetNDetectors(), 1);
}

TEST_F(RK53Geometry, MisnumberedRadiusRecordLeavesTheDetectors)
{
   ASSERT_TRUE(Read(kWorkedPad, Radii(22)));
   // Kept to compare addresses: an equal count alone would not show whether the detector had been
   // deleted and built again.
   TKaDetector *before = fFamily.GetDetector(1);
   // The pad file names detector 7, which must not appear, since the bad radius record ends the
   // reading before the detectors are touched.
   EXPECT_FALSE(Read("0 1 0 0 0 5 1 3 7\n", Radii(22, 2)));
   EXPECT_EQ(fOut.err, "Error in RK53 radius description file.\n");
   EXPECT_EQ(fFamily.Low(0), 10.0);
   EXPECT_EQ(fFamily.GetNDetectors(), 1);
   EXPECT_EQ(fFamily.GetDetector(1), before);
}

TEST_F(RK53Geometry, EveryReadingRebuildsTheFamily)
{
   const std::string pads = "0 1 0 0 0 5 1 3 1\n1 1 1 0 1 5 3 3 1\n0 1 0 0 0 5 1 3 2\n";
   ASSERT_TRUE(Read(pads, Radii(22)));
   ASSERT_TRUE(Read(pads, Radii(22)));
   // The counts are those of one reading; the second replaces the detectors and does not add to
   // them.
   EXPECT_EQ(fFamily.GetNDetectors(), 2);
   EXPECT_EQ(fFamily.GetDetector(1)->GetNPads(), 2);
}

TEST_F(RK53Geometry, ReadingDropsTheDetectorsOfTheSetUpDriver)
{
   TKaEvent event;
   event.AddFamily(&fFamily);
   // The record asks for detector 5 in family 12, so the set-up driver makes a detector that the
   // pad file does not know.
   CName all(Write("all.dat", "RK 12 5 0 0 3 90 0 90 90 0 0\n"));
   Capture([&] { TKaSetup().SetupGeometry(&event, all.Get()); });
   ASSERT_NE(fFamily.GetDetector(5), nullptr);
   EXPECT_TRUE(Read(kWorkedPad, Radii(22)));
   // The walk has to be reset first. It must then give detector 1 and end, which shows that
   // detector 5 is gone from the list as well.
   fFamily.ResetDetectorIterator();
   TKaDetector *first = fFamily.GetNextDetector();
   ASSERT_NE(first, nullptr);
   EXPECT_EQ(first->GetDetID(), 1);
   EXPECT_EQ(fFamily.GetNextDetector(), nullptr);
   event.GetFamilyList()->Remove(&fFamily); // the family belongs to the test
}

TEST_F(RK53Geometry, FilesThatCannotBeOpenedChangeNothing)
{
   // Leaves ring 2 at 20 and pad 100 in place, so a later loss of either the radii or the pads
   // would show.
   ASSERT_TRUE(Read(kWorkedPad, RadiiWithRing2()));
   // a folder opens as an empty stream: it must not pass for an empty file
   std::filesystem::create_directory(Path("folder"));
   // The table below holds raw pointers into these names, so they have to live until the loop is
   // over.
   CName pads(Path("pads.dat")), missing(Path("missing.dat")), folder(Path("folder"));
   // Pad file, radius file and the name the message must give. Each bad name is tried in both
   // places, since a good first file must not be acted on before the second is open.
   const struct {
      char *first, *second, *refused;
   } cases[] = {{missing.Get(), pads.Get(), missing.Get()}, {pads.Get(), missing.Get(), missing.Get()},
                {folder.Get(), pads.Get(), folder.Get()}, {pads.Get(), folder.Get(), folder.Get()}};
   for (const auto &c : cases) {
      Bool_t result = kTRUE;
      Output out = Capture([&] { result = fFamily.ReadGeometry(c.first, c.second); });
      EXPECT_FALSE(result);
      EXPECT_EQ(out.err, std::string("Can not open '") + c.refused + "' for input.\n");
      EXPECT_EQ(fFamily.Low(2), 20.0);
      EXPECT_NE(Pad(1, 100), nullptr);
   }
   // Trying to read a missing file must not create it.
   EXPECT_FALSE(std::filesystem::exists(Path("missing.dat")));
}

TEST_F(RK53Geometry, DefaultFileNames)
{
   // Written under the default names, which are relative; that is why the call below runs with the
   // scratch folder as working directory.
   Write("RK53geom.dat", kWorkedPad);
   Write("RK53.txt", RadiiWithRing2());
   Bool_t result = kFALSE;
   Output out = CaptureIn(fDir, [&] { result = fFamily.ReadGeometry(); });
   EXPECT_TRUE(result);
   EXPECT_EQ(out.out, "No RK53 Pad Description File! Trying:RK53geom.dat\n"
                      "No RK53 Radius description File! Trying:RK53.txt\n");
   EXPECT_NE(Pad(1, 100), nullptr);
}

TEST_F(RK53Geometry, PadRecordCutShortEndsReadingQuietly)
{
   // The second record lacks its last field, the detector ID. It counts as the end of the file, so
   // the result is true and one pad is made.
   EXPECT_TRUE(Read("0 1 0 0 0 5 1 3 1\n1 1 1 0 1 5 3 3\n", Radii(22)));
   EXPECT_EQ(fOut.err, "");
   EXPECT_EQ(fFamily.GetDetector(1)->GetNPads(), 1);
}

TEST_F(RK53Geometry, BadPadRecordsAreRefusedOneByOne)
{
   struct Case {
      const char *pads;
      const char *message;
      // Compared with the channel count, which reaches from the first pad ID to the highest one in
      // use, and not with the number of pads made.
      Int_t padsOfDetector1;
   };
   // A first pad ID of 100 allows IDs up to 100 + 1023 = 1123, so 99 and 1124 are the nearest
   // refused ones. Accepting 1123 raises the channel count to 1123 - 100 + 1 = 1024 with just two
   // pads. Rings run from 0 to 21, so 22 is the first beyond them.
   const Case cases[] = {
      {"100 1 0 0 0 5 1 3 1\n99 1 1 0 1 5 3 3 1\n",
       "Pad ID 99 is outside the pad IDs 100 to 1123 of RK53 detector 1: pad not made.\n", 1},
      {"100 1 0 0 0 5 1 3 1\n1124 1 1 0 1 5 3 3 1\n1123 1 1 0 1 5 3 3 1\n",
       "Pad ID 1124 is outside the pad IDs 100 to 1123 of RK53 detector 1: pad not made.\n", 1024},
      {"0 1 0 22 0 5 1 3 1\n", "Ring 22 of RK53 pad 0 is beyond the 22 rings: the pad is taken as dead.\n", 1},
   };
   for (const Case &c : cases) {
      EXPECT_TRUE(Read(c.pads, Radii(22))) << c.pads;
      EXPECT_EQ(fOut.err, c.message) << c.pads;
      EXPECT_EQ(fFamily.GetDetector(1)->GetNChannels(), c.padsOfDetector1) << c.pads;
   }
   // The family still holds the last case: the pad on ring 22 exists but is inactive.
   EXPECT_FALSE(Pad(1, 0)->IsActive());
}

// A detector's pad table spans 1024 ids from its first pad ID; the ids (and
// the one below, the table's "not found") must be Int_t values.
TEST_F(RK53Geometry, FirstPadIDMustLeaveRoomForTheDetectorsPadIDs)
{
   struct Case {
      Int_t firstPadID;
      Bool_t made;
   };
   // The limits follow from the sums: kMaxInt - 1023 + 1023 is just kMaxInt, while starting one
   // higher would overflow. At the lower end, kMinInt has no ID below it, and kMinInt + 1 has
   // exactly one.
   const Case cases[] = {
      {kMaxInt, kFALSE}, {kMaxInt - 1022, kFALSE}, {kMaxInt - 1023, kTRUE}, {kMinInt, kFALSE}, {kMinInt + 1, kTRUE},
   };
   for (const Case &c : cases) {
      const std::string id = std::to_string(c.firstPadID);
      // the refused record leaves the detector to the next one, pad ID 0
      EXPECT_TRUE(Read(id + " 1 0 0 0 5 1 3 1\n0 1 1 0 1 5 3 3 1\n", Radii(22))) << id;
      TKaDetector *det = fFamily.GetDetector(1);
      ASSERT_NE(det, nullptr) << id;
      // For an accepted first ID the messages are not compared, because pad 0 of the second record
      // lies outside that detector's range.
      if (c.made) {
         EXPECT_EQ(det->GetHitIDMin(), c.firstPadID);
         EXPECT_NE(Pad(1, c.firstPadID), nullptr) << id;
      } else {
         EXPECT_EQ(fOut.err, "Pad ID " + id + " leaves no room for the 1024 pad IDs of RK53 detector 1: pad not made.\n");
         EXPECT_EQ(det->GetHitIDMin(), 0) << id;
         EXPECT_EQ(det->GetNPads(), 1) << id;
      }
   }
}

TEST_F(RK53Geometry, FirstRecordForDetectorZero)
{
   // Zero is a valid detector ID, and the second record has to find the detector made by the
   // first.
   EXPECT_TRUE(Read("0 1 0 0 0 5 1 3 0\n1 1 1 0 1 5 3 3 0\n", Radii(22)));
   EXPECT_EQ(fOut.err, "");
   ASSERT_NE(fFamily.GetDetector(0), nullptr);
   EXPECT_EQ(fFamily.GetDetector(0)->GetNPads(), 2);
}

TEST_F(RK53Geometry, ChannelsOfAllDetectorsAreLimited)
{
   std::string pads;
   // Each detector takes 1024 channels even with a single pad, so 16 of them use up 16 * 1024 =
   // 16384 and the 17th is refused. The reading then fails, but the 16 made before stay.
   for (Int_t id = 1; id <= 17; id++) pads += "0 1 0 0 0 5 1 3 " + std::to_string(id) + "\n";
   EXPECT_FALSE(Read(pads, Radii(22)));
   EXPECT_EQ(fOut.err, "Channel count 1024 for RK53 detector 17 would take the family past 16384 channels.\n");
   EXPECT_EQ(fFamily.GetNDetectors(), 16);
}

class RK53PadDrawing : public testing::Test {
protected:
   void SetUp() override
   {
      // The plane number serves as the default colour in the tests below.
      fPad.SetPlane(6);
      fPad.SetCornersX2(1.0);
   }
   // Members are destroyed in reverse order of declaration, so the canvas must stay declared after
   // the pad it draws.
   TKaRK53Pad fPad;
   TCanvas fCanvas{"rk53pad", "", 100, 100}; // goes before the pad
};

TEST_F(RK53PadDrawing, DeadPadDrawsNothing)
{
   fPad.SetActive(kFALSE);
   fPad.Draw(4);
   fPad.DrawPoint(4);
   EXPECT_EQ(fPad.GetPoly(), nullptr);
}

TEST_F(RK53PadDrawing, OutlineTakesTheColourOfEveryCall)
{
   fPad.Draw(4);
   ASSERT_NE(fPad.GetPoly(), nullptr);
   TPolyLine3D *outline = fPad.GetPoly();
   // Four corners and the first one again, which closes the outline.
   EXPECT_EQ(outline->GetN(), 5);
   EXPECT_EQ(outline->GetLineColor(), 4);
   // Without a colour, and also with 0, the outline takes the plane number, 6. The outline object
   // is reused, so the colour has to be set on every call and not just when it is made.
   fPad.Draw();
   EXPECT_EQ(fPad.GetPoly(), outline);
   EXPECT_EQ(outline->GetLineColor(), 6);
   fPad.Draw(0);
   EXPECT_EQ(outline->GetLineColor(), 6);
   fPad.Draw(2);
   EXPECT_EQ(outline->GetLineColor(), 2);
}

} // namespace
