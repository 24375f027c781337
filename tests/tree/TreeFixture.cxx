/*
 * Writes a ROOT file whose tree follows the sample formula, and judges what is read back against
 * that same formula. SampleExpected supplies the values on both sides, so a test needs only the
 * entry number to know what an entry must hold. Bytes and Save move a whole file through memory,
 * and U32 and PutU32 read and change single words in that copy.
 */
#include "TreeFixture.h"

#include "TBranch.h"
#include "TFile.h"
#include "TTree.h"

#include <sstream>

void TreeFixture::WriteSample(const std::string &path, Long64_t entries, Int_t compression, Int_t basketSize)
{
   TFile file(path.c_str(), "RECREATE");
   ASSERT_TRUE(file.IsOpen());
   file.SetCompressionSettings(compression);
   TTree tree("t", "sample tree");
   SampleEntry x;
   SampleBranches(tree, x, basketSize);
   for (Long64_t e = 0; e < entries; e++) {
      // The assignment must go into x itself: the branches were given its address before the loop,
      // and Fill takes the values from there.
      x = SampleExpected(e);
      ASSERT_GE(tree.Fill(), 0);
   }
   ASSERT_GT(tree.Write(), 0);
   file.Close();
}

testing::AssertionResult TreeFixture::Matches(const SampleEntry &x, Long64_t e)
{
   SampleEntry y = SampleExpected(e);
   std::ostringstream why;
// The unary plus promotes the character-sized members to int, so that a mismatch prints as a
// number and not as a raw character.
#define NORRIK_CHECK(member)                                                                                       \
   if (x.member != y.member) why << #member << " " << +x.member << " instead of " << +y.member << "; ";
   NORRIK_CHECK(o) NORRIK_CHECK(b) NORRIK_CHECK(ub) NORRIK_CHECK(s) NORRIK_CHECK(us) NORRIK_CHECK(i)
   NORRIK_CHECK(ui) NORRIK_CHECK(l) NORRIK_CHECK(ul) NORRIK_CHECK(f) NORRIK_CHECK(d) NORRIK_CHECK(n)
   for (Int_t j = 0; j < 3; j++) NORRIK_CHECK(a[j])
   for (Int_t j = 0; j < y.n; j++) {
      // The expected count y.n bounds this loop, so a wrong x.n is reported but never used as an
      // index.
      NORRIK_CHECK(v[j]) NORRIK_CHECK(w[j]) NORRIK_CHECK(k[j])
   }
#undef NORRIK_CHECK
   if (why.str().empty()) return testing::AssertionSuccess();
   return testing::AssertionFailure() << "entry " << e << ": " << why.str();
}

std::vector<unsigned char> TreeFixture::Bytes(const std::string &path)
{
   std::ifstream in(path, std::ios::binary);
   return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void TreeFixture::Save(const std::string &path, const std::vector<unsigned char> &bytes)
{
   std::ofstream out(path, std::ios::binary | std::ios::trunc);
   out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
}

uint32_t TreeFixture::U32(const std::vector<unsigned char> &b, size_t pos)
{
   // The most significant byte comes first: 00 00 01 2C gives 256 + 44 = 300. at() throws when
   // fewer than four bytes follow pos.
   return (uint32_t)b.at(pos) << 24 | (uint32_t)b.at(pos + 1) << 16 | (uint32_t)b.at(pos + 2) << 8 | b.at(pos + 3);
}

void TreeFixture::PutU32(std::vector<unsigned char> &b, size_t pos, uint32_t v)
{
   // The shifts are 24, 16, 8 and 0, the reverse of U32, so a value put at pos reads back
   // unchanged.
   for (int i = 0; i < 4; i++) b.at(pos + i) = (unsigned char)(v >> (24 - 8 * i));
}
