// FillData against a plain channel-by-channel loop: the same hits, in the
// same order, with bit-identical values, for random raw values, pedestals
// and cuts, values just either side of the threshold included; with every
// variant of the channel screen that this build has and this machine runs.

#include "KaFastPaths.h"
#include "KaModelTesting.h"
#include "TKaDetHit.h"
#include "TKaPad.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

using KaTesting::MakeDetector;

namespace {

struct Hit {
   Int_t id;
   Float_t value;
   TKaPad *pad;
};

std::vector<Hit> ReferenceHits(TKaDetector *det)
{
   std::vector<Hit> hits;
   const Short_t *raw = det->GetRawData();
   const Float_t *ped = det->GetPedData();
   const Float_t cut = det->GetCut();
   for (Int_t i = 0; i < det->GetNChannels(); i++) {
      const Double_t x = Double_t(raw[i]) - ped[i] - cut;
      if (x > 0) hits.push_back({i, Float_t(x) + cut, det->GetPad(i + det->GetHitIDMin())});
   }
   return hits;
}

// The hits FillData makes, taken off the detector.
std::vector<Hit> FilledHits(TKaDetector *det)
{
   det->FillData();
   std::vector<Hit> hits;
   det->ResetDetHitIterator();
   while (TKaDetHit *hit = det->GetNextDetHit()) hits.push_back({hit->GetID(), hit->GetValue(), hit->GetPad()});
   det->DeleteDetHits();
   return hits;
}

UInt_t Bits(Float_t f)
{
   UInt_t u;
   std::memcpy(&u, &f, sizeof(u));
   return u;
}

const Float_t kInf = std::numeric_limits<Float_t>::infinity();
const Float_t kNaN = std::numeric_limits<Float_t>::quiet_NaN();
const Float_t kTiny = std::numeric_limits<Float_t>::denorm_min();

struct Case {
   const char *name;
   Float_t cut;
   Int_t nchannels; // not a multiple of the scan block, so a tail is left
   Int_t lowid;
   bool flushToZero = false; // tiny float results become 0, as in programs built for fast math
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

const Case kCases[] = {
   {"usual cut", 10.0f, 1000, 0},
   {"fractional cut", 3.3f, 517, 7},
   {"zero cut", 0.0f, 300, 0},
   {"negative zero cut", -0.0f, 300, 0},
   {"negative cut", -5.5f, 131, -40},
   {"subnormal cut", 100 * kTiny, 300, 0},
   {"smallest cut", kTiny, 300, 0},
#if defined(__SSE__)
   {"subnormal cut flushing tiny results", 100 * kTiny, 300, 0, true},
   {"smallest cut flushing tiny results", kTiny, 300, 0, true},
#endif
   {"huge cut", 1e30f, 64, 0},
   {"infinite cut", kInf, 64, 0},
   {"minus infinite cut", -kInf, 64, 0},
   {"NaN cut", kNaN, 64, 0},
};

class FillDataReference : public testing::TestWithParam<std::tuple<Case, KaFastPaths::Variant>> {
protected:
   void SetUp() override
   {
      ASSERT_TRUE(KaFastPaths::Use(std::get<1>(GetParam())));
#if defined(__SSE__)
      fMode = _MM_GET_FLUSH_ZERO_MODE();
      if (std::get<0>(GetParam()).flushToZero) _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
#endif
   }
   void TearDown() override
   {
      KaFastPaths::Use(fBest);
#if defined(__SSE__)
      _MM_SET_FLUSH_ZERO_MODE(fMode);
#endif
   }
   const KaFastPaths::Variant fBest = KaFastPaths::Current().fVariant;
   unsigned fMode = 0;
};

} // namespace

TEST_P(FillDataReference, SameHitsAsPlainLoop)
{
   const Case &c = std::get<0>(GetParam());
   ASSERT_EQ(KaFastPaths::Current().fVariant, std::get<1>(GetParam()));
   std::unique_ptr<TKaDetector> det(MakeDetector(1, c.nchannels, c.lowid));
   det->SetCut(c.cut);
   std::mt19937 random(2024);
   std::uniform_int_distribution<int> rawValue(-40000, 40000), percent(0, 99), step(-3, 3);
   std::uniform_real_distribution<double> margin(1.0, 50.0);
   std::normal_distribution<double> noise(100.0, 15.0);
   const Float_t extremes[] = {kNaN, kInf, -kInf, 3e38f, -3e38f, kTiny, -kTiny, 0.0f};
   for (int round = 0; round < 50; round++) {
      for (Int_t i = 0; i < c.nchannels; i++) {
         // Most channels lie well below threshold, so that a channel that
         // is decided at the last bit is often alone among its neighbours.
         Short_t raw = Short_t(percent(random) < 80 ? int(noise(random)) : rawValue(random));
         Float_t ped = Float_t(Double_t(raw) - c.cut + margin(random));
         const int kind = percent(random);
         if (kind < 3) {
            // Raw values near the cut leave differences smaller than the
            // cut's own float steps.
            if (kind < 2 && std::fabs(c.cut) < 30000) raw = Short_t(std::lround(c.cut) + step(random));
            // On the threshold, or a few float steps either side of it.
            ped = Float_t(Double_t(raw) - c.cut);
            for (int s = step(random); s != 0; s += s > 0 ? -1 : 1) ped = std::nextafter(ped, s > 0 ? kInf : -kInf);
         } else if (kind < 4) {
            ped = extremes[std::uniform_int_distribution<int>(0, 7)(random)];
         } else if (kind < 5) {
            ped = Float_t(noise(random));
         }
         det->SetRaw(i, raw);
         det->SetPed(i, ped);
      }
      const std::vector<Hit> expected = ReferenceHits(det.get());
      const std::vector<Hit> hits = FilledHits(det.get());
      ASSERT_EQ(hits.size(), expected.size()) << c.name << ", round " << round;
      for (std::size_t h = 0; h < hits.size(); h++) {
         EXPECT_EQ(hits[h].id, expected[h].id);
         EXPECT_EQ(Bits(hits[h].value), Bits(expected[h].value)) << "channel " << hits[h].id;
         EXPECT_EQ(hits[h].pad, expected[h].pad);
      }
   }
}

INSTANTIATE_TEST_SUITE_P(Cuts, FillDataReference,
                         testing::Combine(testing::ValuesIn(kCases), testing::ValuesIn(KaFastPaths::Runnable())),
                         [](const testing::TestParamInfo<FillDataReference::ParamType> &info) {
                            std::string name = std::string(std::get<0>(info.param).name) + " " +
                                               KaFastPaths::Name(std::get<1>(info.param));
                            for (char &ch : name)
                               if (!std::isalnum((unsigned char)ch)) ch = '_';
                            return name;
                         });
