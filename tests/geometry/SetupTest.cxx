// The set-up driver and the all-geometry file.

#include "GeometryTesting.h"

#include "TKaEvent.h"
#include "TKaRK53Fam.h"
#include "TKaSarnDetector.h"
#include "TKaSarnFamily.h"
#include "TKaSetup.h"
#include "TKaTeleDetector.h"
#include "TKaTeleFamily.h"

using namespace KaGeometryTesting;

namespace {

// Runs the set-up driver on text written to a temporary file and checks the printed log, the
// families and detectors it adds to an event, and their positions. Run uses a new TKaSetup each
// time but the same fEvent, so whatever one call creates is there for the next. A record that
// cannot be read ends the file quietly, while one that names an undefined family or detector stops
// the set-up with an error. In both cases the records before it stay applied.
class SetupGeometry : public TempFolder {
protected:
   Output Run(const std::string &text)
   {
      CName name(Write("all.dat", text));
      return Capture([&] { TKaSetup().SetupGeometry(&fEvent, name.Get()); });
   }
   TKaDetector *Detector(Int_t fam, Int_t det)
   {
      // The family may be absent, and then asking for its detector must give null instead of a
      // crash.
      TKaDetFamily *family = fEvent.GetFamily(fam);
      return family ? family->GetDetector(det) : nullptr;
   }
   // An event that already holds a silicon family with detector 1.
   void AddSiliconFamily()
   {
      // Built on the heap and handed on: the detector to the family, the family to the event.
      // Nothing here deletes them. The id is set first because the family looks detectors up by
      // it.
      TKaSarnFamily *sarn = new TKaSarnFamily;
      TKaSarnDetector *det = new TKaSarnDetector;
      det->SetDetID(1);
      sarn->AddDetector(det);
      fEvent.AddFamily(sarn);
   }

   TKaEvent fEvent;
};

// Printed once the file is open and before the first record, so it appears even for an empty file.
const char *const kHeader = "File openend sucessfully\nAbout to ReadFile\n";
// Fields of a record: label, family id, detector id, x, y, z, then ThX, PhX, ThY, PhY, ThZ and
// PhZ. The label does not choose the family; the first number does.
const char *const kTwoPlanes = "T1 7 1 0 0 100 90 0 90 90 0 0\nT2 7 2 0 0 200 90 0 90 90 0 0\n";

TEST_F(SetupGeometry, TwoTelescopePlanesIntoAnEmptyEvent)
{
   Output out = Run(kTwoPlanes);
   EXPECT_EQ(out.err, "");
   // The creation line comes after the first record only, since the second finds family 7 already
   // in the event.
   EXPECT_EQ(out.out, std::string(kHeader) +
                         "analysing line # 1\n"
                         "Creating the Telescope Family\n"
                         "analysing line # 2\n"
                         "Done Setting UP\n"
                         "Families Created:1\n"
                         "Detectors Created:2\n");
   ASSERT_EQ(fEvent.GetNFamily(), 1);
   ASSERT_NE(dynamic_cast<TKaTeleFamily *>(fEvent.GetFamily(7)), nullptr);
   const Double_t z[2] = {100, 200};
   for (Int_t id = 1; id <= 2; id++) {
      TKaTeleDetector *det = dynamic_cast<TKaTeleDetector *>(Detector(7, id));
      ASSERT_NE(det, nullptr) << id;
      EXPECT_EQ(det->GetDetTypeID(), 7);
      EXPECT_EQ(det->GetZcent(), z[id - 1]);
      EXPECT_EQ(det->GetThX(), 90);
      EXPECT_EQ(det->GetPhX(), 0);
      EXPECT_EQ(det->GetThY(), 90);
      EXPECT_EQ(det->GetPhY(), 90);
      EXPECT_EQ(det->GetThZ(), 0);
      EXPECT_EQ(det->GetPhZ(), 0);
      // The driver gives a detector its place but no channels or data arrays.
      EXPECT_EQ(det->GetNChannels(), 0);
      EXPECT_EQ(det->GetRawData(), nullptr);
   }
}

TEST_F(SetupGeometry, FieldsApplyInTheirOrder)
{
   // The position and angle values all differ, so two exchanged fields could not go unnoticed.
   Run("X 12 3 1.5 2.5 3.5 10 20 30 40 50 60\n");
   TKaDetector *det = Detector(12, 3);
   ASSERT_NE(det, nullptr);
   EXPECT_EQ(det->GetXcent(), 1.5);
   EXPECT_EQ(det->GetYcent(), 2.5);
   EXPECT_EQ(det->GetZcent(), 3.5);
   EXPECT_EQ(det->GetThX(), 10);
   EXPECT_EQ(det->GetPhX(), 20);
   EXPECT_EQ(det->GetThY(), 30);
   EXPECT_EQ(det->GetPhY(), 40);
   EXPECT_EQ(det->GetThZ(), 50);
   EXPECT_EQ(det->GetPhZ(), 60);
}

TEST_F(SetupGeometry, RingPadRecordCreatesThatFamilyWithAPlainDetector)
{
   Output out = Run("RK1 12 1 0 0 0 90 0 90 90 0 0\n");
   EXPECT_NE(out.out.find("analysing line # 1\nCreating the RK53 Family\n"), std::string::npos);
   ASSERT_NE(dynamic_cast<TKaRK53Family *>(fEvent.GetFamily(12)), nullptr);
   TKaDetector *det = Detector(12, 1);
   ASSERT_NE(det, nullptr);
   // Compares the exact class. A dynamic_cast to TKaDetector would also accept a derived detector.
   EXPECT_EQ(det->IsA(), TKaDetector::Class());
   EXPECT_EQ(det->GetDetTypeID(), 12);
}

TEST_F(SetupGeometry, SiliconFamilyIsNeverCreated)
{
   // The bad record stands between two good ones: T1 stays in the event, T2 is not reached, and
   // the closing totals are not printed.
   Output out = Run("T1 7 1 0 0 1 90 0 90 90 0 0\nS1 5 1 0 0 0 90 0 90 90 0 0\nT2 7 2 0 0 2 90 0 90 90 0 0\n");
   EXPECT_EQ(out.err, "Invalid Detector Family ID number\nFamID 5 is undefined.\n");
   EXPECT_EQ(out.out.find("Done Setting UP"), std::string::npos);
   EXPECT_EQ(fEvent.GetFamily(5), nullptr);
   EXPECT_NE(Detector(7, 1), nullptr);
   EXPECT_EQ(Detector(7, 2), nullptr);
}

TEST_F(SetupGeometry, SiliconDetectorsOfTheCallerArePlacedButNotCreated)
{
   AddSiliconFamily();
   Output out = Run("S1 5 1 1 2 -4 90 0 90 90 0 0\n");
   EXPECT_EQ(out.err, "");
   EXPECT_EQ(Detector(5, 1)->GetZcent(), -4);
   EXPECT_EQ(Detector(5, 1)->GetDetTypeID(), 5);
   // The family of the caller is counted, but its silicon detector is not, although the record has
   // just placed it.
   EXPECT_NE(out.out.find("Families Created:1\nDetectors Created:0\n"), std::string::npos);

   // The family exists but detector 9 does not, and silicon detectors are not made here. The
   // set-up stops, so the telescope record after it creates no family 7.
   out = Run("S9 5 9 0 0 0 90 0 90 90 0 0\nT1 7 1 0 0 0 90 0 90 90 0 0\n");
   EXPECT_EQ(out.err, "Error in code.\nFamID5 is undefined.\n");
   EXPECT_EQ(out.out.find("Done Setting UP"), std::string::npos);
   EXPECT_EQ(Detector(5, 9), nullptr);
   EXPECT_EQ(fEvent.GetFamily(7), nullptr);
}

TEST_F(SetupGeometry, RepeatedRecordOverwrites)
{
   // Both records name family 7, detector 1. The second moves the existing detector to z = 5
   // instead of adding another.
   Run("T1 7 1 0 0 1 90 0 90 90 0 0\nT1 7 1 0 0 5 90 0 90 90 0 0\n");
   EXPECT_EQ(fEvent.GetNFamily(), 1);
   EXPECT_EQ(fEvent.GetNFamilyMembers(7), 1);
   EXPECT_EQ(Detector(7, 1)->GetZcent(), 5);
}

TEST_F(SetupGeometry, TotalsCountTheWholeEvent)
{
   AddSiliconFamily();
   Run(kTwoPlanes);
   // The last run creates one family and one detector, yet the totals include earlier ones. The
   // three families are 5, 7 and 12; the three detectors are two telescope planes and one ring pad
   // detector, again without the silicon one.
   Output out = Run("R 12 1 0 0 0 90 0 90 90 0 0\n");
   EXPECT_NE(out.out.find("Families Created:3\nDetectors Created:3\n"), std::string::npos);
}

TEST_F(SetupGeometry, WhichRecordsAreApplied)
{
   struct Case {
      const char *text;
      const char *lines; // the "analysing" lines expected
      Int_t detectors;
   };
   const Case cases[] = {
      {"", "", 0},
      {"  \n\t \n", "", 0},
      {"T1 7 1 0 0 100 90 0 90 90 0 0\nT2 7 2 0 0 200 90 0 90 90 0\n", "analysing line # 1\n", 1},
      {"T1 7 1 0 0 100 90 0 90 90 0 0", "analysing line # 1\n", 1},
      {"T1 7 1 0 0 100 90 0 90 90 0 0\n", "analysing line # 1\n", 1},
      {"T1 7 1 0 0 100 90 0 90 90 0 0\nT2 7 x 0 0 200 90 0 90 90 0 0\n", "analysing line # 1\n", 1},
      {"AVeryLongLabelIndeed 7 1 0 0 100 90 0 90 90 0 0\n", "analysing line # 1\n", 1},
   };
   for (const Case &c : cases) {
      // A new event for each case keeps the totals from adding up across the table.
      TKaEvent event;
      CName name(Write("all.dat", c.text));
      Output out = Capture([&] { TKaSetup().SetupGeometry(&event, name.Get()); });
      EXPECT_EQ(out.err, "") << c.text;
      // The family line is expected only where a record was applied, since it is printed when the
      // first detector needs family 7.
      EXPECT_EQ(out.out, std::string(kHeader) + c.lines + (c.detectors ? "Creating the Telescope Family\n" : "") +
                            "Done Setting UP\nFamilies Created:" + std::to_string(c.detectors ? 1 : 0) +
                            "\nDetectors Created:" + std::to_string(c.detectors) + "\n")
         << c.text;
   }
}

TEST_F(SetupGeometry, DefaultFileName)
{
   Write("AllGeometry.dat", kTwoPlanes);
   Output out = CaptureIn(fDir, [&] { TKaSetup().SetupGeometry(&fEvent, nullptr); });
   // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
   EXPECT_EQ(out.out.rfind("No Geometry File! Trying:AllGeometry.dat\nFile openend sucessfully\n", 0), 0u);
   EXPECT_EQ(fEvent.GetNFamilyMembers(7), 2);
}

TEST_F(SetupGeometry, FileThatCannotBeOpened)
{
   CName missing(Path("missing.dat"));
   Output out = Capture([&] { TKaSetup().SetupGeometry(&fEvent, missing.Get()); });
   EXPECT_EQ(out.err, "Can not open '" + Path("missing.dat") + "' for input.\n");
   // Empty output means that neither the header nor the totals are printed when the file does not
   // open.
   EXPECT_EQ(out.out, "");
   EXPECT_EQ(fEvent.GetNFamily(), 0);
   EXPECT_FALSE(std::filesystem::exists(Path("missing.dat")));
}

TEST_F(SetupGeometry, NoEvent)
{
   CName name(Write("all.dat", kTwoPlanes));
   Output out = Capture([&] { TKaSetup().SetupGeometry(nullptr, name.Get()); });
   EXPECT_EQ(out.err, "Error in <TKaSetup::SetupGeometry>: no event to set up\n");
   // The file is valid, so the missing header shows that the event is checked before any reading
   // is reported.
   EXPECT_EQ(out.out, "");
}

TEST_F(SetupGeometry, DetectorCountIsLimited)
{
   std::string records;
   // Ids 1 to 257 go one past the limit of 256. The last record is refused and ends the set-up,
   // while the 256 detectors before it stay.
   for (Int_t id = 1; id <= 257; id++) records += "T 7 " + std::to_string(id) + " 0 0 0 90 0 90 90 0 0\n";
   Output out = Run(records);
   EXPECT_EQ(out.err, "No room for Tele detector 257: a family holds at most 256 detectors.\n");
   EXPECT_EQ(out.out.find("Done Setting UP"), std::string::npos);
   EXPECT_EQ(fEvent.GetNFamilyMembers(7), 256);
}

TEST(Setup, PrintNamesTheThreeFamilies)
{
   TKaSetup setup;
   EXPECT_EQ(Capture([&] { setup.Print(); }).out, "Sarn 5\nTele 7\nRK53 12\n");
}

} // namespace
