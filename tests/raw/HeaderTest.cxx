// Record headers: big-endian words, the key and size checks, the last record.

#include "RawTestSupport.h"

using namespace rawtest;
using norrik::RawRecord;

namespace {

class HeaderTest : public RawFileTest {};

// What ShowHeader prints for Record(0, 0, 0, 0), one line for each of the 20 header words. Twenty
// words of four bytes give the 80 in "N Bytes", as no section follows the header.
const char *const kEmptyHeaderLines =
   "Software  :0\nRun       :0\nEvent     :0\nDate      :0\nTime      :0\nDataType  :1\n"
   "Key       :1997\nN Bytes   :80\nN VA1     :0\nVA1 Gain  :0\nBytes ADC :0\nN ADC     :0\n"
   "Bytes TDC :0\nN TDC     :0\nBytes RK53:0\nN FADC    :0\nRK53 MAR  :0\nRK53 CSR  :0\nN MIP     :0\n"
   "Key       :1997\n";

// Builds the shared middle of the messages that end the program. `next` is the start of the record
// plus its stated size, so it can lie before `position` or past `end`. Callers put the reason and
// event size in front, and append the "Next Key" line where a following header was looked at.
std::string Dump(const std::string &sizes, const std::string &keys, long long position, long long end,
                 long long next)
{
   return sizes + "Key = 1997 read " + keys + "\nCurrent position = " + std::to_string(position) +
          "\nEnd of File      = " + std::to_string(end) + "\nNext Event       = " + std::to_string(next) + "\n";
}

// The `sizes` part of Dump for a record without sections; ADC and TDC are shown as a count times
// two bytes.
const std::string kNoSections = "VA1 bytes :0\nADC bytes :0 x 2 = 0\nTDC bytes :0 x 2 = 0\nRK53 bytes:0\n";

} // namespace

TEST_F(HeaderTest, WordsAreBigEndianAndCopiedIntoTheEvent)
{
   RawRecord rec = Record(0, 0, 0, 0);
   // The lowest 32-bit value has its sign bit alone set, so it checks that the top byte of a word
   // arrives and that the result is signed.
   rec[rec.kSoftware] = std::int32_t(0x80000000u);
   // 0x7CD is 1997, the same number as the header key; as a run number it must pass through like
   // any other value.
   rec[rec.kRun] = 0x000007CD;
   rec[rec.kEvent] = -2;
   rec[rec.kDate] = 19970612;
   rec[rec.kTime] = 143005;
   rec[rec.kDataType] = 3;
   auto reader = Reader(Write("run.dat", {rec}));
   TKaEvent event;
   Output o = Capture([&] { EXPECT_TRUE(reader->GetNextEvent(&event)); });
   EXPECT_EQ(o.out, "Last Event\n");
   EXPECT_EQ(o.err, "");
   EXPECT_EQ(event.GetSoftware(), kMinInt);
   EXPECT_EQ(event.GetRun(), 1997);
   EXPECT_EQ(event.GetEventNumber(), -2);
   EXPECT_EQ(event.GetDate(), 19970612);
   EXPECT_EQ(event.GetTime(), 143005);
   EXPECT_EQ(event.GetDataType(), kcalibration);
}

// The end flag goes up with the successful read of the last record, not with a later failed one. A
// caller that sees IsEOF() after a true return still has an event to use.
TEST_F(HeaderTest, SingleRecordIsTheLastAndShowHeaderPrintsItWithoutMoving)
{
   auto reader = Reader(Write("run.dat", {Record(0, 0, 0, 0)}));
   TKaEvent event;
   Output first = Capture([&] { EXPECT_TRUE(reader->GetNextEvent(&event)); });
   EXPECT_EQ(first.out, "Last Event\n");
   EXPECT_TRUE(reader->IsEOF());
   EXPECT_TRUE(reader->IsOpen());

   Output shown = Capture([&] { reader->ShowHeader(); });
   // "Last Event" comes a second time because showing the header repeats the check for a following
   // record. The position is 80 before and after, so the stream has been put back.
   EXPECT_EQ(shown.out, std::string("Current FilePosition is:80\nStart of event is :0\n") + kEmptyHeaderLines +
                           "Last Event\nReturned file to  :80\n");
   EXPECT_EQ(shown.err, "");
   EXPECT_TRUE(reader->IsOpen());
}

TEST_F(HeaderTest, FirstOfTwoRecordsLooksAtTheNextKeyAndLeavesTheStreamAtItsEnd)
{
   auto reader = Reader(Write("run.dat", {Record(0, 0, 0, 0), Record(0, 0, 0, 0)}));
   TKaEvent event;
   Output first = Capture([&] { EXPECT_TRUE(reader->GetNextEvent(&event)); });
   // The look at the second record's key is silent when it succeeds.
   EXPECT_EQ(first.out + first.err, "");
   EXPECT_FALSE(reader->IsEOF());
   Output shown = Capture([&] { reader->ShowHeader(); });
   EXPECT_EQ(shown.out, std::string("Current FilePosition is:80\nStart of event is :0\n") + kEmptyHeaderLines +
                           "Returned file to  :80\n");
   // Passes only if neither the look ahead nor ShowHeader moved the stream off byte 80, where the
   // second record starts.
   Output second = Capture([&] { EXPECT_TRUE(reader->GetNextEvent(&event)); });
   EXPECT_EQ(second.out, "Last Event\n");
   EXPECT_TRUE(reader->IsEOF());
}

TEST_F(HeaderTest, ShowHeaderBeforeTheFirstRecordShowsTheFirstRecord)
{
   auto reader = Reader(Write("run.dat", {Record(0, 0, 0, 0), Record(0, 0, 0, 0)}));
   Output shown = Capture([&] { reader->ShowHeader(); });
   EXPECT_EQ(shown.out, std::string("Current FilePosition is:0\nStart of event is :0\n") + kEmptyHeaderLines +
                           "Returned file to  :0\n");
   TKaEvent event;
   Capture([&] { EXPECT_TRUE(reader->GetNextEvent(&event)); });
   // Shows that the read took the first of the two records. Had ShowHeader used it up, this read
   // would have met the last one and set the flag.
   EXPECT_FALSE(reader->IsEOF());
}

TEST_F(HeaderTest, FileEndingInsideTheHeaderSetsEndOfData)
{
   // 50 of the 80 header bytes are twelve words and a half, so the read itself fails and no
   // complaint about the key is made.
   const std::string bytes = norrik::RecordBytes(Record(0, 0, 0, 0)).substr(0, 50);
   auto reader = Reader(WriteBytes("cut.dat", bytes));
   TKaEvent event;
   Output o = Capture([&] { EXPECT_FALSE(reader->GetNextEvent(&event)); });
   EXPECT_EQ(o.err, "File error during read header\nError in EventHeader\n");
   EXPECT_EQ(o.out, "End of file reached\n");
   EXPECT_TRUE(reader->IsEOF());
   EXPECT_FALSE(reader->IsOpen());
}

TEST_F(HeaderTest, ShowHeaderOnAFailedStreamReportsTheFailure)
{
   auto reader = Reader(WriteBytes("empty.dat", ""));
   TKaEvent event;
   // The result is ignored on purpose: the call is here to leave the stream in its failed state.
   Capture([&] { reader->GetNextEvent(&event); });
   Output shown = Capture([&] { reader->ShowHeader(); });
   EXPECT_EQ(shown.err, "File error during read header\n\n");
   // The first 48 characters are the two position lines, 27 and 21 long. A failed stream gives -1
   // as its position, while the start of the event stays 0. The header lines that follow are not
   // compared.
   EXPECT_EQ(shown.out.substr(0, 48), "Current FilePosition is:-1\nStart of event is :0\n");
   EXPECT_NE(shown.out.find("Returned file to  :-1\n"), std::string::npos);
}

using HeaderDeathTest = HeaderTest;

// EXPECT_EXIT runs its statement in a child process and matches what the child wrote to standard
// error, so the exit does not stop the loop over the cases. One wrong key out of two is enough to
// end the program.
TEST_F(HeaderDeathTest, WrongKeyEndsTheProgramWithTheDump)
{
   struct Case {
      int word;
      const char *keys;
   };
   for (const Case &c : {Case{RawRecord::kFirstKey, "1234:1997"}, Case{RawRecord::kSecondKey, "1997:0"}}) {
      RawRecord rec = Record(0, 0, 0, 0);
      // Set after Record() has filled the counts, so the size is still right and the key is the
      // one thing wrong.
      rec.words[std::size_t(c.word)] = c.word == RawRecord::kFirstKey ? 1234 : 0;
      auto reader = Reader(Write("bad.dat", {rec}));
      TKaEvent event;
      EXPECT_EXIT(reader->GetNextEvent(&event), testing::ExitedWithCode(255),
                  testing::StrEq("File header in wrong format.\nEvent size:80\n" +
                                 Dump(kNoSections, c.keys, 80, 80, 80)))
         << c.keys;
   }
}

TEST_F(HeaderDeathTest, SizeThatMissesTheNextKeyEndsTheProgram)
{
   RawRecord first = Record(0, 0, 0, 0);
   // Four bytes short: the next header is sought at 76 instead of 80, and the value found in place
   // of its key is 0. The dump still gives 80 as the current position, the end of the header just
   // read.
   first[first.kNBytes] = 76;
   auto reader = Reader(Write("size.dat", {first, Record(0, 0, 0, 0)}));
   TKaEvent event;
   EXPECT_EXIT(reader->GetNextEvent(&event), testing::ExitedWithCode(255),
               testing::StrEq("Event size does not match header description\nEvent size:76\n" +
                              Dump(kNoSections, "1997:1997", 80, 160, 76) + "Next Key         = 0\n"));
}

TEST_F(HeaderDeathTest, NextHeaderCutShortEndsTheProgram)
{
   // The first record is sound and its size of 80 points inside the 110 bytes, so a next header is
   // expected, but 30 bytes cannot hold one. The key is then reported as 0.
   const std::string bytes =
      norrik::RecordBytes(Record(0, 0, 0, 0)) + norrik::RecordBytes(Record(0, 0, 0, 0)).substr(0, 30);
   auto reader = Reader(WriteBytes("cut.dat", bytes));
   TKaEvent event;
   // EndsWith leaves the opening lines of the message unchecked.
   EXPECT_EXIT(reader->GetNextEvent(&event), testing::ExitedWithCode(255),
               testing::EndsWith(Dump(kNoSections, "1997:1997", 80, 110, 80) + "Next Key         = 0\n"));
}

// A size below the header's own would lead back into the same record (or
// before it) for ever; it ends the program like any other wrong size.
TEST_F(HeaderDeathTest, SizeBelowTheHeaderNeverLoops)
{
   struct Case {
      int size;
      int nextKey;
   };
   // Size 0 leads back to the record's own start, where the key 1997 is found, so comparing keys
   // would not be enough to reject it. Size 4 lands one word into the same header and finds 0. The
   // two negative sizes point before the file, and 0 is reported for them.
   for (const Case &c : {Case{0, 1997}, Case{4, 0}, Case{-80, 0}, Case{kMinInt, 0}}) {
      // An error record is passed over by its size without decoding, so the later check on the
      // bytes read cannot be what stops it.
      RawRecord rec = Record(0, 0, 0, 0, RawRecord::kError);
      rec[rec.kNBytes] = c.size;
      auto reader = Reader(Write("loop.dat", {rec, Record(0, 0, 0, 0)}));
      TKaEvent event;
      const long long next = 0LL + c.size;
      EXPECT_EXIT(reader->GetNextEvent(&event), testing::ExitedWithCode(255),
                  testing::StrEq("Event size does not match header description\nEvent size:" +
                                 std::to_string(c.size) + "\n" + Dump(kNoSections, "1997:1997", 80, 160, next) +
                                 "Next Key         = " + std::to_string(c.nextKey) + "\n"))
         << c.size;
   }
}

TEST_F(HeaderDeathTest, TruncatedLastRecordIsDecodedAsFarAsTheFileGoes)
{
   // 32 ADC words of two bytes make the record 80 + 64 = 144 bytes long. Cut at 100, it keeps 20
   // bytes of data, which is ten words.
   const std::string bytes = norrik::RecordBytes(Record(32, 0, 0, 0)).substr(0, 100);
   auto reader = Reader(WriteBytes("cut.dat", bytes));
   auto event = MakeEvent({{32}, {}, {}});
   EXPECT_EXIT(reader->GetNextEvent(event.get()), testing::ExitedWithCode(255),
               testing::StrEq(" Last Event (not written fully)\nCurrent position = 80\nEnd of File      = 100\n"
                              "Next Event       = 144\nFile not read correctly 144 != -1\nEvent number is : 0\n"));
}

TEST_F(HeaderTest, TruncatedLastErrorRecordIsPassedOver)
{
   RawRecord rec = Record(0, 0, 0, 0, RawRecord::kError);
   // 64 extra bytes bring the size to 144 again, the same numbers as in the test above, but in a
   // record that is not decoded. FillCounts must come after them to include them in the size.
   rec.extra.assign(64, 0xAB);
   rec.FillCounts();
   auto reader = Reader(WriteBytes("cut.dat", norrik::RecordBytes(rec).substr(0, 100)));
   TKaEvent event;
   Output last = Capture([&] { EXPECT_TRUE(reader->GetNextEvent(&event)); });
   EXPECT_EQ(last.err, " Last Event (not written fully)\nCurrent position = 80\nEnd of File      = 100\n"
                       "Next Event       = 144\n");
   EXPECT_TRUE(reader->IsEOF());
   EXPECT_EQ(event.GetDataType(), kerror);
   // The reader still counts as open after the cut record, so this call tries the stream and fails
   // there.
   Output after = Capture([&] { EXPECT_FALSE(reader->GetNextEvent(&event)); });
   EXPECT_EQ(after.err, "File error during read header\nError in EventHeader\n");
   EXPECT_EQ(after.out, "End of file reached\n");
}
