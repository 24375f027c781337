// The reader's object stream and member list.

#include "RawTestSupport.h"

#include "TBufferFile.h"
#include "TClass.h"
#include "TMemberInspector.h"

#include <cstring>

using namespace rawtest;

namespace {

class StreamTest : public RawFileTest {};

std::vector<unsigned char> Bytes(const TBuffer &b)
{
   return std::vector<unsigned char>(b.Buffer(), b.Buffer() + b.Length());
}

// Puts four bytes together, highest first, so 0, 0, 0, 160 gives 160. The caller must make sure
// that `at` + 3 is inside the vector.
unsigned Word(const std::vector<unsigned char> &bytes, std::size_t at)
{
   return unsigned(bytes[at]) << 24 | unsigned(bytes[at + 1]) << 16 | unsigned(bytes[at + 2]) << 8 |
          unsigned(bytes[at + 3]);
}

// Keeps the member names in the order in which ShowMembers reports them and ignores class, parent
// and address.
class NameRecorder : public TMemberInspector {
public:
   void Inspect(TClass *, const char *, const char *name, const void *) override { fNames.push_back(name); }
   std::vector<std::string> fNames;
};

} // namespace

TEST_F(StreamTest, LayoutIsVersionObjectWordsNamePositionsAndFlag)
{
   norrik::RawRecord rec = Record(0, 0, 0, 0);
   rec[rec.kSoftware] = 11;
   rec[rec.kNMIP] = 29;
   // With a second record in the file, the end flag is 0 and the three positions have different
   // values: 160, 0 and 80.
   auto reader = Reader(Write("run.dat", {rec, Record(0, 0, 0, 0)}));
   TKaEvent event;
   Capture([&] { reader->GetNextEvent(&event); });

   TBufferFile out(TBuffer::kWrite);
   reader->Streamer(out);
   const std::vector<unsigned char> bytes = Bytes(out);

   TBufferFile objectOnly(TBuffer::kWrite);
   // The size of the TObject part is measured, so the offsets below don't depend on a fixed number
   // for it.
   TObject().Streamer(objectOnly);
   const std::size_t object = std::size_t(objectOnly.Length());
   // version (2) + TObject + 18 words + count and 256 name bytes + 3 positions + flag
   ASSERT_EQ(bytes.size(), 2 + object + 18 * 4 + 4 + 256 + 3 * 4 + 1);
   EXPECT_EQ(bytes[0], 0);
   EXPECT_EQ(bytes[1], 1);
   const std::size_t words = 2 + object;
   EXPECT_EQ(Word(bytes, words), 11u);
   // The last of 18 words: the header's 20 without its two keys.
   EXPECT_EQ(Word(bytes, words + 17 * 4), 29u);
   const std::size_t name = words + 18 * 4;
   EXPECT_EQ(Word(bytes, name), 256u);
   const std::string path = Path("run.dat");
   // Reading as a C string stops at the first zero byte, so what fills the rest of the 256 is not
   // checked.
   EXPECT_EQ(std::string(reinterpret_cast<const char *>(&bytes[name + 4])), path);
   const std::size_t positions = name + 4 + 256;
   EXPECT_EQ(Word(bytes, positions), 160u);    // size of the file
   EXPECT_EQ(Word(bytes, positions + 4), 0u);  // start of the record read
   EXPECT_EQ(Word(bytes, positions + 8), 80u); // start of the next
   EXPECT_EQ(bytes.back(), 0);                 // not at the end of the data
}

TEST_F(StreamTest, ReadBackKnowsTheHeaderButHasNoFile)
{
   auto reader = Reader(Write("run.dat", {Record(0, 0, 0, 0)}));
   TKaEvent event;
   Capture([&] { reader->GetNextEvent(&event); });
   TBufferFile out(TBuffer::kWrite);
   reader->Streamer(out);

   // kFALSE means that `in` does not take over the memory, which still belongs to `out`; `out`
   // must therefore outlive it.
   TBufferFile in(TBuffer::kRead, out.Length(), out.Buffer(), kFALSE);
   std::unique_ptr<TKaTestData> copy;
   Capture([&] { copy = std::make_unique<TKaTestData>(); });
   copy->Streamer(in);
   // Equal lengths show that reading used up exactly what writing produced.
   EXPECT_EQ(in.Length(), out.Length());
   // The source had read its only record, so its end flag was set and has come across.
   EXPECT_TRUE(copy->IsEOF());

   TBufferFile again(TBuffer::kWrite);
   copy->Streamer(again);
   EXPECT_EQ(Bytes(again), Bytes(out));

   // The file itself is not part of the stream, so the copy fails at the header like a reader made
   // without a name.
   Output o = Capture([&] { EXPECT_FALSE(copy->GetNextEvent(&event)); });
   EXPECT_EQ(o.err, "File error during read header\nError in EventHeader\n");
}

TEST_F(StreamTest, MembersAreInspectedInDeclarationOrder)
{
   TKaTestData reader;
   NameRecorder names;
   char parent[1] = "";
   reader.ShowMembers(names, parent);
   const std::vector<std::string> own = {
      "fSoftware",   "fRunNumber", "fEventNumber", "fDate",      "fTime",       "fDataType",
      "fNumberBytes", "fNumberVA1", "fVA1gain",    "fBytesADC",  "fNumberADC",  "fBytesTDC",
      "fNumberTDC",  "fBytesRK53", "fNumberFADC",  "fRK53MAR",   "fRK53CSR",    "fNumberMIP",
      "fFileName[256]", "fEndofFile", "fBeginEvent", "fNextEvent", "fEOF"};
   // Must stop the test when names are missing, because the range below would run past the end of
   // the vector.
   ASSERT_GE(names.fNames.size(), own.size());
   // Compares the leading 23 names; whatever is reported after the class's own members is left
   // open.
   EXPECT_EQ(std::vector<std::string>(names.fNames.begin(), names.fNames.begin() + long(own.size())), own);
}

// This version number is the one found in the first two bytes of the stream in the layout test, so
// a change here changes the stored form too.
TEST(TestDataClass, RegisteredWithItsTitleAndVersion)
{
   EXPECT_EQ(TKaTestData::Class_Version(), 1);
   TClass *cl = TClass::GetClass("TKaTestData");
   ASSERT_NE(cl, nullptr);
   EXPECT_EQ(cl->GetClassVersion(), 1);
}
