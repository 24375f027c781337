// The calibration of simulated runs against the simulation's truth: every
// channel's pedestal and noise, every chip's common mode, every dead and noisy
// channel, and the S/N hits of a signal run.

#include "ChannelReadout.h"
#include "RunSimulator.h"
#include "ScratchFolder.h"
#include "SetupFolder.h"

#include "TKaCalibration.h"
#include "TKaCalibrator.h"
#include "TKaDetCalib.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaPad.h"
#include "TKaSarnFamily.h"
#include "TKaSignalProcessor.h"
#include "TKaTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

using norrik::DetectorTruth;
using norrik::RunSimulation;

namespace {

class KeptTruth : public norrik::TruthSink {
public:
   void Begin(const norrik::RunTruth &r) override { run = r; }
   void Record(const norrik::RecordTruth &record) override
   {
      records.push_back(record);
      if (!keepCommonMode) records.back().commonMode.clear();
   }
   bool Finish(std::string &) override { return true; }

   bool keepCommonMode = false;
   norrik::RunTruth run;
   std::vector<norrik::RecordTruth> records;
};

// Simulates sim on the sample set-up, keeping its truth, and reads the run
// back through the library's reader, calling visit(event, record) per record.
void SimulateAndRead(RunSimulation sim, KeptTruth &truth, const std::function<void(TKaEvent &, size_t)> &visit,
                     const std::function<void(TKaEvent &)> &begin)
{
   const KaTesting::ScratchFolder folder("calib");
   sim.setupFolder = NORRIK_SAMPLE_SETUP;
   sim.outputFile = folder.File("run.raw");
   sim.truth = &truth;
   std::string error;
   ASSERT_TRUE(sim.Run(error)) << error;
   std::unique_ptr<TKaEvent> event = norrik::SetupFolder(NORRIK_SAMPLE_SETUP).Build(error);
   ASSERT_TRUE(event) << error;
   begin(*event);
   testing::internal::CaptureStdout(); // the reader's notices
   {
      TKaTestData reader(sim.outputFile.data());
      for (size_t r = 0; !reader.IsEOF(); ++r) {
         if (!reader.GetNextEvent(event.get())) break;
         visit(*event, r);
      }
   }
   testing::internal::GetCapturedStdout();
}

std::unique_ptr<TKaCalibration> CalibratedPedestalRun(RunSimulation sim, KeptTruth &truth)
{
   sim.kind = RunSimulation::kPedestalRun;
   TKaCalibrator calibrator;
   std::unique_ptr<TKaCalibration> calibration;
   SimulateAndRead(
      sim, truth, [&](TKaEvent &, size_t) { calibrator.AddRecord(); },
      [&](TKaEvent &event) {
         TString why;
         ASSERT_TRUE(calibrator.Begin(&event, why)) << why;
      });
   TString why;
   calibration.reset(calibrator.Finish(why));
   EXPECT_TRUE(calibration) << why;
   return calibration;
}

// The charge the truth puts on each channel of plane d in a record.
std::vector<double> TrueCharge(const norrik::RecordTruth &record, const DetectorTruth &d)
{
   std::vector<double> charge(d.pedestal.size(), 0);
   for (const norrik::CrossingTruth &c : record.crossings)
      if (c.family == d.family && c.detector == d.detector)
         for (int s = c.firstShare; s < c.firstShare + c.shares; ++s)
            charge[record.shares[s].channel] += record.shares[s].charge;
   return charge;
}

// Rounding to whole counts adds 1/12 to a channel's variance, which the
// calibration takes off; a spread s from N rounded values then has the
// relative error (s^2 + 1/12) / s^2 / sqrt(2N).
double SpreadError(double s2, Long64_t n) { return (1 + 1.0 / (12 * s2)) / std::sqrt(2.0 * n); }

} // namespace

// 8000 records: the smallest noise of the set-up, some 1.0 count (1.5 less
// 3.5 spreads of 10%), is then measured to (1 + 1/12) / sqrt(16000) = 0.86%,
// so the 5% asked for holds at 5.8 standard errors on every channel. The
// tolerance of each figure is 5 of its standard errors: over 2142 channels a
// deviation beyond that has a chance of 2142 * 5.7e-7 = 0.1% per run.
TEST(CalibrationTruth, EveryChannelAndChipOfThePedestalRun)
{
   const double k = 5;
   const Long64_t records = 8000;
   // A channel's status is fixed by the channel: other rates make other sets.
   const struct {
      std::uint64_t seed;
      double dead, noisy;
   } runs[] = {{11, 0.02, 0.02}, {12, 0.04, 0.01}, {13, 0.01, 0.05}};
   for (const auto &r : runs) {
      const std::uint64_t seed = r.seed;
      RunSimulation sim;
      sim.records = records;
      sim.seed = seed;
      sim.physics.deadRate = r.dead;
      sim.physics.noisyRate = r.noisy;
      KeptTruth truth;
      std::unique_ptr<TKaCalibration> calib = CalibratedPedestalRun(sim, truth);
      ASSERT_TRUE(calib);
      int channels = 0, good = 0, dead = 0, noisy = 0, beyond3 = 0;
      double worstPed = 0, worstNoise = 0, worstRaw = 0, worstNoiseRel = 0, worstCM = 0;
      for (const DetectorTruth &d : truth.run.detectors) {
         const TKaDetCalib *c = calib->FindDetCalib(d.family, d.detector);
         ASSERT_TRUE(c);
         ASSERT_EQ(c->GetNChannels(), Int_t(d.pedestal.size()));
         ASSERT_EQ(c->GetChipSize(), d.chipChannels);
         for (Int_t chip = 0; chip < c->GetNChips(); ++chip) {
            // The common mode estimate carries the mean of the chip's noise
            // too, a few per cent of its variance; 5 errors of its spread stay within 4.5%.
            const double width = d.commonModeWidth[chip];
            const double rel = c->GetCMSpread(chip) / width - 1;
            worstCM = std::max(worstCM, std::fabs(rel));
            EXPECT_LT(std::fabs(rel), std::min(0.10, k * 1.15 / std::sqrt(2.0 * records)))
               << d.family << ":" << d.detector << " chip " << chip;
         }
         for (size_t i = 0; i < d.pedestal.size(); ++i, ++channels) {
            const UChar_t status = c->GetStatus(Int_t(i));
            const std::string where = std::to_string(d.family) + ":" + std::to_string(d.detector) + ":" + std::to_string(i);
            if (d.status[i] == norrik::kDeadChannel) {
               EXPECT_EQ(status, TKaDetCalib::kDead) << where;
               ++dead;
               continue;
            }
            if (d.status[i] == norrik::kNoisyChannel) {
               EXPECT_EQ(status, TKaDetCalib::kNoisy) << where;
               ++noisy;
               continue;
            }
            EXPECT_EQ(status, 0) << where << " " << TKaDetCalib::StatusText(status);
            if (status) continue;
            ++good;
            const double noise2 = d.noise[i] * d.noise[i];
            const double cm = d.commonModeWidth[i / d.chipChannels];
            const double total2 = noise2 + cm * cm;
            // The pedestal is a mean of N values of spread sqrt(noise^2 + cm^2 + 1/12).
            const double pedError = std::sqrt((total2 + 1.0 / 12) / records);
            const double dp = std::fabs(c->GetPedestal(Int_t(i)) - d.pedestal[i]) / pedError;
            worstPed = std::max(worstPed, dp);
            beyond3 += dp > 3;
            EXPECT_LT(dp, k) << where;
            const double dn = std::fabs(c->GetNoise(Int_t(i)) / d.noise[i] - 1);
            worstNoiseRel = std::max(worstNoiseRel, dn);
            worstNoise = std::max(worstNoise, dn / SpreadError(noise2, records));
            EXPECT_LT(dn, 0.05) << where;
            EXPECT_LT(dn, k * SpreadError(noise2, records)) << where;
            const double dr = std::fabs(c->GetRawNoise(Int_t(i)) / std::sqrt(total2) - 1);
            worstRaw = std::max(worstRaw, dr / SpreadError(total2, records));
            EXPECT_LT(dr, k * SpreadError(total2, records)) << where;
         }
      }
      EXPECT_EQ(channels, 2142);
      EXPECT_GT(dead, 10);
      EXPECT_GT(noisy, 10);
      // Beyond 3 errors: 0.27% of the good channels expected, some 5.5 of them;
      // the common mode's mean over the run moves a chip's channels together,
      // so the count spreads more than Poisson's.
      EXPECT_LT(beyond3, 0.01 * good);
      std::printf("seed %llu: %d channels, %d dead and %d noisy found, none else; worst deviations of the good ones: "
                  "pedestal %.2f errors (%d of %d beyond 3 sigma/sqrt(N)), noise %.2f errors (%.2f%%), raw noise %.2f "
                  "errors, common mode %.2f%%\n",
                  (unsigned long long)seed, channels, dead, noisy, worstPed, beyond3, good, worstNoise,
                  100 * worstNoiseRel, worstRaw, 100 * worstCM);
   }
}

// A signal run on the calibration of a pedestal run of the same set-up. True
// charges are those the truth gives each channel. A channel whose true charge
// exceeds the cut by five of its noise widths falls below the cut with a
// chance of 2.9e-7: all of them are found. A channel without charge passes a
// cut of 5 widths with a chance of 2.9e-7 (0.1% is allowed).
TEST(CalibrationTruth, SignalToNoiseHitsOfASignalRun)
{
   RunSimulation pedestal;
   pedestal.records = 4000;
   pedestal.seed = 21;
   pedestal.physics.deadRate = 0.01;
   pedestal.physics.noisyRate = 0.01;
   KeptTruth pedestalTruth;
   std::unique_ptr<TKaCalibration> calib = CalibratedPedestalRun(pedestal, pedestalTruth);
   ASSERT_TRUE(calib);

   RunSimulation signal = pedestal;
   signal.kind = RunSimulation::kSignalRun;
   signal.records = 2000;
   signal.tracks = 2;
   signal.seed = 22;
   signal.run = 2;
   KeptTruth truth;
   TKaSignalProcessor processor(calib.get());
   const double cut = 5;
   Long64_t above = 0, foundAbove = 0, clear = 0, foundClear = 0, empty = 0, noiseHits = 0;
   double pooled = 0;
   Long64_t pooledN = 0;
   SimulateAndRead(
      signal, truth,
      [&](TKaEvent &, size_t r) {
         processor.Process();
         const norrik::RecordTruth &record = truth.records[r];
         const auto &detectors = truth.run.detectors;
         for (size_t p = 0; p < detectors.size(); ++p) {
            const DetectorTruth &d = detectors[p];
            const Int_t plane = processor.FindPlane(d.family, d.detector);
            const std::vector<double> charge = TrueCharge(record, d);
            std::vector<char> selected(d.pedestal.size(), 0);
            for (Int_t h = 0; h < processor.GetNHits(plane); ++h) selected[processor.GetHitChannel(plane, h)] = 1;
            TKaDetector *det = processor.GetDetector(plane);
            for (size_t i = 0; i < charge.size(); ++i) {
               if (d.status[i] != norrik::kGoodChannel) {
                  EXPECT_FALSE(selected[i]);
                  continue;
               }
               TKaPad *pad = det->GetPad(Int_t(i) + det->GetHitIDMin());
               if (!pad || !pad->IsActive()) continue;
               const double sigma = d.noise[i];
               const double value = d.pedestal[i] + charge[i];
               if (value + 6 * sigma > 255 && d.family != 5) continue; // clamped by the one-byte range
               if (charge[i] == 0) {
                  ++empty;
                  noiseHits += selected[i];
                  pooled += double(processor.GetSignal(plane, Int_t(i))) * processor.GetSignal(plane, Int_t(i)) /
                            (sigma * sigma + 1.0 / 12);
                  ++pooledN;
               } else if (charge[i] > cut * sigma) {
                  ++above;
                  foundAbove += selected[i];
                  if (charge[i] > (cut + 5) * sigma) {
                     ++clear;
                     foundClear += selected[i];
                     EXPECT_TRUE(selected[i]) << d.family << ":" << d.detector << ":" << i << " charge " << charge[i];
                  }
               }
            }
         }
      },
      [&](TKaEvent &event) {
         processor.SetSNCut(float(cut));
         TString why;
         ASSERT_TRUE(processor.Bind(&event, why)) << why;
      });
   const double noiseRate = empty ? double(noiseHits) / empty : 0;
   // The corrected signal of a channel without charge has the channel's noise
   // (and rounding) less 1/M of it, the channel being one of the M whose mean
   // is its chip's common mode: 1/30 at most (the ring pads' last chip),
   // under 1.6% elsewhere.
   const double spread2 = pooledN ? pooled / pooledN : 0;
   std::printf("S/N > %.0f: %lld of %lld charges above 5 noise widths found (%.4f), %lld of %lld above 10 (%.4f); "
               "%lld noise hits in %lld channel-records without charge (%.2g); corrected signal without charge: "
               "variance %.4f of the channels' own\n",
               cut, foundAbove, above, above ? double(foundAbove) / above : 0, foundClear, clear,
               clear ? double(foundClear) / clear : 0, noiseHits, empty, noiseRate, spread2);
   EXPECT_GT(clear, 2000 * 2 * 4);
   EXPECT_EQ(foundClear, clear);
   EXPECT_LT(noiseRate, 1e-3);
   EXPECT_LT(noiseRate, 1e-5);
   EXPECT_NEAR(spread2, 1, 0.03);
}

// The silicon pads read out as one group of 128: a charge of 2,000 counts or
// more on one pad (a Landau tail reaches it in 1 of about 120 crossings; the
// ADC saturates at 4095) moves the plain mean of the group by more than the
// 5-noise windows of all its channels. The common mode must still be the
// truth's, within its error sqrt((noise^2 + 1/12) / N) over the N channels
// without charge: 5 of them, in every record, with and without such a charge.
TEST(CalibrationTruth, LargeChargeLeavesTheCommonModeOfItsGroup)
{
   RunSimulation pedestal;
   pedestal.records = 1000;
   pedestal.seed = 31;
   KeptTruth pedestalTruth;
   std::unique_ptr<TKaCalibration> calib = CalibratedPedestalRun(pedestal, pedestalTruth);
   ASSERT_TRUE(calib);

   RunSimulation signal = pedestal;
   signal.kind = RunSimulation::kSignalRun;
   signal.records = 3000;
   signal.seed = 32;
   signal.run = 2;
   KeptTruth truth;
   truth.keepCommonMode = true;
   TKaSignalProcessor processor(calib.get());
   long large = 0;
   double worst = 0;
   SimulateAndRead(
      signal, truth,
      [&](TKaEvent &, size_t r) {
         processor.Process();
         const norrik::RecordTruth &record = truth.records[r];
         size_t chip = 0;
         for (const DetectorTruth &d : truth.run.detectors) {
            if (d.family != 5) {
               chip += d.commonModeWidth.size();
               continue;
            }
            ASSERT_EQ(d.commonModeWidth.size(), 1u);
            const std::vector<double> charge = TrueCharge(record, d);
            double variance = 0;
            int n = 0;
            for (size_t i = 0; i < charge.size(); ++i)
               if (charge[i] == 0) variance += d.noise[i] * d.noise[i] + 1.0 / 12, ++n;
            const double error = std::sqrt(variance) / n;
            const double found = processor.GetCommonMode(processor.FindPlane(d.family, d.detector), 0);
            const double pull = (found - record.commonMode[chip]) / error;
            const bool big = *std::max_element(charge.begin(), charge.end()) > 2000;
            large += big;
            worst = std::max(worst, std::fabs(pull));
            EXPECT_LT(std::fabs(pull), 5) << "record " << r << (big ? " with a large charge" : "") << ": common mode "
                                          << found << ", true " << record.commonMode[chip] << " +- " << error;
            chip += 1;
         }
      },
      [&](TKaEvent &event) {
         TString why;
         ASSERT_TRUE(processor.Bind(&event, why)) << why;
      });
   std::printf("%ld records with a silicon-pad charge above 2000 counts; largest common-mode deviation %.2f errors\n",
               large, worst);
   EXPECT_GE(large, 10);
}

// A pedestal run in which every third record has one large charge (3000
// counts) on a pad of the silicon pad detector, whose 128 channels are one
// readout group: the charge moves the mean of the group by some 23 counts,
// beyond every channel's window, so the common mode of such a record must
// come from a robust start. The figures are checked as above, with the
// charged values counting as signal.
TEST(CalibrationTruth, PedestalRunWithLargeChargesInAChip)
{
   const double k = 5;
   const Long64_t records = 6000;
   RunSimulation sim;
   sim.kind = RunSimulation::kPedestalRun;
   sim.records = records;
   sim.seed = 17;
   sim.physics.deadRate = sim.physics.noisyRate = 0.02;
   KeptTruth truth;
   TKaCalibrator calibrator;
   std::uint32_t state = 12345;
   SimulateAndRead(
      sim, truth,
      [&](TKaEvent &event, size_t r) {
         TKaDetector *pads = event.GetFamily(TKaSarnFamily::kFamID)->GetDetector(1);
         const auto &status = std::find_if(truth.run.detectors.begin(), truth.run.detectors.end(), [](const auto &d) {
                                 return d.family == TKaSarnFamily::kFamID;
                              })->status;
         state = state * 1664525u + 1013904223u;
         const Int_t channel = Int_t((state >> 8) % pads->GetNChannels());
         // Charge on working channels only.
         if (r % 3 == 1 && status[channel] == norrik::kGoodChannel) {
            Short_t &value = pads->GetRawData()[channel];
            value = Short_t(std::min(value + 3000, 4095));
         }
         calibrator.AddRecord();
      },
      [&](TKaEvent &event) {
         TString why;
         ASSERT_TRUE(calibrator.Begin(&event, why)) << why;
      });
   TString why;
   std::unique_ptr<TKaCalibration> calib(calibrator.Finish(why));
   ASSERT_TRUE(calib) << why;
   double worstNoise = 0, worstCM = 0;
   for (const DetectorTruth &d : truth.run.detectors) {
      const TKaDetCalib *c = calib->FindDetCalib(d.family, d.detector);
      ASSERT_TRUE(c);
      for (Int_t chip = 0; chip < c->GetNChips(); ++chip) {
         const double rel = c->GetCMSpread(chip) / d.commonModeWidth[chip] - 1;
         worstCM = std::max(worstCM, std::fabs(rel));
         EXPECT_LT(std::fabs(rel), std::min(0.10, k * 1.15 / std::sqrt(2.0 * records)))
            << d.family << ":" << d.detector << " chip " << chip;
      }
      for (size_t i = 0; i < d.pedestal.size(); ++i) {
         const std::string where = std::to_string(d.family) + ":" + std::to_string(d.detector) + ":" + std::to_string(i);
         const UChar_t expected = d.status[i] == norrik::kDeadChannel    ? TKaDetCalib::kDead
                                  : d.status[i] == norrik::kNoisyChannel ? TKaDetCalib::kNoisy
                                                                         : 0;
         EXPECT_EQ(c->GetStatus(Int_t(i)), expected) << where;
         if (expected) continue;
         const double noise2 = d.noise[i] * d.noise[i];
         const double used = c->GetNUsed(Int_t(i));
         const double dn = std::fabs(c->GetNoise(Int_t(i)) / d.noise[i] - 1);
         worstNoise = std::max(worstNoise, dn / SpreadError(noise2, Long64_t(used)));
         EXPECT_LT(dn, k * SpreadError(noise2, Long64_t(used))) << where;
      }
   }
   std::printf("large charges in one chip: worst noise %.2f errors, worst common mode %.2f%%\n", worstNoise,
               100 * worstCM);
}
