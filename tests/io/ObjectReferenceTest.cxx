// Object references: null tags, new and known classes, back references, the
// map offset, and positions counted from a key header written first.

#include "RefClasses.h"
#include "StreamBytes.h"

#include "TBufferFile.h"
#include "TObjArray.h"

#include <gtest/gtest.h>

#include <string>

using namespace StreamBytes;

namespace {

// Bytes standing in for a key header of the given length.
void WriteKeyHeader(TBuffer &b, Int_t keylen)
{
   // The content is never read. The header matters for its length, which shifts the positions that
   // tags are made of.
   for (Int_t i = 0; i < keylen; i++) b << (UChar_t)0xEE;
}

// A keyed object: mapped at 1, then streamed without a class tag.
void WriteKeyed(TBuffer &b, TObject &obj)
{
   // Mapping comes first, so that a pointer back to the object finds it in the map while its
   // members are being streamed. Streamer works in both directions, so the tests call this
   // function for reading as well.
   b.MapObject(&obj);
   obj.Streamer(b);
}

const Int_t kSelfKeyLen = 31;
// The count 0x14 is 20. 0000002A is fA, 42, and the last word is fP: tag 1, the place where the
// keyed object was mapped.
const char *const kSelfData = "40000014 0001 0001 00000000 00000000 0000002A 00000001";

const Int_t kArrayKeyLen = 41;
// Tags count from the start of the key. A begins 25 bytes into the data, so its tag is 41 + 25 + 2
// = 68, or 0x44. Its class tag comes 4 bytes later and gives 72, hence 80000048 for B.
const char *const kArrayData =
   "4000005B 0003 0001 00000000 00000000 00 00000003 00000000" // TObjArray
   "4000001E FFFFFFFF 5800 40000014 0001 0001 00000000 00000000 0000002A 00000044" // A, new class X
   "00000044"                                                                       // A again
   "4000001C 80000048 40000014 0001 0001 00000000 00000000 00000007 00000044";      // B, known class

// Both fP point to a, so a copy of this struct would still point into the original. arr is
// declared last and so is destroyed before the objects it refers to.
struct ArrayOfXs {
   X         a{42, nullptr};
   X         b{7, nullptr};
   TObjArray arr;
   ArrayOfXs()
   {
      a.fP = &a;
      b.fP = &a;
      arr.Add(&a);
      arr.Add(&a);
      arr.Add(&b);
   }
};

// Slots 0 and 1 hold the same object, so slot 1 is left out; deleting it as well would free a
// twice.
void DeleteReadXs(TObjArray &arr)
{
   delete arr.At(0);
   delete arr.At(2);
}

} // namespace

TEST(ObjectReference, KeyedObjectPointingToItself)
{
   X a(42, nullptr);
   a.fP = &a;
   TBufferFile out(TBuffer::kWrite);
   WriteKeyHeader(out, kSelfKeyLen);
   WriteKeyed(out, a);
   EXPECT_EQ(Written(out, kSelfKeyLen), Normal(kSelfData));

   Reader in(out);
   // Steps over the header without dropping it, so that positions keep counting from the key's
   // first byte.
   in.fBuf.SetBufferOffset(kSelfKeyLen);
   X back;
   WriteKeyed(in.fBuf, back);
   EXPECT_EQ(back.fA, 42);
   // Tag 1 must lead to the object passed in, and not to a new one.
   EXPECT_EQ(back.fP, &back);
   EXPECT_FALSE(in.fBuf.IsBad());
}

TEST(ObjectReference, CollectionWithRepeatedObjectAndKnownClass)
{
   ArrayOfXs xs;
   TBufferFile out(TBuffer::kWrite);
   WriteKeyHeader(out, kArrayKeyLen);
   WriteKeyed(out, xs.arr);
   EXPECT_EQ(Written(out, kArrayKeyLen), Normal(kArrayData));
   // The array's byte count 0x5B is 91, plus its own 4 bytes.
   EXPECT_EQ(out.Length() - kArrayKeyLen, 95);
}

TEST(ObjectReference, ReadingRestoresSharing)
{
   // Two digits for every header byte: 'E' repeated 82 times gives 41 bytes of 0xEE.
   Reader in(std::string(2 * kArrayKeyLen, 'E') + kArrayData);
   in.fBuf.SetBufferOffset(kArrayKeyLen);
   TObjArray arr;
   WriteKeyed(in.fBuf, arr);
   ASSERT_EQ(arr.GetEntries(), 3);
   X *a = static_cast<X *>(arr.At(0));
   X *b = static_cast<X *>(arr.At(2));
   // Equal addresses: the second slot is the first object again and not a copy with the same
   // values.
   EXPECT_EQ(arr.At(1), a);
   EXPECT_EQ(a->fA, 42);
   EXPECT_EQ(a->fP, a);
   EXPECT_EQ(b->fA, 7);
   EXPECT_EQ(b->fP, a);
   EXPECT_EQ(in.fBuf.Length(), kArrayKeyLen + 95);
   DeleteReadXs(arr);
}

// A buffer holding only the data of a key reads it with the key length as displacement;
// a buffer written that way gives the same tags as one with the header in front.
TEST(ObjectReference, DisplacementStandsForTheKeyHeader)
{
   Reader in(kArrayData);
   // Set before reading begins. A is at byte 25 of this buffer, and only with 41 added does it get
   // the tag 68 that the data refers to.
   in.fBuf.SetBufferDisplacement(kArrayKeyLen);
   TObjArray arr;
   WriteKeyed(in.fBuf, arr);
   ASSERT_EQ(arr.GetEntries(), 3);
   EXPECT_EQ(static_cast<X *>(arr.At(2))->fP, arr.At(0));
   DeleteReadXs(arr);

   ArrayOfXs xs;
   TBufferFile out(TBuffer::kWrite);
   // The same shift when writing, so these bytes equal those made with a real header in front.
   out.SetBufferDisplacement(kArrayKeyLen);
   WriteKeyed(out, xs.arr);
   EXPECT_EQ(Written(out), Normal(kArrayData));
}

// The null takes bytes 0 to 3, so the X begins at 4 and the repeated write is the tag 4 + 2 = 6.
TEST(ObjectReference, NullAndRepeatedReferences)
{
   X a(1, nullptr);
   TBufferFile out(TBuffer::kWrite);
   out.WriteObject(nullptr);
   out.WriteObject(&a);
   out.WriteObject(&a);
   EXPECT_EQ(Written(out), Normal("00000000"
                                  "4000001E FFFFFFFF 5800 40000014 0001 0001 00000000 00000000 00000001 00000000"
                                  "00000006"));

   Reader in(out);
   EXPECT_EQ(in.fBuf.ReadObject(X::Class()), nullptr);
   TObject *first = in.fBuf.ReadObject(X::Class());
   ASSERT_NE(first, nullptr);
   // Asking for the base class is enough for a known object, as an X is a TObject too.
   EXPECT_EQ(in.fBuf.ReadObject(TObject::Class()), first);
   EXPECT_EQ(in.fBuf.Length(), out.Length());
   delete first;
}

// Y has version 2 and its own count 0x22, 34: 2 for the version, 24 for the X part with its count,
// and 8 for the double. The base part comes before Y's own member.
TEST(ObjectReference, DerivedObjectCarriesItsBaseStreamAndReadsAsBase)
{
   Y y;
   y.fA = 1;
   y.fE = 1.0;
   TBufferFile out(TBuffer::kWrite);
   out.WriteObject(&y);
   EXPECT_EQ(Written(out), Normal("4000002C FFFFFFFF 5900 40000022 0002"
                                  "40000014 0001 0001 00000000 00000000 00000001 00000000"
                                  "3FF0000000000000"));

   Reader in(out);
   X *back = nullptr;
   // The class name in the stream decides what is created, so an X pointer receives a Y.
   in.fBuf >> back;
   ASSERT_NE(back, nullptr);
   EXPECT_STREQ(back->ClassName(), "Y");
   EXPECT_EQ(static_cast<Y *>(back)->fE, 1.0);
   delete back;
}

// The bits word is 9, kCanDelete (1) plus kMustCleanup (8). kNotDeleted describes the object in
// memory and is missing from the stream. The object read into must keep its own, as the last check
// shows.
TEST(ObjectReference, UniqueIDAndUserBitsTravelHeapBitsDoNot)
{
   TObject obj;
   obj.SetUniqueID(7);
   obj.SetBit(TObject::kCanDelete | TObject::kMustCleanup);
   TBufferFile out(TBuffer::kWrite);
   obj.Streamer(out);
   EXPECT_EQ(Written(out), Normal("0001 00000007 00000009"));

   Reader in(out);
   TObject back;
   back.Streamer(in.fBuf);
   EXPECT_EQ(back.GetUniqueID(), 7u);
   EXPECT_TRUE(back.TestBit(TObject::kCanDelete));
   EXPECT_TRUE(back.TestBit(TObject::kNotDeleted));
}
