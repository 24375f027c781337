// The calibration pass on known-answer runs: pedestals, noise, common mode,
// bad channels, and what a calibration refuses.

#include "KnownRun.h"

#include "TKaCalibration.h"
#include "TKaCalibrator.h"
#include "TKaDetCalib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using KaTesting::KnownDetector;
using KaTesting::KnownRun;

namespace {

// Rounding to integer counts adds a uniform error of variance 1/12 to every
// raw value, which the calibration takes off again. The spread of N values
// then has the relative error (s^2 + 1/12) / s^2 / sqrt(2N) rather than
// 1/sqrt(2N).
double Rounded(double sigma2) { return 1 + 1.0 / (12 * sigma2); }

std::unique_ptr<TKaCalibration> Calibrate(KnownRun &run, Long64_t records, TKaCalibrator &calibrator,
                                          const std::function<void(KnownRun &, Long64_t)> &record)
{
   TString why;
   EXPECT_TRUE(calibrator.Begin(run.Event(), why)) << why;
   for (Long64_t r = 0; r < records; ++r) {
      record(run, r);
      calibrator.AddRecord();
   }
   std::unique_ptr<TKaCalibration> calib(calibrator.Finish(why));
   EXPECT_TRUE(calib) << why;
   return calib;
}

std::unique_ptr<TKaCalibration> Calibrate(KnownRun &run, Long64_t records)
{
   TKaCalibrator calibrator;
   return Calibrate(run, records, calibrator, [](KnownRun &r, Long64_t) { r.Record(); });
}

// Two telescope planes of 256 strips (two VA1 chips each), one dead and one
// noisy strip on each plane.
KnownRun TwoPlanes(unsigned seed)
{
   KnownRun run(seed);
   for (Int_t det = 1; det <= 2; ++det) {
      KnownDetector &d = run.AddDetector(7, det, 256, 128, 40, 2.0, 1.5);
      d.cmSpread[1] = 3.0;
      d.channels[17 * det].noise = 0.2;
      d.channels[17 * det].dead = true;
      d.channels[200 + det].noise = 8.0;
      d.channels[200 + det].noisy = true;
   }
   return run;
}

// Every figure of every channel and chip against the fixture's truth. With N
// records, a mean has the error sigma/sqrt(N) and a spread the relative error
// 1/sqrt(2N); over 512 channels a deviation beyond 4.5 errors happens with
// probability 512 * 6.8e-6 = 0.3% per run, so 4.5 errors is the tolerance.
void ExpectTruth(KnownRun &run, const TKaCalibration &calib, Long64_t records)
{
   const double k = 4.5;
   const double relative = k / std::sqrt(2.0 * records);
   for (const KnownDetector &truth : run.Dets()) {
      const TKaDetCalib *c = calib.FindDetCalib(truth.famID, truth.detID);
      ASSERT_TRUE(c);
      ASSERT_EQ(c->GetNChannels(), Int_t(truth.channels.size()));
      for (Int_t chip = 0; chip < c->GetNChips(); ++chip) {
         EXPECT_NEAR(c->GetCMSpread(chip) / truth.cmSpread[chip], 1, relative) << "chip " << chip;
         // Every record's common mode is in the chip's distribution, whose
         // spread (bins of a sixth of a spread or less) is the chip's.
         double n = 0, sum2 = 0;
         const double width = 2 * c->GetCMRange(chip) / TKaDetCalib::kCMBins;
         for (Int_t bin = 0; bin < TKaDetCalib::kCMBins; ++bin) {
            const double x = -c->GetCMRange(chip) + (bin + 0.5) * width;
            n += c->GetCMCount(chip, bin);
            sum2 += c->GetCMCount(chip, bin) * x * x;
         }
         EXPECT_EQ(n, records);
         EXPECT_NEAR(std::sqrt(sum2 / n) / truth.cmSpread[chip], 1, 0.1) << "chip " << chip;
      }
      for (Int_t i = 0; i < c->GetNChannels(); ++i) {
         const auto &ch = truth.channels[i];
         const double cm = truth.cmSpread[i / truth.chipSize];
         const UChar_t expected = ch.dead ? TKaDetCalib::kDead : ch.noisy ? TKaDetCalib::kNoisy : 0;
         EXPECT_EQ(c->GetStatus(i), expected) << "channel " << i;
         if (expected) continue;
         const double noise2 = ch.noise * ch.noise, total2 = noise2 + cm * cm;
         EXPECT_NEAR(c->GetPedestal(i), ch.pedestal, k * std::sqrt((total2 + 1.0 / 12) / records)) << "channel " << i;
         EXPECT_NEAR(c->GetNoise(i) / ch.noise, 1, relative * Rounded(noise2)) << "channel " << i;
         EXPECT_NEAR(c->GetRawNoise(i) / std::sqrt(total2), 1, relative * Rounded(total2)) << "channel " << i;
         // A Gaussian value lies beyond the 5-sigma signal cut once in 1.7 million.
         EXPECT_GE(c->GetNUsed(i), records - 2);
      }
   }
}

} // namespace

TEST(Calibrator, FiguresMatchTheKnownAnswer)
{
   for (unsigned seed : {1u, 2u}) {
      KnownRun run = TwoPlanes(seed);
      const Long64_t records = 4000;
      std::unique_ptr<TKaCalibration> calib = Calibrate(run, records);
      ASSERT_TRUE(calib);
      EXPECT_EQ(calib->GetNRecords(), records);
      ExpectTruth(run, *calib, records);
   }
}

TEST(Calibrator, SignalInThePedestalRunChangesNothing)
{
   KnownRun run = TwoPlanes(3);
   const Long64_t records = 4000;
   TKaCalibrator calibrator;
   // A particle on every record, on a random strip of each plane, some 30 noise widths high.
   std::unique_ptr<TKaCalibration> calib = Calibrate(run, records, calibrator, [](KnownRun &r, Long64_t) {
      std::uniform_int_distribution<Int_t> strip(0, 255);
      r.Record({{0, strip(r.Random()), 60.0}, {1, strip(r.Random()), 60.0}});
   });
   ASSERT_TRUE(calib);
   // Each strip loses about 1/256 of its records to the particles.
   const double k = 4.5;
   for (const KnownDetector &truth : run.Dets()) {
      const TKaDetCalib *c = calib->FindDetCalib(truth.famID, truth.detID);
      for (Int_t i = 0; i < c->GetNChannels(); ++i) {
         const auto &ch = truth.channels[i];
         if (ch.dead || ch.noisy) continue;
         const Int_t n = c->GetNUsed(i);
         EXPECT_LT(n, records);
         const double noise2 = ch.noise * ch.noise, total2 = noise2 + (i < 128 ? 1.5 * 1.5 : 3.0 * 3.0) + 1.0 / 12;
         EXPECT_NEAR(c->GetPedestal(i), ch.pedestal, k * std::sqrt(total2 / n)) << i;
         EXPECT_NEAR(c->GetNoise(i) / ch.noise, 1, k / std::sqrt(2.0 * n) * Rounded(noise2)) << i;
         EXPECT_EQ(c->GetStatus(i), 0) << i;
      }
   }
}

TEST(Calibrator, ReadoutGroupsFromTheFamilyOrSet)
{
   struct Case {
      Int_t famID;
      Int_t setChip; // -1: not set
      Int_t expected;
   };
   const Case cases[] = {{7, -1, 128}, {12, -1, 64}, {5, -1, 256}, {7, 64, 64}, {5, 32, 32}, {7, 0, 256}};
   for (const Case &c : cases) {
      KnownRun run(4);
      run.AddDetector(c.famID, 1, 256, 1, 100, 2.0, 0);
      TKaCalibrator calibrator;
      if (c.setChip >= 0) calibrator.SetChipSize(c.famID, 1, c.setChip);
      TString why;
      ASSERT_TRUE(calibrator.Begin(run.Event(), why));
      EXPECT_EQ(calibrator.GetChipSize(c.famID, 1, 256), c.expected) << c.famID << " " << c.setChip;
   }
   // Chips of 64 on a telescope plane measure the common mode of each group.
   KnownRun run(5);
   KnownDetector &d = run.AddDetector(7, 1, 256, 64, 40, 2.0, 1.0);
   d.cmSpread = {1.0, 2.0, 3.0, 4.0};
   TKaCalibrator calibrator;
   calibrator.SetChipSize(7, 0, 64);
   const Long64_t records = 4000;
   std::unique_ptr<TKaCalibration> calib = Calibrate(run, records, calibrator, [](KnownRun &r, Long64_t) { r.Record(); });
   ASSERT_TRUE(calib);
   EXPECT_EQ(calib->GetDetCalib(0)->GetNChips(), 4);
   ExpectTruth(run, *calib, records);
}

TEST(Calibrator, TooShortARunIsRefused)
{
   KnownRun run = TwoPlanes(6);
   TKaCalibrator calibrator;
   TString why;
   ASSERT_TRUE(calibrator.Begin(run.Event(), why));
   for (int r = 0; r < TKaCalibrator::kDefaultMinRecords - 1; ++r) {
      run.Record();
      calibrator.AddRecord();
   }
   EXPECT_EQ(calibrator.Finish(why), nullptr);
   EXPECT_STREQ(why.Data(), "a pedestal run of 99 records is too short to estimate the noise: 100 records at least");
   // The shortest run accepted is calibrated from its records alone.
   ASSERT_TRUE(calibrator.Begin(run.Event(), why));
   for (int r = 0; r < TKaCalibrator::kDefaultMinRecords; ++r) {
      run.Record();
      calibrator.AddRecord();
   }
   std::unique_ptr<TKaCalibration> calib(calibrator.Finish(why));
   ASSERT_TRUE(calib);
   EXPECT_EQ(calib->GetDetCalib(0)->GetNUsed(0), 100);
}

TEST(Calibrator, ChannelWithoutValuesIsBadAndSaysWhy)
{
   KnownRun run = TwoPlanes(7);
   TKaCalibrator calibrator;
   std::unique_ptr<TKaCalibration> calib = Calibrate(run, 300, calibrator, [](KnownRun &r, Long64_t n) {
      r.Record();
      r.Detector(0)->SetRaw(5, -1);                 // never written
      if (n % 10) r.Detector(0)->SetRaw(6, -1);     // written on a tenth of the records only
   });
   ASSERT_TRUE(calib);
   const TKaDetCalib *c = calib->GetDetCalib(0);
   for (Int_t i : {5, 6}) {
      EXPECT_EQ(c->GetStatus(i), TKaDetCalib::kNoData) << i;
      EXPECT_STREQ(TKaDetCalib::StatusText(c->GetStatus(i)).Data(), "no usable records");
      EXPECT_EQ(c->GetPedestal(i), 0);
      EXPECT_EQ(c->GetNoise(i), 0);
   }
   EXPECT_EQ(c->GetStatus(7), 0);
   for (Int_t i = 0; i < c->GetNChannels(); ++i)
      EXPECT_TRUE(std::isfinite(c->GetNoise(i)) && std::isfinite(c->GetRawNoise(i)) && std::isfinite(c->GetPedestal(i)));
   for (Int_t chip = 0; chip < c->GetNChips(); ++chip) EXPECT_TRUE(std::isfinite(c->GetCMSpread(chip)));
   EXPECT_TRUE(std::isfinite(c->GetMeanNoise()));
}

TEST(Calibrator, ConstantChannelsAndAChipWithoutGoodChannels)
{
   // A stuck channel reads one value always; a chip of stuck channels has no
   // common mode to measure. Nothing divides by zero.
   KnownRun run(8);
   KnownDetector &d = run.AddDetector(7, 1, 256, 128, 40, 2.0, 1.0);
   for (Int_t i = 128; i < 256; ++i) d.channels[i].noise = 0;
   d.cmSpread[1] = 0;
   d.channels[3].noise = 0;
   std::unique_ptr<TKaCalibration> calib = Calibrate(run, 300);
   ASSERT_TRUE(calib);
   const TKaDetCalib *c = calib->GetDetCalib(0);
   EXPECT_EQ(c->GetStatus(3), TKaDetCalib::kDead);
   EXPECT_STREQ(TKaDetCalib::StatusText(TKaDetCalib::kDead | TKaDetCalib::kNoisy).Data(), "dead, noisy");
   EXPECT_EQ(c->GetCMSpread(1), 0);
   for (Int_t i = 128; i < 256; ++i) EXPECT_TRUE(std::isfinite(c->GetNoise(i)));
}

TEST(Calibrator, ThresholdsAreSettable)
{
   KnownRun run = TwoPlanes(9);
   TKaCalibrator calibrator;
   EXPECT_FLOAT_EQ(calibrator.GetDeadCut(), 0.5);
   EXPECT_FLOAT_EQ(calibrator.GetNoisyCut(), 2.0);
   calibrator.SetNoisyCut(5);   // the noisy strips have 4 times the noise
   calibrator.SetDeadCut(0.05); // the dead ones a tenth
   std::unique_ptr<TKaCalibration> calib = Calibrate(run, 500, calibrator, [](KnownRun &r, Long64_t) { r.Record(); });
   ASSERT_TRUE(calib);
   EXPECT_EQ(calib->GetDetCalib(0)->GetNWith(TKaDetCalib::kNoisy), 0);
   EXPECT_EQ(calib->GetDetCalib(0)->GetNWith(TKaDetCalib::kDead), 0);
}
