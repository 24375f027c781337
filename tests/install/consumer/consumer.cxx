// Builds a small event by hand and finds one hit in it; fills, draws, writes and reads a
// histogram; calibrates a telescope plane of known noise and reads the calibration file back;
// writes a tree of every leaf kind into the file given (compressed), and reads it back.
#include "TCanvas.h"
#include "TFile.h"
#include "TH1F.h"
#include "TKaCalibration.h"
#include "TKaCalibrator.h"
#include "TKaDetCalib.h"
#include "TKaDetHit.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaPad.h"
#include "TKaSarnFamily.h"
#include "TKaTeleFamily.h"
#include "TTree.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// A telescope plane of 256 strips with pedestal 40 and noise 2 counts,
// calibrated from 500 records and written to a calibration file; the file
// read back gives the mean noise to within 3%.
int Calibrate()
{
   TKaEvent event;
   TKaTeleFamily *family = new TKaTeleFamily;
   TKaDetector *plane = new TKaDetector;
   plane->SetDetID(1);
   plane->SetupAllData(256, 0);
   for (Int_t i = 0; i < 256; i++) plane->AddPad(new TKaPad, i);
   family->AddDetector(plane);
   event.AddFamily(family);
   TKaCalibrator calibrator;
   TString why;
   // The comma expression prints the reason and returns 1, which main passes on as the exit
   // status.
   if (!calibrator.Begin(&event, why)) return std::printf("calibration %s\n", why.Data()), 1;
   // A fixed seed gives the same noise on every run, so the check at the end cannot fail by chance
   // from one run to the next.
   unsigned long long state = 12345;
   // A linear congruential generator; the unsigned arithmetic wraps modulo 2^64 by design. The
   // upper 53 bits are used, and the added half keeps the result above zero, as the logarithm
   // below needs.
   auto uniform = [&state] {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      return ((state >> 11) + 0.5) * 0x1.0p-53;
   };
   for (int r = 0; r < 500; r++) {
      for (Int_t i = 0; i < 256; i++) {
         // The Box-Muller transform: two uniform numbers give one normal value of mean 0 and width
         // 1.
         const double gauss = std::sqrt(-2 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
         // Rounded to whole counts, as a digitiser would give: a gauss of 1.2 makes 42.4 and is
         // stored as 42.
         plane->SetRaw(i, Short_t(std::lround(40 + 2 * gauss)));
      }
      // Called once all 256 strips hold the values of this record.
      calibrator.AddRecord();
   }
   TKaCalibration *calibration = calibrator.Finish(why);
   if (!calibration) return std::printf("calibration %s\n", why.Data()), 1;
   const std::string file = "/tmp/norrik-consumer-" + std::to_string(getpid()) + ".root";
   const bool written = calibration->WriteFile(file.c_str(), why);
   delete calibration;
   // back is null whether writing or reading failed, and why then holds the message of the step
   // that did, so one check below serves both.
   TKaCalibration *back = written ? TKaCalibration::ReadFile(file.c_str(), why) : nullptr;
   // Removed before that check, so the file does not stay behind on failure either.
   std::remove(file.c_str());
   if (!back) return std::printf("calibration file %s\n", why.Data()), 1;
   const TKaDetCalib *c = back->FindDetCalib(7, 1);
   std::printf("calibrated channels %d, chips %d, good %d\n", c->GetNChannels(), c->GetNChips(), c->GetNGood());
   // 0.06 is 3% of 2. Rounding to whole counts adds a variance of about 1/12, so the spread of the
   // recorded values is near √4.083 = 2.02, within the margin.
   std::printf("noise near 2: %s\n", std::fabs(c->GetMeanNoise() - 2) < 0.06 ? "yes" : "no");
   TString differs;
   std::printf("matches its set-up: %s\n", back->Matches(&event, differs) ? "yes" : differs.Data());
   delete back;
   return 0;
}


// One member for each leaf kind, plus a fixed array and one of variable length. The same layout
// serves as the source when writing, the target when reading and the expected value.
struct Row {
   Bool_t o;
   Char_t b;
   UChar_t ub;
   Short_t s;
   UShort_t us;
   Int_t i;
   UInt_t ui;
   Long64_t l;
   ULong64_t ul;
   Float_t f;
   Double_t d;
   Int_t a[2];
   Int_t n;
   Double_t v[5];

   // Derives every value from the entry number alone, so the reader can rebuild what entry e
   // should hold. The values use negative numbers and ranges that a wrong width or sign would
   // spoil: ui stays above the largest Int_t, and l and ul need more than 32 bits.
   void Make(Long64_t e)
   {
      o = e % 2;
      b = (Char_t)(-e % 100);
      // Wraps at 256: entry 300 stores 44.
      ub = (UChar_t)e;
      s = (Short_t)-e;
      us = (UShort_t)(3 * e);
      i = (Int_t)(-7 * e);
      ui = (UInt_t)(4000000000u - e);
      l = -(e << 35);
      ul = (ULong64_t)e << 40;
      f = 0.5f * e;
      d = -0.25 * e;
      a[0] = (Int_t)e;
      a[1] = (Int_t)-e;
      n = (Int_t)(e % 6);
      // n is at most 5, the size of v. Entry 8 has n = 2 and the values 8 and 8.125; the elements
      // from n on keep what an earlier entry left.
      for (Int_t j = 0; j < n; j++) v[j] = e + 0.125 * j;
   }
   bool operator==(const Row &r) const
   {
      bool same = o == r.o && b == r.b && ub == r.ub && s == r.s && us == r.us && i == r.i && ui == r.ui && l == r.l &&
                  ul == r.ul && f == r.f && d == r.d && a[0] == r.a[0] && a[1] == r.a[1] && n == r.n;
      // Compares only the n elements in use, since those beyond are stale or were not set. The
      // exact comparison is right because fractions of halves, quarters and eighths are stored
      // without rounding.
      for (Int_t j = 0; same && j < n; j++) same = v[j] == r.v[j];
      return same;
   }
};

// A tree of every leaf kind, written and read back: the number of entries read as written.
Long64_t TreeRoundTrip(const char *path)
{
   Row row;
   {
      TFile file(path, "RECREATE");
      file.SetCompressionSettings(101);
      TTree tree("t", "every leaf kind");
      // The counter n comes before v[n], whose length refers to it. The entries here and in
      // addresses must stay in the same order.
      const char *lists[] = {"o/O", "b/B", "ub/b", "s/S", "us/s", "i/I", "ui/i", "l/L", "ul/l", "f/F", "d/D", "a[2]/I", "n/I", "v[n]/D"};
      void *addresses[] = {&row.o, &row.b, &row.ub, &row.s, &row.us, &row.i, &row.ui, &row.l, &row.ul, &row.f, &row.d, row.a, &row.n, row.v};
      // The branch name is the leaf list cut at the first bracket or slash: "a[2]/I" gives "a".
      for (int k = 0; k < 14; k++) tree.Branch(std::string(lists[k], std::string(lists[k]).find_first_of("[/")).c_str(), addresses[k], lists[k], 1000);
      for (Long64_t e = 0; e < 5000; e++) {
         row.Make(e);
         tree.Fill();
      }
      tree.Write();
   }
   TFile file(path);
   TTree *tree = dynamic_cast<TTree *>(file.Get("t"));
   // -1 cannot be mistaken for a count of good entries.
   if (!tree) return -1;
   Row read, want;
   const char *names[] = {"o", "b", "ub", "s", "us", "i", "ui", "l", "ul", "f", "d", "a", "n", "v"};
   void *addresses[] = {&read.o, &read.b, &read.ub, &read.s, &read.us, &read.i, &read.ui, &read.l, &read.ul, &read.f, &read.d, read.a, &read.n, read.v};
   for (int k = 0; k < 14; k++) tree->SetBranchAddress(names[k], addresses[k]);
   Long64_t good = 0;
   for (Long64_t e = 0; e < tree->GetEntries(); e++) {
      want.Make(e);
      // An entry counts only if GetEntry read some bytes and all values agree.
      good += tree->GetEntry(e) > 0 && read == want;
   }
   // Deleted while the file it was read from is still open.
   delete tree;
   return good;
}

} // namespace

// Prints one line per result. The exit status comes from Calibrate alone, so a missing hit,
// histogram or tree shows only in the text printed.
int main(int argc, char **argv)
{
   TKaEvent event;
   TKaSarnFamily *family = new TKaSarnFamily;
   TKaDetector *detector = new TKaDetector;
   detector->SetDetID(1);
   detector->SetupAllData(4, 0);
   for (Int_t i = 0; i < 4; i++) detector->AddPad(new TKaPad, i);
   family->AddDetector(detector);
   event.AddFamily(family);

   Short_t pedestalRun[4] = {100, 100, 100, 100};
   detector->SetRawData(pedestalRun);
   // The pedestals must be taken before the signal is processed. Less 100 each, the signal is 0,
   // 30, 5 and -1, so channel 1 stands out.
   event.AddPed();
   Short_t signal[4] = {100, 130, 105, 99};
   detector->SetRawData(signal);
   event.FillData();

   std::printf("families %d\n", event.GetNFamily());
   std::printf("channels %d\n", event.GetFamily(5)->GetDetector(1)->GetNChannels());
   std::printf("hits %d\n", detector->GetNDetHits());
   TKaDetHit *hit = detector->GetDetHit(1);
   std::printf("hit value %g\n", hit ? hit->GetValue() : -1.0);

   const std::string base = "/tmp/norrik-consumer-" + std::to_string(getpid());
   {
      TFile file((base + ".root").c_str(), "RECREATE");
      TH1F *h = new TH1F("charge", "charge;ADC;hits", 10, 0, 50);
      // -1 goes to the underflow: four entries, but a mean over three values, (0 + 30 + 5)/3 =
      // 11.67.
      for (Short_t v : signal) h->Fill(v - 100);
      // Declared after the file, so it is destroyed first, while the histogram it shows still
      // exists.
      TCanvas c;
      h->Draw();
      c.SaveAs((base + ".png").c_str());
      file.Write();
   }
   TFile in((base + ".root").c_str());
   TH1F *read = dynamic_cast<TH1F *>(in.Get("charge"));
   std::printf("histogram entries %g mean %g\n", read ? read->GetEntries() : -1.0, read ? read->GetMean() : -1.0);
   std::printf("picture %s\n", access((base + ".png").c_str(), F_OK) == 0 ? "written" : "missing");
   std::remove((base + ".root").c_str());
   std::remove((base + ".png").c_str());
   if (argc > 1) {
      Long64_t good = TreeRoundTrip(argv[1]);
      std::printf("tree entries read as written %lld\n", good);
      if (good == 5000) std::printf("tree ok\n");
   }
   return Calibrate();
}
