// The fixed-point numbers of the hit table, formatted without the stream library.
#include "OutputBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

std::string Fixed4(double value)
{
   char text[64];
   return std::string(text, norrik::FormatFixed4(text, value));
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
   };
   for (const auto &c : cases) EXPECT_EQ(Fixed4(c.value), c.text) << c.value;
   EXPECT_EQ(Fixed4(std::nan("")), "nan");
   EXPECT_EQ(Fixed4(-INFINITY), "-inf");
}
