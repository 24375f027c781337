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

namespace {

// "00" to "99", for writing two digits at a time.
const char kDigitPairs[] =
   "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
   "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
   "8081828384858687888990919293949596979899";

char *TwoDigits(char *at, unsigned value)
{
   std::memcpy(at, kDigitPairs + 2 * value, 2);
   return at + 2;
}

} // namespace

char *FormatFixed4(char *at, double value)
{
   const double magnitude = std::fabs(value);
   const double scaled = magnitude * 1e4;
   if (!(scaled < 9e15)) // beyond exact integers, or not a number
      return std::to_chars(at, at + kLongestNumber, value).ptr;
   // As a whole number of the last digit, rounded as printf rounds the exact
   // value: to nearest, ties to even. The product's rounding error is below
   // half a step of scaled's grid, on which both the fraction and one half lie,
   // so it can decide only where the fraction is one half: there the exact
   // remainder of the product tells a tie from a value either side of it.
   const double below = std::floor(scaled);
   const double part = scaled - below;
   long long units = static_cast<long long>(below);
   if (part > 0.5) {
      ++units;
   } else if (part == 0.5) {
      const double remainder = std::fma(magnitude, 1e4, -scaled);
      if (remainder > 0 || (remainder == 0 && units % 2 != 0)) ++units;
   }
   // No "-0.0000".
   char *p = at;
   if (value < 0 && units > 0)
      *p++ = '-';
   const unsigned fraction = static_cast<unsigned>(units % 10000);
   const long long whole = units / 10000;
   if (whole < 100) {
      // The common case, in a few instructions.
      if (whole >= 10)
         p = TwoDigits(p, static_cast<unsigned>(whole));
      else
         *p++ = static_cast<char>('0' + whole);
   } else {
      p = std::to_chars(p, at + kLongestNumber, whole).ptr;
   }
   *p++ = '.';
   p = TwoDigits(p, fraction / 100);
   return TwoDigits(p, fraction % 100);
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
