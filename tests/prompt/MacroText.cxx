// Reading macro text: calls, unnamed macros, function names and open brackets.
#include "MacroText.h"

#include <gtest/gtest.h>

using namespace norrik;

// The file name ends at the first opening bracket, without the blanks before it. The arguments run
// to the closing bracket that ends the call, so "a(b)" inside a string stays whole, and a call
// that is never closed gives empty arguments.
TEST(MacroText, MacroCallSplitsFileAndArguments)
{
   const struct {
      const char *argument, *file, *args;
   } cases[] = {
      {"chain.C", "chain.C", ""},
      {"macros/chain.C(1, \"a(b)\")", "macros/chain.C", "1, \"a(b)\""},
      {"chain.C  ()", "chain.C", ""},
      {"chain.C(", "chain.C", ""},
      {"", "", ""},
   };
   for (const auto &c : cases) {
      const MacroCall call = ParseMacroCall(c.argument);
      EXPECT_EQ(call.fFile, c.file) << c.argument;
      EXPECT_EQ(call.fArgs, c.args) << c.argument;
   }
}

TEST(MacroText, UnnamedMacroIsABlockAfterCommentsAndPreprocessorLines)
{
   const struct {
      const char *text;
      bool        unnamed;
   } cases[] = {
      {"{ int a = 1; }", true},
      {"// run it\n/* { not this */\n#include \"TKaEvent.h\"\n#define X { \\\n }\n  {\n}\n", true},
      {"void chain() { }", false},
      {"int x = 1;\n{ }", false},
      {"", false},
      {"// only a comment { }", false},
   };
   for (const auto &c : cases) EXPECT_EQ(IsUnnamedMacro(c.text), c.unnamed) << c.text;

   // The split falls right before the opening brace, so preamble and body joined give the input
   // again.
   const UnnamedMacro macro = SplitUnnamedMacro("#include <cstdio>\n{ printf(\"}\"); }\n");
   EXPECT_EQ(macro.fPreamble, "#include <cstdio>\n");
   EXPECT_EQ(macro.fBody, "{ printf(\"}\"); }\n");
}

TEST(MacroText, FunctionNameComesFromTheFileName)
{
   EXPECT_EQ(MacroFunctionName("examples/macros/chain.C"), "chain");
   EXPECT_EQ(MacroFunctionName("run.cxx"), "run");
   EXPECT_EQ(MacroFunctionName("noext"), "noext");
}

TEST(MacroText, DeclaredFunctionIsFoundAtTopLevelOnly)
{
   const struct {
      const char *text, *name;
      bool        found;
   } cases[] = {
      {"void chain() {}", "chain", true},
      {"int chain (int a)\n{ return a; }", "chain", true},
      {"void mychain() {}", "chain", false},
      {"void other() { chain(); }", "chain", false},
      {"// void chain()\nvoid other() {}", "chain", false},
      {"const char *s = \"chain()\";", "chain", false},
      {"void chain() {}", "", false},
   };
   for (const auto &c : cases) EXPECT_EQ(DeclaresFunction(c.text, c.name), c.found) << c.text;
}

TEST(MacroText, OpenBracketsIgnoreStringsAndComments)
{
   const struct {
      const char *text;
      int         open;
   } cases[] = {
      {"int a = 1;", 0},
      {"void f() {", 1},
      {"for (int i = 0; i < 3; i++) { if (x) {", 2},
      {"printf(\"{\");", 0},
      {"char c = '{'; // {", 0},
      {"/* { */ {", 1},
      {"f(1,", 1},
      {"}", -1},
   };
   for (const auto &c : cases) EXPECT_EQ(OpenBrackets(c.text), c.open) << c.text;
}
