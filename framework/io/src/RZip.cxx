/*
 * Compresses a record into a chain of zlib blocks and expands such a chain again. Each block
 * starts with a header holding a format mark, the compressed size and the expanded size, so the
 * reader can walk from block to block without an index. ZipRecord cuts the input into chunks for
 * ZipBlock, and UnzipRecord undoes this, checking each header before it inflates.
 */
#include "RZip.h"

#include <zlib.h>

#include <algorithm>

namespace ROOT {
namespace Internal {

namespace {

// Low byte first, 24 bits only: 70000 (0x011170) is stored as 70 11 01.
void PutSize(char *at, UInt_t size)
{
   at[0] = (char)(size & 0xff);
   at[1] = (char)((size >> 8) & 0xff);
   at[2] = (char)((size >> 16) & 0xff);
}

UInt_t GetSize(const char *at)
{
   // Read as unsigned, or bytes from 0x80 up would be sign-extended and spoil the sum.
   const unsigned char *u = reinterpret_cast<const unsigned char *>(at);
   return u[0] | (u[1] << 8) | (u[2] << 16);
}

// One block: header and zlib stream of n bytes of src, appended to out; kFALSE if zlib fails.
Bool_t ZipBlock(Int_t level, const char *src, Int_t n, std::vector<char> &out)
{
   uLong bound = compressBound((uLong)n);
   size_t start = out.size();
   out.resize(start + kZipHeaderSize + bound);
   uLongf written = bound;
   if (compress2(reinterpret_cast<Bytef *>(out.data() + start + kZipHeaderSize), &written,
                 reinterpret_cast<const Bytef *>(src), (uLong)n, std::min(level, 9)) != Z_OK ||
       written > (uLongf)kMAXZIPBUF) {
      // Drops the unfinished block; the ones before it stay intact.
      out.resize(start);
      return kFALSE;
   }
   // Taken from the index after the resize, which may have moved the storage.
   char *head = out.data() + start;
   head[0] = 'Z';
   head[1] = 'L';
   head[2] = Z_DEFLATED;
   PutSize(head + 3, (UInt_t)written);
   PutSize(head + 6, (UInt_t)n);
   out.resize(start + kZipHeaderSize + written);
   return kTRUE;
}

} // namespace

Int_t ZipRecord(Int_t setting, const char *src, Int_t n, std::vector<char> &out)
{
   out.clear();
   Int_t level = CompressionLevel(setting);
   if (level <= 0 || n < 11) return 0;
   for (Int_t done = 0; done < n;) {
      Int_t chunk = std::min<Int_t>(n - done, kMAXZIPBUF);
      // Headers count too: once the output is no shorter than the input, the result is 0 and out
      // is empty.
      if (!ZipBlock(level, src + done, chunk, out) || (Long64_t)out.size() >= n) {
         out.clear();
         return 0;
      }
      done += chunk;
   }
   return (Int_t)out.size();
}

// Returns null on success, otherwise the reason; tgt may then be partly filled.
const char *UnzipRecord(const char *src, Int_t srcLen, char *tgt, Int_t tgtLen)
{
   Int_t in = 0, produced = 0;
   while (produced < tgtLen) {
      if (srcLen - in < kZipHeaderSize) return "the compressed data end inside a block header";
      const char *head = src + in;
      UInt_t c = GetSize(head + 3), u = GetSize(head + 6);
      if (head[0] != 'Z' || head[1] != 'L' || head[2] != Z_DEFLATED)
         return "a block is not in the zlib format (the only compression this framework reads)";
      if ((Long64_t)c > srcLen - in - kZipHeaderSize || (Long64_t)u > tgtLen - produced || u == 0)
         return "a block's sizes do not fit the record";
      z_stream z = {};
      z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(head + kZipHeaderSize));
      z.avail_in = c;
      z.next_out = reinterpret_cast<Bytef *>(tgt + produced);
      z.avail_out = u;
      if (inflateInit(&z) != Z_OK) return "zlib cannot be set up";
      // Output space is exactly u, so a longer stream cannot reach Z_STREAM_END and a shorter one
      // fails the total.
      int status = inflate(&z, Z_FINISH);
      uLong out = z.total_out;
      inflateEnd(&z);
      if (status != Z_STREAM_END || out != u) return "a block does not expand to its stated size";
      in += kZipHeaderSize + (Int_t)c;
      produced += (Int_t)u;
   }
   if (in != srcLen) return "bytes are left after the last block";
   return nullptr;
}

} // namespace Internal
} // namespace ROOT
