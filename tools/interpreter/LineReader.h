#ifndef NORRIK_LINEREADER_H
#define NORRIK_LINEREADER_H

#include <istream>
#include <string>

namespace norrik {

class Session;

// Reads the prompt's inputs: with line editing, history (saved as it grows) and
// completion of the names the session knows on a terminal, plainly from any
// other stream. An input whose brackets are still open goes on over the next
// lines. Ctrl-C at the prompt clears the line being typed.
class LineReader {
public:
   // in == nullptr: standard input, edited with readline when it is a terminal.
   explicit LineReader(std::istream *in = nullptr, const Session *session = nullptr);
   ~LineReader();
   LineReader(const LineReader &) = delete;
   LineReader &operator=(const LineReader &) = delete;

   // False at the end of the input. At the end of the input inside open
   // brackets, the incomplete input is returned: the session reports it.
   bool Next(std::string &input);

private:
   std::istream *fIn;
   bool          fEdited;
   bool          fInterrupted; // Ctrl-C dropped the line being read
   std::string   fHistoryFile;
   int           fLineNumber;

   bool ReadLine(const std::string &prompt, std::string &line);
   void Remember(const std::string &input);
};

} // namespace norrik

#endif
