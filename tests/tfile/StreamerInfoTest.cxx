// StreamerInfo records: checksums as readers know them, and the exact bytes of a record.
#include "TBufferFile.h"
#include "TClass.h"
#include "TObjArray.h"
#include "TStreamerElement.h"
#include "TStreamerInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Expected bytes written as hex words and C strings.
class Bytes {
   // The methods append and return the object, so a chain of calls reads in the order of the
   // record.
   std::vector<unsigned char> fBytes;

public:
   // Spaces only separate words for the eye: "0001 0A" gives the bytes 00, 01, 0A. Each word needs
   // an even number of digits, as an unpaired last digit is dropped.
   Bytes &Hex(const char *words)
   {
      std::istringstream in(words);
      std::string word;
      while (in >> word)
         for (size_t i = 0; i + 1 < word.size(); i += 2) fBytes.push_back((unsigned char)std::stoi(word.substr(i, 2), nullptr, 16));
      return *this;
   }
   // Class names in a record are stored with their closing zero, unlike the strings of Counted.
   Bytes &CString(const char *s)
   {
      for (const char *c = s; *c; c++) fBytes.push_back((unsigned char)*c);
      fBytes.push_back(0);
      return *this;
   }
   // Works for strings shorter than 255 characters; TString stores longer ones in another form.
   Bytes &Counted(const char *s) // TString: length byte, then the characters
   {
      fBytes.push_back((unsigned char)std::string(s).size());
      for (const char *c = s; *c; c++) fBytes.push_back((unsigned char)*c);
      return *this;
   }
   const std::vector<unsigned char> &Get() const { return fBytes; }
};

// Turns bytes into text, so that a failed comparison prints both records in hex.
std::string Dump(const unsigned char *p, size_t n)
{
   std::string out;
   // Two digits, a space and the closing zero fill the four characters exactly.
   char hex[4];
   for (size_t i = 0; i < n; i++) {
      std::snprintf(hex, sizeof(hex), "%02x ", p[i]);
      out += hex;
   }
   return out;
}

} // namespace

TEST(StreamerInfo, FrameworkClassesHaveTheChecksumsReadersKnow)
{
   struct Case {
      const char *cls;
      UInt_t checksum;
   };
   for (const Case &c : {Case{"TObject", 0x901BC02Du}, Case{"TNamed", 0xDFB74A3Cu}, Case{"TAttLine", 0x94074549u},
                         Case{"TAttFill", 0xFFD92A92u}, Case{"TAttMarker", 0x291D8BECu}})
      EXPECT_EQ(TStreamerInfo::GetCheckSum(c.cls), c.checksum) << c.cls;
}

TEST(StreamerInfo, ClassesThatReadersDecodeThemselvesGetNone)
{
   // Having no description is normal for these classes, so Build must return null and print
   // nothing.
   for (const char *cls : {"TObjArray", "TList", "TPolyLine3D", "TPolyMarker3D"}) {
      testing::internal::CaptureStderr();
      std::unique_ptr<TStreamerInfo> info(TStreamerInfo::Build(TClass::GetClass(cls)));
      EXPECT_EQ(info, nullptr) << cls;
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << cls;
   }
}

// A class X : TObject { Int_t fA; X *fP; } described by hand: the record's bytes element by element.
TEST(StreamerInfo, RecordBytesOfAUserClass)
{
   TStreamerInfo info("X", 1);
   info.AddElement(new TStreamerBase("TObject", "Basic ROOT object", TStreamerInfo::kTObject, 1, 0x901BC02D));
   info.AddElement(new TStreamerBasicType("fA", "", TStreamerInfo::kInt, "int", 4));
   info.AddElement(new TStreamerObjectPointer("fP", "", "X*"));
   EXPECT_EQ(info.GetCheckSum(), 0xF0D67606u);

   TBufferFile b(TBuffer::kWrite);
   b.WriteObjectAny(&info, TObject::Class());
   // The TObject part of each named object: version 1, then unique ID and bits, both zero; 10
   // bytes in all.
   const char *tobject = "0001 00000000 00000000";
   Bytes expected;
   // Byte counts carry the flag 0x40000000 and leave out their own 4 bytes: 0x1A0 means 416 bytes
   // follow. FFFFFFFF announces a class seen for the first time, so its name comes next. The tag
   // (4), the name with its zero (14) and the inner count (4) make the 22 bytes between 0x1A0 and
   // 0x18A.
   expected.Hex("400001A0 FFFFFFFF").CString("TStreamerInfo").Hex("4000018A 0009");
   expected.Hex("4000000F 0001").Hex(tobject).Counted("X").Counted("").Hex("F0D67606 00000001");
   expected.Hex("40000169 FFFFFFFF").CString("TObjArray").Hex("40000157 0003").Hex(tobject).Counted("");
   // Three elements, and a lower bound of 0.
   expected.Hex("00000003 00000000");
   // Counts nest, one for each class level. The innermost, 0x26, is 38 bytes: version 2, TObject
   // 10, "TObject" 8 and the title 18.
   expected.Hex("40000075 FFFFFFFF").CString("TStreamerBase").Hex("4000005F 0003 40000055 0004 40000026 0001");
   expected.Hex(tobject).Counted("TObject").Counted("Basic ROOT object");
   expected.Hex("00000042 00000000 00000000 00000000 00000000 901BC02D 00000000 00000000 00000000");
   expected.Counted("BASE").Hex("00000001");
   expected.Hex("4000005F FFFFFFFF").CString("TStreamerBasicType").Hex("40000044 0002 4000003E 0004 40000010 0001");
   expected.Hex(tobject).Counted("fA").Counted("");
   // Type 3 is kInt and the size is 4 bytes; the array length, dimensions and limits are all zero.
   expected.Hex("00000003 00000004 00000000 00000000 00000000 00000000 00000000 00000000 00000000");
   expected.Counted("int");
   expected.Hex("40000062 FFFFFFFF").CString("TStreamerObjectPointer").Hex("40000043 0002 4000003D 0004 40000010 0001");
   expected.Hex(tobject).Counted("fP").Counted("");
   // Type 0x40 is an object pointer, and its size is the 8 bytes of the pointer, not that of X.
   expected.Hex("00000040 00000008 00000000 00000000 00000000 00000000 00000000 00000000 00000000");
   expected.Counted("X*");

   const std::vector<unsigned char> &want = expected.Get();
   // Must stop the test on a mismatch, because Dump below reads want.size() bytes from the buffer.
   ASSERT_EQ((size_t)b.Length(), want.size());
   const unsigned char *got = reinterpret_cast<const unsigned char *>(b.Buffer());
   EXPECT_EQ(Dump(got, want.size()), Dump(want.data(), want.size()));

   // And it reads back as the same description.
   TBufferFile r(TBuffer::kRead, b.Length(), b.Buffer(), kFALSE);
   std::unique_ptr<TStreamerInfo> back(dynamic_cast<TStreamerInfo *>(r.ReadObject(TStreamerInfo::Class())));
   ASSERT_NE(back, nullptr);
   EXPECT_FALSE(r.IsBad());
   EXPECT_EQ(back->GetCheckSum(), 0xF0D67606u);
   ASSERT_EQ(back->GetNelements(), 3);
   EXPECT_TRUE(back->GetElement(0)->IsBase());
   EXPECT_STREQ(back->GetElement(2)->GetTypeName(), "X*");
   EXPECT_EQ(back->ComputeCheckSum(), 0xF0D67606u);
}
