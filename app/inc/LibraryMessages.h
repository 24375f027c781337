#ifndef NORRIK_LIBRARYMESSAGES_H
#define NORRIK_LIBRARYMESSAGES_H

#include <ostream>

namespace norrik {

// Sends the messages the library prints while it works ("File openend
// sucessfully", "analysing line # 1", "Last Event", ...) to `stream`, or
// nowhere when it is null; &std::cout gives them back to standard output.
// The library writes them on std::cout, so whatever else the program writes
// there goes along; printf and the framework's messages are not touched. The
// stream must live as long as it receives them.
void SendLibraryMessages(std::ostream *stream);

} // namespace norrik

#endif
