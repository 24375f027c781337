#ifndef NORRIK_LINEREADER_H
#define NORRIK_LINEREADER_H

#include <istream>
#include <string>

namespace norrik {

// Reads the prompt's inputs: with line editing and history on a terminal,
// plainly from any other stream. An input whose brackets are still open goes
// on over the next lines.
class LineReader {
public:
   // in == nullptr: standard input, edited with readline when it is a terminal.
   explicit LineReader(std::istream *in = nullptr);
   ~LineReader();
   LineReader(const LineReader &) = delete;
   LineReader &operator=(const LineReader &) = delete;

   // False at the end of the input.
   bool Next(std::string &input);

private:
   std::istream *fIn;
   bool          fEdited;
   std::string   fHistoryFile;
   int           fLineNumber;

   bool ReadLine(const std::string &prompt, std::string &line);
};

} // namespace norrik

#endif
