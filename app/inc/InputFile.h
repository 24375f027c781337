#ifndef NORRIK_INPUTFILE_H
#define NORRIK_INPUTFILE_H

#include <string>

namespace norrik {

// True when path names a regular file that this process can open for reading;
// otherwise false with error set to "<path>: <reason>".
bool CheckInputFile(const std::string &path, std::string &error);

} // namespace norrik

#endif
