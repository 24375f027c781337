// The norrik commands that write a run into a framework file and read it back.
#include "FileFixture.h"

#include "TFile.h"
#include "TKaEvent.h"

#include <cstdio>
#include <memory>
#include <sys/wait.h>

namespace {

// Runs the norrik program as a child process and checks its exit status, its output and the files
// it leaves. SetUp simulates sig.raw, 4 records of run 3, before each test. Norrik() passes one
// command to the shell and returns an Outcome with the status and the text of both streams.
// Several tests also open the written file here with TFile, so its content is checked apart from
// what the program reports about it.
struct Outcome {
   int status = -1;
   std::string out, err;
};

class FileCommands : public FileFixture {
protected:
   static std::string Slurp(const std::string &path)
   {
      std::vector<unsigned char> bytes = Bytes(path);
      return std::string(bytes.begin(), bytes.end());
   }

   // The arguments reach the shell unquoted, so it splits them at spaces. Each call overwrites
   // out.txt and err.txt, which is why their text is copied into the Outcome.
   Outcome Norrik(const std::string &args)
   {
      std::string command = std::string(NORRIK_BINARY_DIR) + "/tools/norrik/norrik " + args + " >out.txt 2>err.txt";
      Outcome o;
      int status = std::system(command.c_str());
      // std::system gives a wait status, not the exit code. If the shell did not exit normally the
      // result is -1, which no exit code can equal.
      o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      o.out = Slurp("out.txt");
      o.err = Slurp("err.txt");
      return o;
   }

   void SetUp() override
   {
      // The base fixture goes first, before the command creates files.
      FileFixture::SetUp();
      // A fatal failure in SetUp makes googletest skip the test body, so no test runs without
      // sig.raw.
      ASSERT_EQ(Norrik("simulate --records 4 --run 3 sig.raw").status, 0);
   }
};

bool Contains(const std::string &text, const std::string &part)
{
   return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(FileCommands, WriteStoresTheSetupAndEveryRecord)
{
   Outcome write = Norrik("write sig.raw run.root");
   ASSERT_EQ(write.status, 0) << write.err;
   // The expected text stops at the bracket because the size is not known here; the next test
   // compares the whole line.
   EXPECT_TRUE(Contains(write.out, "write: 4 events of sig.raw in run.root (")) << write.out;

   TFile file("run.root");
   ASSERT_TRUE(file.IsOpen());
   EXPECT_STREQ(file.GetTitle(), "events of sig.raw");
   for (int record = 1; record <= 4; record++) {
      // The cast gives null for a missing key and for an object of another class, so the assertion
      // covers both.
      std::unique_ptr<TKaEvent> event(dynamic_cast<TKaEvent *>(file.Get(("event_" + std::to_string(record)).c_str())));
      ASSERT_NE(event, nullptr) << record;
      EXPECT_EQ(event->GetRun(), 3);
      EXPECT_EQ(event->GetEventNumber(), record);
      EXPECT_EQ(event->GetNFamily(), 3);
   }
   std::unique_ptr<TKaEvent> setup(dynamic_cast<TKaEvent *>(file.Get("setup")));
   ASSERT_NE(setup, nullptr);
   // The set-up is stored as an event too, but with run 0 instead of the 3 of the records.
   EXPECT_EQ(setup->GetRun(), 0);
}

TEST_F(FileCommands, EventFileIsSmallAndSaysItsSize)
{
   // The order matters: the pedestal run is simulated and processed first, so that its results are
   // in this folder when the write command is pointed there with --pedestal-dir.
   ASSERT_EQ(Norrik("simulate --type pedestal --records 50 --run 1 ped.raw").status, 0);
   ASSERT_EQ(Norrik("pedestal ped.raw").status, 0);
   ASSERT_EQ(Norrik("simulate --records 40 --run 3 --tracks 2 long.raw").status, 0);
   Outcome write = Norrik("write long.raw run.root --pedestal-dir .");
   ASSERT_EQ(write.status, 0) << write.err;
   // The sizes are taken after the command has ended, when run.root is complete; the message must
   // then name exactly this size.
   const size_t raw = Bytes("long.raw").size(), written = Bytes("run.root").size();
   EXPECT_EQ(write.out, "write: 40 events of long.raw in run.root (" + std::to_string(written) + " bytes)\n");
   // Every event carries the pads of the whole set-up: compressed, it stays
   // within 40 times its record.
   EXPECT_LE(written, 40 * raw) << written << " bytes for " << raw << " raw";

   TFile file("run.root");
   ASSERT_TRUE(file.IsOpen());
   // No --compression was given, so this is the command's default: algorithm 1 at level 5.
   EXPECT_EQ(file.GetCompressionSettings(), 105);
   std::unique_ptr<TKaEvent> event(dynamic_cast<TKaEvent *>(file.Get("event_40")));
   ASSERT_NE(event, nullptr);
   EXPECT_EQ(event->GetEventNumber(), 40);
   Outcome read = Norrik("read run.root event_40");
   EXPECT_EQ(read.status, 0) << read.err;
   EXPECT_TRUE(Contains(read.out, "event_40;1\tTKaEvent\trun 3, event 40, data type 1: 3 families, 6 detectors, "))
      << read.out;

   Outcome plain = Norrik("write long.raw plain.root --pedestal-dir . --compression 0");
   ASSERT_EQ(plain.status, 0) << plain.err;
   // The same events without compression must take over three times the space, so the small size
   // above is due to compression and not to missing data.
   EXPECT_GT(Bytes("plain.root").size(), 3 * written);
}

TEST_F(FileCommands, LsAndReadShowWhatTheFileHolds)
{
   ASSERT_EQ(Norrik("write sig.raw run.root").status, 0);
   Outcome ls = Norrik("ls run.root");
   EXPECT_EQ(ls.status, 0);
   EXPECT_TRUE(Contains(ls.out, "TFile**\t\trun.root\tevents of sig.raw\n")) << ls.out;
   // The text after the last tab is the key's title, which is empty here.
   EXPECT_TRUE(Contains(ls.out, "  KEY: TKaEvent\tsetup;1\t\n")) << ls.out;
   EXPECT_TRUE(Contains(ls.out, "  KEY: TKaEvent\tevent_4;1\t\n")) << ls.out;

   Outcome streamers = Norrik("ls --streamers run.root");
   EXPECT_TRUE(Contains(streamers.out, "StreamerInfo for class: TKaPad, version=1")) << streamers.out;

   Outcome read = Norrik("read run.root event_2");
   EXPECT_EQ(read.status, 0) << read.err;
   EXPECT_TRUE(Contains(read.out, "event_2;1\tTKaEvent\trun 3, event 2, data type 1: 3 families, ")) << read.out;

   Outcome draw = Norrik("read run.root event_2 --draw event.png");
   EXPECT_EQ(draw.status, 0) << draw.err;
   // A lower bound on the size shows that a picture was written, not what it looks like.
   EXPECT_GT(Bytes("event.png").size(), 1000u);
}

TEST_F(FileCommands, FailuresSayWhatWentWrong)
{
   ASSERT_EQ(Norrik("write sig.raw run.root").status, 0);
   struct Case {
      const char *args;
      int status;
      const char *err;
   };
   // Status 1 stands for a file or key that cannot be read, 2 for a wrong command line. Standard
   // error is compared as a whole, so an extra line fails too; for an unreadable file the
   // framework's error comes first, then the command's own.
   const Case cases[] = {
      {"read missing.root", 1,
       "Error in <TFile::TFile>: file missing.root does not exist\nnorrik read: cannot read missing.root\n"},
      {"ls sig.raw", 1, "Error in <TFile::Init>: sig.raw not a ROOT file\nnorrik ls: cannot read sig.raw\n"},
      {"read run.root nokey", 1, "norrik read: run.root has no key nokey\n"},
      {"read run.root --draw x.png", 2, "norrik read: --draw needs the KEY of the object to draw\n"},
   };
   for (const Case &c : cases) {
      Outcome o = Norrik(c.args);
      EXPECT_EQ(o.status, c.status) << c.args;
      EXPECT_EQ(o.err, c.err) << c.args;
   }
   // The refused --draw must not leave a picture behind.
   EXPECT_FALSE(Exists("x.png"));
}

TEST_F(FileCommands, ReadHelpSaysTheFormatHasNoChecksum)
{
   Outcome help = Norrik("read --help");
   EXPECT_EQ(help.status, 0);
   EXPECT_TRUE(Contains(help.out, "The framework's format has no checksum: a damaged record that still reads as a\n"
                                  "consistent object (a flipped bit in a number, say) is read without complaint.\n"))
      << help.out;
   // Help that was asked for is not an error: it goes to standard output alone.
   EXPECT_EQ(help.err, "");
}
