// The set-up identity of Norrik's framework files, and norrik merge refusing inputs of different set-ups.
#include "CliTesting.h"
#include "SetupFolder.h"
#include "SetupIdentity.h"

#include "TBufferFile.h"
#include "TFile.h"
#include "TH1.h"
#include "TKaEvent.h"
#include "TKey.h"
#include "TList.h"
#include "TNamed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

using clitest::Norrik;

namespace {

// The title of the identity in a file, "" when it has none.
std::string IdentityIn(const std::string &path)
{
   // The dynamic_cast turns both a missing key and an object of another class into null, which
   // gives "". The pointer is declared after the file, so the object goes before the file closes,
   // and the title is copied into the returned string before either of them.
   TFile file(path.c_str());
   std::unique_ptr<TNamed> named(dynamic_cast<TNamed *>(file.Get(norrik::SetupIdentity::kKey)));
   return named ? named->GetTitle() : "";
}

// The name a file records of itself in its top directory record, "" when unreadable.
std::string NameRecordedIn(const std::string &path)
{
   // The bytes are parsed by hand because an opened TFile goes by the path it was opened with,
   // while this must show the name stored inside.
   std::ifstream in(path, std::ios::binary);
   std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
   if (bytes.size() < 100) return "";
   // A ROOT file starts with the four letters "root" and a four-byte version, so the offset of the
   // first record is the big-endian integer at byte 8; twelve bytes hold all of that. kFALSE
   // leaves the memory with the vector.
   TBufferFile head(TBuffer::kRead, 12, bytes.data(), kFALSE);
   head.SetBufferOffset(8);
   Int_t begin = 0;
   head >> begin;
   if (begin <= 0 || (size_t)begin >= bytes.size()) return "";
   // The second buffer starts at the first record, so the key header is read from its offset 0 and
   // the read position then stands at the record's own copy of the name.
   TBufferFile b(TBuffer::kRead, (Int_t)(bytes.size() - begin), bytes.data() + begin, kFALSE);
   TKey key;
   TString stored;
   if (!key.ReadKeyBuffer(b, b.BufferSize())) return "";
   b.ReadTString(stored);
   // The name is stored twice, in the key header and in the record after it. A difference gives a
   // text that matches no path, so the comparison in the test fails and says why.
   return std::string(key.GetName()) == stored.Data() ? stored.Data() : "key and record disagree";
}

// Counts the keys holding an identity. The key list has an entry for each cycle of a name, so an
// identity written twice counts as 2, where IdentityIn would show just one title.
int IdentityKeys(const std::string &path)
{
   TFile file(path.c_str());
   int n = 0;
   TList *keys = file.GetListOfKeys();
   for (Int_t i = 0; i < keys->GetSize(); i++)
      n += std::string(keys->At(i)->GetName()) == norrik::SetupIdentity::kKey;
   return n;
}

// The identity worked out directly from a set-up folder, for comparison with what the commands
// stored. A failure is reported but does not stop the caller, which then compares whatever text
// there is.
std::string IdentityOf(const std::string &folder)
{
   std::string error;
   std::unique_ptr<TKaEvent> event = norrik::SetupFolder(folder).Build(error);
   norrik::SetupIdentity identity;
   // Take needs a built event, so the && keeps a null one from being dereferenced.
   EXPECT_TRUE(event && identity.Take(folder, *event, error)) << error;
   return identity.Text();
}

// The input files are made once for the suite and only read by the tests; each test writes into
// its own dir, which is new for every test.
class SetupIdentityFiles : public testing::Test {
protected:
   static void SetUpTestSuite()
   {
      shared = new clitest::TempFolder("identity");
      // A set-up of two telescope planes, and one whose placement file moves a plane.
      const std::string two = shared->File("two"), moved = shared->File("moved");
      for (const std::string &copy : {two, moved}) {
         std::filesystem::create_directory(copy);
         for (const char *name : {"Sarngeom.dat", "sarnGeometry.dat", "Telegeom.dat", "RK53geom.dat", "RK53.txt",
                                  "AllGeometry.dat"})
            std::filesystem::copy_file(clitest::SampleSetup() + "/" + name, copy + "/" + name);
      }
      // Two planes instead of the sample's four, so family 7 has 2 detectors; the placements of T3
      // and T4 are dropped below to match.
      clitest::WriteFile(two + "/Telegeom.dat", "1 256 0.1\n2 256 0.1\n");
      std::string placements;
      for (const std::string &line : clitest::Lines(clitest::ReadFile(clitest::SampleSetup() + "/AllGeometry.dat")))
         if (line.rfind("T3", 0) != 0 && line.rfind("T4", 0) != 0) placements += line + "\n";
      clitest::WriteFile(two + "/AllGeometry.dat", placements);
      std::string shifted = clitest::ReadFile(moved + "/AllGeometry.dat");
      // Only the first -4.0 changes, to a text of the same length. The planes and their channels
      // stay as they were, so this set-up differs from the sample in the content of one
      // description file alone.
      shifted.replace(shifted.find("-4.0"), 4, "-4.5");
      clitest::WriteFile(moved + "/AllGeometry.dat", shifted);
      // Writes name.raw and, as the framework file to merge, name.root. The run number serves as
      // the seed too, so a and b share a set-up but not their events. A failed assertion leaves
      // only this lambda.
      auto truth = [](const std::string &name, const std::string &setup, const char *run) {
         clitest::Outcome r = Norrik({"simulate", shared->File(name + ".raw"), "--setup", setup, "--records", "20",
                                      "--run", run, "--seed", run, "--truth", shared->File(name + ".root")});
         ASSERT_EQ(r.status, 0) << r.err;
      };
      truth("a", clitest::SampleSetup(), "1");
      truth("b", clitest::SampleSetup(), "2");
      truth("two", two, "3");
      truth("moved", moved, "4");
      // A file of the user's own, and files whose identity was tampered with.
      auto own = [](const std::string &name, const std::string &identity) {
         TFile file(shared->File(name).c_str(), "RECREATE");
         if (!identity.empty()) {
            TNamed named(norrik::SetupIdentity::kKey, identity.c_str());
            file.WriteTObject(&named, norrik::SetupIdentity::kKey);
         }
         TH1D h("mine", "the user's own", 10, 0, 10);
         // Detached from the open file, the histogram belongs to this scope alone and enters the
         // file through the explicit write.
         h.SetDirectory(nullptr);
         h.Fill(3);
         file.WriteTObject(&h, "mine");
      };
      own("own.root", "");
      std::string narrow = IdentityIn(shared->File("a.root"));
      // One channel count is changed inside an otherwise genuine identity: detector 3 of family 7
      // goes from 256 to 128.
      narrow.replace(narrow.find("7:3=256"), 7, "7:3=128");
      own("narrow.root", narrow);
      own("damaged.root", "planes 5:1=128; files");
   }
   static void TearDownTestSuite()
   {
      delete shared;
      shared = nullptr;
   }
   static std::string File(const std::string &name) { return shared->File(name); }

   static clitest::TempFolder *shared;
   clitest::TempFolder dir{"merge"};
};

clitest::TempFolder *SetupIdentityFiles::shared = nullptr;

TEST_F(SetupIdentityFiles, EveryFrameworkFileOfASetupCarriesItsIdentity)
{
   const std::string setup = clitest::SampleSetup(), expected = IdentityOf(setup);
   // The planes are listed as family:detector=channels, so 7:3=256 is detector 3 of family 7 with
   // 256 channels. A find or rfind result of 0 means that the text starts this way.
   EXPECT_EQ(expected.rfind("planes 5:1=128 7:1=256 7:2=256 7:3=256 7:4=256 12:1=990; files Sarngeom.dat=", 0), 0u)
      << expected;
   EXPECT_NE(expected.find("; folder " + std::filesystem::canonical(setup).string()), std::string::npos) << expected;
   EXPECT_EQ(IdentityOf(File("two")).find("planes 5:1=128 7:1=256 7:2=256 12:1=990; "), 0u);

   const std::string ped = dir.File("ped.raw"), sig = dir.File("sig.raw");
   ASSERT_EQ(Norrik({"simulate", ped, "--type", "pedestal", "--records", "100", "--run", "1"}).status, 0);
   ASSERT_EQ(Norrik({"simulate", sig, "--records", "30", "--run", "2"}).status, 0);
   const std::string calibration = dir.File("Calib_Run1.root");
   // The order matters: pedestal writes the calibration and pedestal files that signal and analyse
   // read, and merge takes the hits.root that signal has made. Entry i here must write entry i of
   // outputs.
   const std::vector<std::vector<std::string>> commands = {
      {"pedestal", ped, "--out-dir", dir.Path()},
      {"signal", sig, "--pedestal-dir", dir.Path(), "--tree", dir.File("hits.root")},
      {"analyse", sig, "--calibration", calibration, "--output", dir.File("analysis.root"), "--report",
       dir.File("analysis.png")},
      {"write", sig, dir.File("events.root")},
      {"simulate", dir.File("again.raw"), "--records", "5", "--truth", dir.File("truth.root")},
      {"merge", dir.File("merged.root"), dir.File("hits.root"), dir.File("hits.root")},
   };
   const char *outputs[] = {"Calib_Run1.root", "hits.root", "analysis.root", "events.root", "truth.root", "merged.root"};
   for (size_t i = 0; i < commands.size(); ++i) {
      clitest::Outcome r = Norrik(commands[i]);
      ASSERT_EQ(r.status, 0) << commands[i][0] << ": " << r.err;
      EXPECT_EQ(IdentityIn(dir.File(outputs[i])), expected) << outputs[i];
      // The recorded name must be the path given on the command line, not that of a temporary file
      // used on the way.
      EXPECT_EQ(NameRecordedIn(dir.File(outputs[i])), dir.File(outputs[i])) << "as if written there directly";
   }
   // Run inside the folder with a relative name, the file must record that name as given, without
   // the folder put before it.
   ASSERT_EQ(Norrik({"signal", sig, "--pedestal-dir", ".", "--tree", "here.root"}, dir.Path()).status, 0);
   EXPECT_EQ(NameRecordedIn(dir.File("here.root")), "here.root");
   // Readers that look for their own keys still find them.
   EXPECT_EQ(Norrik({"signal", sig, "--calibration", calibration, "--tree", dir.File("sn.root")}).status, 0);
}

// norrik merge: which inputs go together, what it says and what the output carries.
TEST_F(SetupIdentityFiles, MergeRefusesInputsOfDifferentSetups)
{
   const std::string a = File("a.root"), b = File("b.root"), identity = IdentityIn(a);
   // The output is the only thing written into dir, so an empty folder shows that a refused merge
   // left nothing.
   const std::string out = dir.File("all.root");
   struct Case {
      std::vector<std::string> inputs;
      int status;
      std::string err;      // exactly, "" for nothing
      std::string carried;  // the output's identity
   };
   const std::string prefix = "norrik merge: ";
   // Inputs are held against the first one that carries an identity, and the message names the
   // later file as the one that differs; swapping two.root and a.root therefore swaps the counts 2
   // and 4. An input without an identity is merged with a notice, and the output takes the
   // identity of the other. When no input has one, there is no notice and nothing is carried.
   const Case cases[] = {
      {{a, b}, 0, "", identity},
      {{a, a, b}, 0, "", identity},
      {{a, File("two.root")}, 1,
       prefix + File("two.root") + ": set-up differs from " + a + ": family 7 has 2 detectors, not 4\n", ""},
      {{File("two.root"), a}, 1,
       prefix + a + ": set-up differs from " + File("two.root") + ": family 7 has 4 detectors, not 2\n", ""},
      {{a, File("narrow.root")}, 1,
       prefix + File("narrow.root") + ": set-up differs from " + a + ": detector 3 of family 7 has 128 channels, not 256\n",
       ""},
      {{a, b, File("moved.root")}, 1,
       prefix + File("moved.root") + ": set-up differs from " + a + ": description file AllGeometry.dat differs (set-up " +
          std::filesystem::canonical(File("moved")).string() + ", not " +
          std::filesystem::canonical(clitest::SampleSetup()).string() + ")\n",
       ""},
      {{File("own.root"), a}, 0,
       "merge: " + File("own.root") + " carries no set-up identity: merged without checking its set-up against " + a +
          "\n",
       identity},
      {{File("own.root"), File("own.root")}, 0, "", ""},
      {{a, File("damaged.root")}, 1,
       prefix + File("damaged.root") + ": its set-up identity (setup_identity) cannot be read\n", ""},
   };
   for (const Case &c : cases) {
      std::vector<std::string> args{"merge", out};
      args.insert(args.end(), c.inputs.begin(), c.inputs.end());
      std::string inputs;
      // Only the file names, without their folders, label a failing case.
      for (const std::string &input : c.inputs) inputs += " " + input.substr(input.rfind('/') + 1);
      clitest::Outcome r = Norrik(args);
      EXPECT_EQ(r.status, c.status) << inputs;
      EXPECT_EQ(r.err, c.err) << inputs;
      if (c.status != 0) {
         // Refused before anything is written.
         EXPECT_EQ(clitest::Entries(dir.Path()), std::vector<std::string>{}) << inputs;
         // A refused merge has no output to open, so the checks below are for successful ones.
         continue;
      }
      // The identity is kept once, not added or repeated.
      EXPECT_EQ(IdentityIn(out), c.carried) << inputs;
      EXPECT_EQ(IdentityKeys(out), c.carried.empty() ? 0 : 1) << inputs;
      // Removed so that the next refused case finds the folder empty again.
      std::filesystem::remove(out);
   }
}

} // namespace
