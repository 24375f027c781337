// Trees whose baskets, offsets or count leaves disagree with their bytes: a message, never a
// read outside the data.
#include "TreeFixture.h"

#include "TBranch.h"
#include "TFile.h"
#include "TKey.h"
#include "TLeaf.h"
#include "TTree.h"

#include <functional>
#include <memory>

namespace {

// Writes a sound sample file for each test, notes where two of its baskets start, and reads
// damaged copies of it back.
class TreeDamage : public TreeFixture {
public:
   std::vector<unsigned char> fGood;
   // Stay 0 until SetUp has read them from the sound file; the damage cases add their offsets to
   // these record positions.
   Long64_t fSeekN = 0, fSeekV = 0; // first baskets of branches n and v

   void SetUp() override
   {
      WriteSample("good.root", 200, 0);
      fGood = Bytes("good.root");
      TFile file("good.root");
      std::unique_ptr<TTree> tree(dynamic_cast<TTree *>(file.Get("t")));
      ASSERT_TRUE(tree);
      fSeekN = tree->GetBranch("n")->GetBasketSeek(0);
      fSeekV = tree->GetBranch("v")->GetBasketSeek(0);
   }

   // Reads from the sound file only. Its main use is the key length, stored 14 bytes into a
   // record, after which the basket's data begins.
   uint16_t U16(size_t pos) const { return (uint16_t)(fGood.at(pos) << 8 | fGood.at(pos + 1)); }
   // Where a basket's entries end (fLast), counted from the record start.
   uint32_t Last(Long64_t seek) const { return U32(fGood, seek + U16(seek + 14) - 5); }

   // Reads every entry of the damaged copy: the errors printed, and whether any entry failed.
   std::string ReadDamaged(const std::vector<unsigned char> &bytes, bool &failed)
   {
      Save("bad.root", bytes);
      testing::internal::CaptureStderr();
      // Cleared here, so the result covers this read alone, whatever the caller passed in.
      failed = false;
      {
         // The inner scope closes the file before the captured text is fetched, so messages
         // printed while closing are included.
         TFile file("bad.root");
         std::unique_ptr<TTree> tree(dynamic_cast<TTree *>(file.Get("t")));
         if (!tree) {
            failed = true;
         } else {
            SampleEntry x;
            // Paired by position with the addresses below, so both lists must keep the same order
            // and the 16 entries the loop counts on.
            const char *names[] = {"o", "b", "ub", "s", "us", "i", "ui", "l", "ul", "f", "d", "a", "n", "v", "w", "k"};
            void *addresses[] = {&x.o, &x.b, &x.ub, &x.s, &x.us, &x.i, &x.ui, &x.l,
                                 &x.ul, &x.f, &x.d, x.a, &x.n, x.v, x.w, x.k};
            for (Int_t i = 0; i < 16; i++) tree->SetBranchAddress(names[i], addresses[i]);
            // Reading goes on after a failed entry, so one bad entry does not hide what happens at
            // the next ones.
            for (Long64_t e = 0; e < tree->GetEntries(); e++) failed |= tree->GetEntry(e) < 0;
         }
      }
      return testing::internal::GetCapturedStderr();
   }
};

} // namespace

TEST_F(TreeDamage, DamagedBasketsAreRefusedWithAMessage)
{
   struct Case {
      const char *what;
      std::function<void(TreeDamage &, std::vector<unsigned char> &)> damage;
      const char *message;
   };
   // Offsets are from the record start. The key ends with the number of entries at key length - 9
   // and the end of the entries at key length - 5. Branch n has 4 bytes per entry right after the
   // key, so + 4 * 3 is the count of entry 3. In branch v the offset table starts where the
   // entries end: a 4-byte count, then one offset per entry, so + 4 + 4 * 3 is that of entry 3.
   const Case cases[] = {
      {"entry offset beyond the entries",
       [](TreeDamage &t, std::vector<unsigned char> &b) { t.PutU32(b, t.fSeekV + t.Last(t.fSeekV) + 4 + 4 * 3, 0x7fffff00); },
       "basket 0 of branch v at"},
      {"entry offsets going backwards",
       [](TreeDamage &t, std::vector<unsigned char> &b) { t.PutU32(b, t.fSeekV + t.Last(t.fSeekV) + 4 + 4 * 5, 10); },
       "its entry offsets point outside its entries"},
      {"offset table count too large",
       [](TreeDamage &t, std::vector<unsigned char> &b) { t.PutU32(b, t.fSeekV + t.Last(t.fSeekV), 0x10000000); },
       "its entry offset table is damaged"},
      {"entries end beyond the data",
       [](TreeDamage &t, std::vector<unsigned char> &b) { t.PutU32(b, t.fSeekV + t.U16(t.fSeekV + 14) - 5, 0x7ffffff0); },
       "its entries end outside its data"},
      {"number of entries not the branch's",
       [](TreeDamage &t, std::vector<unsigned char> &b) { t.PutU32(b, t.fSeekN + t.U16(t.fSeekN + 14) - 9, 7); },
       "its number of entries does not match the branch's basket table"},
      {"record size not the branch's",
       [](TreeDamage &t, std::vector<unsigned char> &b) { t.PutU32(b, t.fSeekN, 12); },
       "its header does not match the branch's basket table"},
      {"count above the count leaf's maximum",
       [](TreeDamage &t, std::vector<unsigned char> &b) { t.PutU32(b, t.fSeekN + t.U16(t.fSeekN + 14) + 4 * 3, 1000); },
       "Error in <TBranch::GetEntry>: entry 3 of branch v: count leaf n gives 1000 elements, outside [0, 15]"},
      {"negative count",
       [](TreeDamage &t, std::vector<unsigned char> &b) { t.PutU32(b, t.fSeekN + t.U16(t.fSeekN + 14) + 4 * 2, 0xffffffff); },
       "count leaf n gives -1 elements"},
      {"count that does not fit the entry",
       [](TreeDamage &t, std::vector<unsigned char> &b) { t.PutU32(b, t.fSeekN + t.U16(t.fSeekN + 14) + 4 * 2, 3); },
       "entry 2 of branch v: leaf v needs 12 bytes, the entry holds 8"},
   };
   for (const Case &c : cases) {
      // A fresh copy each time, so that one case's damage does not carry over into the next.
      std::vector<unsigned char> bytes = fGood;
      c.damage(*this, bytes);
      bool failed = false;
      std::string error = ReadDamaged(bytes, failed);
      EXPECT_TRUE(failed) << c.what;
      // Looks for the message anywhere in the output, since one damaged value can lead to further
      // errors.
      EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
   }
}

TEST_F(TreeDamage, DamagedCompressedBasketIsRefused)
{
   WriteSample("zip.root", 200, 101);
   std::vector<unsigned char> bytes = Bytes("zip.root");
   Long64_t seek;
   {
      TFile file("zip.root");
      std::unique_ptr<TTree> tree(dynamic_cast<TTree *>(file.Get("t")));
      ASSERT_TRUE(tree);
      seek = tree->GetBranch("w")->GetBasketSeek(1);
   }
   // The key length comes from this file's own bytes, because the one-argument U16 reads the
   // uncompressed sample.
   size_t keylen = (size_t)(bytes.at(seek + 14) << 8 | bytes.at(seek + 15));
   // Changes 20 bytes inside the compressed data and leaves the key alone, so the failure comes
   // from expanding the basket and not from the header checks. XOR with a nonzero value is sure to
   // change every byte.
   for (size_t i = keylen + 20; i < keylen + 40; i++) bytes.at(seek + i) ^= 0x5a;
   bool failed = false;
   std::string error = ReadDamaged(bytes, failed);
   EXPECT_TRUE(failed);
   EXPECT_NE(error.find("Error in <TBranch::GetBasket>: basket 1 of branch w cannot be expanded"), std::string::npos)
      << error;
}

TEST_F(TreeDamage, EveryByteOfATreeRecordChangedReadsSafely)
{
   // A small tree's own record: each byte in turn set to 0xff; whatever is read must be sound.
   {
      TFile file("small.root", "RECREATE");
      TTree tree("t", "");
      Int_t n = 0;
      Float_t v[3] = {0};
      Short_t a[2] = {0};
      tree.Branch("n", &n, "n/I", 100);
      tree.Branch("v", v, "v[n]/F", 100);
      tree.Branch("a", a, "a[2]/S", 100);
      for (Int_t e = 0; e < 30; e++) {
         // Counts run 0, 1, 2, 3 and start again, so they never exceed the three elements of v.
         n = e % 4;
         v[0] = v[1] = v[2] = (Float_t)e;
         tree.Fill();
      }
      tree.Write();
   }
   std::vector<unsigned char> good = Bytes("small.root");
   Long64_t seek = 0;
   Int_t nbytes = 0;
   {
      TFile file("small.root");
      TKey *key = file.GetKey("t");
      ASSERT_TRUE(key);
      seek = key->GetSeekKey();
      nbytes = key->GetNbytes();
   }
   // Covers the whole record, key header included, one changed byte at a time.
   for (Int_t i = 0; i < nbytes; i++) {
      std::vector<unsigned char> bytes = good;
      bytes.at(seek + i) = 0xff;
      Save("bad.root", bytes);
      testing::internal::CaptureStderr();
      {
         TFile file("bad.root");
         std::unique_ptr<TTree> tree(dynamic_cast<TTree *>(file.Get("t")));
         Int_t n = 0;
         Float_t v[16];
         Short_t a[2];
         // Damage may leave no readable tree, which is an accepted outcome: the test asks for no
         // particular result, only that reading does not go wrong in memory.
         if (tree) {
            tree->SetBranchAddress("n", &n);
            tree->SetBranchAddress("v", v);
            tree->SetBranchAddress("a", a);
            // A damaged number of entries can be enormous, so the loop stops at 100, still well
            // past the 30 that were written.
            for (Long64_t e = 0; e < std::min<Long64_t>(tree->GetEntries(), 100); e++) tree->GetEntry(e);
         }
      }
      // The text is dropped, but the capture has to end here, because the next round starts a new
      // one.
      testing::internal::GetCapturedStderr();
   }
}
