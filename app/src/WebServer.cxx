/*
 * Serves folders, single files and in-memory documents over HTTP to GET and HEAD requests, byte
 * ranges of files included. WebSite keeps a list of mounts and turns a request target into a
 * resource; a Connection reads requests from one socket and answers them from the site; WebServer
 * accepts clients and gives each a thread of its own. Listen must succeed before Serve is called.
 * The threads read the mounts without a lock, so the site must be filled before serving starts.
 * Serve returns after its stop descriptor fires and its threads have been joined.
 */
#include "WebServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <list>
#include <thread>

namespace norrik {

namespace {

// The absolute path with symbolic links followed, or an empty string when it does not exist or
// can't be reached.
std::string Resolved(const std::string &path)
{
   char buffer[PATH_MAX];
   return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// Both paths must come from Resolved. The separator test keeps siblings out: with root "/srv/web",
// "/srv/web/a" is inside but "/srv/webold/a" is not. Root "/" is its own case because it already
// ends in the separator.
bool Inside(const std::string &path, const std::string &root)
{
   if (root == "/") return !path.empty() && path[0] == '/';
   return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

int HexDigit(char c)
{
   if (c >= '0' && c <= '9') return c - '0';
   if (c >= 'a' && c <= 'f') return c - 'a' + 10;
   if (c >= 'A' && c <= 'F') return c - 'A' + 10;
   return -1;
}

// The path of a request target, percent-decoded; false for one that no file can answer.
bool DecodePath(const std::string &target, std::string &path)
{
   // The query is cut off before decoding, so an encoded "%3F" stays part of the file name.
   const std::string raw = target.substr(0, target.find_first_of("?#"));
   if (raw.empty() || raw[0] != '/') return false;
   path.clear();
   for (size_t i = 0; i < raw.size(); ++i) {
      char c = raw[i];
      if (c == '%') {
         // Two digits must follow: "/a%4" is refused, while "/a%41" gives "/aA".
         if (i + 2 >= raw.size()) return false;
         const int high = HexDigit(raw[i + 1]), low = HexDigit(raw[i + 2]);
         if (high < 0 || low < 0) return false;
         // Decoded once: "%2541" becomes the text "%41" and is not decoded again.
         c = static_cast<char>(high * 16 + low);
         i += 2;
      }
      // Tested after decoding, so "%00" is caught too; a null byte would cut the path short when
      // it is passed on as a C string.
      if (c == '\0' || c == '\\') return false;
      path += c;
   }
   // No empty, "." or ".." segment below the root.
   size_t start = 1;
   // Works on the decoded path, so "%2e%2e" and "%2f" count as dots and slashes. An empty last
   // segment is allowed: "/a/" passes, "/a//b" does not.
   while (start <= path.size()) {
      size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      const std::string segment = path.substr(start, end - start);
      if (segment == "." || segment == ".." || (segment.empty() && end != path.size())) return false;
      start = end + 1;
   }
   return true;
}

} // namespace

// The prefix is compared as plain text, so without a final slash it also takes longer names:
// "/data" matches "/database". Links in dir are followed once, here, and the result is the limit
// that Find checks against.
bool WebSite::AddFolder(const std::string &prefix, const std::string &dir, std::string &error)
{
   struct stat st;
   const std::string root = Resolved(dir);
   if (root.empty() || stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      error = dir + ": not a folder";
      return false;
   }
   fMounts.push_back({prefix, root, true, "", ""});
   return true;
}

// Answers this exact url alone. The media type stays empty because Find derives it from the file
// name.
bool WebSite::AddFile(const std::string &url, const std::string &path, std::string &error)
{
   struct stat st;
   const std::string root = Resolved(path);
   if (root.empty() || stat(root.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      error = path + ": not a readable file";
      return false;
   }
   fMounts.push_back({url, root, false, "", ""});
   return true;
}

// The empty root marks the mount as a document for Find. A url added twice is answered by the
// first mount that can.
void WebSite::AddDocument(const std::string &url, const std::string &type, const std::string &body)
{
   fMounts.push_back({url, "", false, type, body});
}

// Matching is case-sensitive, so ".PNG" gets the general type at the end.
std::string WebSite::MediaType(const std::string &path)
{
   static const std::pair<const char *, const char *> kTypes[] = {
      {".html", "text/html; charset=utf-8"}, {".mjs", "text/javascript; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
      {".json", "application/json"}, {".png", "image/png"}, {".svg", "image/svg+xml"},
      {".woff2", "font/woff2"}, {".ttf", "font/ttf"}};
   for (const auto &[ext, type] : kTypes) {
      const size_t n = std::strlen(ext);
      if (path.size() > n && path.compare(path.size() - n, n, ext) == 0) return type;
   }
   return "application/octet-stream";
}

// Mounts are tried in the order they were added, and one that lacks the file passes the request on
// to the next, so an earlier folder can overlay a later one. It changes no member, which lets
// several connections call it at once.
bool WebSite::Find(const std::string &target, Resource &resource) const
{
   std::string path;
   if (!DecodePath(target, path)) return false;
   for (const Mount &mount : fMounts) {
      std::string candidate;
      if (!mount.folder) {
         if (path != mount.prefix) continue;
         if (mount.root.empty()) {
            resource = {"", mount.body, mount.type};
            return true;
         }
         candidate = mount.root;
      } else {
         if (path.compare(0, mount.prefix.size(), mount.prefix) != 0) continue;
         std::string rest = path.substr(mount.prefix.size());
         // A target ending in a slash gets the index page. "/docs" without the slash names the
         // folder itself, which fails the regular-file test below.
         if (rest.empty() || rest.back() == '/') rest += "index.html";
         candidate = mount.root + "/" + rest;
      }
      // Links are followed before the containment test, so a link inside a folder that leads out
      // of it is passed over.
      const std::string real = Resolved(candidate);
      struct stat st;
      if (real.empty() || !Inside(real, mount.root) || stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      // The type comes from the name before links are followed, so a link "a.css" to a file "x" is
      // still a style sheet.
      resource = {real, "", MediaType(candidate)};
      return true;
   }
   return false;
}

namespace {

// One client connection: requests read and answered in turn until either side closes.
class Connection {
public:
   // The descriptor is borrowed: Serve closes it after joining the thread.
   Connection(int fd, const WebSite &site) : fFd(fd), fSite(site) {}
   void Run()
   {
      while (ServeOne()) {
      }
   }

private:
   // The time limit applies to one wait, not to a whole request. A hang-up or socket error counts
   // as ready, so that the following send or recv reports it.
   bool Wait(short events)
   {
      pollfd p{fFd, events, 0};
      return poll(&p, 1, WebServer::kTimeoutMs) == 1 && !(p.revents & POLLNVAL);
   }

   bool SendAll(const char *data, size_t size)
   {
      while (size > 0) {
         if (!Wait(POLLOUT)) return false;
         // May take just part of the data, hence the loop. MSG_NOSIGNAL turns a client that has
         // gone into an error return instead of a SIGPIPE, whose default action ends the process.
         const ssize_t n = send(fFd, data, size, MSG_NOSIGNAL);
         if (n < 0 && errno == EINTR) continue;
         if (n <= 0) return false;
         data += n;
         size -= static_cast<size_t>(n);
      }
      return true;
   }

   // Reads up to the end of one request head; false on close, timeout or a head too long.
   bool ReadHead(std::string &head)
   {
      // Searches what is already pending before reading, since a client may send its next request
      // along with the last one.
      while (true) {
         const size_t end = fPending.find("\r\n\r\n");
         // A complete head is measured by its own length, so requests queued behind it don't count
         // against the limit.
         if ((end == std::string::npos ? fPending.size() : end) > WebServer::kMaxHead) {
            fTooLong = true;
            return false;
         }
         if (end != std::string::npos) {
            // Keeps the line break of the last line, so ServeOne finds one at the end of every
            // line.
            head = fPending.substr(0, end + 2);
            fPending.erase(0, end + 4);
            return true;
         }
         if (!Wait(POLLIN)) return false;
         char buffer[4096];
         const ssize_t n = recv(fFd, buffer, sizeof buffer, 0);
         if (n < 0 && errno == EINTR) continue;
         if (n <= 0) return false;
         fPending.append(buffer, static_cast<size_t>(n));
      }
   }

   // The given header lines must each end in a line break. The result tells Run whether to go on:
   // false if sending failed or keep is false.
   bool Reply(int status, const char *reason, const std::string &headers, const std::string &body, bool keep)
   {
      std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n" + headers +
                        "Content-Length: " + std::to_string(body.size()) + "\r\n" +
                        (keep ? "" : "Connection: close\r\n") + "\r\n" + body;
      return SendAll(out.data(), out.size()) && keep;
   }

   // After a HEAD request the text is left out, as the client would take it for the start of the
   // next reply.
   bool Error(int status, const char *reason, bool keep, bool head)
   {
      const std::string body = head ? "" : std::to_string(status) + " " + reason + "\n";
      std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                        "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                        std::to_string(head ? 0 : body.size()) + "\r\n" + (keep ? "" : "Connection: close\r\n") + "\r\n" + body;
      return SendAll(out.data(), out.size()) && keep;
   }

   static std::string Lower(std::string s)
   {
      // The unsigned char matters: tolower is undefined for the negative values a plain char can
      // hold.
      std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
      return s;
   }

   // Both ends are inclusive, so a range holds last - first + 1 bytes.
   struct Range {
      long long first, last;
   };
   // The ranges of "bytes=a-b,c-,-n" within size; false when one cannot be read or none lies
   // within the file. At most kMaxRanges of them.
   static bool ParseRanges(const std::string &value, long long size, std::vector<Range> &ranges)
   {
      static constexpr size_t kMaxRanges = 1024;
      if (value.compare(0, 6, "bytes=") != 0) return false;
      auto number = [](const std::string &s, long long &v) {
         // At most 18 digits always fit in a long long, so stoll can't throw.
         if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos) return false;
         v = std::stoll(s);
         return true;
      };
      size_t start = 6;
      while (start <= value.size()) {
         size_t end = value.find(',', start);
         if (end == std::string::npos) end = value.size();
         std::string byteRange = value.substr(start, end - start);
         start = end + 1;
         // On a blank piece the search finds nothing and the whole piece is erased; the missing
         // dash then refuses the header.
         byteRange.erase(0, byteRange.find_first_not_of(" \t"));
         byteRange.erase(byteRange.find_last_not_of(" \t") + 1);
         const size_t dash = byteRange.find('-');
         if (dash == std::string::npos || ranges.size() >= kMaxRanges) return false;
         const std::string a = byteRange.substr(0, dash), b = byteRange.substr(dash + 1);
         long long first, last;
         // A suffix counts back from the end: for 1000 bytes, "-200" gives 800-999 and "-2000"
         // gives 0-999.
         if (a.empty()) {
            if (!number(b, last)) return false;
            // Well formed but outside the file, so it is skipped and the other ranges still count.
            if (last == 0 || size == 0) continue;
            first = std::max(0LL, size - last);
            last = size - 1;
         } else {
            if (!number(a, first)) return false;
            // For 1000 bytes, "900-" and "900-5000" both give 900-999, while "5-2" refuses the
            // whole header.
            if (b.empty()) last = size - 1;
            else if (!number(b, last) || last < first) return false;
            if (first >= size) continue;
            last = std::min(last, size - 1);
         }
         ranges.push_back({first, last});
      }
      return !ranges.empty();
   }

   // The header has already promised length bytes, so a failure here can only be answered by
   // ending the connection. pread takes its own offset, which lets several ranges use one
   // descriptor in turn.
   bool SendFile(int file, long long first, long long length)
   {
      char buffer[65536];
      for (long long offset = first, left = length; left > 0;) {
         const ssize_t n = pread(file, buffer, static_cast<size_t>(std::min<long long>(left, sizeof buffer)), offset);
         if (n < 0 && errno == EINTR) continue;
         if (n <= 0) return false; // the file shrank: the client sees a short body and a closed connection
         if (!SendAll(buffer, static_cast<size_t>(n))) return false;
         offset += n;
         left -= n;
      }
      return true;
   }

   // Handles one request and returns whether the connection can take another. Once the file is
   // open, each way out has to close it.
   bool ServeOne()
   {
      std::string head;
      if (!ReadHead(head)) {
         if (fTooLong) Error(431, "Request Header Fields Too Large", false, false);
         return false;
      }
      const size_t lineEnd = head.find("\r\n");
      const std::string line = head.substr(0, lineEnd);
      // Splits at the first and last space: "GET /x HTTP/1.1" has them at 3 and 6, which leaves
      // "/x" as the target. A line with fewer than two spaces is refused.
      const size_t s1 = line.find(' '), s2 = line.rfind(' ');
      if (s1 == std::string::npos || s2 == s1) return Error(400, "Bad Request", false, false);
      const std::string method = line.substr(0, s1), target = line.substr(s1 + 1, s2 - s1 - 1),
                        version = line.substr(s2 + 1);
      if (version != "HTTP/1.1" && version != "HTTP/1.0") return Error(400, "Bad Request", false, false);
      // HTTP/1.1 keeps the connection unless told to close; HTTP/1.0 closes it unless asked to
      // keep it.
      bool keep = version == "HTTP/1.1";
      std::string range;
      bool body = false;
      // Does not run when the head is the request line alone, as pos then equals its size. A
      // repeated Range header replaces the one before.
      for (size_t pos = lineEnd + 2; pos < head.size();) {
         const size_t end = head.find("\r\n", pos);
         const std::string field = head.substr(pos, end - pos);
         pos = end + 2;
         const size_t colon = field.find(':');
         if (colon == std::string::npos) return Error(400, "Bad Request", false, false);
         const std::string name = Lower(field.substr(0, colon));
         std::string value = field.substr(colon + 1);
         value.erase(0, value.find_first_not_of(" \t"));
         value.erase(value.find_last_not_of(" \t") + 1);
         if (name == "connection") {
            const std::string v = Lower(value);
            if (v.find("close") != std::string::npos) keep = false;
            if (v.find("keep-alive") != std::string::npos && version == "HTTP/1.0") keep = true;
         } else if (name == "range")
            range = value;
         else if (name == "transfer-encoding" || (name == "content-length" && value != "0"))
            body = true;
      }
      const bool isHead = method == "HEAD";
      // Closes the connection, because an unread body may follow and would be taken for the next
      // request.
      if (method != "GET" && !isHead) return Error(405, "Method Not Allowed", false, false);
      // Nothing here takes a body: a request that brings one ends the connection.
      if (body) return Error(413, "Content Too Large", false, isHead);

      WebSite::Resource resource;
      if (!fSite.Find(target, resource)) return Error(404, "Not Found", keep, isHead);
      const std::string common = "Content-Type: " + resource.type + "\r\nCache-Control: no-cache\r\n";
      // An empty path means an in-memory document; a Range header is ignored for it and the whole
      // body is sent.
      if (resource.path.empty())
         return Reply(200, "OK", common, isHead ? "" : resource.body, keep);

      const int file = open(resource.path.c_str(), O_RDONLY | O_CLOEXEC);
      struct stat st;
      // The file may have changed since Find looked, so type and size are taken from the
      // descriptor that is then read.
      if (file < 0 || fstat(file, &st) != 0 || !S_ISREG(st.st_mode)) {
         if (file >= 0) close(file);
         return Error(404, "Not Found", keep, isHead);
      }
      const long long size = st.st_size;
      std::vector<Range> ranges;
      // The 416 reply carries the file's size, from which the client can choose a valid range.
      if (!range.empty() && !ParseRanges(range, size, ranges)) {
         close(file);
         std::string out = "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" + std::to_string(size) +
                           "\r\nContent-Length: 0\r\n" + (keep ? "" : "Connection: close\r\n") + "\r\n";
         return SendAll(out.data(), out.size()) && keep;
      }
      const std::string connection = keep ? "" : "Connection: close\r\n";
      bool ok;
      if (ranges.empty() || ranges.size() == 1) {
         // The whole file and a single range share this path: "bytes=0-99" of 1000 bytes gives
         // first 0, length 100 and "Content-Range: bytes 0-99/1000".
         const long long first = ranges.empty() ? 0 : ranges[0].first;
         const long long length = ranges.empty() ? size : ranges[0].last - first + 1;
         std::string out = ranges.empty() ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 206 Partial Content\r\n";
         out += common + "Accept-Ranges: bytes\r\n";
         if (!ranges.empty())
            out += "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(ranges[0].last) + "/" +
                   std::to_string(size) + "\r\n";
         out += "Content-Length: " + std::to_string(length) + "\r\n" + connection + "\r\n";
         ok = SendAll(out.data(), out.size()) && (isHead || SendFile(file, first, length));
      } else {
         // Several ranges: one multipart body, its length known before it is sent.
         static const std::string kBoundary = "norrik-byteranges-7d3f";
         // Kept until sending, so the bytes counted in length are the very ones sent.
         std::vector<std::string> partHeads;
         long long length = 0;
         for (const Range &r : ranges) {
            // The leading line break ends the data of the part before.
            partHeads.push_back("\r\n--" + kBoundary + "\r\nContent-Type: " + resource.type + "\r\nContent-Range: bytes " +
                                std::to_string(r.first) + "-" + std::to_string(r.last) + "/" + std::to_string(size) +
                                "\r\n\r\n");
            length += static_cast<long long>(partHeads.back().size()) + r.last - r.first + 1;
         }
         const std::string tail = "\r\n--" + kBoundary + "--\r\n";
         length += static_cast<long long>(tail.size());
         std::string out = "HTTP/1.1 206 Partial Content\r\nContent-Type: multipart/byteranges; boundary=" + kBoundary +
                           "\r\nCache-Control: no-cache\r\nAccept-Ranges: bytes\r\nContent-Length: " +
                           std::to_string(length) + "\r\n" + connection + "\r\n";
         ok = SendAll(out.data(), out.size());
         // Stops at the first failed send. A HEAD request gets the headers with the full length
         // but no parts.
         for (size_t i = 0; ok && !isHead && i < ranges.size(); ++i)
            ok = SendAll(partHeads[i].data(), partHeads[i].size()) &&
                 SendFile(file, ranges[i].first, ranges[i].last - ranges[i].first + 1);
         if (ok && !isHead) ok = SendAll(tail.data(), tail.size());
      }
      close(file);
      // After a failed send the client can't tell where the next reply would start, so the
      // connection ends.
      return ok && keep;
   }

   int fFd;
   // Held by reference, so the site must outlive the connection's thread.
   const WebSite &fSite;
   // Bytes received but not yet used; they carry over from one request to the next.
   std::string fPending;
   bool fTooLong = false;
};

} // namespace

// Serve sets fListen to -1 when it closes the socket, so it is not closed twice.
WebServer::~WebServer()
{
   if (fListen >= 0) close(fListen);
}

// Takes numeric IPv4 or IPv6 addresses and looks up no names. If a later step fails, the socket
// stays in fListen for the destructor to close.
bool WebServer::Listen(const std::string &address, int port, std::string &error)
{
   sockaddr_storage storage{};
   socklen_t length = 0;
   // Two views of the same zeroed storage; the family set below tells which one applies.
   auto *v4 = reinterpret_cast<sockaddr_in *>(&storage);
   auto *v6 = reinterpret_cast<sockaddr_in6 *>(&storage);
   if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
      v4->sin_family = AF_INET;
      v4->sin_port = htons(static_cast<uint16_t>(port));
      length = sizeof *v4;
   } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
      v6->sin6_family = AF_INET6;
      v6->sin6_port = htons(static_cast<uint16_t>(port));
      length = sizeof *v6;
   } else {
      error = "'" + address + "' is not a numeric address";
      return false;
   }
   fListen = socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
   const int one = 1;
   // SO_REUSEADDR lets a restarted server bind its port while old connections are still in
   // TIME_WAIT.
   if (fListen < 0 || setsockopt(fListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
       bind(fListen, reinterpret_cast<sockaddr *>(&storage), length) != 0 || listen(fListen, 64) != 0) {
      error = "cannot listen on " + address + " port " + std::to_string(port) + ": " + std::strerror(errno);
      return false;
   }
   length = sizeof storage;
   // With port 0 the system picks a free one, so the port actually bound is read back. The call
   // needs length to hold the full storage size beforehand.
   getsockname(fListen, reinterpret_cast<sockaddr *>(&storage), &length);
   fPort = ntohs(storage.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
   return true;
}

void WebServer::Serve(int stopFd)
{
   // The thread sets done and the accept loop reads it, hence the atomic.
   struct Worker {
      int fd;
      std::thread thread;
      std::atomic<bool> done{false};
   };
   // A list, because the threads hold references to their workers, and these stay valid while
   // others are added or erased.
   std::list<Worker> workers;
   auto reap = [&workers] {
      for (auto it = workers.begin(); it != workers.end();) {
         if (!it->done) {
            ++it;
            continue;
         }
         // Joined before the close, so the descriptor number can't be reused while the thread
         // still works with it.
         it->thread.join();
         close(it->fd);
         it = workers.erase(it);
      }
   };
   while (true) {
      pollfd p[2] = {{fListen, POLLIN, 0}, {stopFd, POLLIN, 0}};
      // Wakes at least once a second, so finished connections are reaped even when no new client
      // arrives.
      if (poll(p, 2, 1000) < 0) {
         if (errno == EINTR) continue;
         break;
      }
      reap();
      // Any event on stopFd ends the loop, a hang-up or error included.
      if (p[1].revents) break;
      if (!(p[0].revents & POLLIN)) continue;
      const int fd = accept4(fListen, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // At the limit a new client is closed without a reply. Finished workers were reaped just
      // above, so they don't count.
      if (workers.size() >= static_cast<size_t>(kMaxConnections)) {
         close(fd);
         continue;
      }
      Worker &worker = workers.emplace_back();
      worker.fd = fd;
      worker.thread = std::thread([this, &worker] {
         Connection(worker.fd, fSite).Run();
         // Ends the connection for the client at once, while the descriptor itself stays open
         // until the worker is reaped.
         shutdown(worker.fd, SHUT_RDWR);
         worker.done = true;
      });
   }
   close(fListen);
   fListen = -1;
   // Wakes threads waiting on their sockets. They are all told before the first join, so their
   // endings overlap instead of adding up.
   for (Worker &worker : workers) shutdown(worker.fd, SHUT_RDWR);
   for (Worker &worker : workers) {
      worker.thread.join();
      close(worker.fd);
   }
}

} // namespace norrik
