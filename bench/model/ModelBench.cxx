// Building pad tables and accessing channels: prints ratios measured in this
// run, so that they can be compared across machines.
//  - table build time for 16x the pads, against the small table (linear: ~16)
//  - hit extraction per channel on a large detector against a small one (~1)
//  - GetRaw, which checks the channel, against the same virtual call without
//    the check (~1: the check costs next to nothing)

#include "KaFastPaths.h"
#include "TKaDetector.h"
#include "TKaPad.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

double Seconds(void (*work)(Int_t), Int_t n, Int_t repeat)
{
   auto start = std::chrono::steady_clock::now();
   for (Int_t r = 0; r < repeat; r++) work(n);
   return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeat;
}

void BuildTable(Int_t n)
{
   TKaDetector det;
   det.SetupAllData(n);
   for (Int_t i = 0; i < n; i++) det.AddPad(new TKaPad(), i);
}

volatile long gSink;

// The baseline: the same virtual accessor, indexing without a check.
class UncheckedDetector : public TKaDetector {
public:
   Short_t GetRaw(Int_t ID) override { return fRaw[ID]; }
};

void SumReads(TKaDetector *det, Int_t n)
{
   long sum = 0;
   for (Int_t r = 0; r < 100; r++)
      for (Int_t i = 0; i < n; i++) sum += det->GetRaw(i);
   gSink = sum;
}

void CheckedReads(Int_t n)
{
   static TKaDetector *det = nullptr;
   if (!det) {
      det = new TKaDetector();
      det->SetupRawData(n);
   }
   SumReads(det, n);
}

void PlainReads(Int_t n)
{
   static TKaDetector *det = nullptr;
   if (!det) {
      det = new UncheckedDetector();
      det->SetupRawData(n);
   }
   SumReads(det, n);
}

// Seconds per channel of DropAllHits, SetRawData and FillData on n channels,
// one channel in `every` above threshold.
double FillPerChannel(Int_t n, Int_t every = 7)
{
   TKaDetector det;
   det.SetupAllData(n);
   for (Int_t i = 0; i < n; i++) det.AddPad(new TKaPad(), i);
   std::vector<Short_t> raw(n);
   for (Int_t i = 0; i < n; i++) raw[i] = Short_t(i % every ? 0 : 100);
   const Int_t repeat = 20;
   auto start = std::chrono::steady_clock::now();
   for (Int_t r = 0; r < repeat; r++) {
      det.DropAllHits();
      det.SetRawData(raw.data());
      det.FillData();
   }
   return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeat / n;
}

} // namespace

int main()
{
   const Int_t small = 1024, large = 16 * 1024; // the largest a detector may have
   const double buildSmall = Seconds(BuildTable, small, 20);
   const double buildLarge = Seconds(BuildTable, large, 5);
   std::printf("pad table build, %d vs %d pads: time ratio %.1f (linear: 16)\n", large, small,
               buildLarge / buildSmall);

   const double fillSmall = FillPerChannel(small);
   const double fillLarge = FillPerChannel(large);
   std::printf("FillData per channel, %d vs %d channels: ratio %.2f (linear: 1)\n", large, small,
               fillLarge / fillSmall);

   // The channel screen's variants side by side, on a quiet detector (one
   // channel in 500 above threshold), where the screen decides the time.
   const KaFastPaths::Variant best = KaFastPaths::Current().fVariant;
   KaFastPaths::Use(KaFastPaths::kPortable);
   const double portable = FillPerChannel(large, 500);
   for (KaFastPaths::Variant variant : KaFastPaths::Runnable()) {
      KaFastPaths::Use(variant);
      std::printf("FillData per channel, quiet detector, %s vs portable screen: time ratio %.2f\n",
                  KaFastPaths::Name(variant), FillPerChannel(large, 500) / portable);
   }
   KaFastPaths::Use(best);

   const double checked = Seconds(CheckedReads, large, 5);
   const double plain = Seconds(PlainReads, large, 5);
   std::printf("GetRaw against the same call without the check: ratio %.2f (free: 1)\n", checked / plain);
   return 0;
}
