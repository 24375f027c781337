// Outputs: one rule for every command (a device or pipe is written into, a
// regular file replaced atomically, anything else refused), never an input
// replaced, pedestal sets published whole, and no temporary file left behind
// by a signal or, after a later run, by a killed one.
#include "CliTesting.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <atomic>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using clitest::Norrik;

namespace {

// Prepares one valid input of each kind before a test starts. The tests write into a separate,
// empty folder, so listing that folder shows exactly what a command left there.
class OutputRules : public testing::Test {
protected:
   void SetUp() override
   {
      // The order matters: the pedestal command reads the first raw file, and write reads the
      // second. The pedestal set goes to dir, where the signal command later looks for it.
      ASSERT_EQ(Norrik({"simulate", Ped(), "--type", "pedestal", "--records", "20"}).status, 0);
      ASSERT_EQ(Norrik({"simulate", Sig(), "--records", "20", "--run", "2"}).status, 0);
      ASSERT_EQ(Norrik({"pedestal", Ped(), "--out-dir", dir.Path()}).status, 0);
      ASSERT_EQ(Norrik({"write", Sig(), Events()}).status, 0);
      out = dir.File("out");
      std::filesystem::create_directory(out);
   }
   std::string Ped() const { return dir.File("ped.raw"); }
   std::string Sig() const { return dir.File("sig.raw"); }
   std::string Events() const { return dir.File("events.root"); }

   // The command line of each command writing to path.
   std::vector<std::vector<std::string>> Writers(const std::string &path) const
   {
      // The first word of each list is the command name, which the tests use to pick the expected
      // first bytes and to build messages. The output path stands in a different place from
      // command to command.
      return {{"signal", Sig(), "--pedestal-dir", dir.Path(), "--hits", path},
              {"simulate", path, "--records", "3"},
              {"write", Sig(), path},
              {"draw", path, "--size", "64"},
              {"read", Events(), "setup", "--draw", path}};
   }

   clitest::TempFolder dir;
   std::string out;
};

// False also for a path that does not exist. A command that replaced the pipe by a regular file
// would be noticed here.
bool IsFifo(const std::string &path)
{
   struct stat info;
   return stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// Everything written into a pipe while a command runs, read as it comes; the
// test holds the pipe open too, so that no read waits for a writer that has
// failed or gone, and reading stops once the command has ended.
class Drain {
public:
   // The read end must be opened first. Opened without blocking it returns at once, while opening
   // a pipe for writing waits until somebody has it open for reading.
   explicit Drain(const std::string &fifo)
      : fRead(open(fifo.c_str(), O_RDONLY | O_NONBLOCK)), fHold(open(fifo.c_str(), O_WRONLY)),
        fReader([this] { Run(); })
   {
   }
   // A test that leaves early may not have called Bytes(). The thread must still be joined, since
   // destroying a joinable std::thread ends the program.
   ~Drain()
   {
      if (fReader.joinable()) Bytes();
   }
   // What came, once the command has ended.
   std::string Bytes()
   {
      // The flag goes up first, or the thread would not finish. The descriptors are closed after
      // the join because the thread reads from one of them until then. This works once per object:
      // a second join would throw.
      fEnded = true;
      fReader.join();
      close(fRead);
      close(fHold);
      return fBytes;
   }

private:
   void Run()
   {
      char buffer[65536];
      for (;;) {
         // The flag is read before the pipe is emptied. If it was set by then, the command had
         // ended and all its bytes were in the pipe, so the loop below gets the rest. Testing the
         // flag after the loop could lose bytes that came between the last read and the test.
         const bool ended = fEnded;
         ssize_t n;
         // With the write end held open, an empty pipe makes read return -1 at once, which ends
         // this loop but not the outer one.
         while ((n = read(fRead, buffer, sizeof buffer)) > 0)
            fBytes.append(buffer, static_cast<size_t>(n));
         if (ended) return;
         std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
   }

   // Members are initialised in the order declared here, whatever the constructor's list says. The
   // read end has to come before the write end, and the thread last, because it uses all the
   // others as soon as it starts.
   int fRead, fHold;
   std::atomic<bool> fEnded{false};
   std::string fBytes;
   std::thread fReader;
};

// The first bytes of each command's output in a file, which the pipe must get too.
std::string Start(const std::string &command)
{
   if (command == "signal") return "run\tevent\tfamily";
   if (command == "write") return "root";
   // The length is given because a plain C string would end at the first zero byte. The header's
   // words are big-endian, so three zero bytes mean a first word below 256.
   if (command == "simulate") return std::string("\0\0\0", 3);
   // Serves both commands that draw a picture, draw and read.
   return "\x89PNG";
}

} // namespace

TEST_F(OutputRules, PipeIsWrittenInto)
{
   std::string fifo = out + "/pipe.png";
   ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
   for (const auto &args : Writers(fifo)) {
      // Must exist before the command starts: it supplies the reader that opening the pipe for
      // writing waits for, and it keeps emptying the pipe, which would otherwise fill up and stall
      // the command.
      Drain received(fifo);
      clitest::Outcome run = Norrik(args);
      EXPECT_EQ(run.status, 0) << args[0] << ": " << run.err;
      std::string bytes = received.Bytes();
      EXPECT_EQ(bytes.substr(0, Start(args[0]).size()), Start(args[0])) << args[0];
      EXPECT_TRUE(IsFifo(fifo)) << args[0];
      // The pipe is alone in its folder, so nothing was staged and left beside it.
      EXPECT_EQ(clitest::Entries(out), std::vector<std::string>{"pipe.png"}) << args[0];
   }
}

TEST_F(OutputRules, RegularFileIsReplacedWholeAndLinksAreFollowed)
{
   std::string target = out + "/target.png", link = out + "/link.png";
   for (const auto &args : Writers(link)) {
      // Both files are set up afresh for each command, because the target still holds the output
      // of the one before. The link is removed first since create_symlink throws if the name is
      // taken; removing a missing one in the first round is no error.
      clitest::WriteFile(target, "old");
      std::filesystem::remove(link);
      std::filesystem::create_symlink(target, link);
      clitest::Outcome run = Norrik(args);
      EXPECT_EQ(run.status, 0) << args[0] << ": " << run.err;
      // The link must still be a link. Renaming the new file onto the link's own name would have
      // put a regular file there and left the target old.
      EXPECT_TRUE(std::filesystem::is_symlink(link)) << args[0];
      std::string bytes = clitest::ReadFile(target);
      EXPECT_EQ(bytes.substr(0, Start(args[0]).size()), Start(args[0])) << args[0];
      EXPECT_EQ(clitest::Entries(out), (std::vector<std::string>{"link.png", "target.png"})) << args[0];
   }
}

TEST_F(OutputRules, AnythingElseIsRefused)
{
   std::string socketPath = out + "/socket.png";
   int fd = socket(AF_UNIX, SOCK_STREAM, 0);
   sockaddr_un address = {};
   address.sun_family = AF_UNIX;
   // Strictly smaller, so that at least one zero byte of the cleared address remains to end the
   // path.
   ASSERT_LT(socketPath.size(), sizeof address.sun_path);
   socketPath.copy(address.sun_path, socketPath.size());
   // Binding creates the socket file that the commands are then told to write to.
   ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
   for (const auto &args : Writers(socketPath)) {
      clitest::Outcome run = Norrik(args);
      EXPECT_EQ(run.status, 1) << args[0];
      std::vector<std::string> errors = clitest::Lines(run.err);
      ASSERT_FALSE(errors.empty()) << args[0];
      // Just the last line is compared, so a command may print other lines before it.
      EXPECT_EQ(errors.back(), "norrik " + args[0] + ": " + socketPath +
                                  ": neither a regular file nor a character device or pipe to write into")
         << args[0];
      EXPECT_EQ(clitest::Entries(out), std::vector<std::string>{"socket.png"}) << args[0];
   }
   close(fd);
}

TEST_F(OutputRules, OutputNamingAnInputIsRefusedBeforeWriting)
{
   std::string setup = clitest::CopySetup(dir);
   std::string link = out + "/link.raw";
   std::filesystem::create_symlink(Sig(), link);
   std::string otherPath = dir.Path() + "/./sig.raw";
   std::string pedestal = dir.File("Ped_Det7_Run1");
   struct Case {
      std::vector<std::string> args;
      std::string output, input;
   };
   const std::vector<Case> cases = {
      {{"write", Sig(), setup + "/RK53.txt", "--setup", setup}, setup + "/RK53.txt", setup + "/RK53.txt"},
      {{"draw", otherPath, "--raw", Sig()}, otherPath, Sig()},
      {{"signal", Sig(), "--pedestal-dir", dir.Path(), "--hits", link}, link, Sig()},
      {{"signal", Sig(), "--pedestal-dir", dir.Path(), "--hits", pedestal}, pedestal, pedestal},
      {{"write", Sig(), pedestal, "--pedestal-dir", dir.Path()}, pedestal, pedestal},
      {{"simulate", setup + "/RK53.txt", "--setup", setup}, setup + "/RK53.txt", setup + "/RK53.txt"},
      {{"draw", Sig(), "--raw", Sig()}, Sig(), Sig()},
      {{"read", Events(), "setup", "--draw", Events()}, Events(), Events()},
      {{"pedestal", pedestal, "--out-dir", dir.Path(), "--run", "1"}, pedestal, pedestal},
   };
   for (const Case &c : cases) {
      if (c.args[0] == "pedestal")
         std::filesystem::copy_file(Ped(), pedestal, std::filesystem::copy_options::overwrite_existing);
      const std::string before = clitest::ReadFile(c.input);
      clitest::Outcome run = Norrik(c.args);
      EXPECT_EQ(run.status, 1) << c.args[0] << " " << c.output;
      std::vector<std::string> errors = clitest::Lines(run.err);
      ASSERT_FALSE(errors.empty()) << c.args[0];
      EXPECT_EQ(errors.back(), "norrik " + c.args[0] + ": " + c.output + ": is the input " + c.input +
                                  "; choose another output")
         << c.args[0];
      EXPECT_EQ(clitest::ReadFile(c.input), before) << c.args[0] << " " << c.output;
      EXPECT_EQ(clitest::Entries(out), std::vector<std::string>{"link.raw"}) << c.args[0];
   }
}

TEST_F(OutputRules, ConcurrentPedestalRunsLeaveOneWholeSet)
{
   // Two pedestal runs of one run number but different contents, each set known.
   std::string other = dir.File("other.raw");
   ASSERT_EQ(Norrik({"simulate", other, "--type", "pedestal", "--records", "20", "--seed", "9"}).status, 0);
   std::vector<std::string> setA, setB;
   for (const char *name : {"Ped_Det5_Run1", "Ped_Det7_Run1", "Ped_Det12_Run1"}) {
      setA.push_back(clitest::ReadFile(dir.File(name)));
   }
   // Writes the second set into the folder used below, so each round replaces a complete set and
   // does not begin with an empty folder.
   ASSERT_EQ(Norrik({"pedestal", other, "--out-dir", out}).status, 0);
   for (const char *name : {"Ped_Det5_Run1", "Ped_Det7_Run1", "Ped_Det12_Run1"})
      setB.push_back(clitest::ReadFile(out + "/" + name));
   // With equal sets the comparison in the loop would hold for a mixture as well.
   ASSERT_NE(setA, setB);
   // Which run publishes last is left to the scheduler, so the race is repeated.
   for (int round = 0; round < 30; ++round) {
      int a = clitest::StartNorrik({"pedestal", Ped(), "--out-dir", out});
      int b = clitest::StartNorrik({"pedestal", other, "--out-dir", out});
      ASSERT_EQ(clitest::Wait(a), 0);
      ASSERT_EQ(clitest::Wait(b), 0);
      std::vector<std::string> found;
      for (const char *name : {"Ped_Det5_Run1", "Ped_Det7_Run1", "Ped_Det12_Run1"})
         found.push_back(clitest::ReadFile(out + "/" + name));
      // The three files are compared together: two from one run and one from the other match
      // neither set.
      ASSERT_TRUE(found == setA || found == setB) << "round " << round;
      ASSERT_EQ(clitest::Entries(out).size(), 3u) << "round " << round;
   }
}

namespace {

// Starts a command, waits until its staging folder appears in folder, then sends sig. A
// command that may be through before the test comes to send the signal runs slowly.
int InterruptWhileWriting(const std::vector<std::string> &args, const std::string &folder, int sig,
                          bool slowly = false)
{
   int pid = slowly ? clitest::StartNorrikSlowly(args) : clitest::StartNorrik(args);
   bool started = false;
   // Up to 30 s for a start on a loaded machine.
   for (int i = 0; i < 15000 && !started && !clitest::Ended(pid); ++i) {
      for (const std::string &name : clitest::Entries(folder))
         started = started || name.rfind(".norrik-", 0) == 0;
      if (!started)
         std::this_thread::sleep_for(std::chrono::milliseconds(2));
   }
   kill(pid, sig);
   // A command that lives on is ended after a while, so that it cannot fill the disk.
   for (int i = 0; i < 1000; ++i) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
         EXPECT_TRUE(started) << args[0] << " never started writing";
         return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
   }
   kill(pid, SIGKILL);
   clitest::Wait(pid);
   ADD_FAILURE() << args[0] << " lived on after signal " << sig;
   return -1;
}

} // namespace

TEST_F(OutputRules, EveryEndingSignalRemovesTheTemporaries)
{
   for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM,
                   SIGPROF}) {
      const int status = InterruptWhileWriting({"simulate", out + "/big.raw", "--records", "100000000"}, out, sig);
      EXPECT_EQ(status, 128 + sig) << strsignal(sig);
      EXPECT_TRUE(clitest::Entries(out).empty()) << strsignal(sig);
   }
   // Long enough for the signal to come while they write: 1,000 records take write 5 s; signal
   // is through 20 copies of them in 50 ms, unless it runs slowly.
   std::string raw = dir.File("long.raw"), longer = dir.File("longer.raw");
   ASSERT_EQ(Norrik({"simulate", raw, "--records", "1000"}).status, 0);
   const std::string records = clitest::ReadFile(raw);
   std::string copies;
   for (int i = 0; i < 20; ++i)
      copies += records;
   clitest::WriteFile(longer, copies);
   for (const std::vector<std::string> &args :
        {std::vector<std::string>{"write", raw, out + "/events.root"},
         std::vector<std::string>{"signal", longer, "--pedestal-dir", dir.Path(), "--hits", out + "/hits.txt"}}) {
      EXPECT_EQ(InterruptWhileWriting(args, out, SIGUSR1, args[0] == "signal"), 128 + SIGUSR1) << args[0];
      EXPECT_TRUE(clitest::Entries(out).empty()) << args[0];
   }
}

TEST_F(OutputRules, LaterRunRemovesTheTemporariesOfAKilledOne)
{
   const int status = InterruptWhileWriting({"simulate", out + "/big.raw", "--records", "100000000"}, out, SIGKILL);
   EXPECT_EQ(status, 128 + SIGKILL);
   // A killed process cannot clean up, so its staging folder is still there for the later run to
   // find. The process has been waited for, so its number no longer belongs to a running one.
   ASSERT_EQ(clitest::Entries(out).size(), 1u);
   // One of a process still running stays.
   std::string live = out + "/.norrik-" + std::to_string(getpid()) + "-abcdef";
   std::filesystem::create_directory(live);
   ASSERT_EQ(Norrik({"simulate", out + "/small.raw", "--records", "2"}).status, 0);
   EXPECT_EQ(clitest::Entries(out), (std::vector<std::string>{".norrik-" + std::to_string(getpid()) + "-abcdef",
                                                               "small.raw"}));
   EXPECT_NE(Norrik({"--help"}).out.find(".norrik-<pid>-"), std::string::npos);
}
