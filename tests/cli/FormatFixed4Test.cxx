// The fixed-point numbers of the hit table, formatted without the stream library.
#include "OutputBuffer.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

namespace {

std::string Fixed4(float value)
{
   char text[64];
   return std::string(text, norrik::FormatFixed4(text, value));
}

// The float overload writes what the double one writes for the same value,
// which is printf's text up to 9e11.
void ExpectFloatAsPrintf(float value)
{
   const std::string shown = Fixed4(value);
   EXPECT_EQ(shown, Fixed4(static_cast<double>(value))) << std::hexfloat << value;
   if (std::fabs(value) < 9e11f) {
      EXPECT_EQ(shown, Printf4(value)) << std::hexfloat << value;
   }
}

float FloatOfBits(std::uint32_t bits)
{
   float value;
   std::memcpy(&value, &bits, sizeof value);
   return value;
}

} // namespace

TEST(FormatFixed4, FloatsAsPrintfWhereTheyAreHardToFormat)
{
   const struct {
      float value;
      const char *text;
   } cases[] = {
      {0.0f, "0.0000"},           {-0.0f, "0.0000"},             {-0.00004f, "0.0000"},
      // the floats nearest to decimal ties lie beside them
      {-0.00005f, "0.0000"},      {0.00005f, "0.0000"},          {0.00015f, "0.0002"},
      {1e-45f, "0.0000"},         {12.34565f, "12.3456"},        {-999.99995f, "-999.9999"},
      // exact ties go to the even last digit, either side of zero
      {0.03125f, "0.0312"},       {-0.03125f, "-0.0312"},        {0.09375f, "0.0938"},
      {907.53125f, "907.5312"},   {907.59375f, "907.5938"},      {-4095.96875f, "-4095.9688"},
      // carries into the next whole number and into a further digit
      {9.99996f, "10.0000"},      {99.99996f, "100.0000"},       {-99.99996f, "-100.0000"},
      {9999.9995f, "9999.9990"},  {9999.99951171875f, "10000.0000"}, {-9999.9999f, "-10000.0000"},
      // past the branch-free range, and past 9e11, where the shortest text is written
      {10000.0f, "10000.0000"},   {-32768.25f, "-32768.2500"},   {16777216.0f, "16777216.0000"},
      {8.9e11f, "889999982592.0000"}, {1e12f, "999999995904"},   {3.4028235e38f, "3.4028234663852886e+38"},
      {179.255f, "179.2550"},     {-4.5f, "-4.5000"},
   };
   for (const auto &c : cases) {
      EXPECT_EQ(Fixed4(c.value), c.text) << std::hexfloat << c.value;
      EXPECT_EQ(Fixed4(c.value), Fixed4(static_cast<double>(c.value))) << std::hexfloat << c.value;
   }
   EXPECT_EQ(Fixed4(std::nanf("")), "nan");
   EXPECT_EQ(Fixed4(-INFINITY), "-inf");
   EXPECT_EQ(Fixed4(INFINITY), "inf");
}

// Every float next to the boundaries of the branch-free path (zero, ten to
// the fourth, the ties up to 4096), and random bit patterns of every magnitude.
TEST(FormatFixed4, FloatsAsPrintfNearEveryBoundaryAndAtRandom)
{
   for (float start : {0.0f, 9999.0f, 10000.0f, 4095.0f, 1000.0f, 0.00005f})
      for (float sign : {1.0f, -1.0f}) {
         float value = sign * start;
         for (int i = 0; i < 20000; i++, value = std::nextafter(value, sign * INFINITY)) ExpectFloatAsPrintf(value);
      }
   for (int odd = -262143; odd <= 262143; odd += 2) {
      const float tie = static_cast<float>(odd) / 64.0f; // exact, and a tie at the fourth decimal when odd / 2 is
      ExpectFloatAsPrintf(tie);
      ExpectFloatAsPrintf(std::nextafter(tie, INFINITY));
      ExpectFloatAsPrintf(std::nextafter(tie, -INFINITY));
   }
   std::mt19937 random(41);
   for (int i = 0; i < 200000; i++) ExpectFloatAsPrintf(FloatOfBits(random()));
}
