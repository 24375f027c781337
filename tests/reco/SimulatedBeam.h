/*
 * Takes simulated runs through calibration and reconstruction. The constructor writes a pedestal
 * run, reads it back into the calibrator and binds processor, clusters and tracks in a chain, each
 * to the one before. Signal then writes a second raw file and fills truth, and Reconstruct reads
 * that file and runs the three stages on each record before it calls visit. Both readings fill the
 * one event that the calibrator and the processor were bound to. Signal must come before
 * Reconstruct, which can be repeated on the same file, as when one pass sets resolutions and the
 * next uses them.
 */
#ifndef NORRIK_TESTS_SIMULATEDBEAM
#define NORRIK_TESTS_SIMULATEDBEAM

// A set-up calibrated on a simulated pedestal run, and a simulated signal run
// on it with its truth kept in memory, reconstructed record by record.

#include "RunSimulator.h"
#include "ScratchFolder.h"
#include "SetupFolder.h"

#include "TKaCalibration.h"
#include "TKaCalibrator.h"
#include "TKaClusterFinder.h"
#include "TKaEvent.h"
#include "TKaSignalProcessor.h"
#include "TKaTestData.h"
#include "TKaTrackFinder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KaTesting {

class KeptTruth : public norrik::TruthSink {
public:
   void Begin(const norrik::RunTruth &r) override { run = r; }
   void Record(const norrik::RecordTruth &record) override
   {
      records.push_back(record);
      // records[r] stays paired with the r-th record received, but its commonMode is always empty,
      // so a test of the common mode cannot use this sink.
      records.back().commonMode.clear();
   }
   bool Finish(std::string &) override { return true; }

   norrik::RunTruth run;
   std::vector<norrik::RecordTruth> records;
};

class SimulatedBeam {
public:
   // A beam on the set-up of the folder; sim's settings hold for both runs.
   SimulatedBeam(const std::string &setup, norrik::RunSimulation sim, long long pedestalRecords = 1000)
      : fFolder("reco"), fSetup(setup)
   {
      sim.setupFolder = setup;
      sim.kind = norrik::RunSimulation::kPedestalRun;
      sim.records = pedestalRecords;
      sim.outputFile = fFolder.File("pedestal.raw");
      KeptTruth pedestalTruth;
      sim.truth = &pedestalTruth;
      std::string error;
      EXPECT_TRUE(sim.Run(error)) << error;
      fEvent = norrik::SetupFolder(setup).Build(error);
      EXPECT_TRUE(fEvent) << error;
      // ASSERT_ macros do not compile in a constructor, hence EXPECT_ and a plain return;
      // fCalibration then stays null, which Reconstruct checks.
      if (!fEvent) return;
      TKaCalibrator calibrator;
      TString why;
      EXPECT_TRUE(calibrator.Begin(fEvent.get(), why)) << why;
      Read(sim.outputFile, [&](size_t) { calibrator.AddRecord(); });
      fCalibration.reset(calibrator.Finish(why));
      EXPECT_TRUE(fCalibration) << why;
      if (!fCalibration) return;
      processor.SetCalibration(fCalibration.get());
      EXPECT_TRUE(processor.Bind(fEvent.get(), why)) << why;
      EXPECT_TRUE(clusters.Bind(&processor));
      EXPECT_TRUE(tracks.Bind(&clusters));
   }

   // Simulates the signal run of `records` records.
   void Signal(norrik::RunSimulation sim)
   {
      sim.setupFolder = fSetup;
      sim.kind = norrik::RunSimulation::kSignalRun;
      sim.outputFile = fFolder.File("signal.raw");
      sim.truth = &truth;
      // Empties what an earlier Signal left, since Record only appends; the address given to sim
      // stays valid.
      truth = KeptTruth();
      std::string error;
      ASSERT_TRUE(sim.Run(error)) << error;
      fSignalFile = sim.outputFile;
   }

   // Reconstructs the signal run, calling visit with the truth of each record.
   void Reconstruct(const std::function<void(const norrik::RecordTruth &)> &visit)
   {
      ASSERT_TRUE(fCalibration && !fSignalFile.empty());
      Read(fSignalFile, [&](size_t r) {
         processor.Process();
         clusters.Find();
         tracks.Find();
         if (r < truth.records.size()) visit(truth.records[r]);
      });
   }

   TKaEvent *Event() { return fEvent.get(); }
   TKaCalibration *Calibration() { return fCalibration.get(); }

   KeptTruth truth;
   TKaSignalProcessor processor;
   TKaClusterFinder clusters;
   TKaTrackFinder tracks;

private:
   void Read(const std::string &file, const std::function<void(size_t)> &each)
   {
      // Whatever each prints is swallowed too, and it must not start a capture or a Read of its
      // own: gtest allows one stdout capture at a time.
      testing::internal::CaptureStdout(); // the reader's notices
      {
         TKaTestData reader(const_cast<char *>(file.c_str()));
         for (size_t r = 0; !reader.IsEOF(); ++r) {
            if (!reader.GetNextEvent(fEvent.get())) break;
            each(r);
         }
      }
      testing::internal::GetCapturedStdout();
   }

   ScratchFolder fFolder;
   std::string fSetup, fSignalFile;
   std::unique_ptr<TKaEvent> fEvent;
   std::unique_ptr<TKaCalibration> fCalibration;
};

} // namespace KaTesting

#endif
