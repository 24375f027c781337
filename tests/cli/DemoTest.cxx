// norrik demo: the whole chain in one command.
#include "CliTesting.h"

#include <gtest/gtest.h>

TEST(Demo, RunsTheChainInTheGivenFolderAndKeepsItsFiles)
{
   clitest::TempFolder dir;
   std::string work = dir.File("demo");
   clitest::Outcome run =
      clitest::Norrik({"demo", "--dir", work, "--pedestal-records", "30", "--signal-records", "40"});
   ASSERT_EQ(run.status, 0) << run.err;
   // The complete listing also catches files left over: two raw files, one pedestal table for each
   // of the detectors 5, 7 and 12, the hits and the library's log.
   EXPECT_EQ(clitest::Entries(work),
             (std::vector<std::string>{"Hits_Run2.txt", "Ped_Det12_Run1", "Ped_Det5_Run1", "Ped_Det7_Run1",
                                       "library.log", "run1_pedestal.raw", "run2_signal.raw"}));
   for (const char *step : {"\n1. simulate: wrote 30 pedestal records", "\n2. simulate: wrote 40 signal records",
                            "\n3. pedestal: 30 pedestal records of 30", "\n4. signal: 40 signal records of 40",
                            "\n5. Summary of "})
      EXPECT_NE(run.out.find(step), std::string::npos) << step;
   // the library's own messages went to the log, not between the steps
   EXPECT_EQ(run.out.find("Last Event"), std::string::npos);
   EXPECT_NE(clitest::ReadFile(work + "/library.log").find("Last Event\n"), std::string::npos);
}

TEST(Demo, RemovesItsTemporaryFolder)
{
   clitest::TempFolder tmp;
   // The child inherits the environment, so the variable must be set before the run. It is removed
   // before the ASSERT, which would otherwise return early and leave later tests with a folder
   // that is gone.
   setenv("TMPDIR", tmp.Path().c_str(), 1);
   clitest::Outcome run = clitest::Norrik({"demo", "--pedestal-records", "5", "--signal-records", "5"});
   unsetenv("TMPDIR");
   ASSERT_EQ(run.status, 0) << run.err;
   // An empty folder shows that the run removed whatever it had put there.
   EXPECT_TRUE(tmp.Entries().empty());
}
