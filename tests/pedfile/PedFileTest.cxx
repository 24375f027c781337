// Pedestal files of a detector family: format, round trip, damaged files.

#include "KaModelTesting.h"
#include "ScratchFolder.h"
#include "TKaEvent.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using KaTesting::Capture;
using KaTesting::MakeDetector;
using KaTesting::StubFamily;

namespace {

// A family of detectors with the given pad counts, in a fresh temporary
// directory that is also the working directory during the test.
class PedFileFixture : public testing::Test {
protected:
   // Detector i gets counts[i] pads and pedestal event count 10 + i.
   StubFamily &Family(const std::vector<Int_t> &npads, Int_t id = 5)
   {
      // Replaces the family of an earlier call, so a test can start over with other pad counts; a
      // reference returned before is then no longer valid. IDs start at 1 while d starts at 0, so
      // detector 1 has the count 10 and detector 2 has 11.
      fFamily.reset(new StubFamily(id));
      for (size_t d = 0; d < npads.size(); d++) {
         TKaDetector *det = MakeDetector(Int_t(d + 1), npads[d]);
         det->SetNPedEvent(Int_t(10 + d));
         fFamily->AddDetector(det);
      }
      return *fFamily;
   }
   TKaDetector *Det(Int_t id) { return fFamily->GetDetector(id); }

   std::string Path(const std::string &name) { return fDir + "/" + name; }
   std::string Read(const std::string &name)
   {
      // Binary mode keeps the bytes as they are, so tests can compare the exact text of a file.
      std::ifstream in(Path(name), std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      return text.str();
   }
   void Write(const std::string &name, const std::string &text)
   {
      // The stream is closed when the function returns, so the text is on file before a test reads
      // it back.
      std::ofstream out(Path(name), std::ios::binary);
      out << text;
   }
   Bool_t ReadPed(const std::string &name, KaTesting::Output *output = nullptr)
   {
      std::string path = Path(name);
      Bool_t result = kFALSE;
      // &path[0] gives a writable, null-terminated buffer, which c_str() would not. The result
      // starts as kFALSE, so a kTRUE can come from nothing but the call.
      KaTesting::Output captured = Capture([&] { result = fFamily->ReadPedFile(&path[0]); });
      if (output) *output = captured;
      return result;
   }
   void FillPedestals(Float_t base)
   {
      // The iterator keeps its position between calls, so it is reset first; otherwise a loop
      // after another full loop would find no detector. Channel i gets base + i, which makes
      // values that land in the wrong channel show up.
      fFamily->ResetDetectorIterator();
      while (TKaDetector *det = fFamily->GetNextDetector())
         for (Int_t i = 0; i < det->GetNPads(); i++) det->SetPed(i, base + i);
   }
   void ExpectAllZero()
   {
      // Checks counts as well as pedestals, since a failed read has to clear both.
      fFamily->ResetDetectorIterator();
      while (TKaDetector *det = fFamily->GetNextDetector()) {
         EXPECT_EQ(det->GetNPedEvent(), 0) << "detector " << det->GetDetID();
         for (Int_t i = 0; i < det->GetNPads(); i++) EXPECT_EQ(det->GetPed(i), 0.0f) << "channel " << i;
      }
   }

   // The order of these members matters. The scratch folder must exist before its path is taken
   // and before it becomes the working folder, and members are destroyed in reverse, so the family
   // goes first and the working folder is left before the scratch folder ends.
   KaTesting::ScratchFolder fScratch{"pedfile"};
   std::string fDir = fScratch.Path();
   KaTesting::WorkingFolder fInside{fDir};
   std::unique_ptr<StubFamily> fFamily;
};

} // namespace

TEST_F(PedFileFixture, WritesOneBlockPerDetector)
{
   Family({3, 2});
   Det(1)->SetPed(0, 102.5f);
   Det(1)->SetPed(1, 87.333333f);
   Det(1)->SetPed(2, 0.0f);
   Det(2)->SetPed(0, 123456.789f);
   Det(2)->SetPed(1, 1.5e-07f);
   std::string name = Path("peds");
   auto output = Capture([&] { EXPECT_TRUE(fFamily->WritePedFile(&name[0])); });
   EXPECT_EQ(output.out, "");
   EXPECT_EQ(output.err, "");
   // A block is the event count on one line, then one line of index and value per pad. Values have
   // six significant digits, so 87.333333 becomes 87.3333 and 123456.789 becomes 123457.
   EXPECT_EQ(Read("peds"), "10\n0 102.5\n1 87.3333\n2 0\n11\n0 123457\n1 1.5e-07\n");
}

TEST_F(PedFileFixture, DetectorWithoutPadsWritesItsCountOnly)
{
   Family({0, 1});
   std::string name = Path("peds");
   EXPECT_TRUE(fFamily->WritePedFile(&name[0]));
   // The two counts follow each other directly; a reader has to know from the detector that no
   // channel lines belong to the first.
   EXPECT_EQ(Read("peds"), "10\n11\n0 0\n");
}

TEST_F(PedFileFixture, OrderFollowsDetectorIterator)
{
   Family({1, 1});
   // Blocks carry no detector ID, so their position alone tells whose they are. A file written
   // backward starts with the count 11 of detector 2.
   fFamily->SetupDetectorIterator(kIterBackward);
   std::string name = Path("peds");
   EXPECT_TRUE(fFamily->WritePedFile(&name[0]));
   EXPECT_EQ(Read("peds"), "11\n0 0\n10\n0 0\n");
}

TEST_F(PedFileFixture, ExistingFileIsReplaced)
{
   Family({1});
   // The old text is longer than the new one, so any rest of it left behind would show in the
   // comparison.
   Write("peds", "a much longer file than the one that replaces it\n\n\n");
   std::string name = Path("peds");
   EXPECT_TRUE(fFamily->WritePedFile(&name[0]));
   EXPECT_EQ(Read("peds"), "10\n0 0\n");
}

TEST_F(PedFileFixture, RoundTripKeepsSixSignificantDigits)
{
   Family({3, 2});
   const Float_t values[5] = {102.5f, 87.333333f, 123456.789f, 1.5e-07f, -4.0f};
   Det(1)->SetPed(0, values[0]);
   Det(1)->SetPed(1, values[1]);
   Det(1)->SetPed(2, values[2]);
   Det(2)->SetPed(0, values[3]);
   Det(2)->SetPed(1, values[4]);
   std::string name = Path("peds");
   ASSERT_TRUE(fFamily->WritePedFile(&name[0]));

   // Overwrites pedestals and counts first, so the values checked below can come from the file
   // alone.
   FillPedestals(999.0f);
   Det(1)->SetNPedEvent(0);
   Det(2)->SetNPedEvent(0);
   KaTesting::Output output;
   EXPECT_TRUE(ReadPed("peds", &output));
   EXPECT_EQ(output.out, "");
   EXPECT_EQ(output.err, "");
   EXPECT_EQ(Det(1)->GetNPedEvent(), 10);
   EXPECT_EQ(Det(2)->GetNPedEvent(), 11);
   EXPECT_FLOAT_EQ(Det(1)->GetPed(0), 102.5f);
   // The digits cut off in writing do not come back: the comparison is with 87.3333, not with the
   // value stored at first.
   EXPECT_FLOAT_EQ(Det(1)->GetPed(1), 87.3333f);
   EXPECT_FLOAT_EQ(Det(1)->GetPed(2), 123457.0f);
   EXPECT_FLOAT_EQ(Det(2)->GetPed(0), 1.5e-07f);
   EXPECT_FLOAT_EQ(Det(2)->GetPed(1), -4.0f);
}

TEST_F(PedFileFixture, DefaultNameUsesFamilyIdAndRun)
{
   TKaEvent event;
   event.SetRun(42);
   StubFamily *family = new StubFamily(5);
   family->AddDetector(MakeDetector(1, 1));
   family->GetDetector(1)->SetNPedEvent(10);
   // The run number in the name comes from the event the family belongs to, hence Run42.
   event.AddFamily(family);
   Bool_t result = kFALSE;
   auto output = Capture([&] { result = family->WritePedFile(); });
   EXPECT_TRUE(result);
   EXPECT_EQ(output.out, "Filename is: Ped_Det5_Run42");
   EXPECT_EQ(output.err, "");
   // The default name has no folder and so lands in the working directory, which is the scratch
   // folder Read looks in.
   EXPECT_EQ(Read("Ped_Det5_Run42"), "10\n0 0\n");
}

TEST_F(PedFileFixture, DefaultNameOutsideAnyEventUsesRunZero)
{
   Family({1}, 7);
   Bool_t result = kFALSE;
   // With no event to ask, the run number falls back to 0 and the file is written all the same.
   auto output = Capture([&] { result = fFamily->WritePedFile(); });
   EXPECT_TRUE(result);
   EXPECT_EQ(output.out, "Filename is: Ped_Det7_Run0");
   EXPECT_EQ(Read("Ped_Det7_Run0"), "10\n0 0\n");
}

TEST_F(PedFileFixture, UnwritableFileIsReported)
{
   Family({1});
   const struct {
      std::string name, err;
   } cases[] = {
      {Path("no-such-dir/peds"), "Can not open '" + Path("no-such-dir/peds") + "' for output.\n"},
      {"/dev/full", "Can not write '/dev/full'.\n"}, // opens, but takes no data
   };
   // Each case is copied because &c.name[0] needs a string that is not const.
   for (auto c : cases) {
      SCOPED_TRACE(c.name);
      // Skips the device where it does not exist or may not be written to. It accepts opening but
      // refuses the data, so the error can show up no earlier than when the text is written out.
      if (c.name == "/dev/full" && access(c.name.c_str(), W_OK) != 0) continue;
      Bool_t result = kTRUE;
      auto output = Capture([&] { result = fFamily->WritePedFile(&c.name[0]); });
      EXPECT_FALSE(result);
      EXPECT_EQ(output.err, c.err);
      EXPECT_EQ(output.out, "");
   }
}

TEST_F(PedFileFixture, ReadWithoutNameZeroes)
{
   Family({2, 3});
   FillPedestals(50.0f);
   Bool_t result = kFALSE;
   // A missing name is a request for zero pedestals rather than an error: the message goes to
   // standard output and the result is kTRUE.
   auto output = Capture([&] { result = fFamily->ReadPedFile(); });
   EXPECT_TRUE(result);
   EXPECT_EQ(output.out, "No pedistats setting to Zero\n");
   EXPECT_EQ(output.err, "");
   ExpectAllZero();
}

TEST_F(PedFileFixture, UnopenableFileZeroesAndIsNotCreated)
{
   // A folder exists under its name but holds no pedestals to read; it has to end in the same
   // message and zeros as an absent file.
   ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
   for (const std::string name : {"absent", "folder"}) {
      SCOPED_TRACE(name);
      Family({2, 3});
      FillPedestals(50.0f);
      KaTesting::Output output;
      EXPECT_TRUE(ReadPed(name, &output));
      EXPECT_EQ(output.err, "Can not open '" + Path(name) + "' for input.\nSetting pedestals to zero.\n");
      EXPECT_EQ(output.out, "");
      ExpectAllZero();
   }
   // Opening for input must not leave an empty file behind, which a later read would find.
   EXPECT_NE(access(Path("absent").c_str(), F_OK), 0);
}

TEST_F(PedFileFixture, WrongChannelIndexKeepsPedestalAndReadsOn)
{
   Family({3, 1});
   FillPedestals(7.0f);
   // The second line names channel 5 where 1 is expected. Its value is read and dropped, so
   // channel 1 keeps 7 + 1 = 8 and the next pair, 2 and 102.5, still lines up with channel 2.
   Write("peds", "4\n0 100.5\n5 100.0\n2 102.5\n9\n0 1.25\n");
   KaTesting::Output output;
   EXPECT_TRUE(ReadPed("peds", &output));
   EXPECT_EQ(output.err, "pedestal file is corruput\n");
   EXPECT_EQ(output.out, "");
   EXPECT_EQ(Det(1)->GetNPedEvent(), 4);
   EXPECT_FLOAT_EQ(Det(1)->GetPed(0), 100.5f);
   EXPECT_FLOAT_EQ(Det(1)->GetPed(1), 8.0f); // unchanged
   EXPECT_FLOAT_EQ(Det(1)->GetPed(2), 102.5f);
   EXPECT_EQ(Det(2)->GetNPedEvent(), 9);
   EXPECT_FLOAT_EQ(Det(2)->GetPed(0), 1.25f);
}

TEST_F(PedFileFixture, OneMessagePerWrongLine)
{
   Family({3});
   // The indices expected are 0, 1 and 2: 9 and 8 are wrong and give a message each, 2 matches and
   // is stored.
   Write("peds", "1\n9 1\n8 1\n2 3\n");
   KaTesting::Output output;
   EXPECT_TRUE(ReadPed("peds", &output));
   EXPECT_EQ(output.err, "pedestal file is corruput\npedestal file is corruput\n");
   EXPECT_FLOAT_EQ(Det(1)->GetPed(2), 3.0f);
}

TEST_F(PedFileFixture, LayoutOfWhitespaceDoesNotMatter)
{
   Family({2});
   // The count and the first pair share a line and no newline ends the file; values are told apart
   // by blanks alone.
   Write("peds", "  3 0\t\t1.5\n\n\n 1    2.5");
   EXPECT_TRUE(ReadPed("peds"));
   EXPECT_EQ(Det(1)->GetNPedEvent(), 3);
   EXPECT_FLOAT_EQ(Det(1)->GetPed(0), 1.5f);
   EXPECT_FLOAT_EQ(Det(1)->GetPed(1), 2.5f);
}

// Damaged files: every one is read without a crash and returns true; from the
// first value that cannot be read on, counts and pedestals are 0.
TEST_F(PedFileFixture, DamagedFiles)
{
   // Holds the text of one damaged file and the counts and pedestals expected afterwards in
   // detectors of two and three pads.
   struct Case {
      const char *what;
      std::string text;
      Int_t count1, count2;
      std::vector<Float_t> peds1, peds2;
   };
   // In "value is text" the 4 and the index 0 are read, then x fails, and nothing after it counts,
   // not even the intact second block. An overflowing number must end as 0 too, although a C++
   // stream stores the largest value in that case. A count of -7 is a readable number and is kept.
   // The binary text needs its explicit length, as the string would otherwise end at the zero
   // byte.
   const std::vector<Case> cases = {
      {"empty", "", 0, 0, {0, 0}, {0, 0, 0}},
      {"ends after first block", "4\n0 1\n1 2\n", 4, 0, {1, 2}, {0, 0, 0}},
      {"ends inside a pair", "4\n0 1\n1", 4, 0, {1, 0}, {0, 0, 0}},
      {"ends inside first block", "4\n0 1\n", 4, 0, {1, 0}, {0, 0, 0}},
      {"count is text", "many\n0 1\n1 2\n", 0, 0, {0, 0}, {0, 0, 0}},
      {"value is text", "4\n0 x\n1 2\n5\n0 1\n1 1\n2 1\n", 4, 0, {0, 0}, {0, 0, 0}},
      {"count too large for Int_t", "99999999999999999999\n0 1\n1 2\n", 0, 0, {0, 0}, {0, 0, 0}},
      {"value too large for Float_t", "4\n0 1e60\n1 2\n", 4, 0, {0, 0}, {0, 0, 0}},
      {"negative count", "-7\n0 1\n1 2\n3\n0 1\n1 1\n2 1\n", -7, 3, {1, 2}, {1, 1, 1}},
      {"binary bytes", std::string("\x01\xff\x00\x7f garbage", 13), 0, 0, {0, 0}, {0, 0, 0}},
      {"longer than the family", "1\n0 1\n1 1\n2\n0 2\n1 2\n2 2\n3\n0 3\n1 3\n", 1, 2, {1, 1}, {2, 2, 2}},
   };
   for (const Case &c : cases) {
      Family({2, 3});
      // Starts from 50 and up, so each expected 0 proves that the pedestal was cleared and not
      // just left alone.
      FillPedestals(50.0f);
      Write("peds", c.text);
      EXPECT_TRUE(ReadPed("peds")) << c.what;
      EXPECT_EQ(Det(1)->GetNPedEvent(), c.count1) << c.what;
      EXPECT_EQ(Det(2)->GetNPedEvent(), c.count2) << c.what;
      for (Int_t i = 0; i < 2; i++) EXPECT_FLOAT_EQ(Det(1)->GetPed(i), c.peds1[i]) << c.what << " det 1 ch " << i;
      for (Int_t i = 0; i < 3; i++) EXPECT_FLOAT_EQ(Det(2)->GetPed(i), c.peds2[i]) << c.what << " det 2 ch " << i;
   }
}

TEST_F(PedFileFixture, FileOfAnotherGeometry)
{
   // Written for detectors of 4 and 1 pads, read into 2 and 3 pads.
   Family({4, 1});
   FillPedestals(20.0f);
   std::string name = Path("peds");
   ASSERT_TRUE(fFamily->WritePedFile(&name[0]));
   // The new family has other pad counts, but the file of the first one stays in the scratch
   // folder.
   Family({2, 3});
   KaTesting::Output output;
   EXPECT_TRUE(ReadPed("peds", &output));
   EXPECT_FLOAT_EQ(Det(1)->GetPed(0), 20.0f);
   EXPECT_FLOAT_EQ(Det(1)->GetPed(1), 21.0f);
   // The next "count" is the channel line "2 22": 2, then pairs (22, 3) ...
   EXPECT_EQ(Det(2)->GetNPedEvent(), 2);
   // The pairs are (22, 3), (23, 11) and (0, 20), while the indices expected are 0, 1 and 2, so
   // none of them matches.
   EXPECT_NE(output.err, "");
}

TEST_F(PedFileFixture, HugeFileReadsOnlyWhatTheFamilyHas)
{
   Family({2});
   {
      std::ofstream out(Path("peds"));
      out << "1\n";
      // Channel i has the value i / 2. Two pads take the first two lines, and the other 199998
      // must not reach past the arrays.
      for (Int_t i = 0; i < 200000; i++) out << i << " " << i * 0.5 << "\n";
   }
   EXPECT_TRUE(ReadPed("peds"));
   EXPECT_FLOAT_EQ(Det(1)->GetPed(1), 0.5f);
}

TEST_F(PedFileFixture, RestoredCountWeighsInAddPed)
{
   Family({1});
   // The number is INT_MAX, the largest count that fits. AddPed and CalcPed must leave it there,
   // and a raw value equal to the pedestal keeps 100 whatever the weight.
   Write("peds", "2147483647\n0 100\n");
   EXPECT_TRUE(ReadPed("peds"));
   EXPECT_EQ(Det(1)->GetNPedEvent(), INT_MAX);
   Det(1)->SetRaw(0, 100);
   Det(1)->AddPed();
   Det(1)->CalcPed();
   EXPECT_EQ(Det(1)->GetNPedEvent(), INT_MAX);
   EXPECT_FLOAT_EQ(Det(1)->GetPed(0), 100.0f);
}

// The pad table may be longer than the pedestal array; the file still has
// one line per pad, and reading keeps its place.
TEST_F(PedFileFixture, PadsBeyondPedestalStorage)
{
   Family({2, 2});
   Det(1)->SetPed(0, 5.0f);
   Det(1)->SetPed(1, 6.0f);
   // Adds pads 2 and 3 to the table while the pedestal array still has two entries. They are
   // written as 0, so that the number of lines follows the pad table.
   Det(1)->AddPad(new TKaPad(), 2);
   Det(1)->AddPad(new TKaPad(), 3);
   Det(2)->SetPed(1, 9.0f);
   std::string name = Path("peds");
   KaTesting::Output output = Capture([&] { EXPECT_TRUE(fFamily->WritePedFile(&name[0])); });
   EXPECT_EQ(output.err, "");
   EXPECT_EQ(Read("peds"), "10\n0 5\n1 6\n2 0\n3 0\n11\n0 0\n1 9\n");

   // The values 3 and 4 have no place to go but must still be read; otherwise the line "2 3" would
   // be taken for the start of the block of detector 2.
   Write("peds", "3\n0 1\n1 2\n2 3\n3 4\n4\n0 7\n1 8\n");
   EXPECT_TRUE(ReadPed("peds", &output));
   EXPECT_EQ(output.err, "");
   EXPECT_FLOAT_EQ(Det(1)->GetPed(1), 2.0f);
   EXPECT_EQ(Det(2)->GetNPedEvent(), 4);
   EXPECT_FLOAT_EQ(Det(2)->GetPed(1), 8.0f);
}

TEST_F(PedFileFixture, DetectorWithPadsButNoPedestalArray)
{
   fFamily.reset(new StubFamily(5));
   // Built by hand instead of with MakeDetector, to have a pad table and no pedestal array.
   TKaDetector *bare = new TKaDetector();
   bare->SetDetID(1);
   bare->SetupPadList(2);
   // The output is dropped, since messages from adding the pads are not the subject here.
   Capture([&] {
      bare->AddPad(new TKaPad(), 0);
      bare->AddPad(new TKaPad(), 1);
   });
   fFamily->AddDetector(bare);
   fFamily->AddDetector(MakeDetector(2, 1));
   std::string name = Path("peds");
   KaTesting::Output output = Capture([&] { EXPECT_TRUE(fFamily->WritePedFile(&name[0])); });
   EXPECT_EQ(output.err, "");
   EXPECT_EQ(Read("peds"), "0\n0 0\n1 0\n0\n0 0\n");

   Write("peds", "6\n0 1\n1 2\n7\n0 3\n");
   EXPECT_TRUE(ReadPed("peds", &output));
   EXPECT_EQ(output.err, "");
   EXPECT_EQ(bare->GetNPedEvent(), 6);
   // Reading sets the count but does not create the array; the two pairs are skipped, and detector
   // 2 gets its own block.
   EXPECT_EQ(bare->GetPedData(), nullptr);
   EXPECT_EQ(Det(2)->GetNPedEvent(), 7);
   EXPECT_FLOAT_EQ(Det(2)->GetPed(0), 3.0f);
}
