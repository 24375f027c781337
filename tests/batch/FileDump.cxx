// Prints every object of a framework file in full, to compare two files by their contents:
// each tree entry by entry and leaf by leaf, each histogram bin by bin with its statistics.
#include "TFile.h"
#include "TH1.h"
#include "TKey.h"
#include "TLeaf.h"
#include "TList.h"
#include "TObjArray.h"
#include "TTree.h"

#include <cstdio>
#include <memory>

namespace {

void DumpTree(TTree &tree)
{
   std::printf("tree %s: %lld entries\n", tree.GetName(), (long long)tree.GetEntries());
   TObjArray *leaves = tree.GetListOfLeaves();
   for (Long64_t entry = 0; entry < tree.GetEntries(); entry++) {
      // A negative count is a read error; the leaves may not hold this entry's values, so the
      // tree's dump ends here, while the remaining keys are still printed.
      if (tree.GetEntry(entry) < 0) {
         std::printf("entry %lld: unreadable\n", (long long)entry);
         return;
      }
      std::printf("%lld", (long long)entry);
      for (Int_t i = 0; i < leaves->GetEntriesFast(); i++) {
         TLeaf *leaf = static_cast<TLeaf *>(leaves->At(i));
         std::printf(" %s:", leaf->GetName());
         // The length is asked after GetEntry because a variable-size array leaf can have a
         // different one in each entry.
         for (Int_t k = 0; k < leaf->GetLen(); k++)
            std::printf(" %.9g", leaf->GetValue(k));
      }
      std::printf("\n");
   }
}

void DumpHistogram(TH1 &h)
{
   // GetStats fills more sums than the four printed when the histogram has more dimensions, such
   // as 7 for a TH2.
   Double_t stats[13] = {};
   h.GetStats(stats);
   std::printf("histogram %s %s: entries %.17g stats %.17g %.17g %.17g %.17g\n", h.ClassName(), h.GetName(),
               h.GetEntries(), stats[0], stats[1], stats[2], stats[3]);
   // Cells include underflow and overflow: a 1D histogram of 10 bins gives 12 lines, 0 to 11.
   for (Int_t bin = 0; bin < h.GetNcells(); bin++)
      std::printf("%d %.17g %.17g\n", bin, h.GetBinContent(bin), h.GetBinError(bin));
}

} // namespace

int main(int argc, char **argv)
{
   if (argc != 2) {
      std::fprintf(stderr, "usage: file_dump FILE\n");
      return 2;
   }
   // Histograms read below then join no directory, leaving the unique_ptr their sole owner.
   TH1::AddDirectory(kFALSE);
   std::unique_ptr<TFile> file(new TFile(argv[1], "READ"));
   if (!file->IsOpen()) {
      std::fprintf(stderr, "file_dump: cannot read %s\n", argv[1]);
      return 1;
   }
   TList *keys = file->GetListOfKeys();
   for (Int_t i = 0; i < keys->GetSize(); i++) {
      TKey *key = static_cast<TKey *>(keys->At(i));
      // Destroyed at the end of each pass, while the file a tree reads from is still open.
      std::unique_ptr<TObject> object(key->ReadObj());
      // A null object fails both casts and gets the plain line of class and name, as does a
      // subdirectory, which is not entered.
      if (auto *tree = dynamic_cast<TTree *>(object.get()))
         DumpTree(*tree);
      else if (auto *h = dynamic_cast<TH1 *>(object.get()))
         DumpHistogram(*h);
      else
         std::printf("%s %s\n", key->GetClassName(), key->GetName());
   }
   return 0;
}
