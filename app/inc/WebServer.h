#ifndef NORRIK_WEBSERVER_H
#define NORRIK_WEBSERVER_H

#include <string>
#include <vector>

namespace norrik {

// What a web view serves: folders and single files, each under a URL prefix. A request
// is answered only with a regular file that lies, after every link is resolved, inside
// one of them; any other path is not found.
class WebSite {
public:
   // Serves the folder `dir` (and what lies below it) under `prefix` ("/", "/jsroot/modules/").
   bool AddFolder(const std::string &prefix, const std::string &dir, std::string &error);
   // Serves the one file `path` at the URL `url`.
   bool AddFile(const std::string &url, const std::string &path, std::string &error);
   // A generated document at `url`.
   void AddDocument(const std::string &url, const std::string &type, const std::string &body);

   struct Resource {
      std::string path;     // file to send, empty for a document
      std::string body;     // the document
      std::string type;     // media type
   };
   // The resource for a request path ("/a/b.root?x=1"), false when there is none.
   bool Find(const std::string &target, Resource &resource) const;

   static std::string MediaType(const std::string &path);

private:
   struct Mount {
      std::string prefix;
      std::string root; // resolved
      bool folder;
      std::string type; // of a document
      std::string body;
   };
   std::vector<Mount> fMounts;
};

// A small HTTP/1.1 server for a WebSite: GET and HEAD, byte ranges (several as one multipart body), keep-alive,
// bounded request heads, a time limit on every read and write, and a bounded number of
// connections, each served by a thread of its own.
class WebServer {
public:
   explicit WebServer(const WebSite &site) : fSite(site) {}
   ~WebServer();

   // Listens on address:port (port 0: any free port).
   bool Listen(const std::string &address, int port, std::string &error);
   int Port() const { return fPort; }
   // Serves until `stopFd` becomes readable (or fails); then closes every connection.
   void Serve(int stopFd);

   static constexpr size_t kMaxHead = 16384;
   static constexpr int kTimeoutMs = 10000;
   static constexpr int kMaxConnections = 64;

private:
   const WebSite &fSite;
   int fListen = -1;
   int fPort = 0;
};

} // namespace norrik

#endif
