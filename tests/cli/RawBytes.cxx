/*
 * Splits the bytes of a raw event file into records, building each number from single bytes so
 * that the host's byte order plays no part. ParseRecords reads the 20 header words, checks the
 * sizes they give, and has ReadValues take the four arrays in file order while it moves a shared
 * offset on.
 */
#include "RawBytes.h"

namespace clitest {

namespace {

std::uint32_t BigEndian(const std::string &bytes, size_t at, int width)
{
   // The bytes 00 00 05 14 give 5 * 256 + 20 = 1300.
   std::uint32_t value = 0;
   for (int i = 0; i < width; ++i)
      value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
   return value;
}

void ReadValues(const std::string &bytes, size_t &at, long long count, int width, std::vector<int> &out)
{
   for (long long i = 0; i < count; ++i, at += width)
      out.push_back(static_cast<int>(BigEndian(bytes, at, width)));
}

} // namespace

std::vector<Record> ParseRecords(const std::string &bytes)
{
   std::vector<Record> records;
   size_t at = 0;
   while (at + 80 <= bytes.size()) {
      Record record;
      for (int w = 0; w < 20; ++w)
         record.word[w] = static_cast<std::int32_t>(BigEndian(bytes, at + 4 * w, 4));
      const long long size = record.word[7];
      // A size of at least 80 also guarantees that the loop moves forward.
      if (size < 80 || at + size > bytes.size())
         break;
      size_t body = at + 80;
      // Records of type 4 keep empty arrays, and their size is not compared with the counts.
      if (record.word[5] != 4) {
         auto count = [](std::int32_t c) { return c > 0 ? c : 0; };
         // For the sample set-up this is 80 + 256 + 24 + 1024 + 990 = 2374 bytes. Negative counts
         // are taken as zero.
         if (80 + 2LL * count(record.word[11]) + 2LL * count(record.word[13]) + 128LL * count(record.word[8]) +
                count(record.word[14]) != size)
            break;
         ReadValues(bytes, body, count(record.word[11]), 2, record.adc);
         ReadValues(bytes, body, count(record.word[13]), 2, record.tdc);
         ReadValues(bytes, body, 128LL * count(record.word[8]), 1, record.va1);
         ReadValues(bytes, body, count(record.word[14]), 1, record.rk53);
      }
      records.push_back(record);
      at += size;
   }
   return records;
}

} // namespace clitest
