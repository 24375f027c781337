// Silicon pad family: pad description and mapping files, the map arrays and
// the layout of the pads on the plane.

#include "GeometryTesting.h"

#include "TKaSarnDetector.h"
#include "TKaSarnFamily.h"

#include <memory>
#include <vector>

using namespace KaGeometryTesting;

namespace {

// Drives the silicon pad reader with small description and mapping files written to a temporary
// folder, then checks the detectors, map arrays and pads left in the family. Read writes both
// files, calls ReadGeometry with its output captured and keeps the outcome in fResult and fOut for
// the test to look at afterwards. One fFamily serves a whole test, so a second Read meets the
// detectors made by the first; cases that need an empty family build their own. Some tests skip
// the files and work on a bare TKaSarnDetector.
class SarnGeometry : public TempFolder {
protected:
   Bool_t Read(const std::string &pads, const std::string &mapping)
   {
      CName padName(Write("pads.dat", pads)), mapName(Write("map.dat", mapping));
      fOut = Capture([&] { fResult = fFamily.ReadGeometry(padName.Get(), mapName.Get()); });
      return fResult;
   }
   // Gives null both for an id the family does not hold and for a detector of another class.
   TKaSarnDetector *Detector(Int_t id) { return dynamic_cast<TKaSarnDetector *>(fFamily.GetDetector(id)); }

   TKaSarnFamily fFamily;
   Bool_t fResult = kFALSE;
   Output fOut;
};

// Fields of a pad record: detector id, channels, rows, columns, pad width, pad height.
const char *const kTwoByTwo = "1 4 2 2 1.0 1.0\n";
// Fields of a mapping record: channel counted from 1, column, row. "3 0 1" therefore puts the pad
// with index 2 at column 0, row 1.
const char *const kTwoByTwoMap = "1 0 0\n2 1 0\n3 0 1\n4 1 1\n";

TEST_F(SarnGeometry, FamilyIdentity)
{
   EXPECT_EQ(TKaSarnFamily::kFamID, 5);
   EXPECT_EQ(fFamily.GetID(), 5);
   EXPECT_EQ(fFamily.GetDetTypeID(), 5);
   TKaSarnDetector det;
   EXPECT_EQ(det.GetDetTypeID(), 5);
   EXPECT_EQ(det.GetNRows(), 0);
   EXPECT_EQ(det.GetNCols(), 0);
   EXPECT_EQ(det.GetPadWidth(), 0.0);
   EXPECT_EQ(det.GetPadHeight(), 0.0);
   EXPECT_EQ(det.GetRowData(), nullptr);
   EXPECT_EQ(det.GetColData(), nullptr);
}

TEST_F(SarnGeometry, TwoByTwoGridIsCentredOnTheDetector)
{
   ASSERT_TRUE(Read(kTwoByTwo, kTwoByTwoMap));
   EXPECT_EQ(fOut.out, "");
   EXPECT_EQ(fOut.err, "");
   TKaSarnDetector *det = Detector(1);
   ASSERT_NE(det, nullptr);
   EXPECT_EQ(det->GetDetTypeID(), 5);
   EXPECT_EQ(det->GetNChannels(), 4);
   EXPECT_EQ(det->GetNRows(), 2);
   EXPECT_EQ(det->GetNCols(), 2);
   // A centre is (column - (columns - 1) / 2) * width, and likewise for rows and height: column 0
   // of 2 at width 1.0 gives -0.5, column 1 gives 0.5. These values are exact in binary, so they
   // are compared without a tolerance.
   const Double_t x[4] = {-0.5, 0.5, -0.5, 0.5}, y[4] = {-0.5, -0.5, 0.5, 0.5};
   for (Int_t i = 0; i < 4; i++) {
      TKaPad *pad = det->GetPad(i);
      ASSERT_NE(pad, nullptr);
      EXPECT_EQ(pad->GetID(), i);
      EXPECT_EQ(pad->GetPlane(), 1);
      EXPECT_EQ(pad->GetXcentP(), x[i]) << "pad " << i;
      EXPECT_EQ(pad->GetYcentP(), y[i]) << "pad " << i;
      EXPECT_EQ(pad->GetWidth(), 1.0);
      EXPECT_EQ(pad->GetHeight(), 1.0);
      EXPECT_EQ(pad->GetThickness(), 0.0);
      // Placed in space with the default placement.
      ExpectNear(Centre(pad), {x[i], y[i], 0}, 1e-12, "centre");
      ExpectNear(Corner(pad, 0), {x[i] - 0.5, y[i] - 0.5, 0}, 1e-12, "corner 0");
   }
   EXPECT_EQ(det->GetCol(1), 1);
   EXPECT_EQ(det->GetRow(2), 1);
   ASSERT_NE(det->GetRawData(), nullptr);
   // Reading also allocates the raw data, and its channels start at -1, not at 0.
   EXPECT_EQ(det->GetRawData()[3], -1);
}

TEST_F(SarnGeometry, OddColumnCountHalvesExactly)
{
   // With three columns the middle one has offset (3 - 1) / 2 = 1, so width 2.0 gives (0 - 1) * 2
   // = -2, then 0 and 2. The single row lies at y = 0.
   ASSERT_TRUE(Read("1 3 1 3 2.0 1.0\n", "1 0 0\n2 1 0\n3 2 0\n"));
   TKaSarnDetector *det = Detector(1);
   EXPECT_EQ(det->GetPad(0)->GetXcentP(), -2.0);
   EXPECT_EQ(det->GetPad(1)->GetXcentP(), 0.0);
   EXPECT_EQ(det->GetPad(2)->GetXcentP(), 2.0);
   EXPECT_EQ(det->GetPad(2)->GetYcentP(), 0.0);
}

TEST_F(SarnGeometry, EachDetectorCountsItsMappingRecordsFromOne)
{
   // The mapping file holds one run of records after another, in detector order. After the four
   // records of detector 1 the channel number starts again at 1; a count running on to 5 would be
   // out of step. Detector 2 has its two columns swapped, so its x centres come out as 0.5 and
   // -0.5.
   ASSERT_TRUE(Read("1 4 2 2 1.0 1.0\n2 2 1 2 1.0 1.0\n", std::string(kTwoByTwoMap) + "1 1 0\n2 0 0\n"));
   EXPECT_EQ(fOut.err, "");
   TKaSarnDetector *second = Detector(2);
   ASSERT_NE(second, nullptr);
   EXPECT_EQ(second->GetCol(0), 1);
   EXPECT_EQ(second->GetCol(1), 0);
   EXPECT_EQ(second->GetPad(0)->GetXcentP(), 0.5);
   EXPECT_EQ(second->GetPad(1)->GetXcentP(), -0.5);
}

TEST_F(SarnGeometry, ShortMappingFileIsReportedPerMissingChannel)
{
   // Two of four records are absent, which gives the message twice, once per channel left over,
   // yet the reading still succeeds.
   EXPECT_TRUE(Read(kTwoByTwo, "1 0 0\n2 1 0\n"));
   EXPECT_EQ(fOut.err, "Not enough lines in Sarnex map description file.\n"
                       "Not enough lines in Sarnex map description file.\n");
   // Unmapped channels sit at row 0, column 0.
   EXPECT_EQ(Detector(1)->GetRow(3), 0);
   EXPECT_EQ(Detector(1)->GetPad(3)->GetXcentP(), -0.5);
}

TEST_F(SarnGeometry, ChannelOutOfStepStopsBeforeAnyPadIsPlaced)
{
   // The first record names channel 2 where channel 1 is due. The detector and its four pads
   // already exist by then, because the pad file is read before the mapping; a width of 0.0 shows
   // that the layout step was not reached.
   EXPECT_FALSE(Read(kTwoByTwo, "2 0 0\n1 1 0\n3 0 1\n4 1 1\n"));
   EXPECT_EQ(fOut.err, "Error in Sarnex pad description file.\n");
   TKaSarnDetector *det = Detector(1);
   ASSERT_NE(det, nullptr);
   EXPECT_EQ(det->GetNChannels(), 4);
   for (Int_t i = 0; i < 4; i++) EXPECT_EQ(det->GetPad(i)->GetWidth(), 0.0) << "pad " << i;
}

TEST_F(SarnGeometry, FileThatCannotBeOpenedCreatesNothing)
{
   // Both files have to open before any detector is made. Otherwise a missing mapping file would
   // leave detectors without a map in the family.
   CName pads(Write("pads.dat", kTwoByTwo)), missing(Path("missing.dat"));
   Bool_t result = kTRUE;
   Output out = Capture([&] { result = fFamily.ReadGeometry(pads.Get(), missing.Get()); });
   EXPECT_FALSE(result);
   EXPECT_EQ(out.err, "Can not open '" + Path("missing.dat") + "' for input.\n");
   EXPECT_EQ(fFamily.GetNDetectors(), 0);
   EXPECT_FALSE(std::filesystem::exists(Path("missing.dat")));

   // With the names exchanged the pad description is the one missing, and the single message shows
   // that the call ends there.
   out = Capture([&] { result = fFamily.ReadGeometry(missing.Get(), pads.Get()); });
   EXPECT_FALSE(result);
   EXPECT_EQ(out.err, "Can not open '" + Path("missing.dat") + "' for input.\n");
}

TEST_F(SarnGeometry, DefaultFileNames)
{
   Write("Sarngeom.dat", kTwoByTwo);
   Write("sarnGeometry.dat", kTwoByTwoMap);
   Bool_t result = kFALSE;
   // The default names carry no folder, so the call has to run inside fDir to find them.
   Output out = CaptureIn(fDir, [&] { result = fFamily.ReadGeometry(); });
   EXPECT_TRUE(result);
   EXPECT_EQ(out.out, "No Sarnex Pad Description File! Trying:Sarngeom.dat\n"
                      "No Sarnex mapping description File! Trying:sarnGeometry.dat\n");
   EXPECT_EQ(fFamily.GetNDetectors(), 1);
}

TEST_F(SarnGeometry, DetectorWithoutChannelsReadsNoMappingRecord)
{
   // Detector 1 has no channels and must leave the one mapping record to detector 2. If it took
   // that record, detector 2 would run short and the error text would not be empty.
   ASSERT_TRUE(Read("1 0 1 1 1.0 1.0\n2 1 1 1 1.0 1.0\n", "1 0 0\n"));
   EXPECT_EQ(fOut.err, "");
   EXPECT_EQ(Detector(1)->GetNChannels(), 0);
   EXPECT_EQ(Detector(2)->GetNChannels(), 1);
}

TEST_F(SarnGeometry, IncompleteLastRecordIsDropped)
{
   // The second record lacks its pad height. Had detector 2 been made all the same, its eight
   // channels would have found no mapping records and been reported.
   ASSERT_TRUE(Read("1 4 2 2 1.0 1.0\n2 8 2 4 1.0\n", kTwoByTwoMap));
   EXPECT_EQ(fOut.err, "");
   EXPECT_EQ(fFamily.GetNDetectors(), 1);
}

TEST_F(SarnGeometry, SecondReadingReplacesThePadsOfTheSameDetectors)
{
   ASSERT_TRUE(Read(kTwoByTwo, kTwoByTwoMap));
   TKaSarnDetector *det = Detector(1);
   // Set between the two readings, so the pads made by the second one must pick up the new z
   // position.
   det->SetZcent(4);
   // The new grid of 9 by 9 and pad size 7.0 are ignored, while the new map counts. Channel 1
   // moves to column 1, and in the kept 2-column grid of width 1.0 that is x = 0.5; the new
   // numbers would have given (1 - 4) * 7 = -21.
   ASSERT_TRUE(Read("1 4 9 9 7.0 7.0\n", "1 1 1\n2 0 1\n3 1 0\n4 0 0\n"));
   EXPECT_EQ(fFamily.GetNDetectors(), 1);
   EXPECT_EQ(Detector(1), det);
   EXPECT_EQ(det->GetNChannels(), 4);
   EXPECT_EQ(det->GetNRows(), 2);          // grid and pad size as first read
   EXPECT_EQ(det->GetPadWidth(), 1.0);
   EXPECT_EQ(det->GetPad(0)->GetXcentP(), 0.5); // map as read last
   EXPECT_EQ(det->GetPad(0)->GetZcent(), 4);
}

TEST_F(SarnGeometry, RowAndColumnDataCopyTheGridCountNotTheChannelCount)
{
   TKaSarnDetector det;
   det.SetupRowCol(8);
   // The arrays hold 8 entries, but SetRowData copies GetNRows() = 4 of them and SetColData
   // GetNCols() = 2. The entries after that keep their 0.
   det.SetNRows(4);
   det.SetNCols(2);
   std::vector<Int_t> values(8, 9);
   det.SetRowData(values.data());
   det.SetColData(values.data());
   for (Int_t i = 0; i < 8; i++) {
      EXPECT_EQ(det.GetRow(i), i < 4 ? 9 : 0) << i;
      EXPECT_EQ(det.GetCol(i), i < 2 ? 9 : 0) << i;
   }
   // Counts past the arrays copy no further than their end.
   det.SetupRowCol(2);
   det.SetNRows(1000);
   // The source is as long as the row count, so the limit under test is the size of the
   // destination, which is 2.
   std::vector<Int_t> many(1000, 3);
   EXPECT_EQ(Capture([&] { det.SetRowData(many.data()); }).err, "");
   EXPECT_EQ(det.GetRow(1), 3);
}

TEST_F(SarnGeometry, RowAndColumnDataWithoutArrays)
{
   TKaSarnDetector det;
   // A row count alone allocates nothing; SetupRowCol is what makes the arrays.
   det.SetNRows(2);
   Int_t values[2] = {1, 2};
   EXPECT_EQ(Capture([&] { det.SetRowData(values); }).err, "No place to store data\n");
   EXPECT_EQ(Capture([&] { det.SetColData(values); }).err, "No place to store data\n");
}

TEST_F(SarnGeometry, MapAccessOutOfRangeIsRefused)
{
   TKaSarnDetector det;
   det.SetupRowCol(2);
   det.SetRow(1, 5);
   struct Case {
      const char *what;
      std::function<void()> call;
      const char *message;
   };
   Int_t got = 0;
   const Case cases[] = {
      {"GetRow", [&] { got = det.GetRow(2); }, "Error in <TKaSarnDetector::GetRow>: index 2 out of bounds (size: 2)\n"},
      {"GetCol", [&] { got = det.GetCol(-1); }, "Error in <TKaSarnDetector::GetCol>: index -1 out of bounds (size: 2)\n"},
      {"SetRow", [&] { det.SetRow(2, 7); }, "Error in <TKaSarnDetector::SetRow>: index 2 out of bounds (size: 2)\n"},
      {"SetCol", [&] { det.SetCol(5, 7); }, "Error in <TKaSarnDetector::SetCol>: index 5 out of bounds (size: 2)\n"},
   };
   for (const Case &c : cases) {
      // Cleared for each case, so that a -1 left by an earlier getter cannot satisfy the check
      // below.
      got = 0;
      EXPECT_EQ(Capture(c.call).err, c.message) << c.what;
      // Names beginning with G are the getters, which return -1 for a refused index. The setters
      // have no result to check.
      if (c.what[0] == 'G') {
         EXPECT_EQ(got, -1) << c.what;
      }
   }
   // The refused writes must leave the valid entry as it was.
   EXPECT_EQ(det.GetRow(1), 5);

   TKaSarnDetector bare;
   EXPECT_EQ(Capture([&] { got = bare.GetRow(0); }).err,
             "Error in <TKaSarnDetector::GetRow>: index 0 out of bounds (size: 0)\n");
}

TEST_F(SarnGeometry, ExistingDetectorGetsNoMorePadsThanItsArraysHold)
{
   ASSERT_TRUE(Read(kTwoByTwo, kTwoByTwoMap));
   // The mapping supplies all eight records in step, so the capacity message is the only one
   // expected. Reaching the limit of the existing arrays does not make the reading fail.
   EXPECT_TRUE(Read("1 8 2 4 1.0 1.0\n", "1 0 0\n2 1 0\n3 0 1\n4 1 1\n5 0 0\n6 0 0\n7 0 0\n8 0 0\n"));
   EXPECT_EQ(fOut.err, "Sarnex detector 1 holds 4 channels: the pads beyond them are not made.\n");
   EXPECT_EQ(Detector(1)->GetNChannels(), 4);
}

TEST_F(SarnGeometry, FillGeometryWithoutMapArraysLeavesThePads)
{
   // Channels and pads are set up but SetupRowCol is not called, so there is no map to lay the
   // pads out by. FillGeometry must return quietly and leave the widths at 0.0, although the
   // detector has a pad width of 1.0.
   TKaSarnDetector det;
   det.SetupAllData(3, 0);
   det.SetNCols(3);
   det.SetPadWidth(1.0);
   for (Int_t i = 0; i < 3; i++) det.AddPad(new TKaPad, i);
   Output out = Capture([&] { det.FillGeometry(nullptr); });
   EXPECT_EQ(out.err, "");
   EXPECT_EQ(det.GetPad(2)->GetWidth(), 0.0);
}

TEST_F(SarnGeometry, MappingPassMeetsAMissingDetectorId)
{
   // The ids are 1 and 3. The mapping pass looks detectors up by consecutive id, so the gap at 2
   // is reported and passed over without failing the reading.
   EXPECT_TRUE(Read("1 1 1 1 1.0 1.0\n3 1 1 1 1.0 1.0\n", "1 0 0\n1 0 0\n"));
   EXPECT_EQ(fOut.err, "No Sarnex detector 2: its channels are not mapped.\n");
   EXPECT_EQ(fFamily.GetNDetectors(), 2);
}

TEST_F(SarnGeometry, ChannelCountsThatWouldDriveAllocationsAreRefused)
{
   struct Case {
      const char *pads;
      const char *message;
   };
   // The limit of 16384 is for the whole family, and 16385 is the first count beyond it. A refusal
   // returns false.
   const Case cases[] = {
      {"1 -4 2 2 1.0 1.0\n", "Invalid channel count -4 for Sarnex detector 1.\n"},
      {"1 16385 2 2 1.0 1.0\n",
       "Channel count 16385 for Sarnex detector 1 would take the family past 16384 channels.\n"},
   };
   for (const Case &c : cases) {
      TKaSarnFamily family;
      CName pads(Write("pads.dat", c.pads)), map(Write("map.dat", ""));
      Bool_t result = kTRUE;
      Output out = Capture([&] { result = family.ReadGeometry(pads.Get(), map.Get()); });
      EXPECT_FALSE(result) << c.pads;
      EXPECT_EQ(out.err, c.message) << c.pads;
   }
   // A count beyond the integer range cannot be read: reading ends there.
   EXPECT_TRUE(Read("1 99999999999 2 2 1.0 1.0\n", ""));
   EXPECT_EQ(fFamily.GetNDetectors(), 0);
}

} // namespace
