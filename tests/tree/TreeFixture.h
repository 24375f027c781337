#ifndef NORRIK_TESTS_TREE_TREEFIXTURE_H
#define NORRIK_TESTS_TREE_TREEFIXTURE_H

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include "RtypesCore.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

class TTree;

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

// Runs each test in a fresh temporary folder; writes and checks the sample tree.
class TreeFixture : public testing::Test {
protected:
   KaTesting::ScratchFolder fScratch{"tree"};
   std::string fDir = fScratch.Path();
   KaTesting::WorkingFolder fInside{fDir};

   static const Int_t kMaxCount = 16;
   // The values of entry e (n runs through 0 … kMaxCount - 1).
   static SampleEntry Expected(Long64_t e);
   // Branches of the sample tree bound to entry.
   static void MakeBranches(TTree &tree, SampleEntry &entry, Int_t basketSize);
   // Writes `entries` entries of the sample tree "t" into path with the compression setting.
   static void WriteSample(const std::string &path, Long64_t entries, Int_t compression, Int_t basketSize = 2000);
   // Whether entry holds the values of entry e; describes the first difference.
   static testing::AssertionResult Matches(const SampleEntry &entry, Long64_t e);

   static std::vector<unsigned char> Bytes(const std::string &path);
   static void Save(const std::string &path, const std::vector<unsigned char> &bytes);
   static uint32_t U32(const std::vector<unsigned char> &b, size_t pos);
   static void PutU32(std::vector<unsigned char> &b, size_t pos, uint32_t v);
};

#endif
