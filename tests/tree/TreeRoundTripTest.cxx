/*
 * Writes trees to files in the scratch folder, reopens them and compares what comes back, through
 * user variables or through the leaves' own storage. Writing mostly happens in an inner block, so
 * the file is closed before a second TFile reads it. The tree read is held by a pointer declared
 * after its file, so it is destroyed before the file it reads from. The sample tree and its
 * expected values come from the fixture; the other tests build small trees for one rule each,
 * including refused input and lists of objects that must be freed.
 */
#include "TreeFixture.h"

#include "TBranch.h"
#include "TFile.h"
#include "TKey.h"
#include "TLeaf.h"
#include "TList.h"
#include "TNamed.h"
#include "TObjArray.h"
#include "TStreamerInfo.h"
#include "TTree.h"

#include <memory>

using TreeRoundTrip = TreeFixture;

TEST_F(TreeRoundTrip, EveryLeafTypeAndArrayKindComesBack)
{
   // Uncompressed, then zlib at its lowest and highest level: the setting is 100 times the
   // algorithm plus the level.
   for (Int_t compression : {0, 101, 109}) {
      SCOPED_TRACE(compression);
      WriteSample("t.root", 3000, compression);
      TFile file("t.root");
      ASSERT_TRUE(file.IsOpen());
      std::unique_ptr<TTree> tree(dynamic_cast<TTree *>(file.Get("t")));
      ASSERT_TRUE(tree);
      EXPECT_EQ(tree->GetEntries(), 3000);
      EXPECT_EQ(tree->GetListOfBranches()->GetEntriesFast(), 16);
      // With a single basket the backward reads below would never have to go back to an earlier
      // one.
      EXPECT_GT(tree->GetBranch("v")->GetWriteBasket(), 3) << "several baskets";
      EXPECT_EQ(tree->GetBranch("v")->GetCompressionSettings(), compression);
      EXPECT_EQ(tree->GetLeaf("n")->GetMaximum(), kMaxCount - 1);
      SampleEntry x;
      const char *names[] = {"o", "b", "ub", "s", "us", "i", "ui", "l", "ul", "f", "d", "a", "n", "v", "w", "k"};
      // Paired with names by position, so the two arrays and the bound of 16 change together.
      // Arrays are passed without &, as they already decay to the address of their first element.
      void *addresses[] = {&x.o, &x.b, &x.ub, &x.s, &x.us, &x.i, &x.ui, &x.l,
                           &x.ul, &x.f, &x.d, x.a, &x.n, x.v, x.w, x.k};
      for (Int_t i = 0; i < 16; i++) ASSERT_EQ(tree->SetBranchAddress(names[i], addresses[i]), 0);
      // In order, then backwards across baskets.
      for (Long64_t e = 0; e < 3000; e++) {
         ASSERT_GT(tree->GetEntry(e), 0);
         ASSERT_TRUE(Matches(x, e));
      }
      // The steps run from 2999 down to 2, since 2999 - 81 * 37 = 2.
      for (Long64_t e = 2999; e >= 0; e -= 37) {
         ASSERT_GT(tree->GetEntry(e), 0);
         ASSERT_TRUE(Matches(x, e));
      }
      // Entries outside 0 to 2999 read nothing and return 0, which is not an error code.
      EXPECT_EQ(tree->GetEntry(3000), 0);
      EXPECT_EQ(tree->GetEntry(-1), 0);
   }
}

TEST_F(TreeRoundTrip, LeavesWithoutAddressesHoldTheirValues)
{
   WriteSample("t.root", 40, 101);
   TFile file("t.root");
   std::unique_ptr<TTree> tree(dynamic_cast<TTree *>(file.Get("t")));
   ASSERT_TRUE(tree);
   ASSERT_GT(tree->GetEntry(37), 0);
   SampleEntry y = Expected(37);
   // Read as an integer because a double holds only 53 bits exactly, too few for some 64-bit
   // values.
   EXPECT_EQ(tree->GetLeaf("l")->GetValueLong64(), y.l);
   EXPECT_EQ(tree->GetLeaf("ui")->GetValueLong64(), (Long64_t)y.ui);
   EXPECT_EQ(tree->GetLeaf("b")->GetValue(), y.b);
   EXPECT_EQ(tree->GetLeaf("n")->GetValue(), y.n);
   // The length of w follows the count n read for the same entry, whereas that of a below is fixed
   // at 3.
   ASSERT_EQ(tree->GetLeaf("w")->GetLen(), y.n);
   for (Int_t j = 0; j < y.n; j++) EXPECT_EQ(tree->GetLeaf("w")->GetValue(j), y.w[j]);
   EXPECT_EQ(tree->GetLeaf("a")->GetLen(), 3);
   EXPECT_EQ(tree->GetLeaf("a")->GetValue(2), y.a[2]);
}

TEST_F(TreeRoundTrip, LeafListsInOneBranch)
{
   // The leaf list must describe this layout: id at 0, xyz at 4, flag at 16.
   struct Point {
      Int_t   id;
      Float_t xyz[3];
      Short_t flag;
   } p;
   {
      TFile file("p.root", "RECREATE");
      TTree tree("p", "points");
      // The address is taken once; the loop changes p in place and Fill reads the new values from
      // it.
      ASSERT_TRUE(tree.Branch("pt", &p, "id/I:xyz[3]/F:flag/S"));
      for (Int_t e = 0; e < 500; e++) {
         p = {e, {e * 1.f, e * 2.f, e * 3.f}, (Short_t)-e};
         tree.Fill();
      }
      tree.Write();
   }
   TFile file("p.root");
   std::unique_ptr<TTree> tree(dynamic_cast<TTree *>(file.Get("p")));
   ASSERT_TRUE(tree);
   EXPECT_EQ(tree->GetListOfLeaves()->GetEntriesFast(), 3);
   EXPECT_EQ(tree->GetLeaf("flag")->GetOffset(), 16);
   Point q;
   tree->SetBranchAddress("pt", &q);
   // 4 + 12 + 2 = 18 bytes are stored; the padding that rounds the struct up to 20 is not.
   ASSERT_EQ(tree->GetEntry(321), 18);
   EXPECT_EQ(q.id, 321);
   EXPECT_EQ(q.xyz[2], 963.f);
   EXPECT_EQ(q.flag, -321);
}

TEST_F(TreeRoundTrip, WrongLeafListsAndBranchNamesAreRefused)
{
   TFile file("w.root", "RECREATE");
   TTree tree("t", "");
   Int_t n = 0;
   Float_t x[4];
   // Among these are an unknown type letter, a trailing colon, a leaf without a name and an
   // unclosed bracket. Neither m nor n is a leaf yet: branch n is added only after the loop.
   const char *lists[] = {"x/Q", "x[m]/F", "x[2]/F:", "[2]/F", "x[n]/F:y[2][n]/F", "x[3/F"};
   for (const char *list : lists) {
      testing::internal::CaptureStderr();
      // A refused branch must not stay in the tree, or the next round would report a duplicate x
      // instead of an illegal leaf.
      EXPECT_EQ(tree.Branch("x", x, list), nullptr) << list;
      std::string error = testing::internal::GetCapturedStderr();
      EXPECT_NE(error.find("Error in <TBranch::TBranch>: Illegal leaf: x/"), std::string::npos) << error;
   }
   ASSERT_TRUE(tree.Branch("n", &n, "n/I"));
   testing::internal::CaptureStderr();
   EXPECT_EQ(tree.Branch("n", &n, "n/I"), nullptr);
   EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error in <TTree::Branch>: tree t has a branch n already\n");
   testing::internal::CaptureStderr();
   EXPECT_EQ(tree.SetBranchAddress("nothing", &n), -5);
   EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error in <TTree::SetBranchAddress>: unknown branch -> nothing\n");
}

TEST_F(TreeRoundTrip, StreamerInfoOfTheTreeClassesIsTheFrameworks)
{
   // The checksums that the framework's own files carry for these class versions.
   const struct {
      const char *name;
      UInt_t      checksum;
      Int_t       version;
   } classes[] = {{"TTree", 0x7264E07F, 20},  {"TBranch", 0x10978AAC, 13}, {"TLeaf", 0x6D1E8152, 2},
                  {"TLeafO", 0x02AE48D3, 1}, {"TLeafB", 0x0F1E4B5E, 1},  {"TLeafS", 0x150CEECF, 1},
                  {"TLeafI", 0x7E6AAE19, 1}, {"TLeafL", 0xDE320862, 1},  {"TLeafF", 0x3ADD9D72, 1},
                  {"TLeafD", 0x118E8776, 1}, {"ROOT::TIOFeatures", 0x1AA12F10, 1}};
   // The sample has leaves of the types listed above, so their classes get a record in the file.
   WriteSample("t.root", 10, 0);
   TFile file("t.root");
   std::unique_ptr<TList> infos(file.GetStreamerInfoList());
   ASSERT_TRUE(infos);
   for (const auto &c : classes) {
      TStreamerInfo *info = dynamic_cast<TStreamerInfo *>(infos->FindObject(c.name));
      ASSERT_TRUE(info) << c.name;
      // The first value is the one the record carries, the second is worked out from its contents;
      // comparing both shows that the description itself matches, not just the stored number.
      EXPECT_EQ(info->GetCheckSum(), c.checksum) << c.name;
      EXPECT_EQ(info->ComputeCheckSum(), c.checksum) << c.name;
      EXPECT_EQ(info->GetClassVersion(), c.version) << c.name;
   }
   for (const char *name : {"TAttLine", "TAttFill", "TAttMarker", "TNamed"}) EXPECT_TRUE(infos->FindObject(name)) << name;
}

TEST_F(TreeRoundTrip, AutoSaveKeepsOneCycleAndTheTreeReadsAfterIt)
{
   {
      TFile file("a.root", "RECREATE");
      TTree tree("t", "");
      Int_t i = 0;
      tree.Branch("i", &i, "i/I", 1000);
      for (i = 0; i < 1000; i++) {
         tree.Fill();
         // True at i = 299, 599 and 899, after the fill, so the saves hold 300, 600 and 900
         // entries as cycles 1 to 3. Each save replaces the one before, and the final Write adds
         // cycle 4.
         if (i % 300 == 299) {
            EXPECT_GT(tree.AutoSave(), 0);
         }
      }
      tree.Write();
      file.Close();
   }
   TFile file("a.root");
   EXPECT_EQ(file.GetListOfKeys()->GetSize(), 2); // the autosaved cycle and the final one
   std::unique_ptr<TTree> tree(dynamic_cast<TTree *>(file.Get("t")));
   ASSERT_TRUE(tree);
   EXPECT_EQ(tree->GetEntries(), 1000);
   // Starts at a value no entry holds, so a read that leaves i untouched fails at entry 0.
   Int_t i = -1;
   tree->SetBranchAddress("i", &i);
   for (Long64_t e = 0; e < 1000; e++) {
      ASSERT_EQ(tree->GetEntry(e), 4);
      ASSERT_EQ(i, e);
   }
   // Cycle 3 is the last autosave, made at i = 899; it must stay readable beside the final cycle.
   std::unique_ptr<TTree> saved(dynamic_cast<TTree *>(file.Get("t;3")));
   ASSERT_TRUE(saved);
   EXPECT_EQ(saved->GetEntries(), 900);
}

TEST_F(TreeRoundTrip, BranchWithoutAddressWritesItsLeafsOwnValues)
{
   {
      TFile file("own.root", "RECREATE");
      TTree tree("t", "");
      Int_t n = 0;
      // The count comes first because v[n] needs an existing leaf n to refer to.
      tree.Branch("n", &n, "n/I");
      tree.Branch("v", nullptr, "v[n]/D");
      // Entry e has count e, so entry 0 stores an empty array and entry 19 has 19 values, the last
      // at index 18.
      for (n = 0; n < 20; n++) ASSERT_GE(tree.Fill(), 0);
      tree.Write();
   }
   TFile file("own.root");
   std::unique_ptr<TTree> tree(dynamic_cast<TTree *>(file.Get("t")));
   ASSERT_TRUE(tree);
   ASSERT_GT(tree->GetEntry(19), 0);
   EXPECT_EQ(tree->GetLeaf("v")->GetLen(), 19);
   EXPECT_EQ(tree->GetLeaf("v")->GetValue(18), 0);
   // Only the count read for another entry: the array's values are those of entry 19, no further.
   ASSERT_GT(tree->GetBranch("n")->GetEntry(3), 0);
   EXPECT_EQ(tree->GetLeaf("v")->GetLen(), 3);
   // v is left holding entry 2 while the count says 19. The count is read again after v, so that
   // it is 19 whatever reading v did to it.
   tree->GetBranch("n")->GetEntry(19);
   tree->GetBranch("v")->GetEntry(2);
   tree->GetBranch("n")->GetEntry(19);
   EXPECT_EQ(tree->GetLeaf("v")->GetValue(18), 0); // beyond what the leaf holds: 0, no read past it
}

// A branch read from a file owns what its list of baskets brought (this
// framework writes none in the object, other writers and damaged files may),
// and a branch with sub-branches is refused, all it brought freed: the
// sanitizer build's leak check holds both.
TEST_F(TreeRoundTrip, WhatABranchsListsBringGoesWithIt)
{
   for (int list = 0; list < 2; list++) {
      SCOPED_TRACE(list);
      {
         TFile file("lists.root", "RECREATE");
         TTree tree("t", "t");
         Int_t x = 0;
         TBranch *branch = tree.Branch("x", &x, "x/I");
         ASSERT_TRUE(branch);
         tree.Fill();
         TObjArray *into = list == 0 ? branch->GetListOfBaskets() : branch->GetListOfBranches();
         // The cast gives both arms of the conditional a common type, TObject pointer.
         into->Add(list == 0 ? static_cast<TObject *>(new TNamed("kept", "in the object")) : new TBranch());
         tree.Write();
         // Must follow Write, which stores the added object with the tree; the list is then
         // emptied because nothing else frees what was added.
         into->Delete();
      }
      TFile file("lists.root");
      testing::internal::CaptureStderr();
      std::unique_ptr<TTree> tree(dynamic_cast<TTree *>(file.Get("t")));
      const std::string messages = testing::internal::GetCapturedStderr();
      if (list == 1) {
         EXPECT_FALSE(tree);
         EXPECT_NE(messages.find("Error in <TBranch::TBranch>: branch x cannot be read: its lists of leaves and "
                                 "sub-branches are not those of a branch of leaves"),
                   std::string::npos)
            << messages;
         continue;
      }
      ASSERT_TRUE(tree) << messages;
      TBranch *branch = tree->GetBranch("x");
      ASSERT_TRUE(branch);
      // The one entry is the object named kept, which the branch now has to free.
      EXPECT_EQ(branch->GetListOfBaskets()->GetEntriesFast(), 1);
   }
}
