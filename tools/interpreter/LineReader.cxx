#include "LineReader.h"

#include "MacroText.h"
#include "Session.h"

#include <readline/history.h>
#include <readline/readline.h>

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <unistd.h>
#include <vector>

namespace norrik {

namespace {

const int kHistoryLines = 500;

const Session *gCompletingSession = nullptr;
std::vector<std::string> gCompletions;

sigjmp_buf gLineStart;
volatile sig_atomic_t gReadingLine = 0;

// Ctrl-C while a line is typed: back to an empty prompt. While code is compiled
// it is ignored (CrashGuard takes it over while code runs).
void OnInterrupt(int)
{
   if (gReadingLine) siglongjmp(gLineStart, 1);
}

char *NextCompletion(const char *, int state)
{
   if (state >= static_cast<int>(gCompletions.size())) return nullptr;
   return strdup(gCompletions[state].c_str());
}

// Meta-commands complete file names; C++ completes the names the interpreter knows.
char **Complete(const char *text, int start, int end)
{
   const std::string line(rl_line_buffer, static_cast<size_t>(end));
   if (!gCompletingSession || line.find_first_not_of(" \t") == line.find('.')) return nullptr;
   gCompletions = gCompletingSession->Completions(line);
   rl_attempted_completion_over = 1;
   if (!gCompletions.empty() && gCompletions.front().back() == '(') rl_completion_append_character = '\0';
   return rl_completion_matches(text, NextCompletion);
}

} // namespace

LineReader::LineReader(std::istream *in, const Session *session) : fIn(in), fEdited(false), fInterrupted(false), fLineNumber(0)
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
   gCompletingSession = session;
   rl_attempted_completion_function = Complete;
   rl_completer_word_break_characters = const_cast<char *>(" \t\n\"\\'`@$><=;|&{(,.:+-*/%!~^[]");
   rl_catch_signals = 0;
   struct sigaction action{};
   action.sa_handler = OnInterrupt;
   sigemptyset(&action.sa_mask);
   sigaction(SIGINT, &action, nullptr);
}

LineReader::~LineReader()
{
   if (!fEdited) return;
   gCompletingSession = nullptr;
   signal(SIGINT, SIG_DFL);
}

bool LineReader::ReadLine(const std::string &prompt, std::string &line)
{
   if (!fEdited) {
      std::istream &in = fIn ? *fIn : std::cin;
      return static_cast<bool>(std::getline(in, line));
   }
   if (sigsetjmp(gLineStart, 1) != 0) {
      // Interrupted: the typed line is dropped and the prompt starts afresh.
      gReadingLine = 0;
      rl_free_line_state();
      rl_cleanup_after_signal();
      std::fputs("\n", stdout);
      line.clear();
      fInterrupted = true;
      return true;
   }
   gReadingLine = 1;
   char *text = readline(prompt.c_str());
   gReadingLine = 0;
   if (!text) return false;
   line = text;
   std::free(text);
   return true;
}

void LineReader::Remember(const std::string &input)
{
   if (!fEdited || input.empty()) return;
   add_history(input.c_str());
   if (fHistoryFile.empty()) return;
   // Saved at once, so that a session that ends abruptly keeps its history.
   if (append_history(1, fHistoryFile.c_str()) != 0) write_history(fHistoryFile.c_str());
   history_truncate_file(fHistoryFile.c_str(), kHistoryLines);
}

bool LineReader::Next(std::string &input)
{
   std::string line;
   fInterrupted = false;
   if (!ReadLine("norrik [" + std::to_string(fLineNumber) + "] ", line)) return false;
   fLineNumber++;
   input = line;
   // Meta-commands are one line; C++ goes on while a bracket is open.
   const size_t first = input.find_first_not_of(" \t");
   if (first == std::string::npos || input[first] != '.') {
      while (!input.empty() && OpenBrackets(input) > 0) {
         if (!ReadLine("end with '}', '@':abort > ", line)) break;
         if (line == "@" || fInterrupted) {
            input.clear();
            break;
         }
         input += "\n" + line;
      }
   }
   Remember(input);
   return true;
}

} // namespace norrik
