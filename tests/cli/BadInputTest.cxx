// Bad input: missing, unreadable or inconsistent files give one line naming
// the file and a non-zero status, and leave no output under its final name.
#include "CliTesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using clitest::Norrik;

namespace {

// Each test gets its own instance of this fixture, so a test may damage, overwrite or lock the
// files SetUp made without affecting another. The good files lie in dir and outputs go to the
// subfolder out, which starts empty; that split is what lets a test prove that a failed command
// wrote nothing.
class BadInput : public testing::Test {
protected:
   void SetUp() override
   {
      // These are assertions and not expectations because a fatal failure in SetUp makes gtest
      // skip the test body. Without good input files, a refusal seen later would prove nothing
      // about the damage under test.
      ASSERT_EQ(Norrik({"simulate", Ped(), "--type", "pedestal", "--records", "20"}).status, 0);
      ASSERT_EQ(Norrik({"simulate", Sig(), "--records", "20", "--run", "2"}).status, 0);
      // The pedestal files go into dir itself, under run number 1, so that tests can pass
      // dir.Path() as --pedestal-dir. Tests that overwrite Ped_Det5_Run1 or add a second run rely
      // on that number.
      ASSERT_EQ(Norrik({"pedestal", Ped(), "--out-dir", dir.Path()}).status, 0);
      out = dir.File("out");
      std::filesystem::create_directory(out);
   }
   std::string Ped() const { return dir.File("ped.raw"); }
   std::string Sig() const { return dir.File("sig.raw"); }

   // The command failed with status 1 and exactly the line expected, and
   // wrote nothing into the output folder.
   void ExpectFailure(const clitest::Outcome &run, const std::string &command, const std::string &message)
   {
      EXPECT_EQ(run.status, 1);
      // The whole of stderr is compared, so one extra line fails the test. Tests in which a
      // library may print first compare only the last line and do not use this helper.
      EXPECT_EQ(run.err, "norrik " + command + ": " + message + "\n");
      // This holds only while the test itself has put nothing into out; a test that prepares
      // something there has to check the entries itself.
      EXPECT_TRUE(clitest::Entries(out).empty());
   }

   clitest::TempFolder dir;
   std::string out;
};

} // namespace

// Besides the message, this checks that stdout stays empty and that trying to open the raw file
// does not create it.
TEST_F(BadInput, MissingRawFile)
{
   std::string missing = dir.File("missing.raw");
   clitest::Outcome run = Norrik({"signal", missing, "--pedestal-dir", dir.Path(), "--hits", out + "/h.txt"});
   ExpectFailure(run, "signal", missing + ": No such file or directory");
   EXPECT_EQ(run.out, "");
   EXPECT_FALSE(clitest::Exists(missing));
}

TEST_F(BadInput, DirectoryGivenAsRawFile)
{
   // The output folder doubles as the wrong input here, since it is a directory that surely
   // exists. One loop covers three commands, so the wording has to be the same for each apart from
   // the command name.
   for (const char *command : {"headers", "pedestal", "summary"}) {
      clitest::Outcome run = Norrik({command, out});
      EXPECT_EQ(run.status, 1) << command;
      EXPECT_EQ(run.err, std::string("norrik ") + command + ": " + out + ": Is a directory\n");
   }
}

TEST_F(BadInput, EmptyRawFile)
{
   // A file of zero bytes ends exactly on a record boundary, so it cannot be reported as cut off;
   // it needs its own message.
   clitest::WriteFile(dir.File("empty.raw"), "");
   ExpectFailure(Norrik({"pedestal", dir.File("empty.raw"), "--out-dir", out}), "pedestal",
                 dir.File("empty.raw") + ": holds no records");
}

TEST_F(BadInput, RawFileCutShort)
{
   std::string bytes = clitest::ReadFile(Sig());
   std::string cut = dir.File("cut.raw");
   // A record of the sample set-up takes 2374 bytes. Three whole ones end at byte 7122, and the
   // 1000 bytes after them hold the fourth record's 80-byte header but not its full data, which
   // leads to "cut off by the end of the file" and not to "inside its header".
   clitest::WriteFile(cut, bytes.substr(0, 3 * 2374 + 1000));
   const std::string why = cut + ": record 4 at byte 7122 is cut off by the end of the file";
   ExpectFailure(Norrik({"signal", cut, "--pedestal-dir", dir.Path(), "--hits", out + "/h.txt"}), "signal", why);
   // headers shows what it could read before it stops
   clitest::Outcome headers = Norrik({"headers", cut});
   EXPECT_EQ(headers.status, 1);
   // One title line and the three whole records. Unlike signal, which must leave no output,
   // headers is expected to print what precedes the damage and still return status 1.
   EXPECT_EQ(clitest::Lines(headers.out).size(), 1u + 3);
   EXPECT_EQ(headers.err, "norrik headers: " + why + "\n");
}

TEST_F(BadInput, RawFileEndingInsideAHeader)
{
   std::string cut = dir.File("cut.raw");
   // One whole record and 50 bytes of the next. The header is 80 bytes long, so its closing key is
   // not there and the record's size cannot be relied on; the message says "inside its header" and
   // gives byte 2374.
   clitest::WriteFile(cut, clitest::ReadFile(Sig()).substr(0, 2374 + 50));
   ExpectFailure(Norrik({"summary", cut}), "summary", cut + ": record 2 at byte 2374 is cut off inside its header");
}

TEST_F(BadInput, DamagedRecordFarIntoALongRunIsNamed)
{
   // Longer than the part of the file the header check holds in memory at once.
   std::string run = dir.File("long.raw");
   // 2000 records of 2374 bytes make 4748000 bytes. If the simulator's record size changes, the
   // size check below fails first, before the offsets computed from 2374 could damage the wrong
   // place.
   ASSERT_EQ(Norrik({"simulate", run, "--records", "2000", "--run", "3"}).status, 0);
   std::string bytes = clitest::ReadFile(run);
   ASSERT_EQ(bytes.size(), 2000u * 2374);
   // The undamaged file is read through first, so that the refusal further down can only come from
   // the four bytes changed in between.
   clitest::Outcome whole = Norrik({"headers", run});
   EXPECT_EQ(whole.status, 0);
   EXPECT_EQ(clitest::Lines(whole.out).size(), 1u + 2000);

   // Records are counted from 1 in messages, so record 1900 starts after 1899 others, at byte
   // 4508226.
   const size_t at = 1899u * 2374;
   // Byte 24 of a record is header word 6, the first of the two words that must hold 1997. The
   // second one is left alone, hence "keys 0 and 1997" in the message. The file keeps its length,
   // so a check of the size alone would not notice.
   bytes.replace(at + 24, 4, std::string(4, '\0'));
   clitest::WriteFile(run, bytes);
   ExpectFailure(Norrik({"summary", run}), "summary",
                 run + ": record 1900 at byte " + std::to_string(at) +
                    " has no valid header (keys 0 and 1997 instead of 1997)");
}

TEST_F(BadInput, RawFileWithoutKeys)
{
   std::string junk = dir.File("junk.raw");
   // Four bytes of 'x' (0x78) read as one word give 0x78787878, which is 2021161080, in either
   // byte order. The length of 4000 leaves room for a whole header, so the keys are judged and not
   // the file's end.
   clitest::WriteFile(junk, std::string(4000, 'x'));
   ExpectFailure(Norrik({"pedestal", junk, "--out-dir", out}), "pedestal",
                 junk + ": record 1 at byte 0 has no valid header (keys 2021161080 and 2021161080 instead of 1997)");
}

TEST_F(BadInput, PedestalRunWithoutPedestalRecords)
{
   // The signal run is a valid raw file, so this refusal concerns the type of its records and not
   // their form.
   ExpectFailure(Norrik({"pedestal", Sig(), "--out-dir", out}), "pedestal", Sig() + ": holds no pedestal records");
}

TEST_F(BadInput, OutputFolderThatIsNoFolder)
{
   // An existing plain file is named as the output folder. The pedestal run itself is good, so
   // only the destination can be the reason for the refusal.
   ExpectFailure(Norrik({"pedestal", Ped(), "--out-dir", Ped()}), "pedestal", Ped() + ": not a folder");
}

// One way to spoil a copy of the set-up and the error it has to give. The set-up's path is known
// only while the test runs, long after these values are built, so the message carries '@' in its
// place and Expand fills it in.
struct SetupDamage {
   const char *name;
   const char *file;      // of the set-up copy
   const char *content;   // nullptr: remove the file; "/": replace it by a folder
   const char *message;   // '@' stands for the set-up folder
};

// Replaces each '@' and copies the other characters: "@/RK53.txt" with the set-up "/tmp/s" becomes
// "/tmp/s/RK53.txt". A message can therefore not contain a literal '@'.
std::string Expand(const std::string &text, const std::string &setup)
{
   std::string out;
   for (char c : text)
      out += c == '@' ? setup : std::string(1, c);
   return out;
}

// gtest finds this by argument-dependent lookup when it prints a parameter. Without it a failing
// case would be shown as the raw bytes of the struct, that is, of four pointers.
void PrintTo(const SetupDamage &c, std::ostream *os) { *os << c.name; }

// BadInput brings the raw and pedestal files, the interface brings GetParam(). SetUp runs without
// --setup, so those files are made before the copied set-up is damaged and stay good.
class DamagedSetup : public BadInput, public testing::WithParamInterface<SetupDamage> {};

TEST_P(DamagedSetup, NamesTheFile)
{
   std::string setup = clitest::CopySetup(dir);
   std::string file = setup + "/" + GetParam().file;
   // The file is removed in each case, also when new content follows: a null content is then
   // already done, and create_directory needs the name to be free.
   std::filesystem::remove(file);
   if (GetParam().content && std::string(GetParam().content) == "/")
      std::filesystem::create_directory(file);
   else if (GetParam().content)
      clitest::WriteFile(file, GetParam().content);
   // The same damage has to be reported alike by the command that makes pedestals, the one that
   // applies them and the one that writes raw data. The set-up is the only thing wrong with these
   // command lines.
   for (const std::vector<std::string> &args :
        {std::vector<std::string>{"pedestal", Ped(), "--setup", setup, "--out-dir", out},
         std::vector<std::string>{"signal", Sig(), "--setup", setup, "--pedestal-dir", dir.Path(), "--hits",
                                  out + "/h.txt"},
         std::vector<std::string>{"simulate", out + "/s.raw", "--setup", setup}}) {
      clitest::Outcome run = Norrik(args);
      EXPECT_EQ(run.status, 1) << args[0];
      std::vector<std::string> errors = clitest::Lines(run.err);
      // Stops the test here if nothing was printed, because back() on an empty vector is
      // undefined.
      ASSERT_FALSE(errors.empty()) << args[0];
      // the library may have said its own words before
      EXPECT_EQ(errors.back(), "norrik " + args[0] + ": " + Expand(GetParam().message, setup)) << args[0];
      EXPECT_TRUE(clitest::Entries(out).empty()) << args[0];
   }
}

// Where a file is damaged partway, the message shows how far it counts. In PlacementNotANumber the
// nan stands in T1's line, yet detector 1 of family 5 is reported although its own line is fine:
// nothing after the bad line is taken. RingRadiiCutShort gives 2 of 22 rings because the third
// line ends in nan. The lambda turns the name field into the test's name, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
   Cases, DamagedSetup,
   testing::Values(
      SetupDamage{"MissingPads", "Telegeom.dat", nullptr, "@/Telegeom.dat: No such file or directory"},
      SetupDamage{"MissingPlacement", "AllGeometry.dat", nullptr, "@/AllGeometry.dat: No such file or directory"},
      SetupDamage{"FolderAsFile", "RK53.txt", "/", "@/RK53.txt: Is a directory"},
      SetupDamage{"MapOutOfStep", "sarnGeometry.dat", "2 0 0\n",
                  "@/Sarngeom.dat or @/sarnGeometry.dat: not a valid description"},
      SetupDamage{"PlacementEmpty", "AllGeometry.dat", "", "@/AllGeometry.dat: does not place detector 1 of family 5"},
      SetupDamage{"PlacementBinary", "AllGeometry.dat", "\x01\xff\xfe\x80",
                  "@/AllGeometry.dat: does not place detector 1 of family 5"},
      SetupDamage{"PlacementCutShort", "AllGeometry.dat",
                  "T1 7 1 0.0 0.0 -9.0 90 0 90 90 0 0\nT2 7 2 0.0 0.0 -8.0 90 90 90 180 0 0\n"
                  "SI1 5 1 0.0 0.0 -4.0 90 0 90 90 0 0\nRK1 12 1 0.0 0.0 0.0 90 0 90 90 0 0\n"
                  "T3 7 3 0.0 0.0 8.0 90 0 90 90 0 0\n",
                  "@/AllGeometry.dat: does not place detector 4 of family 7"},
      SetupDamage{"PlacementNotANumber", "AllGeometry.dat",
                  "T1 7 1 nan 0.0 -9.0 90 0 90 90 0 0\nT2 7 2 0.0 0.0 -8.0 90 90 90 180 0 0\n"
                  "SI1 5 1 0.0 0.0 -4.0 90 0 90 90 0 0\nRK1 12 1 0.0 0.0 0.0 90 0 90 90 0 0\n"
                  "T3 7 3 0.0 0.0 8.0 90 0 90 90 0 0\nT4 7 4 0.0 0.0 9.0 90 90 90 180 0 0\n",
                  "@/AllGeometry.dat: does not place detector 1 of family 5"},
      SetupDamage{"SiliconPadsNotANumber", "Sarngeom.dat", "1 128 8 16 nan 3.0\n",
                  "@/Sarngeom.dat: describes no detector of family 5"},
      SetupDamage{"SiliconPadsInfinite", "Sarngeom.dat", "1 128 8 16 inf 3.0\n",
                  "@/Sarngeom.dat: describes no detector of family 5"},
      SetupDamage{"SiliconPadsGarbage", "Sarngeom.dat", "pads of the silicon plane\n",
                  "@/Sarngeom.dat: describes no detector of family 5"},
      SetupDamage{"ReadoutMapCutShort", "sarnGeometry.dat", "1 0 0\n2 0 1\n3 0 2\n",
                  "@/sarnGeometry.dat: maps 3 of the 128 channels of family 5 to pads"},
      SetupDamage{"RingRadiiCutShort", "RK53.txt", "1 4.0 6.0\n2 6.0 8.0\n3 8.0 nan\n",
                  "@/RK53.txt: gives the radii of 2 of the 22 rings"}),
   [](const testing::TestParamInfo<SetupDamage> &info) { return std::string(info.param.name); });

// A change to one set-up file that leaves the set-up valid but alters its channel count. Raw data
// simulated with it is sound in itself and only fails to fit the set-up it is later read with.
struct OtherGeometry {
   const char *name;
   const char *file;
   const char *content;
   const char *message; // after "record 1 "
};

void PrintTo(const OtherGeometry &c, std::ostream *os) { *os << c.name; }

// Kept apart from DamagedSetup because gtest ties each parameterised suite to one parameter type.
class RawOfOtherGeometry : public BadInput, public testing::WithParamInterface<OtherGeometry> {};

TEST_P(RawOfOtherGeometry, IsRefusedBeforeReading)
{
   std::string setup = clitest::CopySetup(dir);
   clitest::WriteFile(setup + "/" + GetParam().file, GetParam().content);
   std::string other = dir.File("other.raw");
   // Simulation has to succeed with the changed set-up; the mismatch arises only because the
   // commands below are run without --setup.
   ASSERT_EQ(Norrik({"simulate", other, "--setup", setup, "--records", "5"}).status, 0);
   const std::string why = other + ": record 1 " + GetParam().message;
   ExpectFailure(Norrik({"signal", other, "--pedestal-dir", dir.Path(), "--hits", out + "/h.txt"}), "signal", why);
   // summary gets no pedestal folder, so here the refusal cannot come from pedestal files; the raw
   // file's header alone has to be enough.
   ExpectFailure(Norrik({"summary", other}), "summary", why);
}

// Four planes of 128 channels give the 512 values of the first case, against 1024 in the set-up
// used for reading. In the second case one line of the pad list gives 1 value against 990.
INSTANTIATE_TEST_SUITE_P(
   Cases, RawOfOtherGeometry,
   testing::Values(OtherGeometry{"NarrowerTelescope", "Telegeom.dat", "1 128 0.1\n2 128 0.1\n3 128 0.1\n4 128 0.1\n",
                                 "holds 512 VA1 values, the set-up's family 7 has 1024 channels"},
                   OtherGeometry{"FewerRingPads", "RK53geom.dat", "0 1 0 0 0 5.00 1.0 3.6895 1\n",
                                 "holds 1 RK53 values, the set-up's family 12 has 990 channels"}),
   [](const testing::TestParamInfo<OtherGeometry> &info) { return std::string(info.param.name); });

// The reader keeps ADC values beyond the silicon geometry in a detector it adds
// after the last one, however many the set-up has; the check before reading
// lets such a file through as the reader takes it.
TEST_F(BadInput, SurplusAdcValuesAreTakenWithSeveralSiliconDetectors)
{
   std::string setup = clitest::CopySetup(dir);
   // Two detectors of 32 channels replace the one of 128. The three files written here must agree
   // with each other, or the command would refuse the set-up before it came to the raw file.
   clitest::WriteFile(setup + "/Sarngeom.dat", "1 32 4 8 3.0 3.0\n2 32 4 8 3.0 3.0\n");
   std::string map;
   // Channel numbers start again at 1 for the second detector, whose lines follow the first's.
   // Channel 6, for example, gives the line "6 1 1", from 5 / 4 and 5 % 4.
   for (int detector = 0; detector < 2; ++detector)
      for (int channel = 1; channel <= 32; ++channel)
         map += std::to_string(channel) + " " + std::to_string((channel - 1) / 4) + " " +
                std::to_string((channel - 1) % 4) + "\n";
   clitest::WriteFile(setup + "/sarnGeometry.dat", map);
   // The new detector also needs a placement line, since a set-up that leaves a detector unplaced
   // is refused. The lines already there are kept.
   clitest::WriteFile(setup + "/AllGeometry.dat", clitest::ReadFile(setup + "/AllGeometry.dat") +
                                                     "SI2 5 2 0.0 0.0 -3.0 90 0 90 90 0 0\n");
   clitest::Outcome run = Norrik({"summary", Sig(), "--setup", setup});
   EXPECT_EQ(run.status, 0) << run.err;
   EXPECT_EQ(run.err, "");
   std::vector<std::string> silicon;
   // Takes the rows that begin with family 5 and cuts each to its first 24 characters, the family,
   // detector and count columns, so that later columns, which depend on the simulated data, do not
   // enter the comparison.
   for (const std::string &line : clitest::Lines(run.out))
      if (line.rfind("     5 ", 0) == 0) silicon.push_back(line.substr(0, 24));
   // 128 values of the sample set-up's one detector: 32 + 32 and the surplus of 64
   EXPECT_EQ(silicon, (std::vector<std::string>{"     5        1       32", "     5        2       32",
                                                 "     5        3       64"}));
}

TEST_F(BadInput, MissingPedestalFiles)
{
   // Two ways for pedestal files to be missing. With no run chosen, an empty folder gives a
   // message listing the names looked for. With run 8 chosen, the folder does hold files, but of
   // run 1, so the exact file that is absent is named.
   clitest::TempFolder empty;
   ExpectFailure(Norrik({"signal", Sig(), "--pedestal-dir", empty.Path(), "--hits", out + "/h.txt"}), "signal",
                 empty.Path() +
                    ": no pedestal files Ped_Det5_Run<N>, Ped_Det7_Run<N> and Ped_Det12_Run<N> (written by 'norrik "
                    "pedestal')");
   ExpectFailure(Norrik({"signal", Sig(), "--pedestal-dir", dir.Path(), "--pedestal-run", "8", "--hits",
                         out + "/h.txt"}),
                 "signal", dir.File("Ped_Det5_Run8") + ": No such file or directory");
}

TEST_F(BadInput, PedestalFilesOfSeveralRunsNeedAChoice)
{
   // The same raw file is processed again with --run 3, which sets the number in the output names.
   // The folder then holds runs 1 and 3, and signal must ask and not pick one silently.
   ASSERT_EQ(Norrik({"pedestal", Ped(), "--out-dir", dir.Path(), "--run", "3"}).status, 0);
   ExpectFailure(Norrik({"signal", Sig(), "--pedestal-dir", dir.Path(), "--hits", out + "/h.txt"}), "signal",
                 dir.Path() + ": pedestal files of several runs (1, 3); choose one with --pedestal-run");
   // The way out that the message proposes has to work: the same command with a run chosen
   // succeeds.
   EXPECT_EQ(Norrik({"signal", Sig(), "--pedestal-dir", dir.Path(), "--pedestal-run", "3", "--hits",
                     out + "/h.txt"})
                .status,
             0);
}

TEST_F(BadInput, HitFileThatCannotTakeItsNameLeavesNoTemporaryFile)
{
   std::string taken = out + "/taken";
   // A folder already carries the hit file's final name, so the finished file cannot be given it.
   // ExpectFailure does not fit here, because out rightly holds "taken"; the comparison at the end
   // shows that nothing else was left beside it.
   std::filesystem::create_directory(taken);
   clitest::Outcome run = Norrik({"signal", Sig(), "--pedestal-dir", dir.Path(), "--hits", taken});
   EXPECT_EQ(run.status, 1);
   EXPECT_EQ(run.err, "norrik signal: " + taken + ": Is a directory\n");
   EXPECT_EQ(clitest::Entries(out), std::vector<std::string>{"taken"});
}

TEST_F(BadInput, UnreadableRawFile)
{
   // Permission bits do not stop the superuser from reading, so the command would succeed and the
   // test would fail for no fault of its own, for instance in a container running as root.
   if (geteuid() == 0)
      GTEST_SKIP() << "root reads every file";
   std::filesystem::permissions(Sig(), std::filesystem::perms::none);
   ExpectFailure(Norrik({"summary", Sig()}), "summary", Sig() + ": Permission denied");
}

// The content is a std::string and not a C string because one case holds a NUL byte and others are
// put together from generated lines. The message starts right after the file name, so it includes
// the colon and, where there is one, the line number.
struct PedestalDamage {
   const char *name;
   std::string content; // of the silicon family's pedestal file
   std::string message; // after "<file>"
};

void PrintTo(const PedestalDamage &c, std::ostream *os) { *os << c.name; }

class DamagedPedestalFile : public BadInput, public testing::WithParamInterface<PedestalDamage> {};

// Every command that applies pedestal files refuses a damaged one, naming the
// file and line, before it writes anything.
TEST_P(DamagedPedestalFile, IsRefusedWithFileAndLine)
{
   // Overwrites the file SetUp made for family 5 of run 1. The files of families 7 and 12 remain
   // good, so the refusal has to come from this one.
   const std::string file = dir.File("Ped_Det5_Run1");
   clitest::WriteFile(file, GetParam().content);
   for (const std::vector<std::string> &args :
        {std::vector<std::string>{"signal", Sig(), "--pedestal-dir", dir.Path(), "--hits", out + "/h.txt"},
         std::vector<std::string>{"summary", Sig(), "--pedestal-dir", dir.Path()},
         std::vector<std::string>{"draw", out + "/d.png", "--raw", Sig(), "--pedestal-dir", dir.Path()},
         std::vector<std::string>{"write", Sig(), out + "/e.root", "--pedestal-dir", dir.Path()}}) {
      clitest::Outcome run = Norrik(args);
      EXPECT_EQ(run.status, 1) << args[0];
      // As with a damaged set-up, only the last line of stderr is compared, so earlier output from
      // a library does no harm.
      std::vector<std::string> errors = clitest::Lines(run.err);
      ASSERT_FALSE(errors.empty()) << args[0];
      EXPECT_EQ(errors.back(), "norrik " + args[0] + ": " + file + GetParam().message) << args[0];
      EXPECT_TRUE(clitest::Entries(out).empty()) << args[0];
   }
}

// Lines for the channels from "from" up to but not including "to": GoodChannels(0, 3) writes
// channels 0, 1 and 2. The fraction in 500.25 also shows that pedestals need not be whole numbers.
std::string GoodChannels(int from, int to)
{
   std::string text;
   for (int i = from; i < to; ++i)
      text += std::to_string(i) + " 500.25\n";
   return text;
}

std::string HugePedestalFile()
{
   std::string text = "5\n";
   for (int i = 0; i < 500000; ++i)
      text += std::to_string(i) + " 500\n";
   return text;
}

const char *const kChannel = " of channel 3 of detector 1 of family 5 is not a number from -32768 to 32767";

INSTANTIATE_TEST_SUITE_P(
   Cases, DamagedPedestalFile,
   testing::Values(
      PedestalDamage{"Empty", "", ": is empty"},
      PedestalDamage{"CountOnly", "100\n",
                     ":2: the file ends where channel 0 of detector 1 of family 5 should be"},
      PedestalDamage{"CutShort", "100\n" + GoodChannels(0, 64),
                     ":66: the file ends where channel 64 of detector 1 of family 5 should be"},
      PedestalDamage{"NotNumbers", "pedestals of run one\n",
                     ":1: \"pedestals of run one\" is not the count of records of detector 1 of family 5"},
      PedestalDamage{"OtherGeometry", "3\n0 500\n1 500\n2 500\n",
                     ":5: the file ends where channel 3 of detector 1 of family 5 should be"},
      PedestalDamage{"WrongChannel", "3\n0 500\n5 500\n2 500\n",
                     ":3: \"5 500\" is not channel 1 of detector 1 of family 5 and its pedestal"},
      PedestalDamage{"NotANumber", "9\n" + GoodChannels(0, 3) + "3 nan\n" + GoodChannels(4, 128),
                     std::string(":5: the pedestal nan") + kChannel},
      PedestalDamage{"Infinite", "9\n" + GoodChannels(0, 3) + "3 -inf\n" + GoodChannels(4, 128),
                     std::string(":5: the pedestal -inf") + kChannel},
      PedestalDamage{"BeyondDouble", "9\n" + GoodChannels(0, 3) + "3 1e400\n" + GoodChannels(4, 128),
                     std::string(":5: the pedestal 1e400") + kChannel},
      PedestalDamage{"BeyondTheADC", "9\n" + GoodChannels(0, 3) + "3 40000\n" + GoodChannels(4, 128),
                     std::string(":5: the pedestal 40000") + kChannel},
      PedestalDamage{"Garbage", "9\n" + GoodChannels(0, 3) + "3 5OO\n" + GoodChannels(4, 128),
                     std::string(":5: the pedestal 5OO") + kChannel},
      PedestalDamage{"TrailingLines", "9\n" + GoodChannels(0, 128) + "128 500\n",
                     ":130: more lines than the channels of family 5's 1 detectors"},
      PedestalDamage{"Huge", HugePedestalFile(), ":130: more lines than the channels of family 5's 1 detectors"},
      PedestalDamage{"Binary", std::string("\0\xff\x01\x80", 4),
                     ":1: \"????\" is not the count of records of detector 1 of family 5"}),
   [](const testing::TestParamInfo<PedestalDamage> &info) { return std::string(info.param.name); });

TEST_F(BadInput, GoodPedestalFileWithBlankEndIsTaken)
{
   clitest::WriteFile(dir.File("Ped_Det5_Run1"), "9\n" + GoodChannels(0, 128) + "\n\n");
   clitest::Outcome run = Norrik({"signal", Sig(), "--pedestal-dir", dir.Path(), "--hits", out + "/h.txt"});
   EXPECT_EQ(run.status, 0) << run.err;
}
