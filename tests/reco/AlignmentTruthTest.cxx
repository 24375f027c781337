// Alignment of simulated runs with known misalignment: the telescope planes'
// shifts and rotations, the devices', the corrected set-up description, and
// an alignment that cannot converge.

#include "SimulatedBeam.h"

#include "TKaAligner.h"
#include "TKaCluster.h"
#include "TKaTrack.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <string>

using KaTesting::SimulatedBeam;

namespace {

struct Offset {
   int family, detector;
   double a, b, rotation; // mm, mm, mrad
};

// Planes T3 and T4 (not references) and both devices moved; the references
// (first and last plane of each projection) stay.
const Offset kOffsets[] = {
   {7, 3, 0.150, 0.0, 6.0}, {7, 4, -0.200, 0.0, -9.5}, {5, 1, 0.180, -0.120, 4.0}, {12, 1, -0.100, 0.150, -7.0}};

std::string MisalignmentFile(const KaTesting::ScratchFolder &folder)
{
   const std::string path = folder.File("misalignment.txt");
   std::ofstream out(path);
   for (const Offset &o : kOffsets) out << o.family << " " << o.detector << " " << o.a << " " << o.b << " " << o.rotation << "\n";
   return path;
}

} // namespace

// 20000 records, beam spot 10 mm: some 12000 tracks through all six planes,
// spread by some 7 mm along the strips. A strip plane between two others sees
// residuals of sqrt(sigma^2 + prediction^2), some 30 um here; its shift is
// then known to 30/sqrt(12000) = 0.3 um and its rotation to
// 30 um / (7 mm sqrt(12000)) = 0.04 mrad: the 2 um and 0.2 mrad asked for are
// 7 and 5 standard errors. The devices' 3 mm pads (2 mm rings) measure to
// 0.87 mm / sqrt(N), some 8 um on their shifts; they are held to 75 um,
// their pads' centres not being the mean of a Gaussian beam's tracks in them.
TEST(AlignmentTruth, RecoversShiftsAndRotationsOfTheSixPlaneSetup)
{
   const KaTesting::ScratchFolder folder("align");
   norrik::RunSimulation sim;
   sim.seed = 51;
   const std::string setup = std::string(NORRIK_SAMPLE_SETUP) + "/six-plane";
   SimulatedBeam beam(setup, sim);
   sim.records = 20000;
   sim.seed = 52;
   sim.physics.cloud = norrik::PlaneSetting(0.03);
   sim.physics.spot = 10;
   sim.physics.spotGiven = true;
   sim.physics.misalignmentFile = MisalignmentFile(folder);
   beam.Signal(sim);
   // Misaligned planes are found only within a wide window, and their tracks
   // kept whatever their chi-square: a cut would keep the tracks where the
   // misalignment shows least, and bias the rotations found.
   beam.tracks.SetWindow(1.0);
   beam.tracks.SetMaxChi2Ndf(1e9);
   TKaAligner aligner;
   ASSERT_TRUE(aligner.Bind(&beam.tracks, &beam.clusters));
   beam.Reconstruct([&](const norrik::RecordTruth &) { aligner.AddTracks(); });
   TString why;
   ASSERT_TRUE(aligner.Align(why)) << why;
   std::printf("aligned on %lld tracks in %d iterations\n", (long long)aligner.GetNTracks(), aligner.GetNIterations());
   for (const Offset &o : kOffsets) {
      const Int_t k = beam.clusters.FindPlane(o.family, o.detector);
      ASSERT_GE(k, 0);
      EXPECT_FALSE(aligner.IsReference(k));
      const double du = aligner.GetShiftU(k) - o.a, dv = aligner.GetShiftV(k) - o.b;
      const double dr = aligner.GetRotation(k) - o.rotation;
      std::printf("plane %d:%d: shift u %.4f (true %.4f) v %.4f (true %.4f) mm, rotation %.3f (true %.3f) mrad\n",
                  o.family, o.detector, aligner.GetShiftU(k), o.a, aligner.GetShiftV(k), o.b, aligner.GetRotation(k),
                  o.rotation);
      if (o.family == 7) {
         // Along the strips nothing is measured.
         EXPECT_LT(std::fabs(du), 0.002);
         EXPECT_LT(std::fabs(dr), 0.2);
      } else {
         EXPECT_LT(std::fabs(du), 0.075);
         EXPECT_LT(std::fabs(dv), 0.075);
         // Rotation: 0.87 mm / (7 mm sqrt(12000)) = 1.1 mrad; 5 of these.
         EXPECT_LT(std::fabs(dr), 5.5);
      }
   }
   for (Int_t k = 0; k < beam.clusters.GetNPlanes(); ++k)
      if (aligner.IsReference(k)) {
         EXPECT_NEAR(aligner.GetShiftU(k), 0, 1e-12);
         EXPECT_NEAR(aligner.GetRotation(k), 0, 1e-9);
      }
   const std::string corrected = folder.File("AllGeometry.dat");
   ASSERT_TRUE(aligner.WriteGeometry((setup + "/AllGeometry.dat").c_str(), corrected.c_str(), why)) << why;
   std::ifstream in(corrected);
   int lines = 0;
   for (std::string line; std::getline(in, line);) ++lines;
   EXPECT_EQ(lines, 8);
}

TEST(AlignmentTruth, TooFewIterationsSayItAndWriteNothing)
{
   norrik::RunSimulation sim;
   sim.seed = 53;
   const std::string setup = std::string(NORRIK_SAMPLE_SETUP) + "/six-plane";
   SimulatedBeam beam(setup, sim, 300);
   sim.records = 500;
   sim.physics.shiftWidth = 0.1;
   sim.physics.rotationWidth = 5;
   beam.Signal(sim);
   beam.tracks.SetWindow(1.0);
   TKaAligner aligner;
   ASSERT_TRUE(aligner.Bind(&beam.tracks, &beam.clusters));
   aligner.SetMaxIterations(1);
   beam.Reconstruct([&](const norrik::RecordTruth &) { aligner.AddTracks(); });
   TString why;
   EXPECT_FALSE(aligner.Align(why));
   EXPECT_TRUE(why.BeginsWith("the telescope did not converge in 1 iterations")) << why;
   TKaAligner empty;
   EXPECT_FALSE(empty.Align(why));
   EXPECT_EQ(why, "0 tracks, too few to align on");
}
