// norrik draw, run as a program: pictures of the sample set-up and of a simulated record.
#ifdef NORRIK_PROGRAM

#include "DisplayTesting.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

using DisplayTesting::Picture;
using DisplayTesting::ReadFile;

namespace {

// Runs the program through the shell and checks its exit status, its two output streams and the
// pictures it leaves. Norrik sends both streams to files in the test's scratch folder and hands
// them back in an Outcome, which the tests compare as text, while PNG files are read back into
// pixels. DrawHits first lets the program make its own input: simulated records, then pedestal
// files computed from them. Its tests find those files by their names in the scratch folder.
struct Outcome {
   int status;
   std::string out, err;
};

class DrawCommand : public DisplayTesting::CanvasTest {
protected:
   // The arguments go to the shell unquoted and are split at spaces. Each run overwrites the same
   // two stream files, so the Outcome holds their contents, and an earlier result stays valid
   // after a later run.
   Outcome Norrik(const std::string &args)
   {
      const std::string out = Scratch("stdout.txt"), err = Scratch("stderr.txt");
      // the program's own leaks at exit (command registry, font cache) are not what these tests look at
      const std::string command = "ASAN_OPTIONS=detect_leaks=0 " + std::string(NORRIK_PROGRAM) + " " + args + " >" + out + " 2>" + err + " </dev/null";
      // std::system gives a wait status, not the exit code, so it has to be unpacked before it can
      // be compared with 0, 1 or 2. The -1 for a run that did not exit normally matches none of
      // these.
      const int raw = std::system(command.c_str());
      return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
   }
};

} // namespace

// The framework's line is draw's only word on the picture; --quiet drops it, and the
// framework's errors still show.
TEST_F(DrawCommand, QuietDropsTheFrameworkInfoLine)
{
   const std::string png = Scratch("quiet.png");
   const Outcome quiet = Norrik("draw --quiet " + png);
   EXPECT_EQ(quiet.status, 0) << quiet.err;
   EXPECT_EQ(quiet.err, "");
   // Picture has width 0 when the file cannot be read, so this shows that a real PNG was written
   // although nothing was said about it.
   EXPECT_GT(Picture(png).Width(), 0);
   const Outcome unknown = Norrik("draw --quiet " + Scratch("picture.xyz"));
   EXPECT_NE(unknown.err.find("Error in <TCanvas::"), std::string::npos) << unknown.err;
}

TEST_F(DrawCommand, DrawsTheSampleSetUpFromEachDirection)
{
   for (const char *view : {"default", "beam", "side", "top"}) {
      const std::string png = Scratch(std::string(view) + ".png");
      const Outcome run = Norrik("draw --view " + std::string(view) + " " + png);
      EXPECT_EQ(run.status, 0) << run.err;
      // The whole error stream is compared, so one extra warning fails the test.
      EXPECT_EQ(run.err, "Info in <TCanvas::Print>: png file " + png + " has been created\n");
      EXPECT_EQ(run.out.find("Drawing Family"), std::string::npos) << "the library's messages are dropped";
      Picture p(png);
      EXPECT_EQ(p.Width(), 700) << view;
      // More than 2000 of the 490000 pixels must differ from white by over 10 in some channel. A
      // blank canvas would count all 490000 as white.
      EXPECT_LT(p.Count({255, 255, 255}, 10), 700L * 700 - 2000) << view; // the pads are there
   }
}

TEST_F(DrawCommand, PointsAndSizeAndFormats)
{
   const std::string svg = Scratch("points.svg");
   Outcome run = Norrik("draw --points --size 300 " + svg);
   EXPECT_EQ(run.status, 0) << run.err;
   EXPECT_NE(ReadFile(svg).find("<svg"), std::string::npos);
   const std::string png = Scratch("small.png");
   run = Norrik("draw --theta 0 --phi 0 --size 250 " + png);
   EXPECT_EQ(run.status, 0) << run.err;
   EXPECT_EQ(Picture(png).Width(), 250);
}

TEST_F(DrawCommand, ColoursOneRecordWithAScale)
{
   const std::string raw = Scratch("run.raw");
   // Three records put record 2 inside the file and record 4, asked for below, just past its end.
   ASSERT_EQ(Norrik("simulate --records 3 " + raw).status, 0);
   const std::string png = Scratch("record.png");
   const Outcome run = Norrik("draw --raw " + raw + " --record 2 " + png);
   EXPECT_EQ(run.status, 0) << run.err;
   Picture p(png);
   ASSERT_EQ(p.Height(), 700);
   EXPECT_GT(p.Width(), 700) << "room beside the drawing for the colour bar";
   // With tolerance 30 a pixel counts when red is 23 to 83, green 12 to 72 and blue 105 to 165.
   EXPECT_GT(p.Count({53, 42, 135}, 30), 100); // low values: the dark blue end of the palette
   const Outcome beyond = Norrik("draw --raw " + raw + " --record 4 " + Scratch("none.png"));
   EXPECT_EQ(beyond.status, 1);
   EXPECT_EQ(beyond.err, "norrik draw: " + raw + ": has 3 records, not 4\n");
}

TEST_F(DrawCommand, FailuresAreReported)
{
   const Outcome unwritable = Norrik("draw " + Scratch("missing/x.png"));
   EXPECT_EQ(unwritable.status, 1);
   // The picture is made in a staging folder beside its final name: a missing folder is the command's error.
   EXPECT_EQ(unwritable.err, "norrik draw: " + Scratch("missing/x.png") + ": No such file or directory\n");
   // An unknown ending is reported by the framework, so the line lacks the "norrik draw:" prefix,
   // but the command still has to exit with 1.
   const Outcome format = Norrik("draw " + Scratch("x.bmp"));
   EXPECT_EQ(format.status, 1);
   EXPECT_EQ(format.err, "Error in <TCanvas::SaveAs>: unknown file format of " + Scratch("x.bmp") +
                            " (use .png, .svg, .pdf, .ps or .eps)\n");
   // A named view and an angle contradict each other. That is a usage error with status 2, unlike
   // the status 1 of a well-formed command that fails while running.
   const Outcome both = Norrik("draw --view beam --theta 10 " + Scratch("x.png"));
   EXPECT_EQ(both.status, 2);
   const Outcome noSetup = Norrik("draw --setup " + Scratch("nothing") + " " + Scratch("x.png"));
   EXPECT_EQ(noSetup.status, 1);
   // rfind with position 0 can match only at the very start, so this tests the prefix and leaves
   // the rest of the message open.
   EXPECT_EQ(noSetup.err.rfind("norrik draw: ", 0), 0u) << noSetup.err;
}

// A pedestal run, its pedestal files, and a signal run with three tracks per record.
class DrawHits : public DrawCommand {
protected:
   // The order matters: pedestal reads the ped.raw written just before it. A fatal failure here
   // makes googletest skip the test body, so no test runs on half-made input.
   void SetUp() override
   {
      DrawCommand::SetUp();
      ASSERT_EQ(Norrik("simulate --type pedestal --records 20 --run 1 " + Scratch("ped.raw")).status, 0);
      ASSERT_EQ(Norrik("pedestal --out-dir " + ScratchDir() + " " + Scratch("ped.raw")).status, 0);
      ASSERT_EQ(Norrik("simulate --type signal --tracks 3 --records 2 --run 2 " + Scratch("sig.raw")).status, 0);
   }
   // Ends with a space so that callers can append further options or the output path directly.
   std::string SignalRecord(int record) { return "draw --raw " + Scratch("sig.raw") + " --record " + std::to_string(record) + " "; }
};

TEST_F(DrawHits, ColoursTheHitPadsByHitValue)
{
   const std::string png = Scratch("hits.png");
   const Outcome run = Norrik(SignalRecord(1) + "--pedestal-dir " + ScratchDir() + " " + png);
   EXPECT_EQ(run.status, 0) << run.err;
   EXPECT_EQ(run.err, "Info in <TCanvas::Print>: png file " + png + " has been created\n");
   EXPECT_EQ(Picture(png).Height(), 700);

   const std::string svg = Scratch("hits.svg");
   // Names run 1, the run number given to the pedestal simulation in SetUp; the picture above
   // leaves the run to be found in the folder.
   const Outcome second = Norrik(SignalRecord(2) + "--pedestal-dir " + ScratchDir() + " --pedestal-run 1 " + svg);
   ASSERT_EQ(second.status, 0) << second.err;
   EXPECT_NE(ReadFile(svg).find("<svg"), std::string::npos);
   const std::string &text = second.out;
   EXPECT_NE(text.find("; colours: hit value (raw - pedestal) from "), std::string::npos) << text;
   EXPECT_NE(text.find(Scratch("sig.raw") + ", run 2 event 2 (record 2): "), std::string::npos);
   EXPECT_NE(text.find(" hits, pedestals of run 1 in " + ScratchDir()), std::string::npos);
   // The colon and space are part of the search, so a count such as "10 hits" does not match.
   EXPECT_EQ(text.find(": 0 hits"), std::string::npos); // three tracks leave hits
}

TEST_F(DrawHits, PedestalsOfTheFileItselfOrNone)
{
   const std::string own = Scratch("own.svg");
   // The cut is high enough to leave no hit, and without a pedestal folder the pedestals come from
   // the file's own 20 records. The output must still name that source.
   const Outcome run = Norrik("draw --raw " + Scratch("ped.raw") + " --cut 1000 " + own);
   ASSERT_EQ(run.status, 0) << run.err;
   const std::string &text = run.out;
   EXPECT_NE(text.find(": 0 hits, pedestals of the file's 20 pedestal records"), std::string::npos);
   EXPECT_NE(text.find("(raw - pedestal)"), std::string::npos);

   const std::string raw = Scratch("raw.svg");
   // The signal file is given without a pedestal folder here, so the command falls back to raw
   // values and says so.
   const Outcome rawRun = Norrik(SignalRecord(1) + raw);
   ASSERT_EQ(rawRun.status, 0) << rawRun.err;
   EXPECT_NE(rawRun.out.find("pads by raw value, pedestal included (no pedestals known); colours: raw value"),
             std::string::npos);
}

TEST_F(DrawHits, BadPedestalFolderIsOneErrorLine)
{
   const std::string missing = Scratch("nowhere");
   const Outcome run = Norrik(SignalRecord(1) + "--pedestal-dir " + missing + " " + Scratch("x.png"));
   EXPECT_EQ(run.status, 1);
   EXPECT_EQ(run.err, "norrik draw: " + missing +
                         ": no pedestal files Ped_Det5_Run<N>, Ped_Det7_Run<N> and Ped_Det12_Run<N> "
                         "(written by 'norrik pedestal')\n");
   // The failed command must not leave a picture behind, not even an empty file.
   EXPECT_FALSE(std::ifstream(Scratch("x.png")).good());
   // The folder is valid this time but holds pedestals of run 1 only.
   const Outcome wrongRun = Norrik(SignalRecord(1) + "--pedestal-dir " + ScratchDir() + " --pedestal-run 7 " + Scratch("x.png"));
   EXPECT_EQ(wrongRun.status, 1);
   EXPECT_EQ(wrongRun.err.rfind("norrik draw: ", 0), 0u) << wrongRun.err;
   EXPECT_EQ(std::count(wrongRun.err.begin(), wrongRun.err.end(), '\n'), 1) << wrongRun.err;
}

#endif

TEST_F(DrawHits, ReadDrawsTheHitsOfAWrittenEvent)
{
   const std::string withHits = Scratch("hits.root"), bare = Scratch("bare.root");
   // The same signal file is written twice, with and without pedestals, so the two event files
   // differ in having hits or none.
   ASSERT_EQ(Norrik("write " + Scratch("sig.raw") + " " + withHits + " --pedestal-dir " + ScratchDir()).status, 0);
   ASSERT_EQ(Norrik("write " + Scratch("sig.raw") + " " + bare).status, 0);
   const std::string png = Scratch("event.png"), plain = Scratch("plain.png");
   const Outcome run = Norrik("read " + withHits + " event_2 --draw " + png + " --view beam --size 500");
   ASSERT_EQ(run.status, 0) << run.err;
   Picture p(png);
   EXPECT_EQ(p.Height(), 500);
   EXPECT_GT(p.Width(), 500) << "the hits' colour bar stands beside the drawing";
   // The two counts are added, so the bar passes even if one end of the palette covers few pixels.
   EXPECT_GT(p.Count({249, 251, 14}, 20) + p.Count({53, 42, 135}, 20), 100) << "the palette's ends on the bar";
   const Outcome none = Norrik("read " + bare + " event_2 --draw " + plain);
   ASSERT_EQ(none.status, 0) << none.err;
   EXPECT_EQ(Picture(plain).Width(), 700) << "no hits, no colour bar";
}

TEST_F(DrawHits, MinAndMaxFixTheScale)
{
   const Outcome run =
      Norrik(SignalRecord(1) + "--pedestal-dir " + ScratchDir() + " --min 0 --max 500 " + Scratch("fixed.png"));
   ASSERT_EQ(run.status, 0) << run.err;
   // The line break after 500 is part of the search; without it "from 0 to 5000" would match too.
   EXPECT_NE(run.out.find("; colours: hit value (raw - pedestal) from 0 to 500\n"), std::string::npos) << run.out;
   // The limits are contradictory, 10 above 5, which is a usage error with status 2 like other
   // clashing options.
   const Outcome upside = Norrik(SignalRecord(1) + "--min 10 --max 5 " + Scratch("bad.png"));
   EXPECT_EQ(upside.status, 2);
   EXPECT_EQ(upside.err, "norrik draw: --max must be above --min\n");
}
