#ifndef NORRIK_BENCH_TREE_BENCHENTRY_H
#define NORRIK_BENCH_TREE_BENCHENTRY_H

#include "TTree.h"

// The entry of the tree benchmarks: an Int_t, and (e * 7 + 3) % 13 Float_t values (6 on
// average) counted by an Int_t, bound to branches i, n and v.
struct BenchEntry {
   static const Int_t kMaxValues = 13;
   Int_t   i = 0;
   Int_t   n = 0;
   Float_t v[kMaxValues] = {0};

   void Make(Long64_t e)
   {
      i = (Int_t)(e ^ 0x5a5a5a5a);
      n = (Int_t)((e * 7 + 3) % kMaxValues);
      for (Int_t j = 0; j < n; j++) v[j] = (Float_t)((e + j) % 16777216);
   }
   void Branch(TTree &tree)
   {
      tree.Branch("i", &i, "i/I");
      tree.Branch("n", &n, "n/I");
      tree.Branch("v", v, "v[n]/F");
   }
   void SetAddresses(TTree &tree)
   {
      tree.SetBranchAddress("i", &i);
      tree.SetBranchAddress("n", &n);
      tree.SetBranchAddress("v", v);
   }
};

#endif
