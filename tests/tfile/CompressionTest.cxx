// Records compressed when the file asks for it (TFile::SetCompressionSettings), and read back.
#include "FileFixture.h"

#include "TFile.h"
#include "TKey.h"
#include "TList.h"
#include "TNamed.h"

#include <memory>
#include <string>

namespace {

using Compression = FileFixture;

// Writes a long and a short TNamed into files with different compression settings, then checks the
// raw bytes, the keys and the objects read back. WritePair closes its file on return, so the tests
// can go on to read the bytes or open the file again. The second test covers an algorithm that is
// not available and a file reopened for UPDATE. The long title is 3000 equal characters, which
// zlib shrinks to a small fraction.
const std::string kLongTitle(3000, 'x');

// Writes a long TNamed (compressible) and a short one (at most 256 bytes: kept as it is).
void WritePair(const char *path, Int_t setting, Bool_t set)
{
   TFile file(path, "RECREATE");
   // With set false the setter is not called, so plain.root shows the default of a new file and
   // the 0 passed for it goes unused.
   if (set) file.SetCompressionSettings(setting);
   TNamed("long", kLongTitle.c_str()).Write();
   TNamed("short", "title").Write();
}

} // namespace

TEST_F(Compression, ObjectsAreCompressedOnlyWhenTheFileAsksForIt)
{
   WritePair("plain.root", 0, kFALSE);
   WritePair("zip.root", 101, kTRUE);
   std::vector<unsigned char> plain = Bytes("plain.root"), zip = Bytes("zip.root");
   EXPECT_EQ(U32(plain, 33), 0u);   // the header's compression setting
   EXPECT_EQ(U32(zip, 33), 101u);
   // Most of the 3000 characters must be gone from the file: a setting that only reached the
   // header would fail here.
   EXPECT_LT(zip.size() + 2000, plain.size());

   TFile file("zip.root");
   EXPECT_EQ(file.GetCompressionSettings(), 101);
   EXPECT_EQ(file.GetCompressionAlgorithm(), 1);
   EXPECT_EQ(file.GetCompressionLevel(), 1);
   TKey *longKey = file.GetKey("long"), *shortKey = file.GetKey("short");
   ASSERT_TRUE(longKey && shortKey);
   EXPECT_TRUE(longKey->IsCompressed());
   // A record stored as it is takes exactly key length plus object length, so a smaller size
   // proves that the data shrank.
   EXPECT_LT(longKey->GetNbytes(), longKey->GetKeylen() + longKey->GetObjlen());
   EXPECT_FALSE(shortKey->IsCompressed());
   std::unique_ptr<TNamed> named(dynamic_cast<TNamed *>(file.Get("long")));
   ASSERT_TRUE(named);
   EXPECT_EQ(std::string(named->GetTitle()), kLongTitle);
   std::unique_ptr<TList> infos(file.GetStreamerInfoList());
   EXPECT_TRUE(infos && infos->FindObject("TNamed"));

   TFile plainFile("plain.root");
   for (const char *name : {"long", "short"}) EXPECT_FALSE(plainFile.GetKey(name)->IsCompressed()) << name;
}

TEST_F(Compression, SettingsOutsideZlibFallBackToItAndUpdateKeepsTheFilesSetting)
{
   {
      TFile file("lz4.root", "RECREATE");
      testing::internal::CaptureStderr();
      file.SetCompressionSettings(404);
      EXPECT_EQ(testing::internal::GetCapturedStderr(),
                "Warning in <TFile::SetCompressionSettings>: compression algorithm 4 is not available: file lz4.root "
                "uses zlib level 4\n");
      // 404 means algorithm 4 at level 4. The level is kept and the algorithm becomes 1, which
      // gives 104.
      EXPECT_EQ(file.GetCompressionSettings(), 104);
   }
   WritePair("zip.root", 105, kTRUE);
   {
      TFile file("zip.root", "UPDATE");
      // Nothing sets the compression after this opening, so 105 can only come from the file
      // itself.
      EXPECT_EQ(file.GetCompressionSettings(), 105);
      TNamed("later", kLongTitle.c_str()).Write();
   }
   TFile file("zip.root");
   ASSERT_TRUE(file.GetKey("later"));
   EXPECT_TRUE(file.GetKey("later")->IsCompressed());
   std::unique_ptr<TNamed> named(dynamic_cast<TNamed *>(file.Get("later")));
   ASSERT_TRUE(named);
   EXPECT_EQ(std::string(named->GetTitle()), kLongTitle);
}
