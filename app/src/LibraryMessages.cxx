#include "LibraryMessages.h"

#include <iostream>
#include <streambuf>

namespace norrik {

namespace {

// Takes every character and keeps none.
class DiscardingBuffer : public std::streambuf {
protected:
   int_type overflow(int_type c) override { return traits_type::not_eof(c); }
   std::streamsize xsputn(const char *, std::streamsize n) override { return n; }
};

} // namespace

void SendLibraryMessages(std::ostream *stream)
{
   // Never destroyed: std::cout is flushed once more at exit, after the
   // program's own statics are gone.
   static std::streambuf *const standardOutput = std::cout.rdbuf();
   static DiscardingBuffer *const nowhere = new DiscardingBuffer;
   std::cout.flush();
   if (!stream)
      std::cout.rdbuf(nowhere);
   else if (stream == &std::cout)
      std::cout.rdbuf(standardOutput);
   else
      std::cout.rdbuf(stream->rdbuf());
}

} // namespace norrik
