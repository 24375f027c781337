#ifndef ROOT_RZip
#define ROOT_RZip

#include "RtypesCore.h"

#include <vector>

// The framework's compressed records: the data after a key header is a sequence of blocks,
// each a 9-byte header ("ZL", method 8, compressed and uncompressed sizes in 3 bytes
// little-endian) followed by a zlib stream. Objects larger than kMAXZIPBUF take several blocks.
namespace ROOT {
namespace Internal {

enum { kMAXZIPBUF = 0xffffff, kZipHeaderSize = 9 };

// The compression setting 100 * algorithm + level: algorithm 0 (the default) and 1 are zlib.
inline Int_t CompressionLevel(Int_t setting) { return setting < 0 ? 0 : setting % 100; }
inline Int_t CompressionAlgorithm(Int_t setting) { return setting < 0 ? 0 : setting / 100; }

// Compresses n bytes of src with the given setting into out (replaced); the length written,
// or 0 when the setting asks for none, n is too short, or the blocks would not be smaller than n.
Int_t ZipRecord(Int_t setting, const char *src, Int_t n, std::vector<char> &out);

// Expands the blocks of src (srcLen bytes) into exactly tgtLen bytes at tgt; null when done,
// else what is wrong with the blocks.
const char *UnzipRecord(const char *src, Int_t srcLen, char *tgt, Int_t tgtLen);

// Largest expansion of a zlib stream: more uncompressed bytes per compressed byte cannot be right.
enum { kMaxZipRatio = 1100 };

} // namespace Internal
} // namespace ROOT

#endif
