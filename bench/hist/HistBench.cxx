// Fill of 1-D and 2-D histograms against a hand-written loop incrementing an array bin (same
// data, same run), and drawing a 256-bin histogram to PNG against the picture of the sample
// set-up, side by side. Prints the ratios; exits with status 1 when a target is missed
// (fill within 2x of the loop, drawing within 3x of the set-up picture).
//   bench_hist [set-up folder]
#include "SetupFolder.h"

#include "TCanvas.h"
#include "TError.h"
#include "TH1.h"
#include "TH2.h"
#include "TKaEvent.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

double Seconds(const std::function<void()> &action)
{
   const auto start = std::chrono::steady_clock::now();
   action();
   return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of several alternating rounds of a and b: the machine is shared and noisy.
void SideBySide(const std::function<void()> &a, const std::function<void()> &b, int rounds, double &ta, double &tb)
{
   ta = tb = 1e300;
   for (int i = 0; i < rounds; i++) {
      ta = std::min(ta, Seconds(a));
      tb = std::min(tb, Seconds(b));
   }
}

// The bin of the framework's formula, underflow and overflow included, as a user would write it.
inline int HandBin(double x, int n, double lo, double hi)
{
   if (x < lo) return 0;
   if (!(x < hi)) return n + 1;
   return 1 + int(n * (x - lo) / (hi - lo));
}

// The binning of the hand-written loops comes from variables, as in a program: the compiler
// cannot fold it into constants that the histogram's own fill does not have.
volatile int gBins1 = 256, gBins2 = 128;
volatile double gLow1 = -128, gHigh1 = 128, gLow2 = -64, gHigh2 = 64;

bool Report(const char *what, double mine, double baseline, double limit)
{
   const double ratio = mine / baseline;
   std::printf("%-34s %9.3f ms  baseline %9.3f ms  ratio %.2f (target < %.0f)\n", what, 1e3 * mine, 1e3 * baseline,
               ratio, limit);
   return ratio < limit;
}

// Output of the library's writers (the picture messages) kept off the report.
class Quiet {
   int fSaved;

public:
   Quiet() : fSaved(dup(STDERR_FILENO))
   {
      std::fflush(stderr);
      if (!std::freopen("/dev/null", "w", stderr)) fSaved = -1;
   }
   ~Quiet()
   {
      std::fflush(stderr);
      if (fSaved >= 0) {
         dup2(fSaved, STDERR_FILENO);
         close(fSaved);
      }
   }
};

} // namespace

int main(int argc, char **argv)
{
   const std::string folder = argc > 1 ? argv[1] : norrik::SetupFolder::Default();
   TH1::AddDirectory(kFALSE);
   bool ok = true;

   const int n = 4000000;
   std::mt19937_64 rng(7);
   std::normal_distribution<double> gauss(0, 30);
   std::vector<double> xs(n), ys(n);
   for (int i = 0; i < n; i++) {
      xs[i] = gauss(rng);
      ys[i] = gauss(rng);
   }

   {
      TH1F h("h", "fill", 256, -128, 128);
      std::vector<float> cells(258);
      double tFill, tHand;
      const int bins = gBins1;
      const double lo = gLow1, hi = gHigh1;
      SideBySide([&] { for (double x : xs) h.Fill(x); },
                 [&] { for (double x : xs) cells[HandBin(x, bins, lo, hi)] += 1; }, 5, tFill, tHand);
      if (cells[100] == -1) std::printf("-");
      ok &= Report("TH1F::Fill, 4M values, 256 bins", tFill, tHand, 2);
   }
   {
      TH2F h("h2", "fill", 128, -64, 64, 128, -64, 64);
      std::vector<float> cells(130 * 130);
      double tFill, tHand;
      const int bins = gBins2;
      const double lo = gLow2, hi = gHigh2;
      SideBySide([&] { for (int i = 0; i < n; i++) h.Fill(xs[i], ys[i]); },
                 [&] {
                    for (int i = 0; i < n; i++)
                       cells[HandBin(xs[i], bins, lo, hi) + (bins + 2) * HandBin(ys[i], bins, lo, hi)] += 1;
                 },
                 5, tFill, tHand);
      if (cells[100] == -1) std::printf("-");
      ok &= Report("TH2F::Fill, 4M values, 128x128 bins", tFill, tHand, 2);
   }

   {
      std::string error;
      std::unique_ptr<TKaEvent> setup = norrik::SetupFolder(folder).Build(error);
      if (!setup) {
         std::fprintf(stderr, "bench_hist: %s\n", error.c_str());
         return 1;
      }
      gErrorIgnoreLevel = kError;
      TH1F h("noise", "Noise;noise [ADC];channels", 256, -128, 128);
      for (int i = 0; i < 100000; i++) h.Fill(xs[i]);
      const std::string dir = "/tmp/norrik-bench-hist-" + std::to_string(getpid());
      const std::string setupPicture = dir + "-setup.png", histPicture = dir + "-hist.png";
      double tHist, tSetup;
      {
         Quiet quiet;
         SideBySide(
            [&] {
               TCanvas c("hist", "hist", 700, 500);
               h.Draw();
               c.SaveAs(histPicture.c_str());
            },
            [&] {
               // As norrik draw pictures the set-up: the event drawn into its canvas, 700 x 700.
               setup->Draw();
               static_cast<TCanvas *>(gPad)->SetCanvasSize(700, 700);
               gPad->SaveAs(setupPicture.c_str());
            },
            5, tHist, tSetup);
      }
      std::remove(setupPicture.c_str());
      std::remove(histPicture.c_str());
      ok &= Report("256-bin histogram to PNG", tHist, tSetup, 3);
   }
   std::printf(ok ? "every target met\n" : "a target was missed\n");
   return ok ? 0 : 1;
}
