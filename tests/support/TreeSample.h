#ifndef NORRIK_TESTS_SUPPORT_TREESAMPLE_H
#define NORRIK_TESTS_SUPPORT_TREESAMPLE_H

#include "TTree.h"

#include <climits>
#include <cstring>

// The sample tree of the tree tests and of the JSROOT check: a branch of every leaf type, a
// fixed array, and arrays counted by n, with values that change from entry to entry.
const Int_t kSampleMaxCount = 16;

// One entry of the sample tree: a column of every leaf type, a fixed array and arrays counted by n.
struct SampleEntry {
   Bool_t    o;
   Char_t    b;
   UChar_t   ub;
   Short_t   s;
   UShort_t  us;
   Int_t     i;
   UInt_t    ui;
   Long64_t  l;
   ULong64_t ul;
   Float_t   f;
   Double_t  d;
   Float_t   a[3];
   Int_t     n;
   Float_t   v[16];
   Double_t  w[16];
   Long64_t  k[16];
};

// The values of entry e (n runs through 0 … kSampleMaxCount - 1).
inline SampleEntry SampleExpected(Long64_t e)
{
   SampleEntry x;
   std::memset(&x, 0, sizeof(x));
   x.o = e % 3 == 0;
   x.b = (Char_t)(e % 256 - 128);
   x.ub = (UChar_t)(e * 7 % 256);
   x.s = (Short_t)(e % 65536 - 32768);
   x.us = (UShort_t)(e * 13 % 65536);
   x.i = (Int_t)(e * 2654435761LL % 4294967296LL - 2147483648LL);
   x.ui = (UInt_t)(e * 40503u + 4000000000u);
   // Extreme 64-bit values in the first entries, then values beyond 32 bits of both signs.
   const Long64_t extremes[] = {LLONG_MIN, LLONG_MAX, -4294967296LL, 4294967296LL, -1};
   x.l = e < 5 ? extremes[e] : (e % 2 ? 1 : -1) * (e * 1000003LL << 20);
   x.ul = e == 0 ? ULLONG_MAX : (ULong64_t)e * 0x9E3779B97F4A7C15ULL;
   x.f = (Float_t)(0.25 * e - 1000);
   x.d = 1e-3 * e - 12345.678;
   for (Int_t j = 0; j < 3; j++) x.a[j] = (Float_t)(e + 0.5 * j);
   x.n = (Int_t)(e % kSampleMaxCount);
   for (Int_t j = 0; j < x.n; j++) {
      x.v[j] = (Float_t)(e * 0.125 + j);
      x.w[j] = -1.5 * e - j;
      x.k[j] = (e << 33) + j;
   }
   return x;
}

// Branches of the sample tree bound to x.
inline void SampleBranches(TTree &tree, SampleEntry &x, Int_t basketSize)
{
   tree.Branch("o", &x.o, "o/O", basketSize);
   tree.Branch("b", &x.b, "b/B", basketSize);
   tree.Branch("ub", &x.ub, "ub/b", basketSize);
   tree.Branch("s", &x.s, "s/S", basketSize);
   tree.Branch("us", &x.us, "us/s", basketSize);
   tree.Branch("i", &x.i, "i/I", basketSize);
   tree.Branch("ui", &x.ui, "ui/i", basketSize);
   tree.Branch("l", &x.l, "l/L", basketSize);
   tree.Branch("ul", &x.ul, "ul/l", basketSize);
   tree.Branch("f", &x.f, "f/F", basketSize);
   tree.Branch("d", &x.d, "d/D", basketSize);
   tree.Branch("a", x.a, "a[3]/F", basketSize);
   tree.Branch("n", &x.n, "n/I", basketSize);
   tree.Branch("v", x.v, "v[n]/F", basketSize);
   tree.Branch("w", x.w, "w[n]/D", basketSize);
   tree.Branch("k", x.k, "k[n]/L", basketSize);
}

#endif
