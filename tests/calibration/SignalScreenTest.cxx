// SignalScreen in every variant the machine runs against the ranges worked
// out one channel at a time in integers: the chips' sums, first common
// modes, states and lists of channels outside, on planes with what the
// vectors' 16-bit arithmetic must get right (values near the top of the
// range, common modes below zero, channels without bounds, ranges nothing is
// inside, negative values, chips without a set, chips narrower than a vector).

#include "KaFastPaths.h"
#include "KaSignalScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using KaRecoKernels::ScreenRange;
using KaRecoKernels::SignalScreen;

struct Channel {
   Short_t raw;
   bool inSet;
   bool bounded;
   double pedestal, lo, hi;
};

struct Plane {
   const char *what;
   Int_t chipSize;
   std::vector<Channel> channels;
};

// Noise about pedestals near base, a hit now and then, then the changes.
Plane Make(const char *what, Int_t n, Int_t chipSize, double base, unsigned seed)
{
   std::mt19937 random(seed);
   std::normal_distribution<double> noise(0, 3);
   Plane p{what, chipSize, {}};
   for (Int_t i = 0; i < n; ++i) {
      const double pedestal = base + 40 * std::sin(i * 0.3);
      double raw = pedestal + noise(random) + (random() % 23 == 0 ? 60 : 0);
      p.channels.push_back({Short_t(std::lround(std::max(raw, 0.0))), true, true, pedestal, -15, 15});
   }
   return p;
}

std::vector<Plane> Planes()
{
   std::vector<Plane> planes;
   for (Int_t size : {128, 64, 40, 12}) {
      planes.push_back(Make("noise and hits", 990, size, 500, 7 + size));
      // Pedestals above the values: common modes about -200.
      Plane below = Make("common modes below zero", 300, size, 900, 11 + size);
      for (Channel &c : below.channels) c.pedestal += 200;
      planes.push_back(below);
      // Values near the top, in and out of the set, with and without bounds.
      Plane top = Make("values near the top", 256, size, 16000, 13 + size);
      for (Int_t i = 0; i < 256; i += 5) top.channels[i] = {32767, false, false, 0, 0, 0};
      for (Int_t i = 2; i < 256; i += 17) top.channels[i].raw = 16383;
      for (Int_t i = 3; i < 256; i += 19) top.channels[i] = {32760, false, true, 32700, -100, 100};
      planes.push_back(top);
      // The same above pedestals higher than the values: the channels
      // without bounds at 32767 with a shift below zero.
      Plane topBelow = top;
      topBelow.what = "values near the top, common modes below zero";
      for (Channel &c : topBelow.channels)
         if (c.inSet) c.pedestal += 300;
      planes.push_back(topBelow);
      // Ranges nothing is inside, channels out of the set, a negative value,
      // a chip with no channel in its set.
      Plane odd = Make("odd channels", 5 * size + 7, size, 300, 17 + size);
      for (Int_t i = 1; i < Int_t(odd.channels.size()); i += 9) odd.channels[i].lo = 20;
      for (Int_t i = 4; i < Int_t(odd.channels.size()); i += 11) odd.channels[i].inSet = odd.channels[i].bounded = false;
      odd.channels[size + 3].raw = -1;
      for (Int_t i = 2 * size; i < 3 * size; ++i) odd.channels[i].inSet = odd.channels[i].bounded = false;
      planes.push_back(odd);
   }
   return planes;
}

struct Expected {
   Int_t state;
   double sum;
   Float_t cm;
   std::vector<Int_t> outside;
};

std::vector<Int_t> Outside(const Plane &p, Int_t begin, Int_t end, Int_t shift)
{
   std::vector<Int_t> outside;
   for (Int_t i = begin; i < end; ++i) {
      const Channel &c = p.channels[i];
      if (!c.bounded) continue;
      Short_t low;
      UShort_t width;
      ScreenRange::Of(c.pedestal + c.lo, c.pedestal + c.hi, low, width);
      const Int_t x = c.raw - shift - low;
      if (x < 0 || x > width) outside.push_back(i);
   }
   return outside;
}

Expected Expect(const Plane &p, Int_t c)
{
   const Int_t begin = c * p.chipSize, end = std::min(begin + p.chipSize, Int_t(p.channels.size()));
   Int_t rawSum = 0, size = 0;
   double pedestals = 0;
   bool negative = false;
   for (Int_t i = begin; i < end; ++i) {
      const Channel &ch = p.channels[i];
      negative |= ch.raw < 0;
      if (!ch.inSet) continue;
      rawSum += ch.raw;
      pedestals += ch.pedestal;
      ++size;
   }
   Expected e{SignalScreen::kFull, 0, 0, {}};
   if (negative || size == 0) return e;
   e.sum = rawSum - pedestals;
   e.cm = Float_t(e.sum / size);
   if (!(std::fabs(e.cm) < ScreenRange::kMaxShift)) return e;
   e.outside = Outside(p, begin, end, Int_t(std::floor(e.cm)));
   e.state = e.outside.empty() ? SignalScreen::kInside : SignalScreen::kOutside;
   return e;
}

void Prepare(const Plane &p, SignalScreen &screen, std::vector<Short_t> &raw)
{
   const Int_t n = Int_t(p.channels.size());
   screen.Begin(n, p.chipSize);
   raw.clear();
   for (Int_t i = 0; i < n; ++i) {
      const Channel &c = p.channels[i];
      if (c.inSet) screen.SetInSet(i, c.pedestal);
      if (c.bounded) screen.SetBounds(i, c.pedestal + c.lo, c.pedestal + c.hi);
      raw.push_back(c.raw);
   }
}

} // namespace

TEST(SignalScreen, EveryVariantFindsWhatTheRangesSayChannelByChannel)
{
   const KaFastPaths::Variant used = KaFastPaths::Current().fVariant;
   const std::vector<Plane> planes = Planes();
   for (KaFastPaths::Variant variant : KaFastPaths::Runnable()) {
      ASSERT_TRUE(KaFastPaths::Use(variant));
      for (const Plane &p : planes) {
         SCOPED_TRACE(std::string(KaFastPaths::Name(variant)) + ", " + p.what + ", chips of " +
                      std::to_string(p.chipSize));
         SignalScreen screen;
         std::vector<Short_t> raw;
         Prepare(p, screen, raw);
         const Int_t nChips = (Int_t(raw.size()) + p.chipSize - 1) / p.chipSize;
         std::vector<Float_t> cm(nChips, -12345);
         const Int_t pending = screen.Screen(raw.data(), cm.data());
         std::vector<Int_t> expectedPending;
         for (Int_t c = 0; c < nChips; ++c) {
            SCOPED_TRACE("chip " + std::to_string(c));
            const Expected e = Expect(p, c);
            const SignalScreen::Chip chip = screen.GetChip(c);
            ASSERT_EQ(chip.state, e.state);
            if (e.state != SignalScreen::kInside) expectedPending.push_back(c);
            if (e.state == SignalScreen::kFull) continue;
            EXPECT_EQ(chip.sum, e.sum);
            EXPECT_EQ(cm[c], e.cm);
            EXPECT_EQ(chip.shift, Int_t(std::floor(e.cm)));
            if (e.state == SignalScreen::kOutside) {
               ASSERT_EQ(chip.nOutside, Int_t(e.outside.size()));
               EXPECT_EQ(std::vector<Int_t>(screen.GetOutside(c), screen.GetOutside(c) + chip.nOutside), e.outside);
            }
            // Screened again about common modes on either side.
            const Int_t begin = c * p.chipSize, end = std::min(begin + p.chipSize, Int_t(raw.size()));
            for (double other : {e.cm - 7.5, e.cm + 3.25}) {
               ASSERT_TRUE(screen.Rescreen(c, raw.data(), other));
               const std::vector<Int_t> outside = Outside(p, begin, end, Int_t(std::floor(other)));
               const SignalScreen::Chip again = screen.GetChip(c);
               EXPECT_EQ(again.shift, Int_t(std::floor(other)));
               ASSERT_EQ(again.nOutside, Int_t(outside.size())) << "about " << other;
               EXPECT_EQ(std::vector<Int_t>(screen.GetOutside(c), screen.GetOutside(c) + again.nOutside), outside);
            }
         }
         ASSERT_EQ(pending, Int_t(expectedPending.size()));
         for (Int_t k = 0; k < pending; ++k) EXPECT_EQ(screen.GetPending(k), expectedPending[k]);
      }
   }
   KaFastPaths::Use(used);
}
