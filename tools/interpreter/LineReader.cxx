#include "LineReader.h"

#include "MacroText.h"

#include <readline/history.h>
#include <readline/readline.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace norrik {

namespace {
const int kHistoryLines = 500;
}

LineReader::LineReader(std::istream *in) : fIn(in), fEdited(false), fLineNumber(0)
{
   if (fIn) return;
   fEdited = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
   if (!fEdited) return;
   using_history();
   stifle_history(kHistoryLines);
   if (const char *home = std::getenv("HOME")) {
      fHistoryFile = std::string(home) + "/.norrik_history";
      read_history(fHistoryFile.c_str());
   }
}

LineReader::~LineReader()
{
   if (fEdited && !fHistoryFile.empty()) write_history(fHistoryFile.c_str());
}

bool LineReader::ReadLine(const std::string &prompt, std::string &line)
{
   if (fEdited) {
      char *text = readline(prompt.c_str());
      if (!text) return false;
      line = text;
      std::free(text);
      return true;
   }
   std::istream &in = fIn ? *fIn : std::cin;
   return static_cast<bool>(std::getline(in, line));
}

bool LineReader::Next(std::string &input)
{
   std::string line;
   if (!ReadLine("norrik [" + std::to_string(fLineNumber) + "] ", line)) return false;
   fLineNumber++;
   input = line;
   // Meta-commands are one line; C++ goes on while a bracket is open.
   const size_t first = input.find_first_not_of(" \t");
   if (first == std::string::npos || input[first] != '.') {
      while (OpenBrackets(input) > 0) {
         if (!ReadLine("end with '}', '@':abort > ", line)) break;
         if (line == "@") {
            input.clear();
            break;
         }
         input += "\n" + line;
      }
   }
   if (fEdited && !input.empty()) add_history(input.c_str());
   return true;
}

} // namespace norrik
