// The prompt's session: C++ with the library's declarations as written
// (default arguments, access, abstract classes), meta-commands, macros, and
// errors and crashes that leave the session running.
#include "Session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>

using norrik::Session;

namespace {

// Feeds inputs one at a time to an interpreter session inside this process and checks the status,
// standard output and standard error of each. The tests of a process share one session, so what a
// test declares stays declared for the ones after it, and the tests therefore use names of their
// own. Inputs pass through Run, which captures both streams around ProcessLine; tables of plain
// successes go through ExpectOutputs. Tests that provoke an error or a crash usually send one more
// line to show that the session still works.
struct Output {
   Session::EStatus status;
   std::string      out, err;
};

// The session is created before the first test and is not deleted, so it lives until the process
// ends. Nothing resets it between tests.
class PromptSession : public testing::Test {
protected:
   static Session *fgSession;

   static void SetUpTestSuite()
   {
      // The check keeps the existing session when the suite is set up again in the same process,
      // as with repeated runs.
      if (!fgSession) fgSession = new Session; // one interpreter for every test: it takes a second to start
   }

   // Both captures start before the line runs and are taken after it, so compiler messages and the
   // output of the interpreted code belong to exactly this line. A kQuit status is only returned:
   // the session can still be used afterwards.
   static Output Run(const std::string &line)
   {
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      const Session::EStatus status = fgSession->ProcessLine(line);
      // Flushed while the streams are still redirected, so buffered text of this line cannot turn
      // up in the output of the next one.
      std::fflush(stdout);
      std::fflush(stderr);
      Output o{status, testing::internal::GetCapturedStdout(), ""};
      o.err = testing::internal::GetCapturedStderr();
      return o;
   }

   // Each line runs without an error and prints exactly its output.
   struct LineOutput {
      const char *line, *out;
   };
   // The lines run in the order given and in the shared session, so a later one may use what an
   // earlier one declared. A mismatch is recorded and the remaining lines still run.
   static void ExpectOutputs(std::initializer_list<LineOutput> cases)
   {
      for (const LineOutput &c : cases) {
         const Output o = Run(c.line);
         EXPECT_EQ(o.status, Session::kOk) << c.line << o.err;
         EXPECT_EQ(o.out, c.out) << c.line;
      }
   }

   // Writing the same name again replaces the contents, which the reloading tests rely on. The
   // temporary stream is closed before the path is returned, so the session reads a complete file.
   static std::string WriteMacro(const std::string &name, const std::string &text)
   {
      const std::string path = std::string(NORRIK_BINARY_DIR) + "/tests/prompt/" + name;
      std::ofstream(path) << text;
      return path;
   }
};

Session *PromptSession::fgSession = nullptr;

} // namespace

// Inline functions outside classes, and instantiations the headers made, come
// from the precompiled header: each must still be emitted when first called.
TEST_F(PromptSession, InlineFunctionsOfThePrecompiledHeadersAreEmitted)
{
   // If the headers had been parsed from source, the cases below could pass without testing the
   // precompiled header at all.
   EXPECT_TRUE(fgSession->IsPrecompiled());
   // A last expression without a semicolon shows its type and value. In the round trip through
   // tobuf and frombuf, 0x01020304 must come back unchanged: 16777216 + 131072 + 768 + 4 =
   // 16909060.
   ExpectOutputs({
      {"printf(\"%s\\n\", (std::to_string(7) + std::string(\"x\")).c_str());", "7x\n"},
      {"std::to_string(-12)", "(std::string) \"-12\"\n"},
      {"std::stoi(\"41\") + 1", "(int) 42\n"},
      {"std::abs(-3)", "(int) 3\n"},
      {"norrik_prompt::QuotedText(\"q\")", "(std::string) \"\\\"q\\\"\"\n"},
      {"std::string(\"a\") + std::to_string(2u)", "(std::string) \"a2\"\n"},
      // The library's own, and a constant of internal linkage taken by address.
      {"char inlineBytes[4]; char *inlineIn = inlineBytes, *inlineOut = inlineBytes; UInt_t inlineBack = 0;"
       "tobuf(inlineIn, (UInt_t)0x01020304); frombuf(inlineOut, &inlineBack); inlineBack",
       "(UInt_t) 16909060\n"},
      {"*&kMaxInt", "(const Int_t) 2147483647\n"},
      // Instantiated on demand, on a line whose last statement shows its value.
      {"std::map<std::string, int> inlineCounts; inlineCounts[\"a\"] += 2; inlineCounts",
       "(std::map<std::string, int> &) { { \"a\", 2 } }\n"},
      {"std::vector<std::string>{\"a\", \"bc\"}.back().size()", "(size_type) 2\n"},
   });
}

// A function the precompiled header declares, first met in an input that does
// not compile, is still emitted when a later input calls it.
TEST_F(PromptSession, FunctionFirstMetInAFailedInputIsEmittedLater)
{
   // The first input names the function after an undeclared identifier, the second passes it an
   // undeclared argument; both fail with the function already mentioned.
   for (const char *failing : {"undeclaredBeforeStoul; std::stoul(\"5\");", "std::stoll(\"5\", undeclaredArgument)"})
      EXPECT_EQ(Run(failing).status, Session::kError) << failing;
   // Both calls must now find a compiled body; in the second, "7" read in base 8 is still 7.
   ExpectOutputs({
      {"std::stoul(\"6\")", "(unsigned long) 6\n"},
      {"std::stoll(\"7\", nullptr, 8)", "(long long) 7\n"},
   });
}

TEST_F(PromptSession, StartsWithTheLibraryDeclared)
{
   ASSERT_TRUE(fgSession->IsValid());
   // A single line reaches both a title held in the class's dictionary and a constant from the
   // headers; the cast makes the constant match %d.
   const Output o = Run("printf(\"%s %d\\n\", TKaPad::Class()->GetTitle(), (int)TKaRK53Family::kNumRadius);");
   EXPECT_EQ(o.status, Session::kOk) << o.err;
   EXPECT_EQ(o.out, "SARNEX detector pad class 22\n");
}

TEST_F(PromptSession, ExpressionWithoutSemicolonShowsItsValue)
{
   // Declared in an input of its own, ending with a semicolon, so that the table below starts from
   // a silent, known state.
   ASSERT_EQ(Run("TKaEvent valueEvent; valueEvent.SetRun(31);").status, Session::kOk);
   // The same call is made with and without a semicolon: only the one without shows a value. An
   // expression cast to void has no value to show, so it prints nothing even without one.
   ExpectOutputs({
      {"valueEvent.GetRun()", "(Int_t) 31\n"},
      {"valueEvent.GetRun();", ""},
      {"0.5 * 3", "(double) 1.5\n"},
      {"valueEvent.IsOnHeap()", "(Bool_t) false\n"},
      {"(char)65", "(char) 'A'\n"},
      {"(void)valueEvent.GetRun()", ""},
   });
}

TEST_F(PromptSession, PadDrawWithoutArgumentDrawsInColour3)
{
   // Draw is called without an argument, so the colour read back from the polygon is the declared
   // default.
   const Output o = Run("TKaPad drawnPad; drawnPad.SetPlane(6); drawnPad.Draw();"
                        "printf(\"%d\\n\", (int)drawnPad.GetPoly()->GetLineColor());");
   EXPECT_EQ(o.status, Session::kOk) << o.err;
   EXPECT_EQ(o.out, "3\n");
}

TEST_F(PromptSession, DefaultArgumentsFollowTheStaticTypeAsDeclared)
{
   // The overrides print the colour they receive and declare no default themselves, so a call
   // without an argument compiles only through a base class.
   ASSERT_EQ(Run("struct ColourProbeEvent : TKaEvent {"
                 "  Bool_t Draw(Int_t c) override { printf(\"%d\\n\", c); return kTRUE; }"
                 "  Bool_t DrawPoint(Int_t c) override { printf(\"%d\\n\", c); return kTRUE; } };"
                 "struct ColourProbeFamily : TKaSarnFamily {"
                 "  Bool_t Draw(Int_t c) override { printf(\"%d\\n\", c); return kTRUE; } };"
                 "struct ColourProbeDetector : TKaSarnDetector {"
                 "  Bool_t Draw(Int_t c) override { printf(\"%d\\n\", c); return kTRUE; } };"
                 "struct ColourProbePad : TKaRK53Pad {"
                 "  void Draw(Int_t c) override { printf(\"%d\\n\", c); } };"
                 "ColourProbeEvent probeEvent; ColourProbeFamily probeFamily;"
                 "ColourProbeDetector probeDetector; ColourProbePad probePad;")
                .status,
             Session::kOk);
   // C++ takes a default argument from the static type but runs the override of the dynamic type.
   // The same probePad therefore prints -1 when called as a TKaRK53Pad and 3 when called as a
   // TKaPad. The last case passes the colour itself, so no default is involved.
   const struct {
      const char *call, *colour;
   } cases[] = {
      {"((TKaEvent &)probeEvent).Draw();", "-1\n"},
      {"((TKaEvent &)probeEvent).DrawPoint();", "-1\n"},
      {"((TKaDetFamily &)probeFamily).Draw();", "-1\n"},
      {"((TKaDetector &)probeDetector).Draw();", "-1\n"},
      {"((TKaSarnDetector &)probeDetector).Draw();", "-1\n"},
      {"((TKaRK53Pad &)probePad).Draw();", "-1\n"},
      {"((TKaPad &)probePad).Draw();", "3\n"},
      {"probeEvent.Draw(9);", "9\n"},
   };
   for (const auto &c : cases) {
      const Output o = Run(c.call);
      EXPECT_EQ(o.status, Session::kOk) << c.call << o.err;
      EXPECT_EQ(o.out, c.colour) << c.call;
   }
}

TEST_F(PromptSession, PrivateAndAbstractDeclarationsAreRefused)
{
   // Each line has to be stopped by the compiler. The null reader2 is never dereferenced, because
   // its line does not get as far as running.
   const struct {
      const char *line, *diagnostic;
   } cases[] = {
      {"TKaTestData privateReader; privateReader.ReadHeader();",
       "error: 'ReadHeader' is a private member of 'TKaTestData'"},
      {"TKaTestData *reader2 = nullptr; reader2->GetInt();", "error: 'GetInt' is a private member of 'TKaTestData'"},
      {"TKaDetFamily *family = new TKaDetFamily;", "allocating an object of abstract class type 'TKaDetFamily'"},
      {"TKaDetFamily family2;", "variable type 'TKaDetFamily' is an abstract class"},
      {"TKaDetHit hit; hit.Bogus();", "error: 'Bogus' is a protected member of 'TKaDetHit'"},
   };
   for (const auto &c : cases) {
      const Output o = Run(c.line);
      EXPECT_EQ(o.status, Session::kError) << c.line;
      // Only a part is searched for, since the compiler's message also carries a position and an
      // excerpt of the input.
      EXPECT_NE(o.err.find(c.diagnostic), std::string::npos) << c.line << "\n" << o.err;
   }
   EXPECT_EQ(Run("printf(\"after\\n\");").out, "after\n");
}

TEST_F(PromptSession, CrashInInterpretedCodeIsReportedAndTheSessionGoesOn)
{
   // The recursion adds to the result after its call returns and writes to a volatile array, so
   // each call keeps a stack frame and the stack runs out. Overflow arrives as the same signal as
   // a bad pointer, hence the same report.
   const struct {
      const char *line, *report;
   } cases[] = {
      {"{ volatile int *nowhere = nullptr; *nowhere = 1; }", " *** Break *** segmentation violation\n"},
      {"abort();", " *** Break *** abort\n"},
      {"{ int (*recurse)(int) = nullptr; struct R { static int f(int n) { volatile char pad[512]; pad[0] = 1;"
       " return f(n + 1) + pad[0]; } }; R::f(0); }",
       " *** Break *** segmentation violation\n"},
   };
   for (const auto &c : cases) {
      const Output o = Run(c.line);
      EXPECT_EQ(o.status, Session::kError) << c.line;
      // The whole of stderr is compared, so a crash may print its one report line and nothing
      // more.
      EXPECT_EQ(o.err, c.report) << c.line;
      // Checked after each crash and not just at the end, so a session that stopped working is
      // traced to the line that caused it.
      EXPECT_EQ(Run("printf(\"alive\\n\");").out, "alive\n") << c.line;
   }
}

TEST_F(PromptSession, ClassShowsTheDictionaryEntry)
{
   // The listing carries the access, the array sizes, the default arguments and the descriptions
   // taken from the comments in the class declaration, so the expected parts include those
   // comments, with their trailing blanks.
   const Output o = Run(".class TKaPad");
   EXPECT_EQ(o.status, Session::kOk);
   for (const char *part : {"class TKaPad //SARNEX detector pad class\n", "public:    TObject\n",
                            "protected: Int_t                  fID                //Pad ID       \n",
                            "protected: Double_t               fX[4]              //X corners of pad\n",
                            "public:    virtual void TKaPad::Draw(Int_t Color = 3)\n",
                            "public:    virtual void TKaPad::SetActive(Bool_t x = kTRUE)\n"})
      EXPECT_NE(o.out.find(part), std::string::npos) << part << "\n" << o.out;

   const Output abstract = Run(".class TKaDetFamily");
   EXPECT_NE(abstract.out.find("abstract"), std::string::npos);
   EXPECT_NE(abstract.out.find("TKaDetFamily::ReadGeometry(Char_t* fname1, Char_t* fname2) = 0"), std::string::npos);
   // For an abstract class the pure functions are listed with "= 0", while no constructor is
   // offered.
   EXPECT_EQ(abstract.out.find("TKaDetFamily::TKaDetFamily("), std::string::npos);

   const Output detHit = Run(".class TKaDetHit");
   EXPECT_NE(detHit.out.find("protected: Int_t TKaDetHit::Bogus() //Dummy Routine\n"), std::string::npos);
}

TEST_F(PromptSession, MetaCommandErrorsAreReported)
{
   // The messages are compared in full. Blanks around a command are ignored, and an empty line is
   // a success that does nothing.
   const struct {
      const char      *line;
      Session::EStatus status;
      const char      *err;
   } cases[] = {
      {".class TNoSuchClass", Session::kError, "Error in <.class>: no class TNoSuchClass is declared\n"},
      {".class", Session::kError, "Error in <.class>: which class? (.class <name>)\n"},
      {".x", Session::kError, "Error in <.x>: which file? (.x <file>)\n"},
      {".L nosuchmacro.C", Session::kError, "Error in <norrik>: macro nosuchmacro.C not found\n"},
      {".frobnicate", Session::kError, "Error in <norrik>: unknown command .frobnicate (.? lists the commands)\n"},
      {".q", Session::kQuit, ""},
      {"  .quit  ", Session::kQuit, ""},
      {"", Session::kOk, ""},
   };
   for (const auto &c : cases) {
      const Output o = Run(c.line);
      EXPECT_EQ(o.status, c.status) << c.line;
      EXPECT_EQ(o.err, c.err) << c.line;
   }
   // This runs after the two quit commands above, so it also shows that kQuit leaves the session
   // able to take more input.
   const Output help = Run(".?");
   EXPECT_EQ(help.status, Session::kOk);
   for (const char *command : {".L <file>", ".x <file>", ".class <name>", ".q"})
      EXPECT_NE(help.out.find(command), std::string::npos) << command;
   // Both spellings must give the same text, so the checks on .? cover .help as well.
   EXPECT_EQ(Run(".help").out, help.out);
}

TEST_F(PromptSession, NamedMacroIsExecutedWithArgumentsAndCanBeRunAgain)
{
   // The function carries the file's base name, which is how .x knows what to call with the
   // arguments written after the path.
   const std::string path = WriteMacro("adder.C", "int adder(int a, int b = 10)\n{\n   printf(\"sum %d\\n\", a + b);\n"
                                                  "   return a + b;\n}\n");
   Output o = Run(".x " + path + "(2, 3)");
   EXPECT_EQ(o.status, Session::kOk) << o.err;
   EXPECT_EQ(o.out, "sum 5\n(int) 5\n");
   // Executing the file again must replace the first definition instead of failing on a second
   // one. With one argument the default fills in the other: 4 + 10 = 14.
   o = Run(".x " + path + "(4)");
   EXPECT_EQ(o.status, Session::kOk) << o.err;
   EXPECT_EQ(o.out, "sum 14\n(int) 14\n");
   // .L only declares the function. The call that follows ends with a semicolon, so it prints its
   // own line and no value.
   o = Run(".L " + path);
   EXPECT_EQ(o.status, Session::kOk) << o.err;
   EXPECT_EQ(Run("adder(1, 1);").out, "sum 2\n");
}

TEST_F(PromptSession, UnnamedMacroRunsItsBlockEachTime)
{
   // The comment and the #include before the opening bracket must not keep the file from being
   // recognised as a bare block.
   const std::string path = WriteMacro("unnamed.C", "// counts\n#include <cstdio>\n{\n   static int runs = 0;\n"
                                                    "   printf(\"run %d\\n\", ++runs);\n}\n");
   EXPECT_EQ(Run(".x " + path).out, "run 1\n");
   // The block is compiled anew on each .x, so its static counter starts from 0 again: the second
   // run prints 1, not 2.
   EXPECT_EQ(Run(".x " + path).out, "run 1\n");
}

TEST_F(PromptSession, MacroThatDoesNotCompileIsReported)
{
   const std::string path = WriteMacro("broken.C", "void broken() { undeclaredThing(); }\n");
   const Output o = Run(".x " + path);
   EXPECT_EQ(o.status, Session::kError);
   EXPECT_NE(o.err.find("use of undeclared identifier 'undeclaredThing'"), std::string::npos) << o.err;
   // The failed macro must leave the session able to compile the next line.
   EXPECT_EQ(Run("printf(\"ok\\n\");").out, "ok\n");
}

TEST_F(PromptSession, StatementWithoutSemicolonRuns)
{
   // The missing semicolon is supplied for definitions and statements too, but only an expression
   // with a value shows one: the declaration of declaredWithout prints nothing, and the void call
   // prints just its own text.
   ExpectOutputs({
      {"void noSemicolon() { printf(\"ran\\n\"); }", ""},
      {"noSemicolon()", "ran\n"},
      {"int declaredWithout = 7", ""},
      {"declaredWithout", "(int) 7\n"},
      {"struct NoSemicolonStruct { int a = 3; }", ""},
      {"NoSemicolonStruct().a", "(int) 3\n"},
      {"if (declaredWithout == 7) printf(\"seven\\n\")", "seven\n"},
   });
}

TEST_F(PromptSession, ValuesShowAsText)
{
   // Declared beforehand because a named object and a temporary are shown differently: the type of
   // a named one gets a trailing &.
   ASSERT_EQ(Run("std::string shownText = \"a \\\"b\\\"\"; std::vector<int> shownList{1, 2, 3};"
                 "std::map<int, std::string> shownMap{{1, \"x\"}}; TList shownObject; TKaEvent *shownNull = nullptr;")
                .status,
             Session::kOk);
   // Quotes inside a text are escaped, containers are written as nested lists, and a null pointer
   // appears as nullptr instead of an address.
   ExpectOutputs({
      {"shownText", "(std::string &) \"a \\\"b\\\"\"\n"},
      {"shownList", "(std::vector<int> &) { 1, 2, 3 }\n"},
      {"std::vector<int>()", "(std::vector<int>) {}\n"},
      {"shownMap", "(std::map<int, std::string> &) { { 1, \"x\" } }\n"},
      {"(const char *)\"text\"", "(const char *) \"text\"\n"},
      {"shownNull", "(TKaEvent *) nullptr\n"},
      {"shownObject.GetEntries()", "(Int_t) 0\n"},
   });
   const Output object = Run("shownObject");
   // An object without a text form shows its address, which changes from run to run, so just the
   // beginning is compared: rfind with position 0 matches only at the very start.
   EXPECT_EQ(object.out.rfind("(TList &) @0x", 0), 0u) << object.out;
   // The line first prints the address itself; the expected text is then built from that, so no
   // address has to be known beforehand.
   const Output pointer = Run("printf(\"%p\\n\", (void *)&shownObject); &shownObject");
   const std::string printed = pointer.out.substr(0, pointer.out.find('\n'));
   EXPECT_EQ(pointer.out, printed + "\n(TList *) " + printed + "\n");
}

TEST_F(PromptSession, ReloadedMacroReplacesWhatItDeclared)
{
   const std::string path = WriteMacro("reloaded.C", "int reloaded() { return 1; }\n");
   ASSERT_EQ(Run(".L " + path).status, Session::kOk);
   // Computed once, as 1 + 10 = 11, from the first version of the macro.
   ASSERT_EQ(Run("int typedAfterLoad = reloaded() + 10;").status, Session::kOk);
   WriteMacro("reloaded.C", "int reloaded() { return 2; }\nint reloadedHelper() { return 3; }\n");
   EXPECT_EQ(Run(".x " + path).out, "(int) 2\n");
   // Reloading replaces what the file declared but does not run again what was typed since: the
   // value is still 11, not 2 + 10 = 12.
   EXPECT_EQ(Run("typedAfterLoad").out, "(int) 11\n");

   // A load that fails leaves the previous one in place.
   WriteMacro("reloaded.C", "int reloaded() { return ; }\n");
   const Output failed = Run(".L " + path);
   EXPECT_EQ(failed.status, Session::kError);
   // Both functions still come from the last version that compiled: 2 + 3 = 5.
   EXPECT_EQ(Run("reloaded() + reloadedHelper()").out, "(int) 5\n");

   // Unloading removes the declarations, so the name is unknown to the compiler afterwards, and a
   // second unload has nothing left to remove.
   EXPECT_EQ(Run(".U " + path).status, Session::kOk);
   const Output gone = Run("reloaded()");
   EXPECT_EQ(gone.status, Session::kError);
   EXPECT_NE(gone.err.find("use of undeclared identifier 'reloaded'"), std::string::npos) << gone.err;
   const Output again = Run(".U " + path);
   EXPECT_EQ(again.status, Session::kError);
   EXPECT_EQ(again.err, "Error in <.U>: " + path + " is not loaded\n");
}

TEST_F(PromptSession, MacroErrorsNameTheFileAndLine)
{
   // The faulty semicolon is the twelfth character of the third line, after three blanks and "int
   // x = ", hence 3:12.
   const std::string named = WriteMacro("badline.C", "void badline()\n{\n   int x = ;\n}\n");
   const Output o = Run(".x " + named);
   EXPECT_EQ(o.status, Session::kError);
   EXPECT_NE(o.err.find(named + ":3:12: error: expected expression"), std::string::npos) << o.err;
   // A bare block has to report positions in the file too: the comment and the empty line count,
   // so the fourth line, after three blanks, gives 4:4.
   const std::string unnamed = WriteMacro("badblock.C", "// comment\n\n{\n   undeclaredInBlock();\n}\n");
   const Output u = Run(".x " + unnamed);
   EXPECT_EQ(u.status, Session::kError);
   EXPECT_NE(u.err.find(unnamed + ":4:4: error: use of undeclared identifier 'undeclaredInBlock'"), std::string::npos)
      << u.err;
}

TEST_F(PromptSession, WhatIsNoMacroIsRefusedWithAMessage)
{
   // A folder exists but is no regular file, so it gets a message of its own and not the one for a
   // missing macro.
   const std::string folder = std::string(NORRIK_BINARY_DIR) + "/tests/prompt";
   const std::string open = WriteMacro("unclosed.C", "void unclosed() {\n   printf(\"x\");\n");
   const std::string closing = WriteMacro("closing.C", "void closing() { }\n}\n");
   const std::string longName = WriteMacro("longname.C", std::string(2000, 'a') + ";\n");
   const std::string other = WriteMacro("misnamed.C", "void notTheFileName() { }\n");
   // The device files never come to an end, so they must be refused by their type before anything
   // reads them through. The messages hold paths in the build tree, so the table stores strings
   // put together at run time.
   const struct {
      std::string line, err;
   } cases[] = {
      {".L /dev/zero", "Error in <norrik>: /dev/zero is not a macro file (not a regular file)\n"},
      {".x /dev/urandom", "Error in <norrik>: /dev/urandom is not a macro file (not a regular file)\n"},
      {".x " + folder, "Error in <norrik>: " + folder + " is not a macro file (a folder)\n"},
      {".x " + open, "Error in <norrik>: macro " + open + ": the input ends with 1 bracket still open\n"},
      {".L " + closing, "Error in <norrik>: macro " + closing + ": a bracket is closed that was not opened\n"},
      {".L " + longName,
       "Error in <norrik>: macro " + longName + ": a name of 2000 characters is beyond the limit of 1024\n"},
      {".x " + other,
       "Error in <.x>: " + other + " declares no function misnamed() to call (.L loads a file without calling)\n"},
      {"{ {", "Error in <norrik>: input: the input ends with 2 brackets still open\n"},
   };
   for (const auto &c : cases) {
      const Output o = Run(c.line);
      EXPECT_EQ(o.status, Session::kError) << c.line;
      // Compared in full, so the refusal is the only message and no compiler error is added to it.
      EXPECT_EQ(o.err, c.err) << c.line;
   }
}

TEST_F(PromptSession, ClassShowsTheFrameworksClassesFromTheirDeclarations)
{
   for (const char *name : {"TFile", "TCanvas", "TList", "TH1F", "TH1D", "TH2F", "TProfile", "TAxis"}) {
      const Output o = Run(std::string(".class ") + name);
      EXPECT_EQ(o.status, Session::kOk) << name << o.err;
      // The first "class " in the output must be the one in the heading, so nothing that looks
      // like another class comes before it.
      EXPECT_EQ(o.out.find(std::string("class ") + name + "\n"), o.out.find("class ")) << o.out;
      EXPECT_NE(o.out.find("List of member functions"), std::string::npos) << o.out;
      // At least one member must be written with the prefix of its own class, and not only
      // inherited ones.
      EXPECT_NE(o.out.find(std::string(" ") + name + "::"), std::string::npos) << o.out;
   }
   EXPECT_NE(Run(".class TFile").out.find("static TFile * TFile::Open("), std::string::npos);
   EXPECT_NE(Run(".class TH1F").out.find("virtual Int_t TH1F::Fill(Double_t x, Double_t w)"), std::string::npos);
   ASSERT_EQ(Run("TH1F classHist(\"classHist\", \"t\", 10, 0, 10); classHist.Fill(3); classHist.Fill(4, 2);").status,
             Session::kOk);
   // The count is of Fill calls, not of weights: the second call has weight 2, yet the result is 2
   // and not 3.
   EXPECT_EQ(Run("classHist.GetEntries()").out, "(Double_t) 2\n");
}

TEST_F(PromptSession, CompletionOffersTheNamesTheInterpreterKnows)
{
   // Completion after a dot or an arrow needs the variable's type, so both must really be declared
   // in the session first.
   ASSERT_EQ(Run("TKaEvent completedEvent; TKaEvent *completedPointer = &completedEvent;").status, Session::kOk);
   // Only the last name of the line is completed, whatever stands before it, and the whole name is
   // offered, not just the missing letters. Functions end with an opening bracket.
   const struct {
      const char *line, *expected;
   } cases[] = {
      {"TKaEv", "TKaEvent"},
      {"completedE", "completedEvent"},
      {"completedEvent.GetR", "GetRun("},
      {"x = completedPointer->SetR", "SetRun("},
      {"TKaEvent::Cla", "Class("},
      {"completedEvent.IsOnH", "IsOnHeap("},
   };
   for (const auto &c : cases) {
      const std::vector<std::string> names = fgSession->Completions(c.line);
      // Other names may share the same beginning, so the expected one has only to be among those
      // offered.
      EXPECT_NE(std::find(names.begin(), names.end(), c.expected), names.end()) << c.line;
   }
   EXPECT_TRUE(fgSession->Completions("completedEvent.NoSuchMemb").empty());
}

TEST_F(PromptSession, ShellCommandAndCurrentDirectory)
{
   // The text after .! goes to the shell, with or without a blank before it.
   const Output shell = Run(".! echo from the shell");
   EXPECT_EQ(shell.status, Session::kOk);
   EXPECT_EQ(shell.out, "from the shell\n");
   // The command false does nothing but exit with a nonzero code, which has to come back as an
   // error of the line.
   EXPECT_EQ(Run(".!false").status, Session::kError);
   // Expects that no file is open, so tests that open one in the shared session must close it
   // again. Having no directory is answered with a hint on standard output, not treated as an
   // error.
   const Output ls = Run(".ls");
   EXPECT_EQ(ls.status, Session::kOk);
   EXPECT_EQ(ls.out, "No current directory: open a file first (TFile::Open).\n");
}

TEST_F(PromptSession, FrameworkTopObjectAndOpenFiles)
{
   const std::string path = std::string(NORRIK_BINARY_DIR) + "/tests/prompt/listed.root";
   // The order of these lines matters: the number of open files has to go from 0 to 1 and back to
   // 0 as the file is opened and closed. RECREATE overwrites the file of an earlier run, so the
   // single object written gives exactly one key.
   const struct {
      std::string line, out;
   } cases[] = {
      {"gROOT->GetVersion()", "(const char *) \"6.32/06\"\n"},
      {"gROOT->GetClass(\"TKaEvent\")->GetName()", "(const char *) \"TKaEvent\"\n"},
      {"gROOT->GetListOfFiles()->GetEntries()", "(Int_t) 0\n"},
      {"TFile *listed = TFile::Open(\"" + path + "\", \"RECREATE\"); TNamed named(\"n\", \"t\"); named.Write();", ""},
      {"gROOT->GetListOfFiles()->GetEntries()", "(Int_t) 1\n"},
      {"gROOT->GetListOfFiles()->At(0) == listed", "(bool) true\n"},
      {"listed->GetListOfKeys()->GetEntries()", "(Int_t) 1\n"},
      {"listed->Close(); gROOT->GetListOfFiles()->GetEntries()", "(Int_t) 0\n"},
   };
   for (const auto &c : cases) {
      const Output o = Run(c.line);
      EXPECT_EQ(o.status, Session::kOk) << c.line << o.err;
      EXPECT_EQ(o.out, c.out) << c.line;
   }
}

TEST_F(PromptSession, MacroStatementsAtTheTopLevelRunAfterItsDeclarations)
{
   // Declarations and plain statements are mixed, with a function defined after the first
   // statements.
   const std::string path = WriteMacro("statements.C", "int statementCount = 1;\nprintf(\"count %d\\n\", statementCount);\n"
                                                       "statementCount = 2; int statementLater() { return 7; }\n");
   Output o = Run(".L " + path);
   EXPECT_EQ(o.status, Session::kOk) << o.err;
   // The statements run in their written order during the load: printf still sees 1, before the
   // next line sets the variable to 2.
   EXPECT_EQ(o.out, "count 1\n");
   // The assignment has taken effect and the function behind it is declared: 2 + 7 = 9.
   EXPECT_EQ(Run("statementCount + statementLater()").out, "(int) 9\n");
   WriteMacro("statements.C", "int statementCount = 10;\n\nundeclaredStatement(statementCount);\n");
   o = Run(".L " + path);
   EXPECT_EQ(o.status, Session::kError);
   EXPECT_NE(o.err.find(path + ":3:1: error: use of undeclared identifier 'undeclaredStatement'"), std::string::npos)
      << o.err;
   EXPECT_EQ(Run("printf(\"alive\\n\");").out, "alive\n");
}
