// Writes the histograms the Python tests read back: histograms.root in the
// folder given, with
//   h2  TH2D, 3 x 2 bins over [0, 3] x [-1, 1]: two fills at (0.5, -0.5), one of
//       weight 3 at (2.5, 0.5), one at (5, 0) in the x overflow;
//   w   TH1F with Sumw2, 4 bins over [0, 2]: weights 2 and 1 at 0.1, 0.5 at 1.9.
#include "TFile.h"
#include "TH1F.h"
#include "TH2D.h"

#include <string>

int main(int argc, char **argv)
{
   if (argc != 2)
      return 2;
   TFile file((std::string(argv[1]) + "/histograms.root").c_str(), "RECREATE");
   TH2D map("h2", "a map", 3, 0., 3., 2, -1., 1.);
   map.Fill(0.5, -0.5);
   map.Fill(0.5, -0.5);
   map.Fill(2.5, 0.5, 3.);
   map.Fill(5., 0.);
   TH1F weighted("w", "weighted", 4, 0., 2.);
   // Not the file's: it deletes what it holds when it closes.
   map.SetDirectory(nullptr);
   weighted.SetDirectory(nullptr);
   weighted.Sumw2();
   weighted.Fill(0.1, 2.);
   weighted.Fill(0.1, 1.);
   weighted.Fill(1.9, 0.5);
   map.Write();
   weighted.Write();
   file.Close();
   return 0;
}
