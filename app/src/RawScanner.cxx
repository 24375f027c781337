/*
 * Walks a raw file from header to header and checks that the records are consistent, without
 * decoding what lies between. Next reads the header at the current offset, from a mapped window
 * where possible and with pread otherwise, and moves on if the record passes. After a failure the
 * offset stays on the damaged record, where SkipDamaged can try to step over it. The file's size
 * as known at opening bounds the checks, and is lowered if the file is found to have shrunk.
 */
#include "RawScanner.h"

#include "InputFile.h"
#include "MappedCopy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norrik {

namespace {

const long long kWindowSize = 4 << 20;

} // namespace

RawScanner::~RawScanner()
{
   Unmap();
   if (fFd >= 0)
      close(fFd);
}

void RawScanner::Unmap()
{
   if (fMap)
      munmap(const_cast<unsigned char *>(fMap), static_cast<size_t>(fMapSize));
   fMap = nullptr;
   fMapSize = 0;
}

// Maps the window holding the header at offset: from the page it starts in.
bool RawScanner::MapWindowAt(long long offset)
{
   Unmap();
   const long long page = sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096;
   // mmap wants an offset that is a multiple of the page size: with pages of 4096 bytes, a header
   // at 10000 is mapped from 8192. The window is cut at the end of the file.
   const long long start = offset / page * page;
   const long long size = std::min(kWindowSize, fSize - start);
   void *map = mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, fFd, start);
   if (map == MAP_FAILED)
      return false;
   madvise(map, static_cast<size_t>(size), MADV_SEQUENTIAL);
   fMap = static_cast<const unsigned char *>(map);
   fMapStart = start;
   fMapSize = size;
   return true;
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
   fSize = info.st_size;
   // Mapped, the headers are read where they lie, without copying the records between them.
   fMappable = S_ISREG(info.st_mode) && fSize > 0;
   return true;
}

bool RawScanner::Fail(const std::string &what, std::string &error) const
{
   // The counter holds the records already passed, so the one at fault is one more.
   error = fPath + ": record " + std::to_string(fRecords + 1) + " at byte " + std::to_string(fNext) + " " + what;
   return false;
}

const unsigned char *RawScanner::HeaderBytes(std::string &error)
{
   const long long end = fNext + KaRawRecord::kHeaderSize;
   // A header can straddle the end of the window. It then counts as not held, and a new window is
   // mapped from the page it starts in.
   const bool held = fMap && fNext >= fMapStart && end <= fMapStart + fMapSize;
   if (held || (fMappable && MapWindowAt(fNext) && end <= fMapStart + fMapSize)) {
      // The header is copied out, so the bytes returned outlive the window, until the next call
      // overwrites them.
      if (CopyMapped(fHeader, fMap + (fNext - fMapStart), KaRawRecord::kHeaderSize))
         return fHeader;
      // The file shrank under the mapping: from now on it is read as it stands.
      Unmap();
      fMappable = false;
      struct stat info;
      if (fstat(fFd, &info) == 0 && info.st_size < fSize)
         fSize = info.st_size;
      // Next checked this against the old size; with the smaller one it has to be checked again.
      if (fSize - fNext < KaRawRecord::kHeaderSize) {
         Fail("is cut off inside its header", error);
         return nullptr;
      }
   }
   // Without a mapping, only the header: the library's reader reads the records themselves.
   long long got = 0;
   // pread may deliver the header in pieces, so it is collected until complete. Zero bytes mean
   // that the file ended early, which is a failure here and not a normal end.
   while (got < KaRawRecord::kHeaderSize) {
      ssize_t n = pread(fFd, fHeader + got, KaRawRecord::kHeaderSize - got, fNext + got);
      if (n < 0 && errno == EINTR)
         continue;
      if (n <= 0) {
         Fail(n < 0 ? std::string("cannot be read: ") + std::strerror(errno) : "cannot be read", error);
         return nullptr;
      }
      got += n;
   }
   return fHeader;
}

// Steps over a damaged record if its own keys are valid and its stated size leads to another
// header with valid keys. The last record of a file therefore cannot be skipped, having no header
// after it. On false the offset is unchanged.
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
   if (!keysAt(fNext))
      return false;
   // The size has to be taken before the second keysAt, which overwrites the buffer with the
   // following header.
   const long long size = KaRawRecord::ReadWord(next + 4 * KaRawRecord::kNBytes);
   // A size smaller than a header is refused first, so the step goes forward by at least one
   // header.
   if (!KaRawRecord::SizeHoldsHeader(size) || !keysAt(fNext + size))
      return false;
   fNext += size;
   ++fRecords;
   return true;
}

bool RawScanner::Next(RawHeader &header, std::string &error)
{
   // Clearing the error lets callers tell the two kinds of false apart: empty means the end of the
   // file, anything else is damage.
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
   // For an error record the sections are not compared with the stated size, nor is its end with
   // the end of the file; the size alone moves the offset.
   const bool decoded = header[KaRawRecord::kDataType] != KaRawRecord::kError;
   const long long sections = KaRawRecord::RecordBytes(header.word);
   if (decoded && size != sections)
      return Fail("states " + std::to_string(size) + " bytes, but its sections fill " + std::to_string(sections),
                  error);
   if (decoded && fNext + size > fSize)
      return Fail("is cut off by the end of the file", error);
   // The offset and the count move together, after all the checks, so a failed record is neither
   // passed nor counted.
   fNext += size;
   ++fRecords;
   return true;
}

} // namespace norrik
