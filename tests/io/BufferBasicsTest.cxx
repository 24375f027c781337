// The buffer's encodings of basic types, strings, arrays and versions.

#include "StreamBytes.h"

#include "TBufferFile.h"
#include "TNamed.h"
#include "TObjArray.h"
#include "TString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

using namespace StreamBytes;

namespace {

// Holds the write and the read-back as std::function, so values of different types can share one
// array. The text in hex goes through Normal before comparing, so its case and spacing don't
// matter.
struct BasicCase {
   const char *name;
   std::function<void(TBuffer &)> write;
   std::function<bool(TBuffer &)> readsBack;
   const char *hex;
};

template <typename T>
BasicCase Basic(const char *name, T value, const char *hex)
{
   return {name, [value](TBuffer &b) { b << value; },
           [value](TBuffer &b) {
              // Starts at zero, so for kFALSE the comparison alone would pass even if nothing were
              // read. The caller's length check covers that case.
              T got{};
              b >> got;
              return got == value;
           },
           hex};
}

} // namespace

TEST(BufferBasics, NumbersAreBigEndianAndReadBack)
{
   const BasicCase cases[] = {
      Basic<Bool_t>("Bool_t true", kTRUE, "01"),
      Basic<Bool_t>("Bool_t false", kFALSE, "00"),
      Basic<Char_t>("Char_t", (Char_t)-1, "FF"),
      Basic<UChar_t>("UChar_t", (UChar_t)0x7A, "7A"),
      Basic<Short_t>("Short_t", (Short_t)-2, "FFFE"),
      Basic<UShort_t>("UShort_t", (UShort_t)0x1234, "1234"),
      Basic<Int_t>("Int_t 1", 1, "00000001"),
      Basic<Int_t>("Int_t -2", -2, "FFFFFFFE"),
      Basic<UInt_t>("UInt_t", 0xDEADBEEFu, "DEADBEEF"),
      Basic<Long_t>("Long_t", -1L, "FFFFFFFFFFFFFFFF"),
      Basic<ULong_t>("ULong_t", 0x0102030405060708UL, "0102030405060708"),
      Basic<Long64_t>("Long64_t", 0x0102030405060708LL, "0102030405060708"),
      Basic<ULong64_t>("ULong64_t", 0xF0E0D0C0B0A09080ULL, "F0E0D0C0B0A09080"),
      Basic<Float_t>("Float_t", 1.5f, "3FC00000"),
      Basic<Double_t>("Double_t", -2.5, "C004000000000000"),
   };
   for (const BasicCase &c : cases) {
      SCOPED_TRACE(c.name);
      TBufferFile out(TBuffer::kWrite);
      c.write(out);
      EXPECT_EQ(Written(out), Normal(c.hex));
      Reader in(out);
      EXPECT_TRUE(c.readsBack(in.fBuf));
      // Equal positions show that the read consumed exactly the bytes written, neither more nor
      // fewer.
      EXPECT_EQ(in.fBuf.Length(), out.Length());
   }
}

TEST(BufferBasics, AnyNonZeroByteReadsAsTrue)
{
   Reader in("02 00");
   // Each variable starts as the opposite of what is expected, so a read that leaves it untouched
   // fails the test.
   Bool_t first = kFALSE, second = kTRUE;
   in.fBuf >> first >> second;
   EXPECT_TRUE(first);
   EXPECT_FALSE(second);
}

TEST(BufferBasics, TStringLengthPrefix)
{
   struct Case {
      // Lengths up to 254 take one byte. From 255 on, an FF marker comes first and the length
      // follows as a big-endian Int_t, so 300 (0x12C) gives FF 0000012C. The cases 254 and 255 sit
      // on either side of the switch.
      Int_t length;
      const char *prefix;
   } cases[] = {{0, "00"}, {1, "01"}, {254, "FE"}, {255, "FF000000FF"}, {300, "FF0000012C"}};
   for (const Case &c : cases) {
      SCOPED_TRACE(c.length);
      TString s('x', c.length);
      TBufferFile out(TBuffer::kWrite);
      out.WriteTString(s);
      std::string expected = Normal(c.prefix) + Hex(s.Data(), c.length);
      EXPECT_EQ(Written(out), expected);
      Reader in(out);
      // Not empty beforehand, so the case of length 0 shows that reading replaces the old text.
      TString back("old");
      in.fBuf.ReadTString(back);
      EXPECT_EQ(back.String(), s.String());
      EXPECT_EQ(in.fBuf.Length(), out.Length());
   }
}

TEST(BufferBasics, CountedAndFastArrays)
{
   const Int_t ints[3] = {1, -1, 256};
   const Double_t doubles[2] = {1.0, 0.5};
   TBufferFile out(TBuffer::kWrite);
   // WriteArray puts an Int_t count before the values; WriteFastArray writes the values alone, so
   // its reader must already know how many there are. An empty counted array is still four bytes
   // of zero.
   out.WriteArray(ints, 3);
   out.WriteFastArray(doubles, 2);
   out.WriteArray(ints, 0);
   EXPECT_EQ(Written(out), Normal("00000003 00000001 FFFFFFFF 00000100"
                                  "3FF0000000000000 3FE0000000000000"
                                  "00000000"));

   Reader in(out);
   Int_t back[3] = {};
   EXPECT_EQ(in.fBuf.ReadStaticArray(back), 3);
   EXPECT_EQ(back[2], 256);
   Double_t fast[2] = {};
   in.fBuf.ReadFastArray(fast, 2);
   EXPECT_EQ(fast[1], 0.5);
   Int_t *none = nullptr;
   EXPECT_EQ(in.fBuf.ReadArray(none), 0);
   EXPECT_EQ(none, nullptr);
   EXPECT_EQ(in.fBuf.Length(), out.Length());
}

TEST(BufferBasics, ReadArrayAllocatesWhenGivenNoStorage)
{
   Reader in("00000002 3FC00000 C0000000");
   Float_t *values = nullptr;
   // The null pointer makes ReadArray allocate the array, which the caller then frees with
   // delete[]. ASSERT stops the test before values is indexed if the count is wrong.
   ASSERT_EQ(in.fBuf.ReadArray(values), 2);
   EXPECT_EQ(values[0], 1.5f);
   EXPECT_EQ(values[1], -2.0f);
   delete[] values;
}

TEST(BufferBasics, CStringsEndWithZero)
{
   TBufferFile out(TBuffer::kWrite);
   out.WriteString("TKaPad");
   EXPECT_EQ(Written(out), Normal("544B61506164 00"));
   Reader in(out);
   char name[4];
   in.fBuf.ReadString(name, sizeof name);
   EXPECT_STREQ(name, "TKa"); // cut to fit, terminated
}

TEST(BufferBasics, VersionsWithAndWithoutByteCount)
{
   TBufferFile out(TBuffer::kWrite);
   out.WriteVersion(TObject::Class());
   // The first version fills bytes 0 and 1, so the byte count is reserved at 2. SetByteCount later
   // fills in 6, two version bytes plus the four of the Int_t, with the 0x40000000 flag set.
   UInt_t cntpos = out.WriteVersion(TObjArray::Class(), kTRUE);
   out << (Int_t)7;
   out.SetByteCount(cntpos, kTRUE);
   EXPECT_EQ(cntpos, 2u);
   EXPECT_EQ(Written(out), Normal("0001  40000006 0003 00000007"));

   Reader in(out);
   // Nonzero beforehand, to show that a version without byte count sets both to 0.
   UInt_t start = 99, count = 99;
   EXPECT_EQ(in.fBuf.ReadVersion(&start, &count), 1);
   EXPECT_EQ(start, 0u);
   EXPECT_EQ(count, 0u);
   EXPECT_EQ(in.fBuf.ReadVersion(&start, &count), 3);
   EXPECT_EQ(start, 2u);
   EXPECT_EQ(count, 6u);
   Int_t seven = 0;
   in.fBuf >> seven;
   // Returns 0 because the position matches the count: start 2, plus 4 for the count itself, plus
   // 6, is 12, where reading the Int_t ended.
   EXPECT_EQ(in.fBuf.CheckByteCount(start, count, TObjArray::Class()), 0);
   EXPECT_EQ(seven, 7);
}

TEST(BufferBasics, ByteCountKeepsAllItsBits)
{
   TBufferFile out(TBuffer::kWrite);
   UInt_t cntpos = out.WriteVersion(TNamed::Class(), kTRUE);
   // The count includes the two version bytes, so it comes to 0x12345, which doesn't fit in 16
   // bits.
   const Int_t payload = 0x12345 - 2;
   for (Int_t i = 0; i < payload; i++) out << (UChar_t)0;
   out.SetByteCount(cntpos);
   EXPECT_EQ(Written(out).substr(0, 12), "400123450001");
}

TEST(BufferBasics, GrowsAsNeeded)
{
   TBufferFile out(TBuffer::kWrite, 16);
   for (Int_t i = 0; i < 10000; i++) out << i;
   ASSERT_EQ(out.Length(), 40000);
   EXPECT_GE(out.BufferSize(), 40000);
   Reader in(out);
   Int_t last = 0;
   // Jumps to byte 39996, where the last of the 10000 values begins.
   in.fBuf.SetBufferOffset(4 * 9999);
   in.fBuf >> last;
   EXPECT_EQ(last, 9999);
}

TEST(BufferBasics, AdoptedBufferBelongsToTheBuffer)
{
   char *bytes = new char[4]{0, 0, 0, 5};
   // Without the kFALSE that Reader passes, the buffer takes ownership, so the test must not
   // delete bytes itself.
   TBufferFile in(TBuffer::kRead, 4, bytes); // deleted with the buffer (leak checkers see it)
   Int_t five = 0;
   in >> five;
   EXPECT_EQ(five, 5);
}

// A write buffer zeroes its memory as the writes come: bytes passed over by
// SetBufferOffset, before or after the buffer grows, still read as zeros,
// also where the memory held other data before.
TEST(BufferBasics, BytesPassedOverInAWrittenBufferAreZero)
{
   const Int_t size = 100000;
   for (Int_t grownTo : {0, 3 * size}) {
      { // memory the buffer may well get next, left dirty
         std::unique_ptr<char[]> dirty(new char[size]);
         std::memset(dirty.get(), 0xAB, size);
         // Makes the compiler assume the bytes are read; otherwise it could drop the memset as a
         // dead store before the delete.
         asm volatile("" : : "r"(dirty.get()) : "memory");
      }
      TBufferFile out(TBuffer::kWrite, size);
      out << (Int_t)1;
      out.SetBufferOffset(40000);
      out << (Int_t)2;
      out.SetBufferOffset(size - 2);
      out << (Int_t)3; // past the end: the buffer grows
      if (grownTo > 0) {
         out.SetBufferOffset(grownTo - 4);
         out << (Int_t)4;
      }
      const std::string bytes(out.Buffer(), (size_t)out.Length());
      std::string expected((size_t)out.Length(), '\0');
      // Big-endian order puts each small value in the last of its four bytes: the Int_t at 40000
      // shows up at 40003, the one at size - 2 at size + 1.
      expected.replace(3, 1, 1, '\1');
      expected.replace(40003, 1, 1, '\2');
      expected.replace((size_t)size + 1, 1, 1, '\3');
      if (grownTo > 0) expected.replace((size_t)grownTo - 1, 1, 1, '\4');
      // Compared inside EXPECT_TRUE, so a failure doesn't print both strings of 100000 bytes or
      // more.
      EXPECT_TRUE(bytes == expected) << "grown to " << grownTo;
   }
}
