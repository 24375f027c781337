#include "OutputBuffer.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace norrik {

namespace {
const size_t kLongestNumber = 64;
}

OutputBuffer::OutputBuffer(int fd, size_t capacity) : fFd(fd), fBuffer(capacity < 4 * kLongestNumber ? 4 * kLongestNumber : capacity) {}

char *OutputBuffer::Reserve(size_t n)
{
   if (fUsed + n > fBuffer.size())
      Flush();
   return fBuffer.data() + fUsed;
}

OutputBuffer &OutputBuffer::Text(const char *text)
{
   size_t n = std::strlen(text);
   if (n > fBuffer.size()) {
      Flush();
      fBuffer.resize(n);
   }
   std::memcpy(Reserve(n), text, n);
   fUsed += n;
   return *this;
}

OutputBuffer &OutputBuffer::Char(char c)
{
   *Reserve(1) = c;
   ++fUsed;
   return *this;
}

OutputBuffer &OutputBuffer::Int(long long value)
{
   char *at = Reserve(kLongestNumber);
   fUsed = std::to_chars(at, at + kLongestNumber, value).ptr - fBuffer.data();
   return *this;
}

OutputBuffer &OutputBuffer::Float(float value)
{
   char *at = Reserve(kLongestNumber);
   fUsed = std::to_chars(at, at + kLongestNumber, value).ptr - fBuffer.data();
   return *this;
}

OutputBuffer &OutputBuffer::Fixed(double value, int decimals)
{
   // No "-0.000" for values that round to zero.
   if (value < 0 && value > -0.5 * std::pow(10.0, -decimals))
      value = 0;
   char *at = Reserve(kLongestNumber);
   auto result = std::to_chars(at, at + kLongestNumber, value, std::chars_format::fixed, decimals);
   if (result.ec != std::errc()) // too long for fixed notation
      result = std::to_chars(at, at + kLongestNumber, value);
   fUsed = result.ptr - fBuffer.data();
   return *this;
}

bool OutputBuffer::Flush()
{
   size_t done = 0;
   while (done < fUsed && fErrno == 0) {
      ssize_t n = write(fFd, fBuffer.data() + done, fUsed - done);
      if (n < 0 && errno == EINTR)
         continue;
      if (n < 0)
         fErrno = errno;
      else
         done += static_cast<size_t>(n);
   }
   fUsed = 0;
   return fErrno == 0;
}

} // namespace norrik
