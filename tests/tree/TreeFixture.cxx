#include "TreeFixture.h"

#include "TBranch.h"
#include "TFile.h"
#include "TTree.h"

#include <climits>
#include <cstring>
#include <sstream>

SampleEntry TreeFixture::Expected(Long64_t e)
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
   x.n = (Int_t)(e % kMaxCount);
   for (Int_t j = 0; j < x.n; j++) {
      x.v[j] = (Float_t)(e * 0.125 + j);
      x.w[j] = -1.5 * e - j;
      x.k[j] = (e << 33) + j;
   }
   return x;
}

void TreeFixture::MakeBranches(TTree &tree, SampleEntry &x, Int_t basketSize)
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

void TreeFixture::WriteSample(const std::string &path, Long64_t entries, Int_t compression, Int_t basketSize)
{
   TFile file(path.c_str(), "RECREATE");
   ASSERT_TRUE(file.IsOpen());
   file.SetCompressionSettings(compression);
   TTree tree("t", "sample tree");
   SampleEntry x;
   MakeBranches(tree, x, basketSize);
   for (Long64_t e = 0; e < entries; e++) {
      x = Expected(e);
      ASSERT_GE(tree.Fill(), 0);
   }
   ASSERT_GT(tree.Write(), 0);
   file.Close();
}

testing::AssertionResult TreeFixture::Matches(const SampleEntry &x, Long64_t e)
{
   SampleEntry y = Expected(e);
   std::ostringstream why;
#define NORRIK_CHECK(member)                                                                                       \
   if (x.member != y.member) why << #member << " " << +x.member << " instead of " << +y.member << "; ";
   NORRIK_CHECK(o) NORRIK_CHECK(b) NORRIK_CHECK(ub) NORRIK_CHECK(s) NORRIK_CHECK(us) NORRIK_CHECK(i)
   NORRIK_CHECK(ui) NORRIK_CHECK(l) NORRIK_CHECK(ul) NORRIK_CHECK(f) NORRIK_CHECK(d) NORRIK_CHECK(n)
   for (Int_t j = 0; j < 3; j++) NORRIK_CHECK(a[j])
   for (Int_t j = 0; j < y.n; j++) {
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
   return (uint32_t)b.at(pos) << 24 | (uint32_t)b.at(pos + 1) << 16 | (uint32_t)b.at(pos + 2) << 8 | b.at(pos + 3);
}

void TreeFixture::PutU32(std::vector<unsigned char> &b, size_t pos, uint32_t v)
{
   for (int i = 0; i < 4; i++) b.at(pos + i) = (unsigned char)(v >> (24 - 8 * i));
}
