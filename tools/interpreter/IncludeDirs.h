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

// The prompt's declarations precompiled beside the headers of IncludeDirs(), or
// "" if there are none or NORRIK_PROMPT_PCH is 0 (they are parsed at start-up then).
std::string PrecompiledHeader();

} // namespace norrik

#endif
