/*
 * Answers questions about C++ text by light scanning, without a parser. Questions about code go
 * through ScanCode, which walks the text once and hands a callback the position and bracket depth
 * of code characters; the callback keeps its result in captured locals and returns false to stop
 * early. Macro calls, paths and line numbers are handled by plain string searches instead. No
 * state is kept between calls, so the functions can be called in any order.
 */
#include "MacroText.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>

namespace norrik {

namespace {

// Calls visit(position, depth) for every character of code, skipping strings,
// character literals, comments and (if skipPreprocessor) preprocessor lines.
void ScanCode(const std::string &text, bool skipPreprocessor,
              const std::function<bool(size_t, int)> &visit)
{
   // An opening bracket is visited with the depth it creates and a closing one with the depth it
   // leaves: "(a)" gives 1, 1, 0. The three bracket kinds share this one counter.
   int depth = 0;
   bool lineStart = true;
   for (size_t i = 0; i < text.size(); i++) {
      const char c = text[i];
      if (c == '\n') {
         lineStart = true;
         continue;
      }
      if (std::isspace((unsigned char)c)) continue;
      if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
         while (i < text.size() && text[i] != '\n') i++;
         // The loop's own i++ steps over the newline, so the line start must be noted here or a
         // '#' on the next line would be missed.
         lineStart = true;
         continue;
      }
      if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
         const size_t end = text.find("*/", i + 2);
         // Stops on the closing '/', which i++ then passes. An unclosed comment swallows the rest
         // of the text.
         i = end == std::string::npos ? text.size() : end + 1;
         continue;
      }
      if (lineStart && skipPreprocessor && c == '#') {
         while (i < text.size() && text[i] != '\n') i += (text[i] == '\\' && i + 1 < text.size()) ? 2 : 1;
         lineStart = true;
         continue;
      }
      lineStart = false;
      if (c == '"' || c == '\'') {
         size_t j = i + 1;
         while (j < text.size() && text[j] != c && text[j] != '\n') j += text[j] == '\\' ? 2 : 1;
         // An escape steps by two, so a trailing backslash can push j past the end; hence the
         // clamp. A closed literal is visited once, at its closing quote.
         i = j < text.size() ? j : text.size();
         if (i < text.size() && !visit(i, depth)) return;
         continue;
      }
      if (c == '{' || c == '(' || c == '[') depth++;
      if (c == '}' || c == ')' || c == ']') depth--;
      if (!visit(i, depth)) return;
   }
}

bool IsIdentifierChar(char c)
{
   return std::isalnum((unsigned char)c) || c == '_';
}

} // namespace

MacroCall ParseMacroCall(const std::string &argument)
{
   MacroCall call;
   const size_t paren = argument.find('(');
   call.fFile = argument.substr(0, paren);
   while (!call.fFile.empty() && std::isspace((unsigned char)call.fFile.back())) call.fFile.pop_back();
   if (paren != std::string::npos) {
      // The last ')' is taken so that nested calls survive: "a.C(1, f(2))" gives "1, f(2)".
      const size_t close = argument.rfind(')');
      if (close != std::string::npos && close > paren) call.fArgs = argument.substr(paren + 1, close - paren - 1);
   }
   return call;
}

bool IsUnnamedMacro(const std::string &text)
{
   bool unnamed = false;
   ScanCode(text, true, [&](size_t i, int) {
      unnamed = text[i] == '{';
      return false;
   });
   return unnamed;
}

// The head keeps leading comments and directives, and the two parts joined give the text back
// unchanged.
UnnamedMacro SplitUnnamedMacro(const std::string &text)
{
   size_t open = std::string::npos;
   ScanCode(text, true, [&](size_t i, int) {
      open = i;
      return false;
   });
   if (open == std::string::npos) return {text, ""};
   return {text.substr(0, open), text.substr(open)};
}

std::string MacroFunctionName(const std::string &path)
{
   const size_t slash = path.find_last_of('/');
   std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
   // Cuts at the first dot of the last path component: "dir/a.b.C" gives "a".
   const size_t dot = name.find('.');
   if (dot != std::string::npos) name.erase(dot);
   return name;
}

bool DeclaresFunction(const std::string &text, const std::string &name)
{
   if (name.empty()) return false;
   bool found = false;
   ScanCode(text, true, [&](size_t i, int depth) {
      // The name followed by '(' at the top level, where the '(' has just opened depth 1.
      if (text[i] != '(' || depth != 1) return true;
      size_t end = i;
      while (end > 0 && std::isspace((unsigned char)text[end - 1])) end--;
      if (end < name.size() || text.compare(end - name.size(), name.size(), name) != 0) return true;
      const size_t start = end - name.size();
      // Rejects a longer identifier that merely ends in the name, such as "prerun(" for "run".
      if (start > 0 && IsIdentifierChar(text[start - 1])) return true;
      found = true;
      return false;
   });
   return found;
}

char LastCodeChar(const std::string &text)
{
   char last = '\0';
   ScanCode(text, true, [&](size_t i, int) {
      last = text[i];
      return true;
   });
   return last;
}

// Lines count from 1, and a newline belongs to the line it ends.
int LineOf(const std::string &text, size_t position)
{
   int line = 1;
   for (size_t i = 0; i < position && i < text.size(); i++) line += text[i] == '\n';
   return line;
}

// Negative when more brackets close than open, so callers waiting for more input must test for >
// 0.
int OpenBrackets(const std::string &text)
{
   int depth = 0;
   ScanCode(text, true, [&](size_t, int d) {
      depth = d;
      return true;
   });
   return depth;
}

} // namespace norrik

namespace norrik {

std::string InputProblem(const std::string &text)
{
   if (text.size() > kMaxInputBytes)
      return "an input of " + std::to_string(text.size()) + " bytes is beyond the limit of " +
             std::to_string(kMaxInputBytes) + " bytes";
   int depth = 0;
   bool closedUnopened = false;
   size_t run = 0, longest = 0, previous = std::string::npos;
   ScanCode(text, true, [&](size_t i, int d) {
      depth = d;
      // Remembered separately because ")(" dips to -1 yet finishes at 0.
      closedUnopened = closedUnopened || d < 0;
      const bool word = IsIdentifierChar(text[i]);
      // Blanks are not visited, so adjacency is checked by position: in "ab cd" the run restarts
      // at 1 on 'c' instead of reaching 4.
      run = word ? (previous + 1 == i ? run + 1 : 1) : 0;
      longest = std::max(longest, run);
      previous = i;
      return true;
   });
   if (longest > kMaxIdentifierLength)
      return "a name of " + std::to_string(longest) + " characters is beyond the limit of " +
             std::to_string(kMaxIdentifierLength);
   if (closedUnopened) return "a bracket is closed that was not opened";
   if (depth > 0) return "the input ends with " + std::to_string(depth) + " bracket" + (depth > 1 ? "s" : "") +
                         " still open";
   return "";
}

} // namespace norrik
