// Where the simulated particles cross the planes, against the description files.
#include "SimulatedRun.h"

#include "SetupFolder.h"

#include "TKaDetFamily.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaPad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

using norrik::RunSimulation;
using simtest::SimulatedRun;

namespace {

// The settings under which today's simulator put each particle's whole charge
// on the pad its straight line crosses.
RunSimulation StraightAndSharp()
{
   RunSimulation sim;
   sim.records = 300;
   sim.tracks = 3;
   sim.seed = 4;
   sim.physics.thickness = norrik::PlaneSetting(0);
   sim.physics.cloud = norrik::PlaneSetting(0);
   sim.physics.crossTalk = norrik::PlaneSetting(0);
   return sim;
}

// The pad of det at space point (x, y) on its plane, from the pads' corners
// as the library places them: rectangles of the sample set-up lie along the
// axes, ring pads are sectors about the detector's centre.
int PadAt(TKaDetector &det, double x, double y)
{
   for (int i = 0; i < det.GetNChannels(); ++i) {
      TKaPad *pad = det.GetPad(i);
      if (!pad || !pad->IsActive())
         continue;
      const double cx[4] = {pad->GetCornersX0(), pad->GetCornersX1(), pad->GetCornersX2(), pad->GetCornersX3()};
      const double cy[4] = {pad->GetCornersY0(), pad->GetCornersY1(), pad->GetCornersY2(), pad->GetCornersY3()};
      if (det.GetDetTypeID() == 12) {
         const double r = std::hypot(x, y), phi = std::atan2(y, x);
         if (r >= std::hypot(cx[3], cy[3]) && r <= std::hypot(cx[0], cy[0]) && phi >= std::atan2(cy[0], cx[0]) &&
             phi <= std::atan2(cy[1], cx[1]))
            return i;
      } else if (x >= *std::min_element(cx, cx + 4) && x <= *std::max_element(cx, cx + 4) &&
                 y >= *std::min_element(cy, cy + 4) && y <= *std::max_element(cy, cy + 4)) {
         return i;
      }
   }
   return -1;
}

} // namespace

TEST(Geometry, StraightTracksWithoutSharingLeaveAllTheirChargeOnThePadTheyCross)
{
   SimulatedRun run;
   simtest::Simulate(StraightAndSharp(), run);
   std::string error;
   std::unique_ptr<TKaEvent> event = norrik::SetupFolder(NORRIK_SAMPLE_SETUP).Build(error);
   ASSERT_TRUE(event) << error;
   int onPads = 0;
   for (const norrik::RecordTruth &record : run.truth.records) {
      ASSERT_EQ(record.tracks.size(), 3u);
      for (const norrik::CrossingTruth &c : record.crossings) {
         const norrik::TrackTruth &t = record.tracks[c.track];
         TKaDetector *det = event->GetFamily(c.family)->GetDetector(c.detector);
         const double z = det->GetZcent(), x = t.x0 + t.tx * (z - t.z0), y = t.y0 + t.ty * (z - t.z0);
         EXPECT_NEAR(c.x, x, 1e-9);
         EXPECT_NEAR(c.y, y, 1e-9);
         EXPECT_NEAR(c.z, z, 1e-9);
         const int pad = PadAt(*det, x, y);
         ASSERT_EQ(c.pad, pad) << c.family << " " << c.detector << " " << x << " " << y;
         if (pad < 0) {
            EXPECT_EQ(c.shares, 0);
            continue;
         }
         ++onPads;
         ASSERT_EQ(c.shares, 1);
         EXPECT_EQ(record.shares[c.firstShare].channel, pad);
         EXPECT_DOUBLE_EQ(record.shares[c.firstShare].charge, c.charge);
      }
   }
   EXPECT_GT(onPads, 300 * 3 * 4);
}

TEST(Geometry, MisalignedPlaneIsCrossedInItsTruePlace)
{
   char path[] = "/tmp/norrik-misalign-XXXXXX";
   const int fd = mkstemp(path);
   ASSERT_GE(fd, 0);
   {
      std::ofstream out(path);
      out << "# family detector shift_a shift_b rotation\n"
             "tele 1 0.25 -0.5 20\n"
             "5 1 1.0 0 0 # the silicon pads a third of a pad along x\n";
   }
   RunSimulation sim = StraightAndSharp();
   sim.physics.misalignmentFile = path;
   SimulatedRun run;
   simtest::Simulate(sim, run);
   std::remove(path);
   const auto &detectors = run.truth.run.detectors;
   ASSERT_EQ(detectors[1].family, 7);
   EXPECT_DOUBLE_EQ(detectors[1].offset.shiftA, 0.25);
   EXPECT_DOUBLE_EQ(detectors[1].offset.rotation, 20);
   EXPECT_DOUBLE_EQ(detectors[0].offset.shiftA, 1.0);
   EXPECT_DOUBLE_EQ(detectors[2].offset.shiftA, 0);
   const double c = std::cos(0.02), s = std::sin(0.02);
   int crossed = 0;
   for (size_t r = 0; r < run.truth.records.size(); ++r)
      for (const norrik::CrossingTruth &x : run.truth.records[r].crossings) {
         if (x.family != 7 || x.detector != 1)
            continue;
         // The plane's axes turned by 20 mrad about z, its centre moved by (0.25, -0.5).
         EXPECT_NEAR(x.u, (x.x - 0.25) * c + (x.y + 0.5) * s, 1e-9);
         EXPECT_NEAR(x.v, -(x.x - 0.25) * s + (x.y + 0.5) * c, 1e-9);
         if (x.pad < 0)
            continue;
         // Strip i is centred at (i - 128.5) pitches on the plane.
         EXPECT_LE(std::fabs(x.u - (x.pad - 128.5) * 0.1), 0.05 + 1e-12);
         ++crossed;
      }
   EXPECT_GT(crossed, 500);
}
