#include "OutputBuffer.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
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

// Two digits as the low bytes of a number, the first lowest.
std::uint32_t Pair(unsigned value)
{
   std::uint16_t pair;
   std::memcpy(&pair, kDigitPairs + 2 * value, 2);
   return pair;
}

char *TwoDigits(char *at, unsigned value)
{
   std::memcpy(at, kDigitPairs + 2 * value, 2);
   return at + 2;
}

// The units of the last digit, written with their sign: "-0.0000" is written as "0.0000".
char *WriteUnits(char *at, bool negative, unsigned long long units)
{
   char *p = at;
   if (negative && units > 0)
      *p++ = '-';
   const unsigned fraction = static_cast<unsigned>(units % 10000);
   const unsigned long long whole = units / 10000;
   // The common cases, in a few instructions.
   if (whole < 10) {
      *p++ = static_cast<char>('0' + whole);
   } else if (whole < 100) {
      p = TwoDigits(p, static_cast<unsigned>(whole));
   } else if (whole < 10000) {
      const unsigned high = static_cast<unsigned>(whole) / 100;
      if (high >= 10)
         p = TwoDigits(p, high);
      else
         *p++ = static_cast<char>('0' + high);
      p = TwoDigits(p, static_cast<unsigned>(whole) % 100);
   } else {
      p = std::to_chars(p, at + kLongestNumber, whole).ptr;
   }
   *p++ = '.';
   p = TwoDigits(p, fraction / 100);
   return TwoDigits(p, fraction % 100);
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
   unsigned long long units = static_cast<unsigned long long>(scaled);
   const double part = scaled - static_cast<double>(units);
   if (part > 0.5) {
      ++units;
   } else if (part == 0.5) {
      const double remainder = std::fma(magnitude, 1e4, -scaled);
      if (remainder > 0 || (remainder == 0 && units % 2 != 0)) ++units;
   }
   return WriteUnits(at, value < 0, units);
}

char *FormatFixed4(char *at, float value)
{
   // A float has 24 significant bits and 10^4 takes 14: the product is exact
   // in a double, and adding and taking away 2^52 rounds it to whole units as
   // printf rounds: to nearest, ties to even.
   const double scaled = std::fabs(static_cast<double>(value)) * 1e4;
   if (!(scaled < 1e8) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__)
      return FormatFixed4(at, static_cast<double>(value));
   const unsigned units = static_cast<unsigned>(static_cast<long long>((scaled + 0x1p52) - 0x1p52));
   // Below 10,000 the text is written without a branch on the digits.
   const unsigned whole = units / 10000;
   const unsigned fraction = units % 10000;
   char *p = at;
   *p = '-';
   p += (value < 0) & (units > 0);
   std::uint32_t digits = Pair(whole / 100) | Pair(whole % 100) << 16;
   const unsigned count = 1 + (whole >= 10) + (whole >= 100) + (whole >= 1000);
   digits >>= 8 * (4 - count);
   std::memcpy(p, &digits, 4);
   p += count;
   const std::uint64_t point = '.' | std::uint64_t(Pair(fraction / 100)) << 8 | std::uint64_t(Pair(fraction % 100)) << 24;
   std::memcpy(p, &point, 8);
   return p + 5;
}

OutputBuffer &OutputBuffer::Fixed4(double value)
{
   char *at = Reserve(kLongestNumber);
   fUsed = FormatFixed4(at, value) - fBuffer.data();
   return *this;
}

void OutputBuffer::WriteOut(size_t size)
{
   size_t done = 0;
   while (done < size && fErrno == 0) {
      ssize_t n = write(fFd, fBuffer.data() + done, size - done);
      if (n < 0 && errno == EINTR)
         continue;
      if (n < 0)
         fErrno = errno;
      else
         done += static_cast<size_t>(n);
   }
}

void OutputBuffer::Drain(size_t n)
{
   const size_t kPage = 4096;
   const size_t whole = fUsed / kPage * kPage;
   const size_t rest = fUsed - whole;
   if (whole == 0 || rest + n > fBuffer.size() || fErrno != 0) {
      Flush();
      return;
   }
   WriteOut(whole);
   std::memmove(fBuffer.data(), fBuffer.data() + whole, rest);
   fUsed = fErrno == 0 ? rest : 0;
}

bool OutputBuffer::Flush()
{
   WriteOut(fUsed);
   fUsed = 0;
   return fErrno == 0;
}

} // namespace norrik
