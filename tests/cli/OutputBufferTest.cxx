// The hit table's buffer: a full buffer writes its whole pages and keeps the
// rest, so every write but the last covers whole pages and no byte is lost,
// doubled or moved, whatever the sizes of the pieces and of the buffer.
#include "OutputBuffer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

struct Written {
   std::string bytes;
   bool flushed = false;
};

// Writes pieces of the given sizes through a buffer of capacity bytes into a
// temporary file and reads the file back.
Written Through(size_t capacity, const std::vector<size_t> &pieces, std::string &expected)
{
   FILE *file = std::tmpfile();
   Written written;
   {
      norrik::OutputBuffer out(fileno(file), capacity);
      char next = 'a';
      for (size_t size : pieces) {
         std::string piece(size, next);
         piece.back() = '\n';
         next = next == 'z' ? 'a' : next + 1;
         expected += piece;
         if (size % 3 == 0) {
            out.Bytes(piece.data(), piece.size());
         } else {
            char *at = out.Room(size);
            std::copy(piece.begin(), piece.end(), at);
            out.Used(at + size);
         }
      }
      written.flushed = out.Flush();
   }
   std::rewind(file);
   char block[8192];
   size_t n;
   while ((n = std::fread(block, 1, sizeof block, file)) > 0) written.bytes.append(block, n);
   std::fclose(file);
   return written;
}

} // namespace

TEST(OutputBuffer, KeepsEveryByteInOrderAcrossPartialWrites)
{
   const struct {
      size_t capacity;
      std::vector<size_t> pieces;
   } cases[] = {
      {4096, {100, 4000, 3000, 4096, 1}},           // a buffer of one page: every drain writes it all
      {10000, std::vector<size_t>(500, 77)},         // lines across many page ends
      {10000, {4095, 4097, 8191, 1, 9999, 10000}},   // pieces at and past the room left
      {1 << 20, std::vector<size_t>(40000, 61)},     // the default size, several drains
      {5000, {20000, 3, 20001}},                     // a piece larger than the buffer
   };
   for (const auto &c : cases) {
      std::string expected;
      const Written written = Through(c.capacity, c.pieces, expected);
      EXPECT_TRUE(written.flushed);
      EXPECT_EQ(written.bytes.size(), expected.size()) << "capacity " << c.capacity;
      EXPECT_TRUE(written.bytes == expected) << "capacity " << c.capacity;
   }
}

TEST(OutputBuffer, ReportsAFailedWriteAtFlush)
{
   int pipeEnds[2];
   ASSERT_EQ(pipe(pipeEnds), 0);
   close(pipeEnds[0]);
   const auto previous = std::signal(SIGPIPE, SIG_IGN);
   norrik::OutputBuffer out(pipeEnds[1], 4096);
   for (int i = 0; i < 1000; i++) out.Text("a line of the table\n");
   EXPECT_FALSE(out.Flush());
   EXPECT_EQ(out.Errno(), EPIPE);
   close(pipeEnds[1]);
   std::signal(SIGPIPE, previous);
}
