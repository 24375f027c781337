// The calibration pass and the signal processing give the same figures and
// hits with every variant of the vector kernels the machine runs, on chips
// whose sizes are no multiple of the vector widths, chips narrower than a
// vector, and records with channels that hold nothing (-1), which take the
// full path.

#include "RunSimulator.h"
#include "ScratchFolder.h"
#include "SetupFolder.h"

#include "KaFastPaths.h"
#include "TKaCalibration.h"
#include "TKaCalibrator.h"
#include "TKaDetCalib.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaSignalProcessor.h"
#include "TKaTeleFamily.h"
#include "TKaTestData.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Simulate(const KaTesting::ScratchFolder &folder, norrik::RunSimulation::Kind kind, long long records,
                     int seed)
{
   norrik::RunSimulation sim;
   sim.setupFolder = NORRIK_SAMPLE_SETUP;
   sim.outputFile = folder.File("run" + std::to_string(seed) + ".raw");
   sim.kind = kind;
   sim.records = records;
   sim.seed = std::uint64_t(seed);
   sim.run = seed;
   sim.tracks = 2;
   sim.physics.deadRate = sim.physics.noisyRate = 0.02;
   std::string error;
   EXPECT_TRUE(sim.Run(error)) << error;
   return sim.outputFile;
}

// Reads path into event; every 7th record loses a few channels (-1).
void Read(const std::string &path, TKaEvent &event, const std::function<void()> &visit)
{
   std::string name = path;
   testing::internal::CaptureStdout(); // the reader's notices
   {
      TKaTestData reader(name.data());
      for (long r = 0; !reader.IsEOF() && reader.GetNextEvent(&event); ++r) {
         TKaDetector *det = event.GetFamily(TKaTeleFamily::kFamID)->GetDetector(1);
         if (r % 7 == 3)
            for (Int_t i = 5; i < det->GetNChannels(); i += 97) det->GetRawData()[i] = -1;
         visit();
      }
   }
   testing::internal::GetCapturedStdout();
}

// Every figure of the calibration, then per signal record the common mode
// of every chip and the hits; the telescope planes' chips of chipSize.
std::vector<double> Outputs(const std::string &pedestal, const std::string &signal, Int_t chipSize)
{
   std::string error;
   std::unique_ptr<TKaEvent> event = norrik::SetupFolder(NORRIK_SAMPLE_SETUP).Build(error);
   EXPECT_TRUE(event) << error;
   std::vector<double> out;
   if (!event) return out;
   TKaCalibrator calibrator;
   calibrator.SetChipSize(TKaTeleFamily::kFamID, 0, chipSize);
   calibrator.SetFirstRecords(150);
   TString why;
   EXPECT_TRUE(calibrator.Begin(event.get(), why)) << why;
   Read(pedestal, *event, [&] { calibrator.AddRecord(); });
   std::unique_ptr<TKaCalibration> calib(calibrator.Finish(why));
   EXPECT_TRUE(calib) << why;
   if (!calib) return out;
   for (Int_t d = 0; d < calib->GetNDetCalibs(); ++d) {
      const TKaDetCalib *c = calib->GetDetCalib(d);
      for (Int_t i = 0; i < c->GetNChannels(); ++i)
         for (double v : {double(c->GetPedestal(i)), double(c->GetRawNoise(i)), double(c->GetNoise(i)),
                          double(c->GetNUsed(i)), double(c->GetStatus(i))})
            out.push_back(v);
      for (Int_t chip = 0; chip < c->GetNChips(); ++chip) {
         out.push_back(c->GetCMSpread(chip));
         for (Int_t b = 0; b < TKaDetCalib::kCMBins; ++b) out.push_back(c->GetCMCount(chip, b));
      }
   }
   TKaSignalProcessor processor(calib.get());
   EXPECT_TRUE(processor.Bind(event.get(), why)) << why;
   Read(signal, *event, [&] {
      processor.Process();
      for (Int_t p = 0; p < processor.GetNPlanes(); ++p) {
         for (Int_t chip = 0; chip < processor.GetDetCalib(p)->GetNChips(); ++chip)
            out.push_back(processor.GetCommonMode(p, chip));
         out.push_back(-1 - processor.GetNHits(p));
         for (Int_t h = 0; h < processor.GetNHits(p); ++h) out.push_back(processor.GetHitChannel(p, h));
      }
   });
   return out;
}

} // namespace

TEST(CalibrationKernels, EveryVariantGivesTheSameFiguresAndHits)
{
   const KaTesting::ScratchFolder folder("calib-variants");
   const std::string pedestal = Simulate(folder, norrik::RunSimulation::kPedestalRun, 600, 31);
   const std::string signal = Simulate(folder, norrik::RunSimulation::kSignalRun, 200, 32);
   const KaFastPaths::Variant used = KaFastPaths::Current().fVariant;
   // Telescope planes of 256 channels: chips of 100 and a last of 56; of 40
   // (a vector of 32 and a part) and a last of 16; of 12, narrower than any
   // vector, and a last of 4.
   for (Int_t chipSize : {100, 40, 12}) {
      std::vector<double> first;
      for (KaFastPaths::Variant variant : KaFastPaths::Runnable()) {
         ASSERT_TRUE(KaFastPaths::Use(variant));
         const std::vector<double> out = Outputs(pedestal, signal, chipSize);
         ASSERT_FALSE(out.empty());
         if (first.empty()) {
            first = out;
            continue;
         }
         ASSERT_EQ(out.size(), first.size()) << KaFastPaths::Name(variant) << ", chips of " << chipSize;
         for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], first[i]) << KaFastPaths::Name(variant) << ", chips of " << chipSize << ", at " << i;
      }
   }
   KaFastPaths::Use(used);
}
