// Records beyond 2 GiB and 4 GiB, in a sparse file: the error records that
// fill the first 4 GiB are holes, so the file costs no disk space.

#include "RawTestSupport.h"

#include "TKaDetFamily.h"

using namespace rawtest;
using norrik::RawRecord;

namespace {

class LargeFileTest : public RawFileTest {};

// An error record of `size` bytes in total, header included: what the header does not take is
// padding. FillCounts has to follow, since it puts the size into the header.
RawRecord Hole(std::int64_t size)
{
   RawRecord rec = Record(0, 0, 0, 0, RawRecord::kError);
   rec.padding = size - RawRecord::kHeaderSize;
   rec.FillCounts();
   return rec;
}

} // namespace

TEST_F(LargeFileTest, RecordsPastTwoAndFourGiBAreRead)
{
   // Two such records end at 4294967264, 32 bytes short of 4 GiB, so the header of the third one
   // straddles that limit.
   const std::int64_t hole = 0x7FFFFFF0; // largest record size near Int_t's limit
   RawRecord signal = Record(32, 0, 0, 0);
   signal[RawRecord::kEvent] = 3;
   norrik::RawFileWriter out(Path("big.dat"));
   out.Write(Hole(hole));
   out.Write(Hole(hole));
   const std::int64_t third = out.Position();
   out.Write(signal);
   // Written twice so that the first of the pair has a follower and is read without "Last Event".
   out.Write(signal);
   if (!out.Close())
      GTEST_SKIP() << "no room for a sparse file of 4 GiB";
   // Checks that the third record, 80 + 32 x 2 = 144 bytes long, really ends beyond 2^32.
   ASSERT_GT(third + 144, std::int64_t(1) << 32);

   auto reader = Reader(Path("big.dat"));
   auto event = MakeEvent({{32}, {}, {}});
   for (int i = 0; i < 2; ++i) {
      // A failed ASSERT inside the lambda leaves the lambda, not the test.
      Output o = Capture([&] { ASSERT_TRUE(reader->GetNextEvent(event.get())); });
      EXPECT_EQ(o.out + o.err, "");
      EXPECT_EQ(event->GetDataType(), kerror);
   }
   Output o = Capture([&] { ASSERT_TRUE(reader->GetNextEvent(event.get())); });
   EXPECT_EQ(o.out + o.err, "");
   EXPECT_EQ(event->GetEventNumber(), 3);
   // Record() stores channel + 1, so the last channel, 31, holds 32.
   EXPECT_EQ(event->GetFamily(5)->GetDetector(1)->GetRaw(31), 32);

   Output shown = Capture([&] { reader->ShowHeader(); });
   const std::string start = "Current FilePosition is:" + std::to_string(third + 144) +
                             "\nStart of event is :" + std::to_string(third) + "\n";
   EXPECT_EQ(shown.out.substr(0, start.size()), start);

   Output last = Capture([&] { ASSERT_TRUE(reader->GetNextEvent(event.get())); });
   EXPECT_EQ(last.out, "Last Event\n");
   EXPECT_TRUE(reader->IsEOF());
}
