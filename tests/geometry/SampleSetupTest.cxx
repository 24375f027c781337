// The shipped sample set-up in data/, built in the order of a typical analysis.

#include "GeometryTesting.h"

#include "TKaEvent.h"
#include "TKaRK53Fam.h"
#include "TKaSarnDetector.h"
#include "TKaSarnFamily.h"
#include "TKaSetup.h"
#include "TKaTeleDetector.h"
#include "TKaTeleFamily.h"

#include <memory>

using namespace KaGeometryTesting;

namespace {

// NORRIK_SOURCE_DIR must be defined by the build as a string, so the tests find the data from any
// working directory.
std::string DataFile(const char *name) { return std::string(NORRIK_SOURCE_DIR) + "/data/" + name; }

// Builds the full set-up anew for each test. The tests then look at the result through fEvent, at
// the success of the readers through fRead and at all messages through fOut.
class SampleSetup : public testing::Test {
protected:
   void SetUp() override
   {
      // The whole build runs inside one capture, so a message from any step ends up in fOut.
      fOut = Capture([&] {
         CName sarnPads(DataFile("Sarngeom.dat")), sarnMap(DataFile("sarnGeometry.dat"));
         CName telePads(DataFile("Telegeom.dat"));
         CName ringPads(DataFile("RK53geom.dat")), radii(DataFile("RK53.txt"));
         CName all(DataFile("AllGeometry.dat"));
         TKaSarnFamily *sarn = new TKaSarnFamily;
         TKaTeleFamily *tele = new TKaTeleFamily;
         TKaRK53Family *rk53 = new TKaRK53Family;
         // The chain stops at the first reader that fails, which leaves the families after it
         // unread and fRead false.
         fRead = sarn->ReadGeometry(sarnPads.Get(), sarnMap.Get()) && tele->ReadGeometry(telePads.Get()) &&
                 rk53->ReadGeometry(ringPads.Get(), radii.Get());
         // The event takes over the families, so they come from new and are not deleted here.
         fEvent.AddFamily(sarn);
         fEvent.AddFamily(tele);
         fEvent.AddFamily(rk53);
         // Comes after the readers, because reading the ring family drops detectors made by the
         // set-up driver, and before CalcXYZ, which works from the centres and angles the
         // detectors have at that moment.
         TKaSetup().SetupGeometry(&fEvent, all.Get());
         // Setting a detector's placement does not move its pads, so the Sarn and Tele pads are
         // computed here, once their detectors are placed.
         sarn->ResetDetectorIterator();
         while (TKaDetector *d = sarn->GetNextDetector()) static_cast<TKaSarnDetector *>(d)->CalcXYZ(sarn);
         tele->ResetDetectorIterator();
         while (TKaDetector *d = tele->GetNextDetector()) static_cast<TKaTeleDetector *>(d)->CalcXYZ();
      });
   }

   // Calls check on every pad of the event.
   template <class Check>
   void ForEachPad(Check check)
   {
      // Family, detector and pad walks keep their position in the object being walked. Each level
      // is reset before its loop, and check must not start a walk of its own over the same
      // objects.
      fEvent.ResetFamilyIterator();
      while (TKaDetFamily *family = fEvent.GetNextFamily()) {
         family->ResetDetectorIterator();
         while (TKaDetector *det = family->GetNextDetector()) {
            det->ResetPadIterator();
            while (TKaPad *pad = det->GetNextPad()) check(family, det, pad);
         }
      }
   }

   TKaEvent fEvent;
   Bool_t fRead = kFALSE;
   Output fOut;
};

TEST_F(SampleSetup, BuildsWithoutAnyErrorMessage)
{
   EXPECT_TRUE(fRead);
   EXPECT_EQ(fOut.err, "");
   // Searched for as a part of the output, since the steps before and after may print as well. The
   // three families are those added above.
   EXPECT_NE(fOut.out.find("Done Setting UP\nFamilies Created:3\nDetectors Created:5\n"), std::string::npos);
}

TEST_F(SampleSetup, ChannelCountsOfATestBeamLine)
{
   ASSERT_EQ(fEvent.GetNFamilyMembers(5), 1);
   TKaSarnDetector *si = dynamic_cast<TKaSarnDetector *>(fEvent.GetFamily(5)->GetDetector(1));
   ASSERT_NE(si, nullptr);
   // Every row and column position has its channel, without holes in the grid.
   EXPECT_EQ(si->GetNChannels(), si->GetNRows() * si->GetNCols());

   TKaDetFamily *tele = fEvent.GetFamily(7);
   ASSERT_GE(tele->GetNDetectors(), 4);
   Int_t strips = 0;
   // Looks detectors up by ID from 1 to their number, so a gap in the IDs gives a null here and
   // fails.
   for (Int_t id = 1; id <= tele->GetNDetectors(); id++) {
      ASSERT_NE(tele->GetDetector(id), nullptr) << "telescope IDs run from 1 without a gap";
      ASSERT_NE(tele->GetDetector(id)->GetRawData(), nullptr);
      strips += tele->GetDetector(id)->GetNChannels();
   }
   // The strips of all telescope detectors together must fill whole groups of kChanVA1 channels,
   // although a single detector need not.
   EXPECT_EQ(strips % TKaTeleFamily::kChanVA1, 0);

   TKaDetector *ring = fEvent.GetFamily(12)->GetDetector(1);
   ASSERT_NE(ring, nullptr);
   // 1024 is the size of one ring detector's pad table.
   EXPECT_LE(ring->GetNChannels(), 1024);
   EXPECT_GT(ring->GetNChannels(), 0);
}

TEST_F(SampleSetup, EveryPadLiesInsideTheDisplayRange)
{
   Int_t pads = 0;
   // A failed ASSERT leaves just this lambda, so the walk goes on and reports other pads outside
   // the range of 50 in x and y and 10 in z.
   ForEachPad([&](TKaDetFamily *, TKaDetector *det, TKaPad *pad) {
      pads++;
      for (Int_t k = 0; k < 4; k++) {
         const Point c = Corner(pad, k);
         ASSERT_TRUE(std::abs(c.x) <= 50 && std::abs(c.y) <= 50 && std::abs(c.z) <= 10)
            << "detector " << det->GetDetID() << " pad " << pad->GetID() << " corner " << k;
      }
   });
   // Without this, a set-up with no pads at all would pass.
   EXPECT_GT(pads, 0);
}

TEST_F(SampleSetup, PlanesAreSpreadAlongTheBeam)
{
   TKaDetFamily *tele = fEvent.GetFamily(7);
   // Starts at 2 to compare each plane with the one before it. The order is strict, so two planes
   // at the same z fail.
   for (Int_t id = 2; id <= tele->GetNDetectors(); id++)
      EXPECT_LT(tele->GetDetector(id - 1)->GetZcent(), tele->GetDetector(id)->GetZcent());
   // The strips follow the placement of the all-geometry file.
   TKaDetector *first = tele->GetDetector(1);
   // Pad and detector agree in z when the plane is not tilted and CalcXYZ ran after the detector
   // was placed. Pads computed earlier would still have the old z.
   EXPECT_NEAR(first->GetPad(0)->GetZcent(), first->GetZcent(), 1e-12);
   TKaDetector *si = fEvent.GetFamily(5)->GetDetector(1);
   EXPECT_NEAR(si->GetPad(0)->GetZcent(), si->GetZcent(), 1e-12);
}

} // namespace
