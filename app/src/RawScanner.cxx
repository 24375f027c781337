/*
 * Walks a raw file from header to header without reading the data between them. Open must succeed
 * first; Next then checks the header at fNext and moves on by the size it states. A failed check
 * leaves fNext and fRecords where they were, so the caller can try SkipDamaged from the same
 * place. Headers come from a block buffer that HeaderBytes refills when the wanted one is not
 * wholly inside it.
 */
#include "RawScanner.h"

#include "InputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norrik {

RawScanner::~RawScanner()
{
   if (fFd >= 0)
      close(fFd);
}

bool RawScanner::Open(const std::string &path, std::string &error)
{
   if (!CheckInputFile(path, error))
      return false;
   fPath = path;
   fFd = open(path.c_str(), O_RDONLY);
   struct stat info;
   if (fFd < 0 || fstat(fFd, &info) != 0) {
      error = path + ": " + std::strerror(errno);
      return false;
   }
   // The size is taken once, here; HeaderBytes lowers it if the file turns out shorter.
   fSize = info.st_size;
   return true;
}

bool RawScanner::Fail(const std::string &what, std::string &error) const
{
   // Records are numbered from 1, so the one at fNext is one more than those already passed. The
   // result is false so that callers can return it directly.
   error = fPath + ": record " + std::to_string(fRecords + 1) + " at byte " + std::to_string(fNext) + " " + what;
   return false;
}

// Reads the block that starts at the header at fNext. A block short of its
// header means the file shrank: its size is then taken as it stands.
const unsigned char *RawScanner::HeaderBytes(std::string &error)
{
   // Small records share a block: several headers are then served by one read. A header that
   // straddles the end of the block starts a new one at fNext.
   if (fNext >= fBlockStart && fNext + KaRawRecord::kHeaderSize <= fBlockStart + fBlockLength)
      return fBlock.get() + (fNext - fBlockStart);
   if (!fBlock)
      fBlock = std::make_unique<unsigned char[]>(kBlockSize);
   fBlockStart = fNext;
   fBlockLength = 0;
   const long long want = std::min(kBlockSize, fSize - fNext);
   while (fBlockLength < want) {
      const ssize_t n = pread(fFd, fBlock.get() + fBlockLength, static_cast<size_t>(want - fBlockLength),
                              fNext + fBlockLength);
      // A read interrupted by a signal is repeated; 0 means the end of the file and ends the loop
      // with what has arrived.
      if (n < 0 && errno == EINTR)
         continue;
      if (n < 0) {
         Fail(std::string("cannot be read: ") + std::strerror(errno), error);
         return nullptr;
      }
      if (n == 0)
         break;
      fBlockLength += n;
   }
   if (fBlockLength >= KaRawRecord::kHeaderSize)
      return fBlock.get();
   struct stat info;
   if (fstat(fFd, &info) == 0 && info.st_size < fSize)
      fSize = info.st_size;
   Fail(fSize - fNext < KaRawRecord::kHeaderSize ? "is cut off inside its header" : "cannot be read", error);
   return nullptr;
}

bool RawScanner::SkipDamaged()
{
   unsigned char next[KaRawRecord::kHeaderSize];
   auto keysAt = [&](long long offset) {
      if (offset < 0 || fSize - offset < KaRawRecord::kHeaderSize)
         return false;
      for (long long got = 0; got < KaRawRecord::kHeaderSize;) {
         ssize_t n = pread(fFd, next + got, KaRawRecord::kHeaderSize - got, offset + got);
         if (n < 0 && errno == EINTR)
            continue;
         if (n <= 0)
            return false;
         got += n;
      }
      return KaRawRecord::KeysValid(KaRawRecord::ReadWord(next + 4 * KaRawRecord::kFirstKey),
                                    KaRawRecord::ReadWord(next + 4 * KaRawRecord::kSecondKey));
   };
   // The stated size is believed only if valid keys stand both here and where that size leads. A
   // damaged last record therefore cannot be skipped, as no header follows it.
   if (!keysAt(fNext))
      return false;
   const long long size = KaRawRecord::ReadWord(next + 4 * KaRawRecord::kNBytes);
   if (!KaRawRecord::SizeHoldsHeader(size) || !keysAt(fNext + size))
      return false;
   fNext += size;
   ++fRecords;
   return true;
}

bool RawScanner::Next(RawHeader &header, std::string &error)
{
   // The end of the file also returns false, and the empty error is what tells it from damage.
   error.clear();
   if (fFd < 0 || fNext >= fSize)
      return false;
   if (fSize - fNext < KaRawRecord::kHeaderSize)
      return Fail("is cut off inside its header", error);
   const unsigned char *bytes = HeaderBytes(error);
   if (!bytes)
      return false;
   header.offset = fNext;
   for (int w = 0; w < KaRawRecord::kHeaderWords; ++w)
      header.word[w] = KaRawRecord::ReadWord(bytes + 4 * w);
   if (!KaRawRecord::KeysValid(header[KaRawRecord::kFirstKey], header[KaRawRecord::kSecondKey]))
      return Fail("has no valid header (keys " + std::to_string(header[KaRawRecord::kFirstKey]) + " and " +
                     std::to_string(header[KaRawRecord::kSecondKey]) + " instead of 1997)",
                  error);
   const long long size = header[KaRawRecord::kNBytes];
   if (!KaRawRecord::SizeHoldsHeader(size))
      return Fail("states a size of " + std::to_string(size) + " bytes, less than its header", error);
   // The size of an error record is not compared with its sections; it need only hold the header.
   const bool decoded = header[KaRawRecord::kDataType] != KaRawRecord::kError;
   const long long sections = KaRawRecord::RecordBytes(header.word);
   if (decoded && size != sections)
      return Fail("states " + std::to_string(size) + " bytes, but its sections fill " + std::to_string(sections),
                  error);
   if (decoded && fNext + size > fSize)
      return Fail("is cut off by the end of the file", error);
   fNext += size;
   ++fRecords;
   return true;
}

} // namespace norrik
