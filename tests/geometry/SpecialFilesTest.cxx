// Every reader of description and pedestal files, and the framework file, refuses what
// is not a regular file as one it cannot open: a pipe would block the reader and a
// device would never end.

#include "GeometryTesting.h"

#include "TFile.h"
#include "TKaEvent.h"
#include "TKaRK53Fam.h"
#include "TKaSarnFamily.h"
#include "TKaSetup.h"
#include "TKaTeleFamily.h"

#include <sys/stat.h>

#include <functional>

using namespace KaGeometryTesting;

namespace {

// Offers a pipe, a device and a folder to each reader in its tables and to TFile, and checks that
// they are refused with an error and not read. SetUp makes the pipe anew for each test, and
// Specials lists the three paths that the tests loop over. If a refusal were lost, a test could
// hang on the pipe or read the device without end instead of failing.
class SpecialFiles : public TempFolder {
protected:
   void SetUp() override { ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0); }

   // The special files to refuse: a pipe, a device, a folder.
   std::vector<std::string> Specials() const { return {Path("pipe"), "/dev/zero", fDir.string()}; }
};

} // namespace

TEST_F(SpecialFiles, DescriptionAndPedestalReadersRefuseThem)
{
   const struct {
      const char *reader;
      std::function<void(char *)> read;
   } readers[] = {
      {"SetupGeometry", [](char *n) { TKaEvent event; TKaSetup().SetupGeometry(&event, n); }},
      {"silicon pads", [](char *n) { TKaSarnFamily().ReadGeometry(n, n); }},
      {"telescope", [](char *n) { TKaTeleFamily().ReadGeometry(n, nullptr); }},
      {"ring pads", [](char *n) { TKaRK53Family().ReadGeometry(n, n); }},
   };
   for (const auto &r : readers) {
      // Every reader meets every special file, and the trace names the pair in a failure message.
      for (const std::string &special : Specials()) {
         SCOPED_TRACE(std::string(r.reader) + " on " + special);
         CName name(special);
         Output out = Capture([&] { r.read(name.Get()); });
         EXPECT_EQ(out.err, "Can not open '" + special + "' for input.\n");
      }
   }
   for (const std::string &special : Specials()) {
      SCOPED_TRACE("pedestals from " + special);
      CName name(special);
      TKaTeleFamily family;
      Output out = Capture([&] { family.ReadPedFile(name.Get()); });
      // A pedestal file that cannot be opened has a fallback, so a second line follows the usual
      // message.
      EXPECT_EQ(out.err, "Can not open '" + special + "' for input.\nSetting pedestals to zero.\n");
   }
}

TEST_F(SpecialFiles, FrameworkFileRefusesThemInEveryMode)
{
   for (const std::string &special : Specials()) {
      // Each mode is paired with the verb that its error message uses.
      for (auto [option, what] : {std::pair<const char *, const char *>{"READ", "reading"}, {"UPDATE", "updating"},
                                  {"RECREATE", "writing"}}) {
         SCOPED_TRACE(special + " " + option);
         // Captured by hand because the file object must outlive the capture for the zombie check
         // below.
         testing::internal::CaptureStderr();
         TFile file(special.c_str(), option);
         EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error in <TFile::TFile>: file " + special +
                                                              " can not be opened for " + what +
                                                              " (not a regular file)\n");
         EXPECT_TRUE(file.IsZombie());
      }
   }
   // RECREATE normally starts a file afresh, so the path is examined after all modes have run to
   // see that the pipe is still there.
   struct stat st;
   ASSERT_EQ(stat(Path("pipe").c_str(), &st), 0);
   EXPECT_TRUE(S_ISFIFO(st.st_mode)); // not replaced
}
