#ifndef NORRIK_MACROTEXT_H
#define NORRIK_MACROTEXT_H

#include <cstddef>
#include <string>

namespace norrik {

// ".x file.C(1, 2)" -> file "file.C", args "1, 2".
struct MacroCall {
   std::string fFile;
   std::string fArgs;
};
MacroCall ParseMacroCall(const std::string &argument);

// An unnamed macro is one block "{ ... }", possibly after comments and preprocessor lines.
bool IsUnnamedMacro(const std::string &text);
struct UnnamedMacro {
   std::string fPreamble; // comments and preprocessor lines before the block
   std::string fBody;     // the block with its braces
};
UnnamedMacro SplitUnnamedMacro(const std::string &text);

// "macros/chain.C" -> "chain"
std::string MacroFunctionName(const std::string &path);
// Whether the code defines or declares a function of that name at its top level.
bool DeclaresFunction(const std::string &text, const std::string &name);

// The last character of code outside comments and preprocessor lines ('"' for a
// final string), or '\0' if there is none.
char LastCodeChar(const std::string &text);

// The line (from 1) of a position in the text.
int LineOf(const std::string &text, size_t position);

// Brackets ({, (, [) still open at the end of the text, outside strings and comments;
// the prompt reads more lines while this is positive.
int OpenBrackets(const std::string &text);

// What the prompt hands to the compiler: brackets balanced, sizes within bounds.
const size_t kMaxInputBytes = 16 << 20;
const size_t kMaxIdentifierLength = 1024;
// Why the text cannot be compiled as one input ("the input ends with 1 bracket
// still open"), or "" if it can.
std::string InputProblem(const std::string &text);

} // namespace norrik

#endif
