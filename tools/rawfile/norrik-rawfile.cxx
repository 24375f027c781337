// norrik-rawfile: writes a raw event file of generated records.
//
//   norrik-rawfile OUT [--records N] [--type T] [--run R] [--adc N] [--tdc N]
//                      [--va1 CHIPS] [--rk53 N] [--seed S] [--set WORD=VALUE]...
//                      [--gap BYTES] [--truncate BYTES]
//
// --gap puts an error record of BYTES bytes after every record, its body
// left as a hole in the file: large files that cost little disk.
// Every record is consistent unless --set overrides a header word (0..19)
// after the counts were filled in, or --truncate cuts the file short.

#include "RawFile.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Options {
   std::string out;
   long records = 1, type = norrik::RawRecord::kSignal, run = 1;
   long adc = 0, tdc = 0, va1 = 0, rk53 = 0, seed = 1, truncate = 0, gap = 0;
   // Header word index and value, applied in command-line order, so the last one for a word wins.
   std::vector<std::pair<int, std::int32_t>> overrides;
};

int Usage()
{
   std::cerr << "usage: norrik-rawfile OUT [--records N] [--type T] [--run R] [--adc N] [--tdc N]"
                " [--va1 CHIPS] [--rk53 N] [--seed S] [--set WORD=VALUE]... [--gap BYTES] [--truncate BYTES]\n";
   return 2;
}

bool ToLong(const std::string &text, long &value)
{
   char *end = nullptr;
   // Base 0 accepts C notation: "0x10" is 16 and "010" is 8. Text left after the number, as in
   // "12x", makes the result false.
   value = std::strtol(text.c_str(), &end, 0);
   return !text.empty() && *end == '\0';
}

bool Parse(int argc, char **argv, Options &opt)
{
   // Maps each numeric option to the field it fills, so a new one needs only a field and an entry
   // here.
   const std::pair<const char *, long *> numbers[] = {
      {"--records", &opt.records}, {"--type", &opt.type}, {"--run", &opt.run},   {"--adc", &opt.adc},
      {"--tdc", &opt.tdc},         {"--va1", &opt.va1},   {"--rk53", &opt.rk53}, {"--seed", &opt.seed},
      {"--truncate", &opt.truncate}, {"--gap", &opt.gap}};
   for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      // Whatever does not begin with "--" is the output path, and a second one is refused.
      if (arg.rfind("--", 0) != 0) {
         if (!opt.out.empty())
            return false;
         opt.out = arg;
         continue;
      }
      // Each option takes a value, so one at the end of the line is an error. The next argument is
      // consumed as it is, even if it begins with "--".
      if (i + 1 >= argc)
         return false;
      const std::string value = argv[++i];
      bool known = false;
      for (const auto &number : numbers)
         if (arg == number.first) {
            if (!ToLong(value, *number.second) || *number.second < 0)
               return false;
            known = true;
         }
      if (arg == "--set") {
         const auto eq = value.find('=');
         long word = 0, word_value = 0;
         // "--set 3=-1" splits into word 3 and value -1. The value may be negative, unlike the
         // numeric options above; the word must lie inside the header.
         if (eq == std::string::npos || !ToLong(value.substr(0, eq), word) ||
             !ToLong(value.substr(eq + 1), word_value) || word < 0 || word >= norrik::RawRecord::kHeaderWords)
            return false;
         opt.overrides.emplace_back(int(word), std::int32_t(word_value));
         known = true;
      }
      if (!known)
         return false;
   }
   // The limit is 16777216 values per section. VA1 is given in chips of 128 values, hence at most
   // 131072 chips.
   const long kMaxCount = 1 << 24;
   const long kMaxInt32 = 0x7FFFFFFF;
   // A gap record needs room for its own header, and its size must fit the signed 32-bit N Bytes
   // word. Zero means no gap records.
   return !opt.out.empty() && opt.adc <= kMaxCount && opt.tdc <= kMaxCount && opt.va1 <= kMaxCount / 128 &&
          opt.rk53 <= kMaxCount && (opt.gap == 0 || (opt.gap >= norrik::RawRecord::kHeaderSize && opt.gap <= kMaxInt32));
}

} // namespace

int main(int argc, char **argv)
{
   Options opt;
   if (!Parse(argc, argv, opt))
      return Usage();

   // One generator serves all records, so changing a section's size or the order of the fills
   // below changes the values drawn afterwards, even with the same seed.
   std::mt19937 random(std::uint32_t(opt.seed));
   std::normal_distribution<double> noise(100.0, 3.0);
   // Values scatter around 100 with a spread of 3, lose their fraction (103.7 gives 103) and are
   // clamped to 0..max, so that they fit the section's type.
   auto sample = [&](int max) { return std::min(max, std::max(0, int(noise(random)))); };

   norrik::RawFileWriter writer(opt.out);
   if (!writer.IsOpen()) {
      std::cerr << "norrik-rawfile: cannot write '" << opt.out << "'\n";
      return 1;
   }
   for (long n = 0; n < opt.records; ++n) {
      norrik::RawRecord rec;
      rec[rec.kRun] = std::int32_t(opt.run);
      rec[rec.kEvent] = std::int32_t(n + 1);
      rec[rec.kDataType] = std::int32_t(opt.type);
      rec.adc.resize(std::size_t(opt.adc));
      rec.tdc.resize(std::size_t(opt.tdc));
      rec.va1.resize(std::size_t(opt.va1 * rec.kChannelsPerVA1));
      rec.rk53.resize(std::size_t(opt.rk53));
      for (auto &v : rec.adc) v = std::uint16_t(sample(65535));
      for (auto &v : rec.tdc) v = std::uint16_t(sample(65535));
      for (auto &v : rec.va1) v = std::uint8_t(sample(255));
      for (auto &v : rec.rk53) v = std::uint8_t(sample(255));
      rec.FillCounts();
      // Overrides come after FillCounts, which would otherwise replace a deliberately wrong size
      // or count.
      for (const auto &o : opt.overrides)
         rec.words[std::size_t(o.first)] = o.second;
      writer.Write(rec);
      if (opt.gap > 0) {
         norrik::RawRecord gap;
         gap[gap.kRun] = std::int32_t(opt.run);
         gap[gap.kDataType] = gap.kError;
         // The header takes part of the requested bytes and padding the rest, so FillCounts sets N
         // Bytes to exactly opt.gap.
         gap.padding = opt.gap - gap.kHeaderSize;
         writer.Write(gap.FillCounts());
      }
   }
   const std::int64_t length = writer.Position();
   // Closing comes before the cut below, because Close itself sets the file to its full length and
   // would undo it.
   if (!writer.Close()) {
      std::cerr << "norrik-rawfile: writing '" << opt.out << "' failed\n";
      return 1;
   }
   if (opt.truncate > 0) {
      std::error_code ec;
      // Counts from the end: 1000 bytes with --truncate 30 leave 970, and cutting more than the
      // length leaves an empty file.
      std::filesystem::resize_file(opt.out, std::uintmax_t(std::max<std::int64_t>(0, length - opt.truncate)), ec);
      if (ec) {
         std::cerr << "norrik-rawfile: cannot cut '" << opt.out << "'\n";
         return 1;
      }
   }
   return 0;
}
