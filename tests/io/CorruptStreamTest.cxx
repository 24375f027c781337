// Buffers that end early, lie in their counts or tags, or name classes that do
// not fit: one error line, a null or partly read object, nothing read past the end.

#include "RefClasses.h"
#include "StreamBytes.h"

#include "TBufferFile.h"
#include "TObjArray.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace StreamBytes;

namespace {

// One row of the table below: the bytes to read and what reading an X from them must lead to. The
// two flags are independent. A buffer can stay good with no object, and it can go bad while an
// object still comes back.
struct CorruptCase {
   const char *what;
   // Spaces set the fields apart for the eye. Two digits are one byte, and numbers are big-endian.
   const char *hex;
   const char *message;  // the one line on standard error
   // False where the byte count lets the reader step over the object and go on, as for an unknown
   // class.
   bool        bad;      // whether reading stops there
   bool        object;   // whether an object comes back anyway
};

// A leading word with bit 0x40000000 is a byte count of what follows it. 400003E8 claims 1000
// bytes, but the buffer holds 10 and 4 of them are the count, hence "maximum of 6". In the fourth
// row the count says 16 while the X takes 30 (4 tag, 2 name, 24 body); the object is complete by
// then, so it is returned although the buffer goes bad. Bit 0x80000000 marks a known class:
// 80000099 points to 153. A word with neither bit, such as 00000040, refers to an object.
const CorruptCase kCases[] = {
   {"buffer ends inside the first tag", "0000",
    "Error in <TBufferFile::ReadBuffer>: attempt to read 4 bytes at position 0 of a buffer of 2 bytes\n", true, false},
   {"byte count beyond the end", "400003E8 FFFFFFFF 5800",
    "Error in <TBufferFile::CheckByteCount>: Byte count probably corrupted around buffer position 0: 1000 for a "
    "possible maximum of 6\n",
    true, false},
   {"object cut short", "4000001E FFFFFFFF 5800 40000014 0001",
    "Error in <TBufferFile::CheckByteCount>: Byte count probably corrupted around buffer position 0: 30 for a "
    "possible maximum of 12\n",
    true, false},
   {"byte count smaller than the object", "40000010 FFFFFFFF 5800 40000014 0001 0001 00000000 00000000 00000001 00000000",
    "Error in <TBufferFile::CheckByteCount>: object of class X read too many bytes: 30 instead of 16\n", true, true},
   {"unknown class", "4000000A FFFFFFFF 4E6F706500 00",
    "Error in <TClass::Load>: dictionary of class Nope not found\n", false, false},
   {"another class's data", "4000001D FFFFFFFF 544E616D656400 4000000E 0001 0001 00000000 00000000 00 00",
    "Error in <TBufferFile::ReadObject>: got object of wrong class! requested X but got TNamed\n", false, false},
   {"class tag pointing nowhere", "40000008 80000099 00000000",
    "Error in <TBufferFile::ReadClass>: illegal class tag=153 at position 4, I/O buffer corrupted\n", true, false},
   {"object tag pointing nowhere", "00000040",
    "Error in <TBufferFile::ReadObjectAny>: tag 64 refers to no object read so far, I/O buffer corrupted\n", true,
    false},
   {"object tag after a byte count", "40000004 00000001",
    "Error in <TBufferFile::ReadClass>: object tag 1 after a byte count at position 0, I/O buffer corrupted\n", true,
    false},
   {"class name without end", "4000000A FFFFFFFF 5858585858 58",
    "Error in <TBufferFile::ReadClass>: class name at position 8 has no end within 6 bytes, I/O buffer corrupted\n",
    true, false},
};

} // namespace

TEST(CorruptStream, OneErrorLineAndNoObjectBeyondIt)
{
   for (const CorruptCase &c : kCases) {
      SCOPED_TRACE(c.what);
      Reader in(c.hex);
      // Stays null if ReadObject hands nothing back, which also makes the delete at the end of the
      // loop harmless.
      TObject *obj = nullptr;
      // X is asked for in every row, so the TNamed row fails on the class and not on its bytes,
      // which are well formed.
      std::string err = StderrOf([&] { obj = in.fBuf.ReadObject(X::Class()); });
      EXPECT_EQ(err, c.message);
      EXPECT_EQ(in.fBuf.IsBad(), c.bad);
      EXPECT_EQ(obj != nullptr, c.object);
      // Even after an error the read position may not lie behind the last byte.
      EXPECT_LE(in.fBuf.Length(), (Int_t)in.fBytes.size());
      delete obj;
   }
}

// The first element is at byte 25 (4 for the count, 21 for the array's own fields). References are
// position plus 2, so 0000001B, which is 27, names that skipped object. It has to read as null
// without a second error line, and the X behind it must still start at the right byte.
TEST(CorruptStream, SkippedObjectsLeaveTheRestReadable)
{
   // An array of an object of unknown class, a reference to it, and an X.
   Reader in("40000049 0003 0001 00000000 00000000 00 00000003 00000000"
             "4000000A FFFFFFFF 4E6F706500 00"
             "0000001B"
             "4000001E FFFFFFFF 5800 40000014 0001 0001 00000000 00000000 00000005 00000000");
   TObjArray arr;
   std::string err = StderrOf([&] { arr.Streamer(in.fBuf); });
   EXPECT_EQ(err, "Error in <TClass::Load>: dictionary of class Nope not found\n");
   EXPECT_FALSE(in.fBuf.IsBad());
   // Skipped elements keep their slots as null, so the X stays at index 2 and does not move up.
   EXPECT_EQ(arr.At(0), nullptr);
   EXPECT_EQ(arr.At(1), nullptr);
   ASSERT_NE(arr.At(2), nullptr);
   EXPECT_EQ(static_cast<X *>(arr.At(2))->fA, 5);
   delete arr.At(2);
}

TEST(CorruptStream, FailedBufferReadsZerosSilently)
{
   Reader in("0000 0000 0000");
   // Two of the six bytes are left here, so a four-byte read must fail.
   in.fBuf.SetBufferOffset(4);
   std::string err = StderrOf([&] {
      // Starts at 1 so that the zero below shows the failed read did assign.
      Int_t first = 1;
      in.fBuf >> first;
      EXPECT_EQ(first, 0);
   });
   EXPECT_NE(err, "");
   ASSERT_TRUE(in.fBuf.IsBad());

   // Going back to the start gives the position room again but does not clear the bad state. The
   // reads that follow must yield zero values, an empty string and a null object, and add no
   // further message.
   in.fBuf.SetBufferOffset(0);
   err = StderrOf([&] {
      Int_t i = 1;
      Double_t d = 1;
      TString s("x");
      Int_t arr[2] = {1, 1};
      in.fBuf >> i >> d;
      in.fBuf.ReadTString(s);
      EXPECT_EQ(in.fBuf.ReadStaticArray(arr), 0);
      EXPECT_EQ(in.fBuf.ReadObject(X::Class()), nullptr);
      EXPECT_EQ(i, 0);
      EXPECT_EQ(d, 0.0);
      EXPECT_EQ(s.String(), "");
   });
   EXPECT_EQ(err, "");
}

// A count has to be checked against the bytes left before memory is taken or elements are copied.
// The rows use counts that are huge, negative, or too large for 32-bit arithmetic: 2147483647
// doubles of 8 bytes do not fit an Int_t.
TEST(CorruptStream, HugeCountsAllocateNothing)
{
   struct Case {
      const char *what;
      const char *hex;
      // Holds the call under test, since the rows read through different functions; the checks on
      // its result sit inside it.
      std::function<void(TBuffer &)> read;
      const char *message;
   } cases[] = {
      {"static array", "3B9ACA00 00000000 00000000",
       [](TBuffer &b) {
          // Room for two elements, while 3B9ACA00 claims 1000000000. A reader that believed the
          // count would write far past this array.
          Int_t a[2];
          EXPECT_EQ(b.ReadStaticArray(a), 0);
       },
       "Error in <TBufferFile::ReadArray>: array of 1000000000 elements does not fit in the 8 bytes left, I/O buffer "
       "corrupted\n"},
      {"allocated array", "7FFFFFFF 00000000",
       [](TBuffer &b) {
          Double_t *d = nullptr;
          EXPECT_EQ(b.ReadArray(d), 0);
          // Still null, so the count was refused before an array was allocated for it.
          EXPECT_EQ(d, nullptr);
       },
       "Error in <TBufferFile::ReadArray>: array of 2147483647 elements does not fit in the 4 bytes left, I/O buffer "
       "corrupted\n"},
      {"negative array", "FFFFFFFF 00000000",
       [](TBuffer &b) {
          Int_t *i = nullptr;
          EXPECT_EQ(b.ReadArray(i), 0);
       },
       "Error in <TBufferFile::ReadArray>: array of -1 elements does not fit in the 4 bytes left, I/O buffer "
       "corrupted\n"},
      {"string", "FF 7FFFFFFF 41",
       [](TBuffer &b) {
          // The byte FF says that a four-byte length follows. The failing read therefore starts at
          // position 5, with one byte left.
          TString s;
          b.ReadTString(s);
          EXPECT_TRUE(s.IsNull());
       },
       "Error in <TBufferFile::ReadBuffer>: attempt to read 2147483647 bytes at position 5 of a buffer of 6 bytes\n"},
      {"object array", "40000015 0003 0001 00000000 00000000 00 3B9ACA00 00000000",
       [](TBuffer &b) {
          TObjArray arr;
          arr.Streamer(b);
          EXPECT_EQ(arr.GetEntries(), 0);
       },
       "Error in <TObjArray::Streamer>: bad number of objects: 1000000000\n"},
      {"object array lower bound", "40000019 0003 0001 00000000 00000000 00 00000001 7FFFFFFF 00000000",
       [](TBuffer &b) {
          // The count of 1 is fine here. Added to a lower bound of 2147483647 it would overflow,
          // so the bound is refused and stays 0.
          TObjArray arr;
          arr.Streamer(b);
          EXPECT_EQ(arr.LowerBound(), 0);
       },
       "Error in <TObjArray::Streamer>: bad lower bound: 2147483647\n"},
   };
   for (const Case &c : cases) {
      SCOPED_TRACE(c.what);
      Reader in(c.hex);
      EXPECT_EQ(StderrOf([&] { c.read(in.fBuf); }), c.message);
      EXPECT_TRUE(in.fBuf.IsBad());
   }
}

// The array holds a self-reference, a repeated element and a second object of a known class, so
// the cuts fall inside these forms as well. The whole stream is 113 bytes: 18 for count, tag and
// class name, and 95 for the array.
TEST(CorruptStream, EveryCutOfAStreamGivesOneErrorLine)
{
   X a(42, nullptr), b(7, nullptr);
   a.fP = &a;
   b.fP = &a;
   TObjArray arr;
   arr.Add(&a);
   arr.Add(&a);
   arr.Add(&b);
   TBufferFile out(TBuffer::kWrite);
   out.WriteObject(&arr);
   const std::vector<char> whole(out.Buffer(), out.Buffer() + out.Length());
   // Cuts 1 to 3 end inside the first word. From 4 on the outer byte count is readable but claims
   // more than is left. The full length is left out because it reads without error.
   for (size_t cut = 1; cut < whole.size(); cut++) {
      SCOPED_TRACE(cut);
      Reader in(std::vector<char>(whole.begin(), whole.begin() + cut));
      TObject *obj = nullptr;
      std::string err = StderrOf([&] { obj = in.fBuf.ReadObject(TObjArray::Class()); });
      EXPECT_EQ(err.rfind("Error in <TBufferFile::", 0), 0u) << err;
      // The first newline is the last character, so there is exactly one line.
      EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
      delete obj;
   }
}

TEST(CorruptStream, DeepNestingStopsInsteadOfOverflowingTheStack)
{
   // The chain is 50 objects longer than the limit, so the reader has to give up before its end.
   const Int_t length = TBufferFile::kMaxNesting + 50;
   // The vector has its final size before the links are set; growing it later would move the
   // objects and leave fP pointing to old places.
   std::vector<X> chain(length);
   for (Int_t i = 0; i + 1 < length; i++) chain[i].fP = &chain[i + 1];
   TBufferFile out(TBuffer::kWrite);
   out.WriteObject(&chain[0]);

   Reader in(out);
   X *top = nullptr;
   std::string err = StderrOf([&] { in.fBuf >> top; });
   EXPECT_EQ(err, "Error in <TBufferFile::ReadObjectAny>: objects nested more than 1000 deep, I/O buffer corrupted\n");
   Int_t read = 0;
   // The object beyond the limit is refused and leaves a null fP in the last one read, which ends
   // this walk. The next pointer is fetched before the delete because it lives in the object being
   // deleted.
   while (top) {
      X *next = top->fP;
      delete top;
      top = next;
      read++;
   }
   EXPECT_EQ(read, TBufferFile::kMaxNesting);
}

// The second write is just a four-byte reference to the first. Its class is therefore checked on
// the object already read, and the refusal must leave that object alone.
TEST(CorruptStream, WrongClassOfAKnownObjectReadsAsNull)
{
   X a(1, nullptr);
   TBufferFile out(TBuffer::kWrite);
   out.WriteObject(&a);
   out.WriteObject(&a);
   Reader in(out);
   TObject *first = in.fBuf.ReadObject(X::Class());
   // Starts as the known object, so the null expected below must come from the read.
   TObject *second = first;
   std::string err = StderrOf([&] { second = in.fBuf.ReadObject(Y::Class()); });
   EXPECT_EQ(err, "Error in <TBufferFile::ReadObject>: got object of wrong class! requested Y but got X\n");
   EXPECT_EQ(second, nullptr);
   EXPECT_FALSE(in.fBuf.IsBad());
   delete first;
}
