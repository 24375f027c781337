#ifndef NORRIK_OUTPUTBUFFER_H
#define NORRIK_OUTPUTBUFFER_H

#include <string>
#include <vector>

namespace norrik {

// Writes value with four digits after the point at `at`, which has room for
// 64 characters; returns the end of the text.
char *FormatFixed4(char *at, double value);
// The same text for a float, faster.
char *FormatFixed4(char *at, float value);

// Text output to a file descriptor through one large buffer: no flush per
// line, numbers formatted without the stream library. A full buffer writes
// its whole pages only, so that no page of a file is written twice.
class OutputBuffer {
public:
   explicit OutputBuffer(int fd, size_t capacity = 1 << 20);
   OutputBuffer(const OutputBuffer &) = delete;
   OutputBuffer &operator=(const OutputBuffer &) = delete;

   OutputBuffer &Text(const char *text);
   OutputBuffer &Text(const std::string &text) { return Bytes(text.data(), text.size()); }
   OutputBuffer &Bytes(const char *data, size_t size);
   OutputBuffer &Char(char c)
   {
      *Reserve(1) = c;
      ++fUsed;
      return *this;
   }
   OutputBuffer &Int(long long value);
   // Fixed-point with four digits after the point.
   OutputBuffer &Fixed4(double value);

   // Room for n bytes written in place, then Used(end) with the end of what was written.
   char *Room(size_t n)
   {
      if (n > fBuffer.size()) {
         Flush();
         fBuffer.resize(n);
      }
      return Reserve(n);
   }
   void Used(const char *end) { fUsed = static_cast<size_t>(end - fBuffer.data()); }

   // Writes what is buffered; false once any write has failed.
   bool Flush();
   int Errno() const { return fErrno; }

private:
   char *Reserve(size_t n)
   {
      if (fUsed + n > fBuffer.size())
         Drain(n);
      return fBuffer.data() + fUsed;
   }
   // Writes the whole pages buffered, or everything when the rest and n bytes would not fit.
   void Drain(size_t n);
   void WriteOut(size_t size);

   int fFd;
   std::vector<char> fBuffer;
   size_t fUsed = 0;
   int fErrno = 0;
};

} // namespace norrik

#endif
