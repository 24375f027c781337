// Signal records with a calibration: common mode per chip, S/N per channel and
// the S/N-selected hits, against the known answer.

#include "KnownRun.h"

#include "TKaCalibration.h"
#include "TKaCalibrator.h"
#include "TKaDetCalib.h"
#include "TKaPad.h"
#include "TKaSignalProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

using KaTesting::KnownDetector;
using KaTesting::KnownRun;

namespace {

KnownRun TwoPlanes(unsigned seed)
{
   KnownRun run(seed);
   for (Int_t det = 1; det <= 2; ++det) {
      KnownDetector &d = run.AddDetector(7, det, 256, 128, 40, 2.0, 1.5);
      d.cmSpread[1] = 3.0;
      d.channels[17 * det].noise = 0.2;
      d.channels[200 + det].noise = 8.0;
   }
   return run;
}

std::unique_ptr<TKaCalibration> PedestalRun(KnownRun &run, Long64_t records)
{
   TKaCalibrator calibrator;
   TString why;
   EXPECT_TRUE(calibrator.Begin(run.Event(), why));
   for (Long64_t r = 0; r < records; ++r) {
      run.Record();
      calibrator.AddRecord();
   }
   return std::unique_ptr<TKaCalibration>(calibrator.Finish(why));
}

struct HitCount {
   Long64_t crossings = 0, found = 0, noiseHits = 0, channelRecords = 0;
   double NoiseRate() const { return channelRecords ? double(noiseHits) / channelRecords : 0; }
};

// A signal run of one crossing per plane and record on a random good strip,
// its charge between 12 and 30 noise widths: every one is well above a cut
// of 5, while a noise value passes the cut with probability 2.9e-7.
HitCount SignalRun(KnownRun &run, TKaSignalProcessor &processor, Long64_t records, double drift = 0)
{
   HitCount count;
   std::uniform_int_distribution<Int_t> strip(0, 255);
   std::uniform_real_distribution<double> widths(12, 30);
   for (Long64_t r = 0; r < records; ++r) {
      std::vector<KnownRun::Charge> charges;
      for (size_t d = 0; d < 2; ++d) {
         Int_t s;
         do
            s = strip(run.Random());
         while (!processor.GetDetCalib(Int_t(d))->IsGood(s));
         charges.push_back({d, s, widths(run.Random()) * 2.0});
      }
      // Odd strips drift up, even ones down: a drift common to a chip would
      // be common mode.
      for (auto &det : run.Dets())
         for (size_t i = 0; i < det.channels.size(); ++i) det.channels[i].pedestal += i % 2 ? drift : -drift;
      run.Record(charges);
      processor.Process();
      for (const KnownRun::Charge &c : charges) {
         ++count.crossings;
         bool found = false;
         for (Int_t h = 0; h < processor.GetNHits(Int_t(c.det)); ++h)
            if (processor.GetHitChannel(Int_t(c.det), h) == c.channel)
               found = true;
            else
               ++count.noiseHits;
         count.found += found;
         count.channelRecords += processor.GetDetCalib(Int_t(c.det))->GetNGood() - 1;
      }
   }
   return count;
}

} // namespace

TEST(SignalProcessor, FindsEveryCrossingAndAlmostNoNoise)
{
   for (Int_t method : {TKaSignalProcessor::kCMMean, TKaSignalProcessor::kCMMedian}) {
      KnownRun run = TwoPlanes(11);
      std::unique_ptr<TKaCalibration> calib = PedestalRun(run, 4000);
      ASSERT_TRUE(calib);
      TKaSignalProcessor processor(calib.get());
      processor.SetCMMethod(method);
      TString why;
      ASSERT_TRUE(processor.Bind(run.Event(), why)) << why;
      const HitCount count = SignalRun(run, processor, 4000);
      std::printf("common mode %s: %lld of %lld crossings found, %lld noise hits in %lld channel-records (%.2g)\n",
                  method == TKaSignalProcessor::kCMMean ? "mean" : "median", count.found, count.crossings,
                  count.noiseHits, count.channelRecords, count.NoiseRate());
      EXPECT_EQ(count.found, count.crossings);
      // 2.9e-7 expected per channel-record, some 0.6 in the whole run; 1e-5 is
      // beyond any fluctuation of that and far below the 0.1% allowed.
      EXPECT_LT(count.NoiseRate(), 1e-5);
   }
}

TEST(SignalProcessor, SignalAndSNOfAChannel)
{
   KnownRun run = TwoPlanes(12);
   std::unique_ptr<TKaCalibration> calib = PedestalRun(run, 2000);
   TKaSignalProcessor processor(calib.get());
   TString why;
   ASSERT_TRUE(processor.Bind(run.Event(), why));
   const Int_t plane = processor.FindPlane(7, 2);
   ASSERT_EQ(plane, 1);
   // The mean corrected signal of a 40-count charge over N records is within
   // a few noise widths / sqrt(N) of 40.
   double sum = 0, sumSN = 0, sumCM = 0;
   const int records = 1000;
   for (int r = 0; r < records; ++r) {
      run.Record({{1, 100, 40.0}});
      processor.Process();
      sum += processor.GetSignal(plane, 100);
      sumSN += processor.GetSN(plane, 100);
      sumCM += processor.GetCommonMode(plane, 0);
   }
   const double noise = calib->GetDetCalib(1)->GetNoise(100);
   EXPECT_NEAR(sum / records, 40, 5 * noise / std::sqrt(records));
   EXPECT_NEAR(sumSN / records, 40 / noise, 5 / std::sqrt(records));
   EXPECT_NEAR(sumCM / records, 0, 5 * 1.5 / std::sqrt(records));
   EXPECT_EQ(processor.GetNRecords(), records);
}

TEST(SignalProcessor, BadChannelsInactivePadsAndCutsPerDetector)
{
   KnownRun run = TwoPlanes(13);
   std::unique_ptr<TKaCalibration> calib = PedestalRun(run, 1000);
   run.Detector(0)->GetPad(50)->SetActive(kFALSE);
   TKaSignalProcessor processor(calib.get());
   processor.SetSNCut(7, 2, 100);
   EXPECT_FLOAT_EQ(processor.GetSNCut(7, 2), 100);
   EXPECT_FLOAT_EQ(processor.GetSNCut(7, 1), 5);
   TString why;
   ASSERT_TRUE(processor.Bind(run.Event(), why));
   // 40 counts (20 widths) on the dead strip, the noisy strip, an inactive pad,
   // a good strip of each plane.
   run.Record({{0, 17, 40.0}, {0, 201, 400.0}, {0, 50, 40.0}, {0, 60, 40.0}, {1, 60, 40.0}});
   processor.Process();
   ASSERT_EQ(processor.GetNHits(0), 1);
   EXPECT_EQ(processor.GetHitChannel(0, 0), 60);
   EXPECT_EQ(processor.GetNHits(1), 0); // 20 widths stay under that detector's cut of 100
   EXPECT_GT(processor.GetSN(1, 60), 10);
   // The core's hits are not touched.
   EXPECT_EQ(run.Detector(0)->GetNDetHits(), 0);
}

TEST(SignalProcessor, PedestalsFollowASlowDrift)
{
   KnownRun run = TwoPlanes(14);
   std::unique_ptr<TKaCalibration> calib = PedestalRun(run, 1000);
   TKaSignalProcessor processor(calib.get());
   processor.SetPedFollow(0.02);
   TString why;
   ASSERT_TRUE(processor.Bind(run.Event(), why));
   // 3000 records, the pedestals moving 0.002 counts each: 6 counts, three
   // noise widths, by the end. The followed pedestal, a moving average with
   // weight f = 0.02, lags by drift/f = 0.1 and scatters by
   // noise * sqrt(f / (2 - f)) = 0.2: 0.1 + 4 * 0.2 is the tolerance.
   const HitCount count = SignalRun(run, processor, 3000, 0.002);
   EXPECT_EQ(count.found, count.crossings);
   EXPECT_LT(count.NoiseRate(), 1e-5);
   const auto &truth = run.Dets()[0].channels;
   for (Int_t i : {0, 101, 255}) EXPECT_NEAR(processor.GetPedestal(0, i), truth[i].pedestal, 0.9) << i;
   // Without following, the same drift gives hits everywhere at the end.
   KnownRun fixed = TwoPlanes(14);
   std::unique_ptr<TKaCalibration> calib2 = PedestalRun(fixed, 1000);
   TKaSignalProcessor still(calib2.get());
   ASSERT_TRUE(still.Bind(fixed.Event(), why));
   EXPECT_GT(SignalRun(fixed, still, 3000, 0.002).NoiseRate(), 1e-3);
}

TEST(SignalProcessor, HotChannelsAreFlagged)
{
   KnownRun run = TwoPlanes(15);
   std::unique_ptr<TKaCalibration> calib = PedestalRun(run, 1000);
   TKaSignalProcessor processor(calib.get());
   TString why;
   ASSERT_TRUE(processor.Bind(run.Event(), why));
   std::uniform_int_distribution<Int_t> strip(0, 255);
   for (int r = 0; r < 2000; ++r) {
      std::vector<KnownRun::Charge> charges{{0, strip(run.Random()), 40.0}, {1, strip(run.Random()), 40.0}};
      if (r % 5 == 0) charges.push_back({0, 90, 40.0}); // fires on a fifth of the records
      run.Record(charges);
      processor.Process();
   }
   EXPECT_EQ(processor.FlagHotChannels(), 1);
   EXPECT_EQ(calib->GetDetCalib(0)->GetStatus(90), TKaDetCalib::kHot);
   EXPECT_STREQ(TKaDetCalib::StatusText(TKaDetCalib::kHot).Data(), "hot");
}

TEST(SignalProcessor, RefusesTheCalibrationOfAnotherSetup)
{
   KnownRun run = TwoPlanes(16);
   std::unique_ptr<TKaCalibration> calib = PedestalRun(run, 200);
   struct Case {
      std::function<void(KnownRun &)> build;
      const char *why;
   };
   const Case cases[] = {
      {[](KnownRun &r) { r.AddDetector(7, 1, 256, 128, 40, 2, 1); },
       "the set-up has no detector 2 of family 7, which the calibration has"},
      {[](KnownRun &r) {
          r.AddDetector(7, 1, 256, 128, 40, 2, 1);
          r.AddDetector(7, 2, 128, 128, 40, 2, 1);
       },
       "detector 2 of family 7 has 128 channels in the set-up and 256 in the calibration"},
      {[](KnownRun &r) {
          r.AddDetector(7, 1, 256, 128, 40, 2, 1);
          r.AddDetector(7, 2, 256, 128, 40, 2, 1);
          r.AddDetector(12, 1, 64, 64, 40, 2, 1);
       },
       "the calibration has no detector 1 of family 12"},
   };
   for (const Case &c : cases) {
      KnownRun other(1);
      c.build(other);
      TKaSignalProcessor processor(calib.get());
      TString why;
      EXPECT_FALSE(processor.Bind(other.Event(), why));
      EXPECT_STREQ(why.Data(), c.why);
   }
   TKaSignalProcessor none;
   TString why;
   EXPECT_FALSE(none.Bind(run.Event(), why));
   EXPECT_STREQ(why.Data(), "no calibration to process signal records with");
}
