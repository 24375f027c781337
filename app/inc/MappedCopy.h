#ifndef NORRIK_MAPPEDCOPY_H
#define NORRIK_MAPPEDCOPY_H

#include <cstddef>

namespace norrik {

// Copies n bytes out of a mapped file. False, instead of a bus error, when
// the file has shrunk under the mapping so that the bytes are gone.
bool CopyMapped(void *to, const void *from, std::size_t n);

// Whether this thread is inside CopyMapped: a bus error then is its own.
bool InsideMappedCopy();

} // namespace norrik

#endif
