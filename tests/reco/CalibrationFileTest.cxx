// The calibration in files and streams, and the classes in the class table.

#include "KnownRun.h"

#include "TKaCalibration.h"
#include "TKaCalibrator.h"
#include "TKaDetCalib.h"
#include "TKaSignalProcessor.h"

#include "TBufferFile.h"
#include "TClass.h"
#include "TFile.h"
#include "TH1F.h"
#include "TH1I.h"
#include "TList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <unistd.h>

using KaTesting::KnownRun;

namespace {

// Builds a small real calibration by running the calibrator over 300 records, well above the 100
// it requires by default. The seed is fixed, so both tests that call this start from the same
// figures.
std::unique_ptr<TKaCalibration> SmallCalibration()
{
   KnownRun run(21);
   // AddDetector returns a reference into a vector, which the next AddDetector may reallocate, so
   // channel 3 is changed within this statement. Noise of 0.1 among channels near 2.0 puts it far
   // below the default dead cut of 0.5.
   run.AddDetector(7, 1, 256, 128, 40, 2.0, 1.5).channels[3].noise = 0.1;
   run.AddDetector(12, 1, 100, 64, 30, 1.5, 1.0);
   TKaCalibrator calibrator;
   TString why;
   // Event() builds the detectors once and keeps them, so every AddDetector call has to come
   // before this line.
   EXPECT_TRUE(calibrator.Begin(run.Event(), why));
   for (int r = 0; r < 300; ++r) {
      run.Record();
      calibrator.AddRecord();
   }
   // Finish gives null when it refuses the run, and the caller owns what it returns; hence the
   // callers assert the pointer before using it.
   return std::unique_ptr<TKaCalibration>(calibrator.Finish(why));
}

// Figures are compared exactly, without tolerance, because storing and reading back must not
// change a value. The counts are asserted before the loops that index by them; a failed assertion
// leaves only this function, not the calling test.
void ExpectSame(const TKaCalibration &a, const TKaCalibration &b)
{
   ASSERT_EQ(a.GetNDetCalibs(), b.GetNDetCalibs());
   EXPECT_EQ(a.GetNRecords(), b.GetNRecords());
   EXPECT_EQ(a.GetRun(), b.GetRun());
   for (Int_t d = 0; d < a.GetNDetCalibs(); ++d) {
      const TKaDetCalib *x = a.GetDetCalib(d), *y = b.GetDetCalib(d);
      ASSERT_TRUE(x && y);
      EXPECT_STREQ(x->GetName(), y->GetName());
      ASSERT_EQ(x->GetNChannels(), y->GetNChannels());
      ASSERT_EQ(x->GetNChips(), y->GetNChips());
      EXPECT_EQ(x->GetChipSize(), y->GetChipSize());
      for (Int_t i = 0; i < x->GetNChannels(); ++i) {
         EXPECT_EQ(x->GetPedestal(i), y->GetPedestal(i));
         EXPECT_EQ(x->GetNoise(i), y->GetNoise(i));
         EXPECT_EQ(x->GetRawNoise(i), y->GetRawNoise(i));
         EXPECT_EQ(x->GetNUsed(i), y->GetNUsed(i));
         EXPECT_EQ(x->GetStatus(i), y->GetStatus(i));
      }
      for (Int_t c = 0; c < x->GetNChips(); ++c) EXPECT_EQ(x->GetCMSpread(c), y->GetCMSpread(c));
   }
}

} // namespace

TEST(CalibrationFile, WrittenAndReadBack)
{
   std::unique_ptr<TKaCalibration> calib = SmallCalibration();
   ASSERT_TRUE(calib);
   EXPECT_EQ(calib->GetDetCalib(1)->GetNChips(), 2); // 100 channels in chips of 64
   EXPECT_EQ(calib->GetDetCalib(1)->GetChipEnd(1), 100);
   // The process ID keeps test processes running at the same time in one folder from overwriting
   // each other's file.
   const std::string name = "calibration-" + std::to_string(::getpid()) + ".root";
   TString why;
   ASSERT_TRUE(calib->WriteFile(name.c_str(), why)) << why;
   std::unique_ptr<TKaCalibration> back(TKaCalibration::ReadFile(name.c_str(), why));
   ASSERT_TRUE(back) << why;
   ExpectSame(*calib, *back);
   {
      // The histograms of every detector, for browsing and pictures.
      TFile file(name.c_str());
      for (Int_t d = 0; d < calib->GetNDetCalibs(); ++d) {
         const TKaDetCalib *c = calib->GetDetCalib(d);
         const TString prefix = c->GetName();
         // The pointers delete the histograms at the end of each pass, while the file is still
         // open; a histogram deleted first takes itself off its directory's list, so the file does
         // not delete it again.
         std::unique_ptr<TH1F> noise(dynamic_cast<TH1F *>(file.Get(prefix + "_noise")));
         std::unique_ptr<TH1F> pedestal(dynamic_cast<TH1F *>(file.Get(prefix + "_pedestal")));
         std::unique_ptr<TH1F> raw(dynamic_cast<TH1F *>(file.Get(prefix + "_rawnoise")));
         std::unique_ptr<TH1F> cm(dynamic_cast<TH1F *>(file.Get(prefix + "_cmspread")));
         std::unique_ptr<TH1I> status(dynamic_cast<TH1I *>(file.Get(prefix + "_status")));
         ASSERT_TRUE(noise && pedestal && raw && cm && status) << prefix;
         ASSERT_EQ(noise->GetNbinsX(), c->GetNChannels());
         ASSERT_EQ(cm->GetNbinsX(), c->GetNChips());
         for (Int_t i = 0; i < c->GetNChannels(); ++i) {
            // Bin 0 of a ROOT histogram is the underflow, so channel i sits in bin i + 1.
            EXPECT_FLOAT_EQ(noise->GetBinContent(i + 1), c->GetNoise(i));
            EXPECT_FLOAT_EQ(pedestal->GetBinContent(i + 1), c->GetPedestal(i));
            EXPECT_FLOAT_EQ(raw->GetBinContent(i + 1), c->GetRawNoise(i));
            EXPECT_EQ(status->GetBinContent(i + 1), c->GetStatus(i));
         }
         for (Int_t k = 0; k < c->GetNChips(); ++k) EXPECT_FLOAT_EQ(cm->GetBinContent(k + 1), c->GetCMSpread(k));
      }
      EXPECT_EQ(calib->GetDetCalib(0)->GetStatus(3), TKaDetCalib::kDead);
   }
   std::remove(name.c_str());

   EXPECT_EQ(TKaCalibration::ReadFile("no-such-calibration.root", why), nullptr);
   EXPECT_STREQ(why.Data(), "can not open no-such-calibration.root");
}

TEST(CalibrationFile, StreamsKeepToTheirCounts)
{
   std::unique_ptr<TKaCalibration> calib = SmallCalibration();
   TBufferFile out(TBuffer::kWrite);
   out.WriteObject(calib.get());
   {
      // kFALSE leaves the bytes owned by the writing buffer, which the truncation loop below reads
      // again.
      TBufferFile in(TBuffer::kRead, out.Length(), out.Buffer(), kFALSE);
      std::unique_ptr<TKaCalibration> back(static_cast<TKaCalibration *>(in.ReadObject(TKaCalibration::Class())));
      ASSERT_TRUE(back);
      ExpectSame(*calib, *back);
   }
   // Every truncation of the stream reads without a fault (ASan watches).
   testing::internal::CaptureStderr();
   // Cuts fall at 0, 97, 194 and so on; as 97 is one more than a multiple of 4, successive cuts
   // shift against four-byte fields.
   for (Int_t length = 0; length < out.Length(); length += 97) {
      TBufferFile in(TBuffer::kRead, length, out.Buffer(), kFALSE);
      delete in.ReadObject(TKaCalibration::Class());
   }
   EXPECT_NE(testing::internal::GetCapturedStderr().find("Byte count probably corrupted"), std::string::npos);
   // A channel count that does not fit the stream allocates nothing of its size.
   TKaDetCalib det(7, 1, 4, 2);
   TBufferFile one(TBuffer::kWrite);
   det.Streamer(one);
   std::vector<char> bytes(one.Buffer(), one.Buffer() + one.Length());
   // ROOT buffers are big-endian, so these bytes read as 0x7f000000 = 127 * 2^24 = 2130706432, the
   // number expected in the message.
   const char huge[4] = {0x7f, 0, 0, 0};
   // the count follows version, TNamed and the two IDs
   TBufferFile probe(TBuffer::kWrite);
   TKaDetCalib empty;
   // Name and title are copied from the streamed object because their lengths move the count's
   // offset.
   TNamed named(det.GetName(), det.GetTitle());
   probe.WriteVersion(TKaDetCalib::Class());
   named.Streamer(probe);
   probe << Int_t(7) << Int_t(1);
   // The probe's length is the offset of the channel count. If the streamed layout changes ahead
   // of the count, the probe must follow, or the patch lands on another field.
   std::copy(huge, huge + 4, bytes.begin() + probe.Length());
   TBufferFile in(TBuffer::kRead, Int_t(bytes.size()), bytes.data(), kFALSE);
   testing::internal::CaptureStderr();
   empty.Streamer(in);
   const std::string err = testing::internal::GetCapturedStderr();
   EXPECT_NE(err.find("channel count 2130706432 on the stream is not plausible"), std::string::npos) << err;
   EXPECT_EQ(empty.GetNChannels(), 0);
}

TEST(CalibrationFile, ClassesAreRegisteredWithTheirMembers)
{
   for (const char *name : {"TKaDetCalib", "TKaCalibration", "TKaCalibrator", "TKaSignalProcessor"}) {
      TClass *cl = TClass::GetClass(name);
      ASSERT_TRUE(cl) << name;
      EXPECT_TRUE(cl->HasDictionary()) << name;
      // Raising a class version means changing this expectation too.
      EXPECT_EQ(cl->GetClassVersion(), 1) << name;
   }
   EXPECT_TRUE(TClass::GetClass("TKaDetCalib")->GetListOfDataMembers()->FindObject("fNoise"));
   TKaDetCalib det;
   EXPECT_TRUE(det.InheritsFrom("TNamed"));
}
