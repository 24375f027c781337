// norrik web: a page in the browser that lists the keys of framework files and draws their
// histograms, trees, events and set-ups with JSROOT; served from here, or written out as a
// folder of static files.
#include "Command.h"
#include "Options.h"
#include "PathNames.h"
#include "Temporaries.h"
#include "WebServer.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <set>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

#ifndef NORRIK_WEB_DIR
// Used when the build defines no folder. FolderFrom returns it unchecked as the last resort, and
// Run then tests that the page is really there.
#define NORRIK_WEB_DIR ""
#endif
#ifndef NORRIK_JSROOT_DIR
#define NORRIK_JSROOT_DIR ""
#endif

// A folder named by an environment variable, else the installed one beside the program
// (share/norrik/<installed>), else the one of the build tree.
std::string FolderFrom(const char *variable, const char *installed, const char *fallback)
{
   // A variable that is set but empty counts as unset. One with a value wins without a look at the
   // disk, so a wrong value is reported by Run and not replaced by another folder.
   const char *value = std::getenv(variable);
   if (value && *value) return value;
   char self[PATH_MAX];
   // readlink writes no terminating zero, so the string is built from the returned length.
   const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
   if (n > 0) {
      const std::string exe(self, static_cast<size_t>(n));
      // The cut keeps the last slash: /opt/bin/norrik with "web" gives
      // /opt/bin/../share/norrik/web.
      const std::string candidate = exe.substr(0, exe.rfind('/') + 1) + "../share/norrik/" + installed;
      struct stat st;
      if (stat(candidate.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return candidate;
   }
   return fallback;
}

// Uses stat, which follows links, so a link to a folder counts as one; a path that cannot be
// examined is simply no folder.
bool IsFolder(const std::string &path)
{
   struct stat st;
   return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The length test comes first because size() - n would wrap around for a string shorter than the
// ending.
bool EndsWith(const std::string &s, const char *end)
{
   const size_t n = std::strlen(end);
   return s.size() >= n && s.compare(s.size() - n, n, end) == 0;
}

// Quotes a string for the JSON file list. Bytes from 0x80 up pass through unchanged, so a UTF-8
// name stays UTF-8.
std::string JsonString(const std::string &s)
{
   std::string out = "\"";
   // Taken as unsigned: with a signed char, bytes from 0x80 up would be negative and fall into the
   // control-character branch.
   for (unsigned char c : s) {
      if (c == '"' || c == '\\') out += '\\', out += static_cast<char>(c);
      else if (c < 0x20) {
         char buffer[8];
         std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
         out += buffer;
      } else
         out += static_cast<char>(c);
   }
   return out + "\"";
}

// Percent-encodes a path for a URL, keeping its slashes.
std::string UrlPath(const std::string &path)
{
   static const char *kHex = "0123456789ABCDEF";
   std::string out;
   // Unsigned again, since isalnum needs a non-negative value and c >> 4 must give an index from 0
   // to 15. A space (0x20) becomes %20, so "a b.root" turns into "a%20b.root".
   for (unsigned char c : path) {
      if (std::isalnum(c) || std::strchr("/-._~", c)) out += static_cast<char>(c);
      else out += '%', out += kHex[c >> 4], out += kHex[c & 15];
   }
   return out;
}

// Resolves links and ".." so that two paths can be compared as text. Returns an empty string when
// the path does not resolve, as for a broken link.
std::string RealPath(const std::string &path)
{
   char buffer[PATH_MAX];
   return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The framework files below a folder, as paths relative to it, in name order. Entries whose
// links lead out of the folder are left out (the site would not serve them either), and a
// folder reached twice through links is listed once.
void CollectRootFiles(const std::string &root, const std::string &realRoot, const std::string &relative,
                      std::set<std::string> &visited, std::vector<std::string> &out)
{
   const std::string dir = relative.empty() ? root : root + "/" + relative;
   // The set holds resolved paths, so a link back to a parent folder ends the recursion here
   // instead of looping.
   if (!visited.insert(RealPath(dir)).second) return;
   DIR *handle = opendir(dir.c_str());
   if (!handle) return;
   std::vector<std::string> names;
   // All names are read and the handle closed before descending, so deep trees do not hold a
   // handle open per level. Names starting with a dot are passed over, which also drops "." and
   // "..".
   while (dirent *entry = readdir(handle))
      if (entry->d_name[0] != '.') names.push_back(entry->d_name);
   closedir(handle);
   std::sort(names.begin(), names.end());
   for (const std::string &name : names) {
      const std::string rel = relative.empty() ? name : relative + "/" + name;
      const std::string real = RealPath(root + "/" + rel);
      // The added slash stops a sibling from matching: with realRoot /data, /data2/x.root is
      // refused. A broken link has an empty real path and fails the comparison too.
      if (real.compare(0, realRoot.size() + 1, realRoot + "/") != 0) continue;
      // The folder test comes before the ending, so a folder called run.root is searched, not
      // listed. The ending is that of the entry's own name, not of a link's target.
      if (IsFolder(real)) CollectRootFiles(root, realRoot, rel, visited, out);
      else if (EndsWith(name, ".root")) out.push_back(rel);
   }
}

// One framework file of the page: its name as shown, where it lies, and its URL in the site.
struct DataFile {
   // Built from the argument as typed, so the page shows the path the user knows.
   std::string name;
   std::string path;
   std::string relative; // below the site's root
   // The same place as relative, but percent-encoded: relative names a file on disk, url goes into
   // the page's list.
   std::string url;
};

// The files and folders of the command line, each under data/<n>/.
bool CollectDataFiles(const std::vector<std::string> &args, norrik::WebSite *site, std::vector<DataFile> &files,
                      std::string &error)
{
   // The argument's index keeps equal base names apart: a/run.root and b/run.root become
   // data/0/run.root and data/1/run.root.
   for (size_t i = 0; i < args.size(); ++i) {
      const std::string prefix = "data/" + std::to_string(i) + "/";
      const std::string &arg = args[i];
      if (IsFolder(arg)) {
         // WriteStatic passes a null site, as it only needs the list; Serve passes one, and each
         // argument is then registered with it as well.
         if (site && !site->AddFolder("/" + prefix, arg, error)) return false;
         std::vector<std::string> found;
         // A new set for each argument, so a file lying below two named folders is listed under
         // both.
         std::set<std::string> visited;
         CollectRootFiles(arg, RealPath(arg), "", visited, found);
         for (const std::string &rel : found)
            files.push_back({arg + (EndsWith(arg, "/") ? "" : "/") + rel, arg + "/" + rel, prefix + rel, prefix + UrlPath(rel)});
         continue;
      }
      const std::string base = norrik::PathBase(arg);
      const std::string url = prefix + UrlPath(base);
      if (site && !site->AddFile("/" + url, arg, error)) return false;
      // Without a site no AddFile can refuse the file, so it is tested here, before WriteStatic
      // has created anything.
      if (!site && access(arg.c_str(), R_OK) != 0) {
         error = arg + ": not a readable file";
         return false;
      }
      files.push_back({arg, arg, prefix + base, url});
   }
   return true;
}

// The list the page reads: every file and whether it is read whole (no range requests).
std::string FileList(const std::vector<DataFile> &files, bool whole)
{
   // For one file the result reads {"whole": true, "files": [ {"name": ..., "url": ...} ]}. The
   // comma goes before every entry but the first, so no trailing comma is left, and an empty list
   // is still valid JSON.
   std::string out = std::string("{\"whole\": ") + (whole ? "true" : "false") + ", \"files\": [";
   for (size_t i = 0; i < files.size(); ++i)
      out += std::string(i ? ",\n  " : "\n  ") + "{\"name\": " + JsonString(files[i].name) +
             ", \"url\": " + JsonString(files[i].url) + "}";
   return out + "\n]}\n";
}

bool CopyFile(const std::string &from, const std::string &to, std::string &error)
{
   const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
   // Opened only once the source is open, so an unreadable source leaves no empty target. O_EXCL
   // makes an existing target an error instead of overwriting it.
   const int out = in < 0 ? -1 : open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
   bool ok = in >= 0 && out >= 0;
   char buffer[65536];
   while (ok) {
      const ssize_t n = read(in, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      // Zero is the end of the file and a success; a negative count, other than an interrupted
      // read, ends the copy as failed.
      if (n <= 0) {
         ok = n == 0;
         break;
      }
      // write may take fewer bytes than offered, so the loop goes on from done until the whole
      // block is out.
      for (ssize_t done = 0; ok && done < n;) {
         const ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
         if (w < 0 && errno == EINTR) continue;
         ok = w > 0;
         done += w > 0 ? w : 0;
      }
   }
   if (in >= 0) close(in);
   // Some file systems report a failed write only at close, so its result counts too.
   if (out >= 0 && close(out) != 0) ok = false;
   if (!ok) error = "cannot copy " + from + " to " + to + ": " + std::strerror(errno);
   return ok;
}

bool MakeFolders(const std::string &path)
{
   // Starts at 1 to skip the leading slash: /a/b/c makes /a and /a/b here and /a/b/c in the return
   // below. EEXIST counts as success, so calls for files sharing a folder can repeat.
   for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
      if (mkdir(path.substr(0, pos).c_str(), 0755) != 0 && errno != EEXIST) return false;
   return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

// Copies the regular files of a folder tree (links are followed only to regular files).
bool CopyTree(const std::string &from, const std::string &to, std::string &error)
{
   if (!MakeFolders(to)) {
      error = "cannot make " + to + ": " + std::strerror(errno);
      return false;
   }
   DIR *handle = opendir(from.c_str());
   if (!handle) {
      error = "cannot read " + from;
      return false;
   }
   // Only "." and ".." are left out: unlike the search for data files, the copy takes hidden
   // entries along.
   std::vector<std::string> names;
   while (dirent *entry = readdir(handle))
      if (std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, "..")) names.push_back(entry->d_name);
   closedir(handle);
   for (const std::string &name : names) {
      const std::string source = from + "/" + name;
      struct stat st;
      if (stat(source.c_str(), &st) != 0) continue;
      // Folders recurse and regular files are copied; for other kinds, such as sockets, the
      // condition is false and the entry is skipped without an error.
      if (S_ISDIR(st.st_mode) ? !CopyTree(source, to + "/" + name, error)
                              : S_ISREG(st.st_mode) && !CopyFile(source, to + "/" + name, error))
         return false;
   }
   return true;
}

bool WriteText(const std::string &path, const std::string &text, std::string &error)
{
   // The "x" makes fopen fail if the file exists.
   FILE *f = std::fopen(path.c_str(), "wx");
   bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
   // fclose flushes the buffer, so a full disk may show only here.
   if (f && std::fclose(f) != 0) ok = false;
   if (!ok) error = "cannot write " + path;
   return ok;
}

// The stop requests that reach the server: signals, and the end of the parent process.
int gStopPipe[2] = {-1, -1};

// Runs as a signal handler and is also called directly, so it does nothing but write, which is
// allowed in a handler. errno is restored because the signal may land between a system call and
// the code that reads its errno.
void RequestStop(int)
{
   const char byte = 1;
   const int saved = errno;
   [[maybe_unused]] ssize_t n = write(gStopPipe[1], &byte, 1);
   errno = saved;
}

class WebCommand : public norrik::Command {
public:
   const char *Name() const override { return "web"; }
   const char *Summary() const override { return "a browser view of framework files: keys, histograms, trees, events"; }
   int Run(const std::vector<std::string> &args) override
   {
      std::vector<std::string> inputs;
      std::string address = "127.0.0.1", staticDir;
      long long port = 8080;
      norrik::Options options(
         Name(), "FILE.root...",
         "Serves a page that lists the keys of each FILE (or of each framework file below a folder)\n"
         "and draws them with JSROOT: histograms, a tree branch's distribution with a cut, and the\n"
         "events and set-ups in 3D with their pads and hits. Only the files named, or lying below a\n"
         "folder named, are served. The server listens on the loopback address unless --address says\n"
         "otherwise, and stops on Ctrl-C, SIGTERM, SIGHUP or when its parent process ends.\n"
         "With --static DIR the page, its scripts and the files are written to the new folder DIR\n"
         "instead, for any web server to host (the page then reads each file whole).");
      options.AddArguments("FILE", "framework file, or folder of them", &inputs);
      options.SetRequiredArguments(1);
      options.AddInt("port", "port to listen on, 0 for any free one (default 8080)", 0, 65535, &port);
      options.AddString("address", "ADDRESS", "numeric address to listen on (default 127.0.0.1, this machine only)",
                        &address);
      options.AddString("static", "DIR", "write the page and the files to the new folder DIR, serve nothing",
                        &staticDir);
      // The options hold the addresses of the variables above, which get their values here; until
      // then they keep their defaults.
      norrik::Options::Outcome outcome = options.Parse(args);
      if (outcome != norrik::Options::kRun) return norrik::Options::ExitStatus(outcome);

      const std::string webDir = FolderFrom("NORRIK_WEB_DIR", "web", NORRIK_WEB_DIR);
      const std::string jsrootDir = FolderFrom("NORRIK_JSROOT_DIR", "jsroot", NORRIK_JSROOT_DIR);
      if (!IsFolder(webDir) || access((webDir + "/index.html").c_str(), R_OK) != 0) {
         options.Fail("the page is not found in '" + webDir + "' (set NORRIK_WEB_DIR)");
         return 1;
      }
      if (!IsFolder(jsrootDir + "/modules")) {
         options.Fail("JSROOT is not found in '" + jsrootDir +
                      "' (npm install jsroot there, or set NORRIK_JSROOT_DIR to its package folder)");
         return 1;
      }
      return staticDir.empty() ? Serve(options, inputs, webDir, jsrootDir, address, static_cast<int>(port))
                               : WriteStatic(options, inputs, webDir, jsrootDir, staticDir);
   }

private:
   static int Serve(const norrik::Options &options, const std::vector<std::string> &inputs, const std::string &webDir,
                    const std::string &jsrootDir, const std::string &address, int port)
   {
      std::string error;
      norrik::WebSite site;
      std::vector<DataFile> files;
      if (!CollectDataFiles(inputs, &site, files, error) || !site.AddFolder("/jsroot/modules/", jsrootDir + "/modules", error) ||
          !site.AddFolder("/", webDir, error)) {
         options.Fail(error);
         return 1;
      }
      site.AddDocument("/files.json", "application/json", FileList(files, false));

      // Made before the handlers are installed, because RequestStop writes to it. Non-blocking, so
      // a handler cannot hang on a full pipe.
      if (pipe2(gStopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
         options.Fail(std::string("cannot make a pipe: ") + std::strerror(errno));
         return 1;
      }
      // Read before prctl, so the comparison below can tell whether the parent has changed since.
      const pid_t parent = getppid();
      struct sigaction action {};
      action.sa_handler = RequestStop;
      sigemptyset(&action.sa_mask);
      for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
      prctl(PR_SET_PDEATHSIG, SIGHUP);
      // A parent that ended before prctl took effect sends no signal. The byte written here waits
      // in the pipe for the server.
      if (getppid() != parent) RequestStop(0);

      norrik::WebServer server(site);
      if (!server.Listen(address, port, error)) {
         options.Fail(error);
         return 1;
      }
      if (address != "127.0.0.1" && address != "::1")
         std::fprintf(stderr, "norrik web: listening on %s, open to other machines\n", address.c_str());
      const std::string host = address.find(':') != std::string::npos ? "[" + address + "]" : address;
      std::printf("web: %zu files at http://%s:%d/ (Ctrl-C stops)\n", files.size(), host.c_str(), server.Port());
      // Stdout is block-buffered when it goes to a pipe, so without the flush a program waiting
      // for the URL would not see it while the server runs.
      std::fflush(stdout);

      // The parent's end is seen even where the death signal is not delivered (a parent thread).
      std::atomic<bool> serving{true};
      std::thread watcher([&] {
         while (serving) {
            if (getppid() != parent) RequestStop(0);
            pollfd p{gStopPipe[0], POLLIN, 0};
            // Wakes at least every 500 ms to look at the parent again. The byte is not read here,
            // so it stays for the server.
            if (poll(&p, 1, 500) > 0) break;
         }
      });
      server.Serve(gStopPipe[0]);
      // Ends the watcher even if no byte is left in the pipe. The join must come before the
      // return, as the thread uses this function's locals by reference; it waits about half a
      // second at most.
      serving = false;
      watcher.join();
      std::printf("web: stopped\n");
      return 0;
   }

   static int WriteStatic(const norrik::Options &options, const std::vector<std::string> &inputs,
                          const std::string &webDir, const std::string &jsrootDir, std::string dir)
   {
      while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
      std::string error;
      std::vector<DataFile> files;
      if (!CollectDataFiles(inputs, nullptr, files, error)) {
         options.Fail(error);
         return 1;
      }
      struct stat st;
      // lstat, so that a link with a missing target also counts as existing.
      if (lstat(dir.c_str(), &st) == 0) {
         options.Fail(dir + " exists already");
         return 1;
      }
      // Staging beside the target keeps both on one file system, which the final rename needs.
      const std::string parent = norrik::PathParent(dir);
      norrik::StagingFolder staging;
      if (!staging.Create(parent, error)) {
         options.Fail(error);
         return 1;
      }
      // A subfolder, so that the finished site can be moved away while the staging folder itself
      // stays behind for its owner to remove.
      const std::string out = staging.Path() + "/site";
      // The page's folder goes first and creates out; each later step runs only if those before it
      // succeeded, so error keeps the first failure.
      bool ok = CopyTree(webDir, out, error) && CopyTree(jsrootDir + "/modules", out + "/jsroot/modules", error) &&
                WriteText(out + "/files.json", FileList(files, true), error);
      for (size_t i = 0; ok && i < files.size(); ++i) {
         const std::string destination = out + "/" + files[i].relative;
         const std::string folder = destination.substr(0, destination.find_last_of('/'));
         if (!MakeFolders(folder)) {
            error = "cannot make " + folder + ": " + std::strerror(errno);
            ok = false;
         } else
            ok = CopyFile(files[i].path, destination, error);
      }
      // The site gets its final name in one step, so nobody sees a half-copied folder there.
      if (ok && rename(out.c_str(), dir.c_str()) != 0) {
         error = "cannot make " + dir + ": " + std::strerror(errno);
         ok = false;
      }
      if (!ok) {
         options.Fail(error);
         return 1;
      }
      std::printf("web: %zu files and the page in %s\n", files.size(), dir.c_str());
      return 0;
   }
};

NORRIK_REGISTER_COMMAND(WebCommand);

} // namespace
