#ifndef NORRIK_TESTS_TREE_TREEFIXTURE_H
#define NORRIK_TESTS_TREE_TREEFIXTURE_H

#include <gtest/gtest.h>

#include "ScratchFolder.h"
#include "TreeSample.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Runs each test in a fresh scratch folder; writes and checks the sample tree.
class TreeFixture : public testing::Test {
public:
   KaTesting::ScratchFolder fScratch{"tree"};
   KaTesting::WorkingFolder fInside{fScratch.Path()};

   static const Int_t kMaxCount = kSampleMaxCount;
   static SampleEntry Expected(Long64_t e) { return SampleExpected(e); }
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
