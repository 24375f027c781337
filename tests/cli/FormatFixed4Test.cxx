// The fixed-point numbers of the hit table, formatted without the stream library.
#include "OutputBuffer.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace {

std::string Fixed4(double value)
{
   char text[64];
   return std::string(text, norrik::FormatFixed4(text, value));
}

// printf's text, but for its "-0.0000", which the hit table writes as "0.0000".
std::string Printf4(double value)
{
   char text[400];
   std::snprintf(text, sizeof text, "%.4f", value);
   return std::string(text) == "-0.0000" ? "0.0000" : text;
}

std::string ToChars4(double value)
{
   char text[400];
   const std::string shown(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4).ptr);
   return shown == "-0.0000" ? "0.0000" : shown;
}

void ExpectAsPrintf(double value)
{
   EXPECT_EQ(Fixed4(value), Printf4(value)) << std::hexfloat << value;
   EXPECT_EQ(Fixed4(value), ToChars4(value)) << std::hexfloat << value;
}

} // namespace

TEST(FormatFixed4, MatchesPrintfWithFourDecimalsAndNoNegativeZero)
{
   const struct {
      double value;
      const char *text;
   } cases[] = {
      {0.0, "0.0000"},          {-0.00004, "0.0000"},        {-0.0004, "-0.0004"},
      {3.14159265, "3.1416"},   {9.99996, "10.0000"},        {-12.5, "-12.5000"},
      {99.99996, "100.0000"},   {4095.0, "4095.0000"},       {-32768.25, "-32768.2500"},
      {123456.78901, "123456.7890"}, {1e20, "1e+20"},
      // exact binary values half-way between two texts go to the even last digit
      {907.53125, "907.5312"},  {907.59375, "907.5938"},     {-0.03125, "-0.0312"},
      {0.00005, "0.0001"},      {-0.00005, "-0.0001"},
   };
   for (const auto &c : cases) EXPECT_EQ(Fixed4(c.value), c.text) << c.value;
   EXPECT_EQ(Fixed4(std::nan("")), "nan");
   EXPECT_EQ(Fixed4(-INFINITY), "-inf");
}

// Ties at the fourth decimal are the odd multiples of 1/32 (x * 10^4 = k + 1/2
// needs 625 to divide the numerator): each of them, and the doubles just
// beside them, up to the largest that the fast path formats itself.
TEST(FormatFixed4, RoundsExactTiesAndTheirNeighboursAsPrintf)
{
   for (long long odd = -200001; odd <= 200001; odd += 2) {
      const double tie = odd / 32.0;
      ExpectAsPrintf(tie);
      ExpectAsPrintf(std::nextafter(tie, INFINITY));
      ExpectAsPrintf(std::nextafter(tie, -INFINITY));
   }
   std::mt19937_64 random(13);
   std::uniform_int_distribution<long long> odd(0, (1LL << 44) - 1);
   for (int i = 0; i < 20000; i++) {
      const double tie = (2 * odd(random) + 1) / 32.0; // below 9e11, the fast path's range
      ExpectAsPrintf(tie);
      ExpectAsPrintf(-tie);
      ExpectAsPrintf(std::nextafter(tie, 0.0));
   }
}

// Up to 9e11, beyond which the shortest text is written (the 1e20 above).
TEST(FormatFixed4, MatchesPrintfOnRandomValuesOfEveryMagnitude)
{
   std::mt19937_64 random(29);
   std::uniform_real_distribution<double> exponent(-8, 10.95), mantissa(1, 10);
   std::uniform_int_distribution<unsigned long long> bits;
   for (int i = 0; i < 100000; i++) {
      const double value = mantissa(random) * std::pow(10.0, exponent(random));
      ExpectAsPrintf(i % 2 ? value : -value);
      // every representable pattern between the hit table's usual bounds
      const double any = std::ldexp(double(bits(random) >> 11), -53) * 70000.0 - 35000.0;
      ExpectAsPrintf(any);
   }
}
