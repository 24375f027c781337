// norrik merge on trees: entries of the files one after another, every leaf type kept.
#include "CliTesting.h"
#include "FileMerger.h"
#include "TreeSample.h"

#include "TFile.h"
#include "TTree.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The sample tree's entries first .. first + count - 1 in file path; small baskets, so that
// each file holds several. Only the branch "i" when short.
void WriteSample(const std::string &path, Long64_t first, Long64_t count, bool shorter = false)
{
   // RECREATE replaces any file already at path, so the helper leaves just the entries of this
   // call.
   TFile file(path.c_str(), "RECREATE");
   auto *tree = new TTree("sample", "sample tree", 99, &file);
   SampleEntry x;
   if (shorter)
      tree->Branch("i", &x.i, "i/I");
   else
      SampleBranches(*tree, x, 512);
   // The branches read from the address of x, so each entry is assigned into that same object
   // before Fill. With first 70 and count 1, only sample entry 70 is written.
   for (Long64_t e = first; e < first + count; e++) {
      x = SampleExpected(e);
      tree->Fill();
   }
   tree->Write();
   file.Close();
   delete tree;
}

} // namespace

TEST(TreeMerge, EntriesOfEveryFileFollowInOrderWithEveryLeafType)
{
   clitest::TempFolder dir("treemerge");
   // The ranges are 0 to 69, 70 alone and 71 to 160, without gap or overlap. Together they make 70
   // + 1 + 90 = 161 entries, so an entry's index in the merged tree equals its sample index.
   WriteSample(dir.File("a.root"), 0, 70);
   WriteSample(dir.File("b.root"), 70, 1);
   WriteSample(dir.File("c.root"), 71, 90);
   norrik::FileMerger merger;
   norrik::FileMerger::Result result;
   std::string error;
   ASSERT_TRUE(merger.Merge(dir.File("all.root"), {dir.File("a.root"), dir.File("b.root"), dir.File("c.root")},
                            result, error))
      << error;
   EXPECT_EQ(result.trees, 2);
   EXPECT_EQ(result.objects, 1);
   TFile file(dir.File("all.root").c_str(), "READ");
   // Declared after file, so the tree is destroyed while the file it reads from still exists.
   std::unique_ptr<TTree> tree(dynamic_cast<TTree *>(file.Get("sample")));
   ASSERT_TRUE(tree);
   ASSERT_EQ(tree->GetEntries(), 161);
   SampleEntry x;
   tree->SetBranchAddress("o", &x.o);
   tree->SetBranchAddress("b", &x.b);
   tree->SetBranchAddress("ub", &x.ub);
   tree->SetBranchAddress("s", &x.s);
   tree->SetBranchAddress("us", &x.us);
   tree->SetBranchAddress("i", &x.i);
   tree->SetBranchAddress("ui", &x.ui);
   tree->SetBranchAddress("l", &x.l);
   tree->SetBranchAddress("ul", &x.ul);
   tree->SetBranchAddress("f", &x.f);
   tree->SetBranchAddress("d", &x.d);
   tree->SetBranchAddress("a", x.a);
   tree->SetBranchAddress("n", &x.n);
   tree->SetBranchAddress("v", x.v);
   tree->SetBranchAddress("w", x.w);
   tree->SetBranchAddress("k", x.k);
   for (Long64_t e = 0; e < 161; e++) {
      // GetEntry returns the bytes read, 0 for a missing entry and a negative value on an I/O
      // error.
      ASSERT_GT(tree->GetEntry(e), 0) << e;
      SampleEntry want = SampleExpected(e);
      ASSERT_TRUE(x.o == want.o && x.b == want.b && x.ub == want.ub && x.s == want.s && x.us == want.us &&
                  x.i == want.i && x.ui == want.ui && x.l == want.l && x.ul == want.ul && x.f == want.f &&
                  x.d == want.d && x.n == want.n)
         << "entry " << e;
      for (int j = 0; j < 3; j++) ASSERT_EQ(x.a[j], want.a[j]) << e;
      // Runs to x.n, already checked against want.n, because only that many elements of v, w and k
      // belong to the entry.
      for (int j = 0; j < x.n; j++)
         ASSERT_TRUE(x.v[j] == want.v[j] && x.w[j] == want.w[j] && x.k[j] == want.k[j]) << e << " " << j;
   }
}

TEST(TreeMerge, TreesOfOtherBranchesAreRefusedAndNothingIsWritten)
{
   clitest::TempFolder dir("treemerge");
   WriteSample(dir.File("a.root"), 0, 10);
   // The second tree has the single branch "i", so it cannot continue the first one.
   WriteSample(dir.File("b.root"), 10, 10, true);
   clitest::Outcome r = clitest::Norrik({"merge", dir.File("all.root"), dir.File("a.root"), dir.File("b.root")});
   EXPECT_EQ(r.status, 1);
   EXPECT_EQ(r.err, "norrik merge: tree sample has other branches in " + dir.File("b.root") + " than in " +
                       dir.File("a.root") + "\n");
   // The first input was acceptable by itself, yet not even a partial output may remain.
   EXPECT_FALSE(clitest::Exists(dir.File("all.root")));
}
