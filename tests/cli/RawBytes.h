#ifndef NORRIK_RAWBYTES_H
#define NORRIK_RAWBYTES_H

// A plain reading of a raw event file's bytes, to check what the simulator
// wrote independently of the program's own code.

#include <cstdint>
#include <string>
#include <vector>

namespace clitest {

struct Record {
   std::int32_t word[20];
   std::vector<int> adc, tdc, va1, rk53;
};

// Every record of the file's bytes; stops at the first that does not fit.
std::vector<Record> ParseRecords(const std::string &bytes);

} // namespace clitest

#endif
