#ifndef NORRIK_PATHNAMES_H
#define NORRIK_PATHNAMES_H

#include <string>

namespace norrik {

// The last component of a path ("b" for "a/b", "" for "a/").
inline std::string PathBase(const std::string &path)
{
   const size_t slash = path.rfind('/');
   return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder a path names its last component in: "" without a slash, "/" for
// a component of the root.
inline std::string PathParent(const std::string &path)
{
   const size_t slash = path.rfind('/');
   return slash == std::string::npos ? "" : slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace norrik

#endif
