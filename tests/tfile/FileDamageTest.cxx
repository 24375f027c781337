// Damaged and foreign files: a zombie and one error line, or a null object and one error line.
#include "FileFixture.h"

#include "TFile.h"
#include "TKey.h"
#include "TList.h"
#include "TNamed.h"
#include "TObjArray.h"
#include "TStreamerInfo.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Holds the bytes of one intact file with a single key, n;1. The damage tests patch a copy, save
// it as bad.root and check what reading it returns and prints; the StreamerInfo test builds its
// own infos.root instead.
class FileDamage : public FileFixture {
protected:
   std::vector<unsigned char> fGood;

   void SetUp() override
   {
      FileFixture::SetUp();
      {
         // The block destroys the file object before its bytes are read back, so what closing
         // writes, such as the keys list, is on disk by then.
         TFile file("m.root", "RECREATE");
         TNamed("n", "t").Write();
      }
      fGood = Bytes("m.root");
      // The damage tables use literal offsets, so a file of another size has to stop the test
      // here; otherwise a patch would land on some other field. A fatal failure in SetUp keeps the
      // test body from running.
      ASSERT_EQ(fGood.size(), 1259u); // layout of FileLayout's small file: object record at 208
   }

   // The text is collected before the local file object is destroyed, so it covers opening only,
   // not closing.
   std::string OpenError(const std::vector<unsigned char> &bytes, bool &zombie)
   {
      Save("bad.root", bytes);
      testing::internal::CaptureStderr();
      TFile file("bad.root");
      zombie = file.IsZombie();
      return testing::internal::GetCapturedStderr();
   }

   std::string GetError(const std::vector<unsigned char> &bytes, TObject *&obj)
   {
      Save("bad.root", bytes);
      testing::internal::CaptureStderr();
      TFile file("bad.root");
      // A file that does not open and an object that cannot be read both give a null obj; the
      // captured text tells them apart.
      obj = file.IsOpen() ? file.Get("n") : nullptr;
      return testing::internal::GetCapturedStderr();
   }
};

} // namespace

TEST_F(FileDamage, DamagedFilesOpenAsZombiesWithOneErrorLine)
{
   struct Case {
      const char *what;
      std::function<void(std::vector<unsigned char> &)> damage;
      // Null where only the presence of an error is checked, not its wording.
      const char *error;
   };
   // The directory header starts at 148 (100 + 48); the keys list at 1128 has its count at +40 and
   // its key at +44. The values break a bound: a keys list of 81 bytes at 1250 would end at 1331
   // and a key of 57 bytes there at 1307, both past 1259. A class name length of 200 at 1198 would
   // reach 1399, beyond the list's own end at 1209.
   const Case cases[] = {
      {"empty", [](std::vector<unsigned char> &b) { b.clear(); }, "Error in <TFile::Init>: bad.root not a ROOT file\n"},
      {"other format", [](std::vector<unsigned char> &b) { b[0] = 'R'; },
       "Error in <TFile::Init>: bad.root not a ROOT file\n"},
      {"header cut", [](std::vector<unsigned char> &b) { b.resize(40); },
       "Error in <TFile::Init>: bad.root not a ROOT file\n"},
      {"truncated", [](std::vector<unsigned char> &b) { b.resize(1234); },
       "Error in <TFile::Init>: file bad.root is truncated at 1234 bytes: should be 1259\n"},
      {"end before begin", [](std::vector<unsigned char> &b) { PutU32(b, 12, 50); },
       "Error in <TFile::Init>: file bad.root has an incorrect header length (100) or incorrect end of file "
       "length (50)\n"},
      {"name length", [](std::vector<unsigned char> &b) { PutU32(b, 28, 5000000); },
       "Error in <TFile::Init>: cannot read directory info of file bad.root\n"},
      {"directory disagrees on name length", [](std::vector<unsigned char> &b) { PutU32(b, 100 + 48 + 14, 5000000); },
       "Error in <TFile::Init>: cannot read directory info of file bad.root\n"},
      {"keys past end", [](std::vector<unsigned char> &b) { PutU32(b, 100 + 48 + 26, 1250); },
       "Error in <TFile::Init>: cannot read directory info of file bad.root\n"},
      {"key count", [](std::vector<unsigned char> &b) { PutU32(b, 1128 + 40, 0x7fffffff); },
       "Error in <TFile::Init>: cannot read the keys list of file bad.root\n"},
      {"key past end", [](std::vector<unsigned char> &b) { PutU32(b, 1128 + 44 + 18, 1250); },
       "Error in <TFile::ReadKeys>: key n;1 at 1250 (57 bytes) points past the end of the data at 1259\n"
       "Error in <TFile::Init>: cannot read the keys list of file bad.root\n"},
      {"key string length", [](std::vector<unsigned char> &b) { b[1128 + 44 + 26] = 200; },
       nullptr},
   };
   for (const Case &c : cases) {
      // A fresh copy per case keeps one case's damage out of the next.
      std::vector<unsigned char> bytes = fGood;
      c.damage(bytes);
      bool zombie = false;
      std::string error = OpenError(bytes, zombie);
      EXPECT_TRUE(zombie) << c.what;
      if (c.error)
         EXPECT_EQ(error, c.error) << c.what;
      else
         EXPECT_NE(error.find("Error in <"), std::string::npos) << c.what << ": " << error;
   }
}

TEST_F(FileDamage, DamagedRecordsGiveNoObject)
{
   struct Case {
      const char *what;
      std::function<void(std::vector<unsigned char> &)> damage;
      const char *error;
   };
   // The record's key takes 37 bytes, so the object's data starts at 245 with its byte count,
   // 0x40000010 when intact: a flag plus the 16 bytes that follow. 0x30 claims 48 bytes where the
   // data has 20 in all, and 8 ends inside the object. The first case makes the record say 58
   // bytes while its key in the list says 57.
   const Case cases[] = {
      {"record moved", [](std::vector<unsigned char> &b) { PutU32(b, 208, 58); },
       "Error in <TKey::ReadObj>: the record at 208 does not match key n;1\n"},
      {"byte count too large", [](std::vector<unsigned char> &b) { PutU32(b, 208 + 37, 0x40000030); },
       nullptr},
      {"byte count too small", [](std::vector<unsigned char> &b) { PutU32(b, 208 + 37, 0x40000008); },
       nullptr},
      {"unknown class", [](std::vector<unsigned char> &b) {
          // Offset 27 is the first letter of the class name. The record's header and its copy in
          // the keys list change together, so they still agree and the class lookup is what fails.
          for (size_t at : {size_t(208 + 27), size_t(1128 + 44 + 27)}) b[at] = 'X';
       },
       "Error in <TKey::ReadObj>: Unknown class XNamed\n"},
      {"uncompressed data said to be compressed", [](std::vector<unsigned char> &b) {
          // Offset 6 is the object's uncompressed length. The record stores 57 - 37 = 20 bytes, so
          // a length of 40 makes them count as compressed.
          for (size_t at : {size_t(208 + 6), size_t(1128 + 44 + 6)}) PutU32(b, at, 40);
       },
       "Error in <TKey::ReadObj>: the compressed data of key n;1 cannot be read: a block is not in the zlib "
       "format (the only compression this framework reads)\n"},
   };
   for (const Case &c : cases) {
      std::vector<unsigned char> bytes = fGood;
      c.damage(bytes);
      TObject *obj = nullptr;
      std::string error = GetError(bytes, obj);
      EXPECT_EQ(obj, nullptr) << c.what;
      if (c.error)
         EXPECT_EQ(error, c.error) << c.what;
      else
         EXPECT_NE(error.find("Error in <"), std::string::npos) << c.what << ": " << error;
      // Holds the cases without a fixed text to a single report too.
      EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << c.what << ": " << error;
   }
}

// A damaged StreamerInfo list: each record is kept once, everything else read is freed
// (the leak detection of the sanitizer build sees what is not), what a record owns only with it.
TEST_F(FileDamage, StreamerInfoListKeepsEachRecordOnceAndFreesTheRest)
{
   struct Case {
      const char *what;
      std::function<void(TList &list, TStreamerInfo *info, TList &inner, TNamed &stray)> fill;
      Int_t records;
   };
   const Case cases[] = {
      {"a record twice and the list itself",
       [](TList &list, TStreamerInfo *info, TList &, TNamed &) {
          // The same pointer twice, then a list that contains itself: reading must neither count
          // the record twice nor free the list while it is in use.
          list.Add(info);
          list.Add(info);
          list.Add(&list);
       },
       1},
      {"the record's element array and an element",
       [](TList &list, TStreamerInfo *info, TList &, TNamed &) {
          // The array comes before the record that owns it and the element after, so the reader
          // meets owned parts on both sides of their owner and must not free them separately.
          list.Add(info->GetElements());
          list.Add(info);
          list.Add(info->GetElements()->At(0));
       },
       1},
      {"objects of other classes, a list holding the record",
       [](TList &list, TStreamerInfo *info, TList &inner, TNamed &stray) {
          // The record is reachable through inner and directly, so dropping inner must not take
          // the record with it.
          inner.Add(info);
          list.Add(&stray);
          list.Add(&inner);
          list.Add(info);
       },
       1},
      {"no record", [](TList &list, TStreamerInfo *, TList &, TNamed &stray) { list.Add(&stray); }, 0},
   };
   for (const Case &c : cases) {
      std::unique_ptr<TStreamerInfo> info(TStreamerInfo::Build(TNamed::Class()));
      // The second case takes element 0, so the record needs at least one.
      ASSERT_GT(info->GetNelements(), 0);
      {
         TFile file("infos.root", "RECREATE");
         TList list, inner;
         TNamed stray("stray", "not a record");
         c.fill(list, info.get(), inner, stray);
         file.WriteTObject(&list, "infos");
      }
      Long64_t seek = 0;
      Int_t nbytes = 0;
      {
         TFile file("infos.root");
         TKey *key = file.GetKey("infos");
         ASSERT_TRUE(key) << c.what;
         // The key belongs to the file, so its position and size are copied out before the block
         // closes it.
         seek = key->GetSeekKey();
         nbytes = key->GetNbytes();
      }
      std::vector<unsigned char> bytes = Bytes("infos.root");
      PutU32(bytes, 37, (uint32_t)seek); // the header's fSeekInfo and fNbytesInfo
      PutU32(bytes, 41, (uint32_t)nbytes);
      Save("infos.root", bytes);
      TFile file("infos.root");
      std::unique_ptr<TList> infos(file.GetStreamerInfoList());
      ASSERT_TRUE(infos) << c.what;
      ASSERT_EQ(infos->GetSize(), c.records) << c.what;
      // Without a record there is no element 0 to compare; an empty list, not a null one, is the
      // expected result.
      if (c.records == 0) continue;
      auto *read = dynamic_cast<TStreamerInfo *>(infos->At(0));
      ASSERT_TRUE(read) << c.what;
      EXPECT_STREQ(read->GetName(), "TNamed") << c.what;
      EXPECT_EQ(read->GetNelements(), info->GetNelements()) << c.what;
      EXPECT_EQ(read->GetCheckSum(), info->GetCheckSum()) << c.what;
   }
}
