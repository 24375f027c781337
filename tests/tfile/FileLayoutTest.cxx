// The records of a small file, where they are and what their headers say.
#include "FileFixture.h"

#include "TFile.h"
#include "TKey.h"
#include "TList.h"
#include "TNamed.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

class FileLayout : public FileFixture {
protected:
   std::vector<unsigned char> fBytes;

   void WriteSmallFile()
   {
      TFile file("m.root", "RECREATE");
      ASSERT_TRUE(file.IsOpen());
      TNamed named("n", "t");
      EXPECT_GT(named.Write(), 0);
      file.Close();
      fBytes = Bytes("m.root");
   }
};

} // namespace

TEST_F(FileLayout, SmallFileHasEveryRecordWhereItsPointersSay)
{
   WriteSmallFile();
   ASSERT_EQ(fBytes.size(), 1259u);
   EXPECT_EQ(std::string(fBytes.begin(), fBytes.begin() + 4), "root");
   EXPECT_EQ(U32(fBytes, 4), (uint32_t)TFile::kFileVersion);
   EXPECT_EQ(U32(fBytes, 8), 100u);   // fBEGIN
   EXPECT_EQ(U32(fBytes, 12), 1259u); // fEND
   EXPECT_EQ(U32(fBytes, 16), 1209u); // fSeekFree
   EXPECT_EQ(U32(fBytes, 20), 50u);   // fNbytesFree
   EXPECT_EQ(U32(fBytes, 24), 1u);    // nfree
   EXPECT_EQ(U32(fBytes, 28), 48u);   // fNbytesName
   EXPECT_EQ(fBytes[32], 4);          // fUnits
   EXPECT_EQ(U32(fBytes, 33), 0u);    // fCompress: not compressed
   EXPECT_EQ(U32(fBytes, 37), 265u);  // fSeekInfo
   EXPECT_EQ(U32(fBytes, 41), 863u);  // fNbytesInfo

   // Top directory record at 100: key of 40 bytes, 108 in all.
   EXPECT_EQ(U32(fBytes, 100), 108u);
   EXPECT_EQ(U16(fBytes, 100 + 14), 40u);
   // Its header after name and title: keys list at 1128, 81 bytes.
   size_t dir = 100 + 48;
   EXPECT_EQ(U16(fBytes, dir), 5u);
   EXPECT_EQ(U32(fBytes, dir + 10), 81u);   // fNbytesKeys
   EXPECT_EQ(U32(fBytes, dir + 14), 48u);   // fNbytesName
   EXPECT_EQ(U32(fBytes, dir + 18), 100u);  // fSeekDir
   EXPECT_EQ(U32(fBytes, dir + 22), 0u);    // fSeekParent
   EXPECT_EQ(U32(fBytes, dir + 26), 1128u); // fSeekKeys
   // The header and the directory carry the same identifier.
   EXPECT_TRUE(std::equal(fBytes.begin() + 45, fBytes.begin() + 63, fBytes.begin() + dir + 30));

   // The object record at 208: key of 37 bytes, 20 bytes of TNamed.
   EXPECT_EQ(U32(fBytes, 208), 57u);
   EXPECT_EQ(U32(fBytes, 208 + 6), 20u);
   EXPECT_EQ(U16(fBytes, 208 + 14), 37u);
   EXPECT_EQ(U16(fBytes, 208 + 16), 1u);    // cycle
   EXPECT_EQ(U32(fBytes, 208 + 18), 208u);  // SeekKey
   EXPECT_EQ(U32(fBytes, 208 + 22), 100u);  // SeekPdir
   EXPECT_EQ(U32(fBytes, 208 + 37), 0x40000010u); // TNamed byte count: 16 bytes follow

   // The StreamerInfo record: a keyed TList "StreamerInfo".
   EXPECT_EQ(U32(fBytes, 265), 863u);
   EXPECT_EQ(U16(fBytes, 265 + 14), 64u);
   EXPECT_EQ(std::string(fBytes.begin() + 265 + 27, fBytes.begin() + 265 + 32), "TList");

   // Keys list: one key, a copy of the object's key header.
   EXPECT_EQ(U32(fBytes, 1128 + 40), 1u);
   EXPECT_TRUE(std::equal(fBytes.begin() + 208, fBytes.begin() + 208 + 37, fBytes.begin() + 1128 + 44));

   // Free segments: one entry [1259, 2000000000].
   size_t freeData = 1209 + 40;
   EXPECT_EQ(U16(fBytes, freeData), 1u);
   EXPECT_EQ(U32(fBytes, freeData + 2), 1259u);
   EXPECT_EQ(U32(fBytes, freeData + 6), 2000000000u);
}

TEST_F(FileLayout, StreamerInfoListsTheClassesWritten)
{
   WriteSmallFile();
   TFile file("m.root");
   ASSERT_TRUE(file.IsOpen());
   std::unique_ptr<TList> infos(file.GetStreamerInfoList());
   ASSERT_NE(infos, nullptr);
   std::vector<std::string> names;
   for (Int_t i = 0; i < infos->GetSize(); i++) names.push_back(infos->At(i)->GetName());
   std::sort(names.begin(), names.end());
   EXPECT_EQ(names, (std::vector<std::string>{"TNamed", "TObject"}));
}

// A file written under one path and renamed later records the name it was given, as if it
// had been written under that name: in its top directory record and its own keys' names.
TEST_F(FileLayout, RecordedNameReplacesThePathWritten)
{
   WriteSmallFile();
   const std::vector<unsigned char> direct = fBytes;
   {
      TFile file("staged.root", "RECREATE");
      ASSERT_TRUE(file.IsOpen());
      ASSERT_TRUE(file.SetRecordedName("m.root"));
      TNamed named("n", "t");
      EXPECT_GT(named.Write(), 0);
      testing::internal::CaptureStderr();
      EXPECT_FALSE(file.SetRecordedName("late.root")); // the directory record's size is fixed by now
      EXPECT_EQ(testing::internal::GetCapturedStderr(),
                "Error in <TFile::SetRecordedName>: file staged.root: the name recorded can only be set before "
                "anything is written\n");
      file.Close();
   }
   const std::vector<unsigned char> staged = Bytes("staged.root");
   ASSERT_EQ(staged.size(), direct.size());
   // A short key: 26 bytes of numbers, then class name, name and title.
   auto keyName = [](const std::vector<unsigned char> &b, size_t key) {
      size_t at = key + 26;
      at += 1 + b.at(at);
      return std::string(b.begin() + at + 1, b.begin() + at + 1 + b.at(at));
   };
   const size_t topKey = U32(staged, 8), keysList = U32(staged, topKey + 48 + 26);
   EXPECT_EQ(keyName(staged, topKey), "m.root");
   EXPECT_EQ(keyName(staged, keysList), "m.root");
   const size_t afterKey = topKey + U16(staged, topKey + 14);
   EXPECT_EQ(std::string(staged.begin() + afterKey + 1, staged.begin() + afterKey + 1 + staged[afterKey]), "m.root");

   TFile back("staged.root");
   ASSERT_TRUE(back.IsOpen());
   EXPECT_NE(std::unique_ptr<TObject>(back.Get("n")), nullptr);
}
