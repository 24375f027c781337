#ifndef NORRIK_OUTPUTBUFFER_H
#define NORRIK_OUTPUTBUFFER_H

#include <string>
#include <vector>

namespace norrik {

// Text output to a file descriptor through one large buffer: no flush per
// line, numbers formatted with std::to_chars.
class OutputBuffer {
public:
   explicit OutputBuffer(int fd, size_t capacity = 1 << 20);
   OutputBuffer(const OutputBuffer &) = delete;
   OutputBuffer &operator=(const OutputBuffer &) = delete;

   OutputBuffer &Text(const char *text);
   OutputBuffer &Char(char c);
   OutputBuffer &Int(long long value);
   // Shortest text that reads back as the same float.
   OutputBuffer &Float(float value);
   // Fixed-point with `decimals` digits after the point.
   OutputBuffer &Fixed(double value, int decimals);

   // Writes what is buffered; false once any write has failed.
   bool Flush();
   int Errno() const { return fErrno; }

private:
   char *Reserve(size_t n);

   int fFd;
   std::vector<char> fBuffer;
   size_t fUsed = 0;
   int fErrno = 0;
};

} // namespace norrik

#endif
