/*
 * Runs the simulation into a scratch file with the caller's run.truth as its sink, then reads the
 * file into an event built from the same set-up and copies every detector's raw values out, one
 * RecordValues per record.
 */
#include "SimulatedRun.h"

#include "ScratchFolder.h"
#include "SetupFolder.h"

#include "TKaDetFamily.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaTestData.h"

#include <gtest/gtest.h>

#include <memory>

namespace simtest {

void Simulate(norrik::RunSimulation sim, SimulatedRun &run)
{
   const KaTesting::ScratchFolder folder("sim");
   sim.setupFolder = NORRIK_SAMPLE_SETUP;
   sim.outputFile = folder.File("run.raw");
   sim.truth = &run.truth;
   std::string error;
   const bool done = sim.Run(error);
   EXPECT_TRUE(done) << error;
   if (done) {
      std::unique_ptr<TKaEvent> event = norrik::SetupFolder(NORRIK_SAMPLE_SETUP).Build(error);
      ASSERT_TRUE(event) << error;
      TKaTestData reader(sim.outputFile.data());
      while (!reader.IsEOF()) {
         if (!reader.GetNextEvent(event.get()))
            break;
         RecordValues record;
         for (const norrik::DetectorTruth &d : run.truth.run.detectors) {
            TKaDetector *det = event->GetFamily(d.family)->GetDetector(d.detector);
            const Short_t *raw = det->GetRawData();
            // The pedestal list has one entry per channel and so gives the length; the values are
            // copied because the next record is read into the same event.
            record.emplace_back(raw, raw + d.pedestal.size());
         }
         run.values.push_back(std::move(record));
      }
   }
}

} // namespace simtest
