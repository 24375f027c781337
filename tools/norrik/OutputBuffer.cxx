/*
 * Collects text and numbers in one block of memory and hands it to the file descriptor in Flush.
 * The appending methods format straight into space obtained from Reserve and then move fUsed past
 * what they wrote. A write error is remembered in fErrno and ends all further writing, so callers
 * may append freely and check once at the end.
 */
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

OutputBuffer &OutputBuffer::Text(const char *text)
{
   return Bytes(text, std::strlen(text));
}

OutputBuffer &OutputBuffer::Bytes(const char *data, size_t size)
{
   // Grown so that the block fits in one piece; what was buffered goes out first.
   if (size > fBuffer.size()) {
      Flush();
      fBuffer.resize(size);
   }
   std::memcpy(Reserve(size), data, size);
   fUsed += size;
   return *this;
}

OutputBuffer &OutputBuffer::Int(long long value)
{
   char *at = Reserve(kLongestNumber);
   fUsed = std::to_chars(at, at + kLongestNumber, value).ptr - fBuffer.data();
   return *this;
}

char *FormatFixed4(char *at, double value)
{
   const double scaled = value * 1e4;
   // Written as a negated comparison so that NaN, which compares false, also takes this way out.
   if (!(std::fabs(scaled) < 9e15)) // beyond exact integers, or not a number
      return std::to_chars(at, at + kLongestNumber, value).ptr;
   // As a whole number of the last digit, so that no "-0.0000" appears.
   long long units = static_cast<long long>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
   char *p = at;
   if (units < 0) {
      *p++ = '-';
      // The sign is dropped before the division so that every digit below is non-negative:
      // -1.23456 becomes -12346 units, printed as "-", "1" and ".2346".
      units = -units;
   }
   p = std::to_chars(p, at + kLongestNumber, units / 10000).ptr;
   unsigned fraction = static_cast<unsigned>(units % 10000);
   p[0] = '.';
   p[1] = static_cast<char>('0' + fraction / 1000);
   p[2] = static_cast<char>('0' + fraction / 100 % 10);
   p[3] = static_cast<char>('0' + fraction / 10 % 10);
   p[4] = static_cast<char>('0' + fraction % 10);
   return p + 5;
}

OutputBuffer &OutputBuffer::Fixed4(double value)
{
   char *at = Reserve(kLongestNumber);
   fUsed = FormatFixed4(at, value) - fBuffer.data();
   return *this;
}

bool OutputBuffer::Flush()
{
   size_t done = 0;
   // A short write continues from done, and an interrupted one is tried again.
   while (done < fUsed && fErrno == 0) {
      ssize_t n = write(fFd, fBuffer.data() + done, fUsed - done);
      if (n < 0 && errno == EINTR)
         continue;
      if (n < 0)
         fErrno = errno;
      else
         done += static_cast<size_t>(n);
   }
   // Emptied even after a failure: the unwritten text is dropped.
   fUsed = 0;
   return fErrno == 0;
}

} // namespace norrik
