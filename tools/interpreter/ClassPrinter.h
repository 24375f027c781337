#ifndef NORRIK_CLASSPRINTER_H
#define NORRIK_CLASSPRINTER_H

#include <cstdio>

namespace norrik {

// ".class <name>": a class as the dictionary declares it (title, bases, data
// members with their comments, member functions with their defaults).
// Returns false, printing nothing, for a class the dictionary does not know.
bool PrintClass(const char *name, FILE *out);

} // namespace norrik

#endif
