#ifndef NORRIK_TESTS_StreamBytes
#define NORRIK_TESTS_StreamBytes

// Byte sequences as hex text, for pinning what a buffer holds.

#include "TBufferFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace StreamBytes {

// Upper-case hex without separators; whitespace in expected texts is ignored.
inline std::string Normal(const std::string &hex)
{
   std::string out;
   for (char c : hex)
      if (!std::isspace((unsigned char)c)) out += (char)std::toupper((unsigned char)c);
   return out;
}

inline std::string Hex(const char *data, size_t n)
{
   std::string out;
   char two[3];
   for (size_t i = 0; i < n; i++) {
      std::snprintf(two, sizeof two, "%02X", (unsigned char)data[i]);
      out += two;
   }
   return out;
}

// What the buffer holds from position from up to its current position.
inline std::string Written(const TBuffer &b, Int_t from = 0)
{
   return Hex(b.Buffer() + from, b.Length() - from);
}

// The hex of a text's characters followed by its terminating zero.
inline std::string CString(const std::string &s)
{
   return Hex(s.c_str(), s.size() + 1);
}

inline std::vector<char> Bytes(const std::string &hex)
{
   std::string h = Normal(hex);
   std::vector<char> out;
   for (size_t i = 0; i + 1 < h.size(); i += 2) out.push_back((char)std::stoi(h.substr(i, 2), nullptr, 16));
   return out;
}

// A read buffer over a copy of some bytes.
struct Reader {
   std::vector<char> fBytes;
   TBufferFile       fBuf;
   explicit Reader(const std::vector<char> &bytes)
      : fBytes(bytes), fBuf(TBuffer::kRead, (Int_t)fBytes.size(), fBytes.data(), kFALSE)
   {
   }
   explicit Reader(const std::string &hex) : Reader(Bytes(hex)) {}
   explicit Reader(const TBuffer &written) : Reader(std::vector<char>(written.Buffer(), written.Buffer() + written.Length())) {}
};

// Runs f with standard error captured and returns what it wrote there.
template <class F>
std::string StderrOf(F f)
{
   testing::internal::CaptureStderr();
   f();
   return testing::internal::GetCapturedStderr();
}

} // namespace StreamBytes

#endif
