#ifndef NORRIK_STANDARDOUTPUT_H
#define NORRIK_STANDARDOUTPUT_H

#include <string>

namespace norrik {

// Flushes standard output, the C and the C++ stream, keeping the reason of
// the first write that failed there (a full disk, a closed stream).
bool FlushStandardOutput();

// Empty while every write to standard output has succeeded, else the reason
// of the first failure. Flushes first.
std::string StandardOutputFault();

} // namespace norrik

#endif
