// Writes one histogram of each class to a framework file, and what an independent reader must
// decode from it to a JSON file: names, titles, axes, every cell, the sums of squares, the
// statistics and the error of every bin.
//   hist_file_writer <file.root> <expected.json>
#include "TFile.h"
#include "TH1.h"
#include "TH2.h"
#include "TProfile.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Escapes only quotes and backslashes, which is enough for the names and titles set in main, as
// they hold no control characters.
std::string Quote(const char *s)
{
   std::string out = "\"";
   for (const char *c = s; *c; c++) {
      if (*c == '"' || *c == '\\') out += '\\';
      out += *c;
   }
   return out + "\"";
}

// Seventeen significant digits let a reader recover the same double.
std::string Number(double v)
{
   char buf[64];
   std::snprintf(buf, sizeof(buf), "%.17g", v);
   return buf;
}

std::string Numbers(const std::vector<double> &values)
{
   std::string out = "[";
   for (size_t i = 0; i < values.size(); i++) out += (i ? "," : "") + Number(values[i]);
   return out + "]";
}

// An array of size zero gives an empty list, as for the bin edges of an axis with equal bins; the
// "variable" histogram gives its six edges.
std::vector<double> ArrayOf(const TArrayD *a)
{
   std::vector<double> v;
   for (int i = 0; i < a->GetSize(); i++) v.push_back(a->GetAt(i));
   return v;
}

std::string Axis(const TAxis *a)
{
   return "{\"fNbins\":" + std::to_string(a->GetNbins()) + ",\"fXmin\":" + Number(a->GetXmin()) +
          ",\"fXmax\":" + Number(a->GetXmax()) + ",\"fTitle\":" + Quote(a->GetTitle()) +
          ",\"fXbins\":" + Numbers(ArrayOf(a->GetXbins())) + "}";
}

std::string Expected(TH1 *h)
{
   std::vector<double> cells, errors;
   // The histogram classes made in main derive from both TH1 and an array class, so this cast
   // crosses to the array side. GetAt then gives a double whatever the cell type.
   TArray *storage = dynamic_cast<TArray *>(h);
   // Cells include underflow and overflow on each axis: 40 bins give 42 cells, and 16 by 12 bins
   // give 18 * 14 = 252.
   for (int bin = 0; bin < h->GetNcells(); bin++) {
      cells.push_back(storage->GetAt(bin));
      errors.push_back(h->GetBinError(bin));
   }
   double stats[TH1::kNstat] = {0};
   h->GetStats(stats);
   std::string s = "{\"name\":" + Quote(h->GetName()) + ",\"class\":" + Quote(h->ClassName()) +
                   ",\"title\":" + Quote(h->GetTitle()) + ",\"fXaxis\":" + Axis(h->GetXaxis()) +
                   ",\"fYaxis\":" + Axis(h->GetYaxis()) + ",\"fEntries\":" + Number(h->GetEntries()) +
                   ",\"fTsumw\":" + Number(stats[0]) + ",\"fTsumw2\":" + Number(stats[1]) +
                   ",\"fTsumwx\":" + Number(stats[2]) + ",\"fTsumwx2\":" + Number(stats[3]) +
                   ",\"fArray\":" + Numbers(cells) + ",\"fSumw2\":" + Numbers(ArrayOf(h->GetSumw2())) +
                   ",\"errors\":" + Numbers(errors) + ",\"mean\":" + Number(h->GetMean()) +
                   ",\"stddev\":" + Number(h->GetStdDev());
   // A profile's cells hold sums of the weighted y values, so the entries per bin are listed
   // separately.
   if (auto *p = dynamic_cast<TProfile *>(h)) {
      std::vector<double> entries;
      for (int bin = 0; bin < p->GetNcells(); bin++) entries.push_back(p->GetBinEntries(bin));
      s += ",\"fBinEntries\":" + Numbers(entries) + ",\"fBinSumw2\":" + Numbers(ArrayOf(p->GetBinSumw2())) +
           ",\"fTsumwy\":" + Number(stats[4]) + ",\"fTsumwy2\":" + Number(stats[5]);
   } else if (h->GetDimension() == 2) {
      s += ",\"fTsumwy\":" + Number(stats[4]) + ",\"fTsumwy2\":" + Number(stats[5]) + ",\"fTsumwxy\":" + Number(stats[6]);
   }
   return s + "}";
}

} // namespace

// Returns 2 for a wrong argument count and 1 when either output could not be written.
int main(int argc, char **argv)
{
   if (argc != 3) {
      std::fprintf(stderr, "usage: hist_file_writer <file.root> <expected.json>\n");
      return 2;
   }
   TFile file(argv[1], "RECREATE");
   const double edges[] = {0, 1, 2, 4, 8, 16};
   // Created while the file is open, the histograms belong to it, so file.Write stores them all.
   std::vector<TH1 *> all = {
      new TH1F("noise", "Noise;noise [ADC];channels", 40, -4, 4),
      new TH1D("weighted", "Weighted charge;charge [ADC];clusters", 25, 0, 250),
      new TH1I("variable", "Variable bins;x;entries", 5, edges),
      new TH2F("hitmap", "Hit map;x [mm];y [mm]", 16, -8, 8, 12, -6, 6),
      new TH2D("weightedmap", "Weighted map;x;y", 5, 0, 5, 4, 0, 4),
      new TProfile("profile", "Charge against position;x [mm];charge [ADC]", 10, -5, 5),
   };
   // Sums of sines and cosines stand where random numbers might, so the fills are repeatable. As u
   // and v stay within -2 to 2, the values fall inside the axes: 1.3 * u reaches 2.6 at most on an
   // axis ending at 4.
   for (int i = 0; i < 3000; i++) {
      double u = std::sin(0.731 * i) + std::sin(1.37 * i), v = std::cos(0.219 * i) + std::cos(2.11 * i);
      all[0]->Fill(1.3 * u);
      all[1]->Fill(120 + 50 * v, 1 + 0.5 * std::fabs(u));
      all[2]->Fill(8 + 4 * u);
      all[3]->Fill(3 * u, 2.5 * v);
      // The cast reaches the Fill that takes x, y and a weight. The weights cycle through 0.5,
      // 1.5, 2.5 and 3.5.
      static_cast<TH2 *>(all[4])->Fill(2.5 + u, 2 + v, 0.5 + (i % 4));
      static_cast<TProfile *>(all[5])->Fill(2.5 * u, 100 + 10 * v + 5 * u);
   }
   file.Write();
   // The JSON is built before Close, which deletes the histograms the file owns.
   std::string json = "{\"histograms\":[";
   for (size_t i = 0; i < all.size(); i++) json += (i ? "," : "") + Expected(all[i]);
   json += "]}\n";
   file.Close();
   FILE *out = std::fopen(argv[2], "w");
   // The tests run in order, so a failed open skips the rest. Closing counts too, since buffered
   // text may only fail to be written then.
   if (!out || std::fputs(json.c_str(), out) < 0 || std::fclose(out) != 0) {
      std::fprintf(stderr, "hist_file_writer: cannot write %s\n", argv[2]);
      return 1;
   }
   return file.TestBit(TFile::kWriteError) ? 1 : 0;
}
