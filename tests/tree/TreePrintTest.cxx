// Print and Scan lay out a tree as the framework does.
#include "TreeFixture.h"

#include "TFile.h"
#include "TTree.h"

#include <cstdio>
#include <memory>

namespace {

// SetUp writes the small tree into the scratch folder before each test, and the tests then compare
// the printed text character by character. A change to these values or titles therefore changes
// the expected tables below.
class TreePrint : public TreeFixture {
public:
   void SetUp() override
   {
      TFile file("small.root", "RECREATE");
      TTree tree("t", "a small tree");
      Int_t i, n;
      Float_t x;
      Double_t v[4];
      tree.Branch("i", &i, "i/I");
      tree.Branch("x", &x, "x/F");
      tree.Branch("n", &n, "n/I");
      tree.Branch("v", v, "v[n]/D");
      for (i = 0; i < 3; i++) {
         x = i * 1.5f;
         // The count equals the entry number, so entry 0 has an empty array, entry 1 one element
         // and entry 2 two. The tests need all three cases.
         n = i;
         // Entry 2 stores 20 and 21: the tens give the entry and the units the index, which makes
         // a misplaced element visible in the table.
         for (Int_t j = 0; j < n; j++) v[j] = 10 * i + j;
         tree.Fill();
      }
      tree.Write();
   }

   template <typename Call> static std::string Output(Call call)
   {
      testing::internal::CaptureStdout();
      call();
      // Text still held in the stdio buffer would miss the capture, so it is flushed before the
      // captured output is fetched.
      std::fflush(stdout);
      return testing::internal::GetCapturedStdout();
   }
};

} // namespace

TEST_F(TreePrint, ScanShowsOneRowPerEntryAndPerArrayInstance)
{
   TFile file("small.root");
   std::unique_ptr<TTree> tree(dynamic_cast<TTree *>(file.Get("t")));
   ASSERT_TRUE(tree);
   // Scan returns the number of entries and not of rows: entry 2 takes two rows for its two
   // elements, yet the result is 3. Entry 0 keeps one row, with a blank in the array's column.
   EXPECT_EQ(Output([&] { EXPECT_EQ(tree->Scan(), 3); }),
             "***********************************************************************\n"
             "*    Row   * Instance *         i *         x *         n *         v *\n"
             "***********************************************************************\n"
             "*        0 *        0 *         0 *         0 *         0 *           *\n"
             "*        1 *        0 *         1 *       1.5 *         1 *        10 *\n"
             "*        2 *        0 *         2 *         3 *         2 *        20 *\n"
             "*        2 *        1 *         2 *         3 *         2 *        21 *\n"
             "***********************************************************************\n"
             "==> 3 selected entries\n");
   // One entry is asked for, starting at entry 1. The columns follow the order in the expression,
   // x before i, and the closing line uses the singular.
   EXPECT_EQ(Output([&] { EXPECT_EQ(tree->Scan("x:i", "", "", 1, 1), 1); }),
             "************************************\n"
             "*    Row   *         x *         i *\n"
             "************************************\n"
             "*        1 *       1.5 *         1 *\n"
             "************************************\n"
             "==> 1 selected entry\n");
   // A name that is neither leaf nor branch makes the whole scan fail with -1, although i is
   // valid. The message goes to stderr, so it is captured apart from the table.
   testing::internal::CaptureStderr();
   EXPECT_EQ(tree->Scan("i:y"), -1);
   EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error in <TTree::Scan>: tree t has no leaf or branch y\n");
}

TEST_F(TreePrint, PrintGivesTheTreeAndEachBranch)
{
   TFile file("small.root");
   std::unique_ptr<TTree> tree(dynamic_cast<TTree *>(file.Get("t")));
   ASSERT_TRUE(tree);
   std::string out = Output([&] { tree->Print(); });
   // Each line of the header has 78 characters and a line end, so 5 * 79 cuts out exactly the five
   // header lines.
   EXPECT_EQ(out.substr(0, 5 * 79),
             "******************************************************************************\n"
             "*Tree    :t         : a small tree                                           *\n"
             "*Entries :        3 : Total =             340 bytes  File  Size =        340 *\n"
             "*        :          : Tree compression factor =   1.00                       *\n"
             "******************************************************************************\n");
   // Branch v is number 3, counted from 0. Its block is searched for anywhere in the output, so
   // the blocks of the other branches are not pinned here; the full text is shown on failure.
   EXPECT_NE(out.find("*Br    3 :v         : v[n]/D                                                 *\n"
                      "*Entries :        3 : Total  Size=        109 bytes  File Size  =        109 *\n"
                      "*Baskets :        1 : Basket Size=      32000 bytes  Compression=   1.00     *\n"
                      "*............................................................................*\n"),
             std::string::npos)
      << out;
}
