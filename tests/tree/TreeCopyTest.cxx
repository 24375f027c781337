// TTree::CopyEntries: the entries of trees in other files appended, basket by basket or entry by entry.
#include "TreeFixture.h"

#include "TBranch.h"
#include "TFile.h"
#include "TLeaf.h"
#include "TObjArray.h"
#include "TTree.h"

#include <memory>

using TreeCopy = TreeFixture;

TEST_F(TreeCopy, EntriesOfEveryFileFollowInOrder)
{
   struct Case {
      Int_t compression; // of the files copied from
      const char *name;  // of the tree written: another length moves the entry offsets of every basket
      const char *option;
   };
   const Case cases[] = {{0, "t", "fast"}, {101, "t", "fast"}, {0, "a_longer_name", "fast"},
                         {106, "a_longer_name", "fast"}, {0, "t", ""}, {101, "t", ""}};
   // A short file first: its counts stay below those of the second, whose arrays the copy must read back.
   const Long64_t sizes[] = {5, 1500};
   for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + c.option + " " + std::to_string(c.compression));
      WriteSample("a.root", sizes[0], c.compression);
      WriteSample("b.root", sizes[1], c.compression);
      Long64_t zipBytes = 0;
      {
         TFile out("copy.root", "RECREATE");
         TTree copy(c.name, "copies", 99, &out);
         SampleEntry unused;
         SampleBranches(copy, unused, 2000);
         for (const char *source : {"a.root", "b.root"}) {
            TFile in(source);
            std::unique_ptr<TTree> tree(dynamic_cast<TTree *>(in.Get("t")));
            ASSERT_TRUE(tree);
            zipBytes += tree->GetZipBytes();
            ASSERT_GT(copy.CopyEntries(tree.get(), -1, c.option), 0);
         }
         EXPECT_EQ(copy.GetEntries(), sizes[0] + sizes[1]);
         ASSERT_GT(copy.Write(), 0);
         copy.SetDirectory(nullptr);
      }
      TFile file("copy.root");
      std::unique_ptr<TTree> tree(dynamic_cast<TTree *>(file.Get(c.name)));
      ASSERT_TRUE(tree);
      ASSERT_EQ(tree->GetEntries(), sizes[0] + sizes[1]);
      EXPECT_EQ(tree->GetLeaf("n")->GetMaximum(), kMaxCount - 1);
      // Baskets copied as they lie keep their bytes, compressed or not.
      if (std::string(c.option) == "fast" && std::string(c.name) == "t") {
         EXPECT_EQ(tree->GetZipBytes(), zipBytes);
      }
      SampleEntry x;
      const char *names[] = {"o", "b", "ub", "s", "us", "i", "ui", "l", "ul", "f", "d", "a", "n", "v", "w", "k"};
      void *addresses[] = {&x.o, &x.b, &x.ub, &x.s, &x.us, &x.i, &x.ui, &x.l, &x.ul, &x.f, &x.d, x.a, &x.n, x.v, x.w, x.k};
      for (Int_t i = 0; i < 16; i++) ASSERT_EQ(tree->SetBranchAddress(names[i], addresses[i]), 0);
      for (Long64_t e = 0; e < tree->GetEntries(); e++) {
         ASSERT_GT(tree->GetEntry(e), 0) << e;
         ASSERT_TRUE(Matches(x, e < sizes[0] ? e : e - sizes[0]));
      }
   }
}

TEST_F(TreeCopy, TreesOfOtherBranchesAreRefused)
{
   WriteSample("a.root", 10, 0);
   TFile out("copy.root", "RECREATE");
   TTree copy("t", "copies", 99, &out);
   Int_t i = 0;
   copy.Branch("i", &i, "i/I");
   TFile in("a.root");
   std::unique_ptr<TTree> tree(dynamic_cast<TTree *>(in.Get("t")));
   ASSERT_TRUE(tree);
   testing::internal::CaptureStderr();
   EXPECT_EQ(copy.CopyEntries(tree.get(), -1, "fast"), -1);
   EXPECT_EQ(testing::internal::GetCapturedStderr(),
             "Error in <TTree::CopyEntries>: tree t does not have the branches of tree t\n");
   EXPECT_EQ(copy.GetEntries(), 0);
   copy.SetDirectory(nullptr);
}
