// The reader's life: construction, opening, closing and record after record.

#include "RawTestSupport.h"

#include "TKaDetFamily.h"

#include <filesystem>

using namespace rawtest;
using norrik::RawRecord;

namespace {

class ReaderTest : public RawFileTest {};

} // namespace

// A reader without a file counts as open until a read fails; that first failure closes it and sets
// the end flag.
TEST_F(ReaderTest, DefaultReaderHasNoFile)
{
   std::unique_ptr<TKaTestData> reader;
   Output made = Capture([&] { reader = std::make_unique<TKaTestData>(); });
   EXPECT_EQ(made.out, "Consructing TKaTestData (no filename)\n");
   EXPECT_TRUE(reader->IsOpen());
   EXPECT_FALSE(reader->IsEOF());

   TKaEvent event;
   Output read = Capture([&] { EXPECT_FALSE(reader->GetNextEvent(&event)); });
   EXPECT_EQ(read.err, "File error during read header\nError in EventHeader\n");
   EXPECT_EQ(read.out, "End of file reached\n");
   EXPECT_FALSE(reader->IsOpen());
   EXPECT_TRUE(reader->IsEOF());
}

TEST_F(ReaderTest, MissingFileIsReportedAndNotCreated)
{
   // Not const, since the constructor is given the writable buffer from data().
   std::string path = Path("missing.dat");
   std::unique_ptr<TKaTestData> reader;
   Output o = Capture([&] { reader = std::make_unique<TKaTestData>(path.data()); });
   EXPECT_EQ(o.out, "Constructing TKaTestData with name" + path + "\nOpen failed\n");
   EXPECT_EQ(o.err, "Can not open '" + path + "' for input.\n");
   EXPECT_FALSE(std::filesystem::exists(path));
   EXPECT_FALSE(reader->IsOpen());
}

// The refusals differ in what they leave behind: a null name does not touch the open state, while
// opening a second time on a reader that has its file turns it to not open.
TEST_F(ReaderTest, OpenRefusesNoNameAndFoldersAndAnOpenFile)
{
   auto reader = Reader(Write("run.dat", {Record(0, 0, 0, 0)}));
   Output none = Capture([&] { EXPECT_FALSE(reader->Open(nullptr)); });
   EXPECT_EQ(none.err, "No filename given!\n");
   EXPECT_TRUE(reader->IsOpen());

   // Built outside Capture, so its construction message goes to the test's own output.
   TKaTestData fresh;
   Output folder = Capture([&] { EXPECT_FALSE(fresh.Open(fDir.data())); });
   EXPECT_EQ(folder.err, "Can not open '" + fDir + "' for input.\n");

   std::string again = Path("run.dat");
   Output twice = Capture([&] { EXPECT_FALSE(reader->Open(again.data())); });
   EXPECT_EQ(twice.err, "Can not open '" + again + "' for input.\n");
   EXPECT_FALSE(reader->IsOpen());
}

TEST_F(ReaderTest, EmptyFileOpensAndEndsAtTheFirstRead)
{
   // An empty file is no error for the constructor; the lack of data shows at the first header.
   auto reader = Reader(WriteBytes("empty.dat", ""));
   EXPECT_TRUE(reader->IsOpen());
   TKaEvent event;
   Output first = Capture([&] { EXPECT_FALSE(reader->GetNextEvent(&event)); });
   EXPECT_EQ(first.err, "File error during read header\nError in EventHeader\n");
   EXPECT_EQ(first.out, "End of file reached\n");
   EXPECT_TRUE(reader->IsEOF());
   // The failed read has closed the reader, so this call is refused before it tries the stream,
   // and the header messages do not come again.
   Output second = Capture([&] { EXPECT_FALSE(reader->GetNextEvent(&event)); });
   EXPECT_EQ(second.err, "File is not open.\n");
}

// Follows the states in order: a plain read, the last record with the end flag up and the reader
// still open, a read that fails and closes it, then refusal.
TEST_F(ReaderTest, TwoSignalRecordsThenTheEndOfTheData)
{
   auto reader = Reader(Write("run.dat", {Record(4, 0, 0, 0), Record(4, 0, 0, 0)}));
   auto event = MakeEvent({{4}, {}, {}});
   Output first = Capture([&] { EXPECT_TRUE(reader->GetNextEvent(event.get())); });
   EXPECT_EQ(first.out + first.err, "");
   EXPECT_FALSE(reader->IsEOF());

   Output second = Capture([&] { EXPECT_TRUE(reader->GetNextEvent(event.get())); });
   EXPECT_EQ(second.out, "Last Event\n");
   EXPECT_TRUE(reader->IsEOF());
   EXPECT_TRUE(reader->IsOpen());

   Output third = Capture([&] { EXPECT_FALSE(reader->GetNextEvent(event.get())); });
   EXPECT_EQ(third.err, "File error during read header\nError in EventHeader\n");
   EXPECT_EQ(third.out, "End of file reached\n");
   EXPECT_FALSE(reader->IsOpen());

   Output fourth = Capture([&] { EXPECT_FALSE(reader->GetNextEvent(event.get())); });
   EXPECT_EQ(fourth.err, "File is not open.\n");
   // Nothing is left to close after the failed read.
   EXPECT_FALSE(reader->Close());
}

TEST_F(ReaderTest, LoopUntilEndOfDataVisitsEveryRecord)
{
   std::vector<RawRecord> records;
   for (int i = 1; i <= 5; ++i) {
      records.push_back(Record(4, 2, 0, 0));
      records.back()[RawRecord::kEvent] = i;
   }
   auto reader = Reader(Write("run.dat", records));
   auto event = MakeEvent({{4}, {}, {}});
   std::vector<int> seen;
   Capture([&] {
      // The end flag is tested first, so the loop stops after the fifth record without the failing
      // read and its messages. The fifth event is still kept, because its read returned true.
      while (!reader->IsEOF() && reader->GetNextEvent(event.get()))
         seen.push_back(event->GetEventNumber());
   });
   EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(ReaderTest, ErrorRecordIsPassedOverWithoutDecoding)
{
   // 40 ADC words would not fit the 32 channels of the event below, and seven odd bytes follow
   // them. The record is 80 + 80 + 7 = 167 bytes long, and the reader has to get past it by that
   // size alone.
   RawRecord junk = Record(40, 0, 0, 0, RawRecord::kError);
   junk[RawRecord::kEvent] = 9;
   junk.extra = {1, 2, 3, 4, 5, 6, 7};
   junk.FillCounts();
   auto reader = Reader(Write("run.dat", {junk, Record(0, 0, 0, 0)}));
   auto event = MakeEvent({{32}, {}, {}});
   Output o = Capture([&] { EXPECT_TRUE(reader->GetNextEvent(event.get())); });
   EXPECT_EQ(o.out + o.err, "");
   EXPECT_EQ(event->GetEventNumber(), 9);
   EXPECT_EQ(event->GetDataType(), kerror);
   EXPECT_EQ(event->GetFamily(5)->GetNDetectors(), 1);
   // Channel 0 shows -1, not the 1 that Record() put first in the ADC section: no data was taken
   // over.
   EXPECT_EQ(event->GetFamily(5)->GetDetector(1)->GetRaw(0), -1);
   // Finding a valid record here proves that the skip ended exactly at byte 167.
   Output next = Capture([&] { EXPECT_TRUE(reader->GetNextEvent(event.get())); });
   EXPECT_EQ(next.out, "Last Event\n");
}

TEST_F(ReaderTest, TdcSectionIsReadAndDropped)
{
   RawRecord rec = Record(0, 3, 0, 0);
   // 80 bytes of header and three TDC words of two bytes.
   ASSERT_EQ(rec[RawRecord::kNBytes], 86);
   // The second copy keeps the first from being the last record, so the read prints nothing.
   auto reader = Reader(Write("run.dat", {rec, rec}));
   TKaEvent event;
   Output o = Capture([&] { EXPECT_TRUE(reader->GetNextEvent(&event)); });
   EXPECT_EQ(o.out + o.err, "");
   Output shown = Capture([&] { reader->ShowHeader(); });
   // Position 86, not 80: the six TDC bytes were consumed although the event has no family to hold
   // them.
   EXPECT_EQ(shown.out.substr(0, 27), "Current FilePosition is:86\n");
}

// Close() lets go of the file but leaves IsOpen() true, so the next read is attempted and fails at
// the header instead of being refused. A second Close() returns false.
TEST_F(ReaderTest, CloseKeepsTheStateAndReadsMeetTheEnd)
{
   auto reader = Reader(Write("run.dat", {Record(0, 0, 0, 0), Record(0, 0, 0, 0)}));
   EXPECT_TRUE(reader->Close());
   EXPECT_TRUE(reader->IsOpen());
   EXPECT_FALSE(reader->Close());
   TKaEvent event;
   Output o = Capture([&] { EXPECT_FALSE(reader->GetNextEvent(&event)); });
   EXPECT_EQ(o.err, "File error during read header\nError in EventHeader\n");
   EXPECT_EQ(o.out, "End of file reached\n");

   TKaTestData fresh;
   // There was no file to close, and the open state again stays as it was.
   EXPECT_FALSE(fresh.Close());
   EXPECT_TRUE(fresh.IsOpen());
}

TEST_F(ReaderTest, ReopenAfterCloseStartsAtTheBeginning)
{
   std::string path = Write("run.dat", {Record(0, 0, 0, 0)});
   auto reader = Reader(path);
   TKaEvent event;
   // Reads the one record, which sets the end flag that Open() has to clear below.
   Capture([&] { reader->GetNextEvent(&event); });
   ASSERT_TRUE(reader->Close());
   EXPECT_TRUE(reader->Open(path.data()));
   EXPECT_FALSE(reader->IsEOF());
   Output o = Capture([&] { EXPECT_TRUE(reader->GetNextEvent(&event)); });
   EXPECT_EQ(o.out, "Last Event\n");
}

using ReaderDeathTest = ReaderTest;

// The state of the reader is checked before the event pointer: a null event ends the program on a
// good stream, but a reader that has already failed just reports that it is not open.
TEST_F(ReaderDeathTest, NoEventEndsTheProgramOnlyOnAGoodStream)
{
   auto reader = Reader(Write("run.dat", {Record(0, 0, 0, 0)}));
   EXPECT_EXIT(reader->GetNextEvent(nullptr), testing::ExitedWithCode(255),
               testing::StrEq("Event Stucture not setup\n"));

   auto failed = Reader(WriteBytes("empty.dat", ""));
   TKaEvent event;
   Capture([&] { failed->GetNextEvent(&event); });
   Output o = Capture([&] { EXPECT_FALSE(failed->GetNextEvent(nullptr)); });
   EXPECT_EQ(o.err, "File is not open.\n");
}

TEST_F(ReaderDeathTest, StrayByteCountedBySizeEndsTheProgram)
{
   RawRecord first = Record(0, 0, 0, 0);
   first[RawRecord::kEvent] = 5;
   // One byte belonging to no section, which FillCounts includes in the size, making it 81.
   first.extra = {0};
   first.FillCounts();
   // Despite its name, `first` is the second record in the file. It starts at 80 and should end at
   // 161, but decoding an empty signal record stops after the header, at 160. The size does lead
   // to a valid next header, so the failure comes from the comparison after decoding.
   auto reader = Reader(Write("stray.dat", {Record(0, 0, 0, 0), first, Record(0, 0, 0, 0)}));
   TKaEvent event;
   Capture([&] { ASSERT_TRUE(reader->GetNextEvent(&event)); });
   EXPECT_EXIT(reader->GetNextEvent(&event), testing::ExitedWithCode(255),
               testing::StrEq("File not read correctly 161 != 160\nEvent number is : 5\n"));
}
