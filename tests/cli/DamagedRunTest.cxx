// Damaged raw files: refused with the record's message, or read past with
// --keep-going; checked in the one pass of signal; a header check that
// survives the file shrinking under it.
#include "CliTesting.h"

#include "RawScanner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <unistd.h>

using clitest::Norrik;

namespace {

const size_t kRecord = 2374; // bytes of a record of the sample set-up

void SetWord(std::string &bytes, size_t record, int word, std::int32_t value)
{
   const size_t at = record * kRecord + 4 * word;
   for (int i = 0; i < 4; ++i)
      bytes[at + i] = static_cast<char>((static_cast<std::uint32_t>(value) >> (24 - 8 * i)) & 0xff);
}

enum { kNBytes = 7, kNADC = 11, kFirstKey = 6 };

// A first record with a million ADC values, sized to match, before the run's own.
std::string MillionADCValues(const std::string &run)
{
   std::string first = run.substr(0, 80);
   SetWord(first, 0, kNADC, 1000000);
   const std::int32_t size = static_cast<std::int32_t>(kRecord - 2 * 128 + 2 * 1000000);
   SetWord(first, 0, kNBytes, size);
   first.resize(static_cast<size_t>(size), '\0');
   return first + run;
}

struct Damage {
   const char *name;
   std::string (*make)(const std::string &run); // from the 20 records of the signal run
   std::string message;                          // after "<file>: record "
   long long recordsRead;                        // with --keep-going
   std::string outcome;                          // after the message with --keep-going
};

void PrintTo(const Damage &c, std::ostream *os) { *os << c.name; }

class DamagedRun : public testing::TestWithParam<Damage> {
protected:
   void SetUp() override
   {
      ASSERT_EQ(Norrik({"simulate", dir.File("ped.raw"), "--type", "pedestal", "--records", "20"}).status, 0);
      ASSERT_EQ(Norrik({"simulate", Sig(), "--records", "20", "--run", "2"}).status, 0);
      ASSERT_EQ(Norrik({"pedestal", dir.File("ped.raw"), "--out-dir", dir.Path()}).status, 0);
   }
   std::string Sig() const { return dir.File("sig.raw"); }
   std::vector<std::string> Signal(const std::string &raw, const std::string &table) const
   {
      return {"signal", raw, "--pedestal-dir", dir.Path(), "--hits", table};
   }
   clitest::TempFolder dir;
};

} // namespace

TEST_P(DamagedRun, IsRefusedOrReadPastWithKeepGoing)
{
   const std::string damaged = dir.File("damaged.raw");
   clitest::WriteFile(damaged, GetParam().make(clitest::ReadFile(Sig())));
   const std::string why = damaged + ": record " + GetParam().message;

   // Refused: one line, no table.
   clitest::Outcome refused = Norrik(Signal(damaged, dir.File("refused.txt")));
   EXPECT_EQ(refused.status, 1);
   EXPECT_EQ(refused.err, "norrik signal: " + why + "\n");
   EXPECT_FALSE(clitest::Exists(dir.File("refused.txt")));
   clitest::Outcome summary = Norrik({"summary", damaged});
   EXPECT_EQ(summary.status, 1);
   EXPECT_EQ(summary.err, "norrik summary: " + why + "\n");

   // Read past: the message and what became of the record on stderr, the records that could be read.
   std::vector<std::string> args = Signal(damaged, dir.File("kept.txt"));
   args.push_back("--keep-going");
   clitest::Outcome kept = Norrik(args);
   const std::string told = "norrik signal: " + why + "; " + GetParam().outcome;
   if (GetParam().recordsRead == 0) {
      EXPECT_EQ(kept.status, 1);
      EXPECT_EQ(kept.err, told + "\nnorrik signal: " + damaged + ": holds no record that can be read\n");
      return;
   }
   EXPECT_EQ(kept.status, 0) << kept.err;
   EXPECT_NE(kept.err.find(told + "\n"), std::string::npos) << kept.err;
   const std::string count = std::to_string(GetParam().recordsRead);
   EXPECT_NE(kept.out.find("signal: " + count + " signal records of " + count + " in " + damaged), std::string::npos)
      << kept.out;
   // The hits are those of the sound records, as a table of the whole run has them.
   ASSERT_EQ(Norrik(Signal(Sig(), dir.File("whole.txt"))).status, 0);
   std::vector<std::string> whole = clitest::Lines(clitest::ReadFile(dir.File("whole.txt")));
   std::vector<std::string> part = clitest::Lines(clitest::ReadFile(dir.File("kept.txt")));
   std::set<std::string> events;
   for (size_t i = 1; i < part.size(); ++i)
      events.insert(clitest::Fields(part[i])[1]);
   std::vector<std::string> expected{whole[0]};
   for (size_t i = 1; i < whole.size(); ++i)
      if (events.count(clitest::Fields(whole[i])[1]))
         expected.push_back(whole[i]);
   EXPECT_EQ(part, expected);
   EXPECT_EQ(static_cast<long long>(events.size()) <= GetParam().recordsRead, true);
}

INSTANTIATE_TEST_SUITE_P(
   Cases, DamagedRun,
   testing::Values(
      Damage{"CutOffEnd", [](const std::string &run) { return run.substr(0, 3 * kRecord + 1000); },
             "4 at byte 7122 is cut off by the end of the file", 3, "the run ends with the record before it"},
      Damage{"SectionsDisagreeWithSize",
             [](const std::string &run) {
                std::string bytes = run;
                SetWord(bytes, 4, kNADC, 100);
                return bytes;
             },
             "5 at byte 9496 states 2374 bytes, but its sections fill 2318", 19,
             "passed over, the next record is where its size says"},
      Damage{"HeaderDestroyed",
             [](const std::string &run) {
                std::string bytes = run;
                SetWord(bytes, 5, kFirstKey, 0);
                return bytes;
             },
             "6 at byte 11870 has no valid header (keys 0 and 1997 instead of 1997)", 5,
             "the run ends with the record before it"},
      Damage{"MillionADCValues", MillionADCValues,
             "1 holds 1000000 ADC values, more than the 16384 channels a family can have", 20, "passed over"},
      Damage{"NothingReadable", [](const std::string &) { return std::string(4000, 'x'); },
             "1 at byte 0 has no valid header (keys 2021161080 and 2021161080 instead of 1997)", 0,
             "the run ends with the record before it"}),
   [](const testing::TestParamInfo<Damage> &info) { return std::string(info.param.name); });

TEST_F(DamagedRun, TableOnStandardOutputSaysWhatIsOutAlready)
{
   std::string bytes = clitest::ReadFile(Sig());
   SetWord(bytes, 4, kNADC, 100);
   const std::string damaged = dir.File("damaged.raw");
   clitest::WriteFile(damaged, bytes);
   clitest::Outcome run = Norrik({"signal", damaged, "--pedestal-dir", dir.Path(), "--hits", "-"});
   EXPECT_EQ(run.status, 1);
   std::vector<std::string> errors = clitest::Lines(run.err);
   ASSERT_FALSE(errors.empty());
   // The reader looks one record ahead: the check of record 5 comes before record 4 is read.
   EXPECT_EQ(errors.back(), "norrik signal: " + damaged +
                               ": record 5 at byte 9496 states 2374 bytes, but its sections fill 2318; the hits of "
                               "the 3 signal records before it are on standard output already");
   std::vector<std::string> lines = clitest::Lines(run.out);
   ASSERT_FALSE(lines.empty());
   EXPECT_EQ(lines[0].rfind("run\tevent", 0), 0u);
   for (size_t i = 1; i < lines.size(); ++i)
      EXPECT_LE(std::stoi(clitest::Fields(lines[i])[1]), 3) << lines[i];
}

TEST(RawScannerOnAShrinkingFile, GivesTheTruncationMessageInsteadOfABusError)
{
   clitest::TempFolder dir;
   const std::string raw = dir.File("run.raw");
   ASSERT_EQ(Norrik({"simulate", raw, "--records", "200"}).status, 0);
   norrik::RawScanner scanner;
   std::string error;
   ASSERT_TRUE(scanner.Open(raw, error)) << error;
   norrik::RawHeader header;
   ASSERT_TRUE(scanner.Next(header, error)) << error; // the mapping is made
   // Cut at a page boundary: the first header wholly beyond it lies on a page that is gone.
   const long long cut = 200000 / sysconf(_SC_PAGESIZE) * sysconf(_SC_PAGESIZE);
   ASSERT_GT(cut, static_cast<long long>(kRecord));
   ASSERT_EQ(truncate(raw.c_str(), cut), 0);
   while (scanner.Next(header, error)) {
   }
   const long long record = (cut + kRecord - 1) / kRecord;
   EXPECT_EQ(error, raw + ": record " + std::to_string(record + 1) + " at byte " + std::to_string(record * kRecord) +
                       " is cut off inside its header");
}
