// Writes a tree beyond 2 GiB and reads every entry back, checking each value; prints where the
// file's large-file forms begin. Run by hand (it writes about 2.6 GB):
//   bench_tree_large [entries (85000000)] [file (/tmp/norrik_large_tree.root)]
#include "TBranch.h"
#include "BenchEntry.h"
#include "TFile.h"
#include "TKey.h"
#include "TTree.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

} // namespace

// Exits with 0 only when the tree holds the requested number of entries and every value matches; a
// failed write, open or lookup returns 1 early.
int main(int argc, char **argv)
{
   Long64_t entries = argc > 1 ? std::atoll(argv[1]) : 85000000LL;
   std::string path = argc > 2 ? argv[2] : "/tmp/norrik_large_tree.root";
   auto start = std::chrono::steady_clock::now();
   {
      BenchEntry x;
      TFile file(path.c_str(), "RECREATE");
      TTree tree("t", "large tree");
      x.Branch(tree);
      for (Long64_t e = 0; e < entries; e++) {
         x.Make(e);
         if (tree.Fill() < 0) return 1;
      }
      if (tree.Write() <= 0) return 1;
      file.Close();
      // Tested after Close, since closing can itself write to the file.
      if (file.TestBit(TFile::kWriteError)) return 1;
   }
   double written = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
   char head[8];
   std::ifstream raw(path, std::ios::binary);
   raw.read(head, 8);
   // Bytes 4 to 7 are read as a big-endian integer. Each is cast to UChar_t before the shift,
   // since a negative char would sign-extend and set the higher bits. For example, 00 0F 42 41
   // gives 1000001, which the printout below calls large.
   Int_t version = (UChar_t)head[4] << 24 | (UChar_t)head[5] << 16 | (UChar_t)head[6] << 8 | (UChar_t)head[7];

   TFile file(path.c_str());
   if (!file.IsOpen()) return 1;
   TKey *key = file.GetKey("t");
   std::unique_ptr<TTree> tree(dynamic_cast<TTree *>(file.Get("t")));
   if (!key || !tree) return 1;
   TBranch *v = tree->GetBranch("v");
   std::printf("file %s: %lld bytes, header version %d (%s form), END %lld\n", path.c_str(), file.GetSize(), version,
               version > 1000000 ? "large" : "small", file.GetEND());
   std::printf("tree key at %lld, key version %d; branch v: %d baskets, the last at %lld\n", key->GetSeekKey(),
               key->GetVersion(), v->GetWriteBasket(), v->GetBasketSeek(v->GetWriteBasket() - 1));
   BenchEntry x, want;
   x.SetAddresses(*tree);
   Long64_t bad = 0;
   for (Long64_t e = 0; e < tree->GetEntries(); e++) {
      want.Make(e);
      // A differing i or n counts as one error and skips the values, so the loop below runs only
      // over an n that matches the expected one.
      if (tree->GetEntry(e) < 0 || x.i != want.i || x.n != want.n) {
         bad++;
         continue;
      }
      for (Int_t j = 0; j < x.n; j++) bad += x.v[j] != want.v[j];
   }
   double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
   std::printf("%lld entries written in %.1f s, read back in %.1f s: %lld wrong\n", tree->GetEntries(), written,
               total - written, bad);
   // The count is compared too, because a tree with too few entries ends the loop early and can
   // leave bad at 0.
   return bad == 0 && tree->GetEntries() == entries ? 0 : 1;
}
