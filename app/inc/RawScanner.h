#ifndef NORRIK_RAWSCANNER_H
#define NORRIK_RAWSCANNER_H

#include "KaRawRecord.h"

#include <memory>
#include <string>

namespace norrik {

// The 20 words of one 80-byte record header of a raw event file, indexed by
// KaRawRecord::Word, and where the record starts.
struct RawHeader {
   long long offset = 0;
   std::int32_t word[KaRawRecord::kHeaderWords] = {};

   std::int32_t operator[](KaRawRecord::Word w) const { return word[w]; }
};

// Walks the record headers of a raw event file without decoding the records,
// with the structure checks that make the library's reader end the program
// (wrong keys, a size that does not match the sections, a record or header cut
// off by the end of the file), so that a command can refuse such a file first.
class RawScanner {
public:
   RawScanner() = default;
   RawScanner(const RawScanner &) = delete;
   RawScanner &operator=(const RawScanner &) = delete;
   ~RawScanner();

   bool Open(const std::string &path, std::string &error);
   // The next header. False at the end of the data with error empty, or at an
   // inconsistent record with error set to one line naming file and record.
   bool Next(RawHeader &header, std::string &error);

   // Passes over the record at which Next failed when its size, however
   // inconsistent, leads to a valid header: false, and nothing done, if not.
   bool SkipDamaged();

   long long FileSize() const { return fSize; }
   // Where the next record starts.
   long long Offset() const { return fNext; }
   long long Records() const { return fRecords; }

private:
   bool Fail(const std::string &what, std::string &error) const;
   // The header bytes at fNext.
   const unsigned char *HeaderBytes(std::string &error);

   // The headers are read from blocks of the file, which pass through memory
   // once; one block at a time, so that the memory used stays the same
   // however large the file.
   static constexpr long long kBlockSize = 1 << 16;

   std::string fPath;
   int fFd = -1;
   long long fSize = 0;
   long long fNext = 0;
   long long fRecords = 0;
   std::unique_ptr<unsigned char[]> fBlock;
   long long fBlockStart = 0;
   long long fBlockLength = 0;
};

} // namespace norrik

#endif
