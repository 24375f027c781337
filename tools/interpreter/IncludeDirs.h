#ifndef NORRIK_INCLUDEDIRS_H
#define NORRIK_INCLUDEDIRS_H

#include <string>
#include <vector>

namespace norrik {

// The folders the prompt's interpreter searches for headers. Installed, the
// prompt finds them from its own place (the include folder beside its library
// folder, wherever the package went) and never from the tree it was built in;
// in the build tree it takes the source tree's folders.
std::vector<std::string> IncludeDirs();

} // namespace norrik

#endif
