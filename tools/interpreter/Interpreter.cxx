/*
 * Runs C++ inputs one at a time through clang's incremental interpreter and answers questions
 * about what they declared. Process parses an input; if it ends in an expression whose value is
 * wanted, that parse is undone and a rewritten input that prints the value is parsed instead, and
 * the result is then executed under a crash guard. Parse is the common way in for Process and
 * TopLevelStatements, and it also discards the remains of a failed input. Completions, PrintClass
 * and the namespace methods work on the AST that earlier inputs left behind. The clang interpreter
 * and the consumer for precompiled declarations go into process-wide lists and are not deleted,
 * since both are still used at exit.
 */
#include "Interpreter.h"

#include "CrashGuard.h"
#include "MacroText.h"

#include <clang/AST/ASTConsumer.h>
#include <clang/AST/ASTContext.h>
#include <clang/AST/Decl.h>
#include <clang/AST/DeclCXX.h>
#include <clang/AST/DeclTemplate.h>
#include <clang/AST/DeclContextInternals.h>
#include <clang/AST/DeclLookups.h>
#include <clang/AST/Expr.h>
#include <clang/Frontend/CompilerInstance.h>
#include <clang/Interpreter/Interpreter.h>
#include <clang/Lex/Lexer.h>
#include <clang/Serialization/ASTReader.h>
#include <clang/Serialization/InMemoryModuleCache.h>
#include <clang/Serialization/PCHContainerOperations.h>
#include <clang/Sema/Sema.h>
#include <llvm/Support/Error.h>
#include <llvm/Support/TargetSelect.h>

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <set>
#include <sstream>
#include <vector>

namespace norrik {

namespace {

// Takes the error over and consumes it, as an llvm::Error must be before it is destroyed.
void ReportError(llvm::Error error)
{
   // The handler takes the base class of the error types, so no kind is left unhandled; a list of
   // errors gives one call for each.
   llvm::handleAllErrors(std::move(error), [](const llvm::ErrorInfoBase &info) {
      const std::string message = info.message();
      // Parse errors were already explained by clang's diagnostics.
      if (message != "Parsing failed.") std::fprintf(stderr, "Error in <norrik>: %s\n", message.c_str());
   });
}

// Objects made by interpreted code are destroyed at exit by code the JIT holds,
// so every interpreter stays reachable to the end.
std::vector<clang::Interpreter *> &KeptInterpreters()
{
   // The vector is allocated and not deleted, so static destruction at exit cannot take it away
   // while interpreted code is still being torn down.
   static auto *kept = new std::vector<clang::Interpreter *>;
   return *kept;
}

// The input's last declaration; what clang declares implicitly on its way
// (builtin templates first needed by this input) is passed over.
const clang::Decl *LastDecl(const clang::PartialTranslationUnit &unit)
{
   const clang::Decl *last = nullptr;
   for (const clang::Decl *d : unit.TUPart->decls())
      if (!d->isImplicit()) last = d;
   // Null if the input declared nothing explicitly; ValueShowingInput tests for that with
   // dyn_cast_or_null.
   return last;
}

// std::basic_string<char>, shown by its usual name however the type was reached.
bool IsStandardString(clang::QualType type)
{
   // Typedefs are looked through here; a type that is not a class gives null and so false.
   const auto *string = llvm::dyn_cast_or_null<clang::ClassTemplateSpecializationDecl>(type->getAsCXXRecordDecl());
   if (!string || string->getName() != "basic_string" || !string->isInStdNamespace()) return false;
   const clang::TemplateArgumentList &args = string->getTemplateArgs();
   return args.size() > 0 && args[0].getKind() == clang::TemplateArgument::Type &&
          args[0].getAsType()->isSpecificBuiltinType(clang::BuiltinType::Char_S);
}

// The input rewritten so that its final expression hands its value to the
// printer of NorrikValuePrinter.h; empty if it does not end in an expression with a value.
std::string ValueShowingInput(clang::CompilerInstance &ci, const clang::PartialTranslationUnit &unit,
                              const std::string &input)
{
   // In incremental mode clang wraps a statement at the top level in a TopLevelStmtDecl, so an
   // input that ends in a declaration stops here.
   const auto *statement = llvm::dyn_cast_or_null<clang::TopLevelStmtDecl>(LastDecl(unit));
   if (!statement) return "";
   const auto *expr = llvm::dyn_cast_or_null<clang::Expr>(statement->getStmt());
   // A void expression has no value to pass on, and a dependent type is not known yet.
   if (!expr || expr->getType().isNull() || expr->getType()->isVoidType() || expr->isTypeDependent()) return "";
   const clang::SourceManager &sm = ci.getSourceManager();
   // An expression that starts in a macro is traced to where the macro is used. The offsets below
   // must refer to the typed text, not to the macro's definition.
   const clang::SourceLocation begin = sm.getExpansionLoc(expr->getBeginLoc());
   // getEndLoc is the start of the last token, so the end has to be moved past that token.
   const clang::SourceLocation end =
      clang::Lexer::getLocForEndOfToken(sm.getExpansionLoc(expr->getEndLoc()), 0, sm, ci.getLangOpts());
   if (begin.isInvalid() || end.isInvalid() || sm.getFileID(begin) != sm.getFileID(end)) return "";
   // The interpreter's buffer holds the input and a final line end.
   if (!sm.getBufferData(sm.getFileID(begin)).starts_with(input)) return "";
   // With "int x = 2; x + 1" the expression covers the offsets 11 up to, but not including, 16.
   const unsigned first = sm.getFileOffset(begin), past = sm.getFileOffset(end);
   if (first >= past || past > input.size()) return "";

   // These settings shape the type's text for display: no "class" or "struct" in front, and names
   // with their full scope.
   clang::PrintingPolicy policy = ci.getASTContext().getPrintingPolicy();
   policy.SuppressTagKeyword = true;
   policy.FullyQualifiedName = true;
   const clang::QualType canonical = expr->getType().getCanonicalType();
   std::string type = expr->getType().getAsString(policy);
   if (IsStandardString(canonical)) type = std::string(canonical.isConstQualified() ? "const " : "") + "std::string";
   // An lvalue of class or array type is marked as a reference, so a std::string variable is shown
   // as "std::string &"; an int variable stays "int".
   if (expr->isLValue() && (canonical->isRecordType() || canonical->isArrayType())) type += " &";
   // The type's text becomes a string literal in the rewritten input, so quotes and backslashes in
   // it are escaped, for instance those of a character template argument.
   std::string literal;
   for (char c : type) {
      if (c == '"' || c == '\\') literal += '\\';
      literal += c;
   }
   // "int x = 2; x + 1" becomes "int x = 2; norrik_prompt::ShowValue("int", (x + 1));", followed
   // by whatever came after the expression. The inner parentheses keep a comma expression such as
   // "a, b" a single argument.
   return input.substr(0, first) + "norrik_prompt::ShowValue(\"" + literal + "\", (" +
          input.substr(first, past - first) + "));" + input.substr(past);
}

// Takes a declaration out of the lookup tables that can find it, while the declaration itself
// stays in the AST. Forget relies on this: compiled code keeps working and Restore can make the
// same declaration visible again.
void RemoveFromLookup(clang::NamedDecl *decl)
{
   if (!decl->getDeclName()) return;
   // Names in a transparent context, such as an extern "C" block, are also found in the context
   // around it, so the walk goes outward until a context keeps its names to itself.
   for (clang::DeclContext *dc = decl->getDeclContext(); dc; dc = dc->getParent()) {
      // The blocks of a reopened namespace share one table, held by the primary context; there is
      // none to edit if it has not been built.
      if (clang::StoredDeclsMap *map = dc->getPrimaryContext()->getLookupPtr()) {
         auto entry = map->find(decl->getDeclName());
         if (entry != map->end() && !entry->second.isNull()) {
            entry->second.remove(decl);
            // An entry whose last declaration is gone is erased, so that the name counts as
            // unknown and not as known with nothing behind it.
            if (entry->second.isNull()) map->erase(entry);
         }
      }
      // An inline namespace makes its names visible in the enclosing one too.
      if (!dc->isTransparentContext() && !dc->isInlineNamespace()) break;
   }
}

// The texts are padded to ten characters so that the columns of PrintClass line up.
const char *AccessText(clang::AccessSpecifier access)
{
   switch (access) {
   case clang::AS_private: return "private:  ";
   case clang::AS_protected: return "protected:";
   default: return "public:   ";
   }
}

// "A::B" looked up from the top level: a class or a namespace.
clang::DeclContext *FindScope(clang::ASTContext &context, const std::string &name)
{
   // An empty name returns the translation unit, which is how completion after a bare "::" gets
   // the names of the top level.
   clang::DeclContext *scope = context.getTranslationUnitDecl();
   std::string rest = name;
   while (!rest.empty()) {
      // "std::vector" is resolved in two rounds: "std" with "vector" left over, then "vector"
      // inside std with nothing left.
      const size_t colons = rest.find("::");
      const std::string part = rest.substr(0, colons);
      rest = colons == std::string::npos ? "" : rest.substr(colons + 2);
      clang::DeclContext *next = nullptr;
      // The first declaration that can be a scope wins; functions and variables of the same name
      // are passed over. A typedef leads to its class, and a class template to its pattern, so no
      // instantiation is needed.
      for (clang::NamedDecl *d : scope->lookup(&context.Idents.get(part))) {
         if (auto *td = llvm::dyn_cast<clang::TypedefNameDecl>(d)) {
            if (auto *rd = td->getUnderlyingType()->getAsCXXRecordDecl()) next = rd;
         } else if (auto *rd = llvm::dyn_cast<clang::CXXRecordDecl>(d)) {
            next = rd;
         } else if (auto *ct = llvm::dyn_cast<clang::ClassTemplateDecl>(d)) {
            next = ct->getTemplatedDecl();
         } else if (auto *ns = llvm::dyn_cast<clang::NamespaceDecl>(d)) {
            next = ns;
         }
         if (next) break;
      }
      if (!next) return nullptr;
      // A class that is only declared has no members to look into. Otherwise the walk continues in
      // the definition, since that is the declaration that holds the members.
      if (auto *rd = llvm::dyn_cast<clang::CXXRecordDecl>(next)) {
         if (!rd->hasDefinition()) return nullptr;
         next = rd->getDefinition();
      }
      scope = next;
   }
   return scope;
}

// Collects the member names that start with prefix, including those inherited through bases at any
// depth. The set merges a name found in several classes, such as an overridden method. Access is
// not considered, so private members are included.
void AddMembers(const clang::CXXRecordDecl *record, const std::string &prefix, std::set<std::string> &names)
{
   // Also ends the recursion at a base that is not a known class, such as one that depends on a
   // template parameter.
   if (!record || !record->hasDefinition()) return;
   record = record->getDefinition();
   for (const clang::Decl *d : record->decls()) {
      const auto *nd = llvm::dyn_cast<clang::NamedDecl>(d);
      // Operators, destructors and conversions have no plain identifier that could complete a
      // typed word.
      if (!nd || !nd->getIdentifier() || llvm::isa<clang::CXXConstructorDecl>(nd)) continue;
      const std::string name = nd->getName().str();
      if (name.compare(0, prefix.size(), prefix) != 0) continue;
      names.insert(llvm::isa<clang::CXXMethodDecl>(nd) ? name + "(" : name);
   }
   for (const clang::CXXBaseSpecifier &base : record->bases())
      AddMembers(base.getType()->getAsCXXRecordDecl(), prefix, names);
}

// Reads the scope's lookup table and not its list of declarations, so names that Forget took out
// are not offered.
void AddScopeNames(const clang::DeclContext *scope, const std::string &prefix, std::set<std::string> &names)
{
   const auto lookups = scope->lookups();
   for (auto it = lookups.begin(); it != lookups.end(); ++it) {
      const clang::DeclarationName name = it.getLookupName();
      if (!name.isIdentifier()) continue;
      const std::string text = name.getAsString();
      if (text.compare(0, prefix.size(), prefix) != 0) continue;
      // With an empty prefix or "_" a name like "__gnu_cxx" stays hidden; with "__g" it is
      // offered.
      if (text.compare(0, 2, "__") == 0 && prefix.compare(0, 2, "__") != 0) continue; // the implementation's own
      bool function = false;
      for (const clang::NamedDecl *d : *it)
         function = function || llvm::isa<clang::FunctionDecl>(d) || llvm::isa<clang::FunctionTemplateDecl>(d);
      // The "(" marks a function; the line reader looks for it at the end of the first completion
      // and then adds no space after the word.
      names.insert(function ? text + "(" : text);
   }
}

// The text as written in the source. A token range is needed because the range's end is the start
// of its last token, which the lexer then includes.
std::string SourceText(const clang::CompilerInstance &ci, clang::SourceRange range)
{
   return clang::Lexer::getSourceText(clang::CharSourceRange::getTokenRange(range), ci.getSourceManager(),
                                      ci.getLangOpts())
      .str();
}

// Rebuilds a declaration from the AST, with the class name in front of the method: for a class
// Shape it may give "virtual int Shape::Area(double scale = 1) const = 0". The default value is
// copied from the source as written.
std::string Prototype(const clang::CompilerInstance &ci, const clang::CXXMethodDecl *method)
{
   const clang::PrintingPolicy policy = ci.getASTContext().getPrintingPolicy();
   std::string text = method->isStatic() ? "static " : method->isVirtual() ? "virtual " : "";
   // Constructors and destructors are written without a return type.
   if (!llvm::isa<clang::CXXConstructorDecl>(method) && !llvm::isa<clang::CXXDestructorDecl>(method))
      text += method->getReturnType().getAsString(policy) + " ";
   text += method->getQualifiedNameAsString() + "(";
   for (unsigned i = 0; i < method->getNumParams(); i++) {
      const clang::ParmVarDecl *param = method->getParamDecl(i);
      if (i) text += ", ";
      text += param->getType().getAsString(policy);
      if (!param->getName().empty()) text += " " + param->getName().str();
      // A default argument of a template that has not been instantiated yet is left out.
      if (param->hasDefaultArg() && !param->hasUninstantiatedDefaultArg())
         text += " = " + SourceText(ci, param->getDefaultArgRange());
   }
   text += ")";
   if (method->isConst()) text += " const";
   if (method->isPureVirtual()) text += " = 0";
   return text;
}

// Whether every header a precompiled header was made from is still where it was
// and no newer than it: clang 19's interpreter crashes on one that is not (an
// installed tree moved elsewhere, headers edited after the build).
class InputFilesCheck : public clang::ASTReaderListener {
public:
   // Starts out usable, so a header that lists no input files passes; IsUsable catches an
   // unreadable one by the reader's own result.
   explicit InputFilesCheck(std::time_t built) : fBuilt(built), fUsable(true) {}
   bool needsInputFileVisitation() override { return true; }
   // System headers are left out of the visits unless asked for, yet a changed one makes the
   // precompiled header just as stale.
   bool needsSystemInputFileVisitation() override { return true; }
   bool visitInputFile(llvm::StringRef name, bool, bool, bool) override
   {
      struct stat status;
      // Equal times pass: for a header precompiled at 1000, an input file of 1000 is accepted and
      // one of 1001 is not.
      fUsable = ::stat(name.str().c_str(), &status) == 0 && status.st_mtime <= fBuilt;
      // Returning false ends the visits, so a good file later in the list cannot overwrite the
      // failure.
      return fUsable;
   }
   bool Usable() const { return fUsable; }

private:
   std::time_t fBuilt;
   bool        fUsable;
};

// Decides before an interpreter is created whether the precompiled header can be loaded, by
// reading its control block, where the input files are listed, and not its declarations.
bool IsUsable(const std::string &precompiledHeader)
{
   struct stat status;
   if (::stat(precompiledHeader.c_str(), &status) != 0) return false;
   clang::FileManager files{clang::FileSystemOptions()};
   clang::InMemoryModuleCache cache;
   clang::RawPCHContainerReader reader;
   // The modification time of the precompiled header itself stands for the time it was built.
   InputFilesCheck check(status.st_mtime);
   // The call returns true on failure, and the listener's verdict comes separately, so both are
   // needed below.
   const bool failed = clang::ASTReader::readASTFileControlBlock(precompiledHeader, files, cache, reader, false, check,
                                                                 false);
   return !failed && check.Usable();
}

} // namespace

// Passes what the precompiled header's reader loads on to code generation, as
// top-level declarations: code generation takes "interesting" ones only until
// the end of the first input. It ignores declarations that arrive after an
// error in the same input: those are held and handed over before the next input.
class PrecompiledDeclsConsumer : public clang::ASTConsumer {
public:
   // Keeps references, so the code generation and the diagnostics must outlive this object; both
   // belong to a compiler instance whose interpreter is kept to the end.
   PrecompiledDeclsConsumer(clang::ASTConsumer &codeGeneration, clang::DiagnosticsEngine &diagnostics)
      : fCodeGeneration(codeGeneration), fDiagnostics(diagnostics)
   {
   }
   void HandleInterestingDecl(clang::DeclGroupRef group) override
   {
      if (fDiagnostics.hasUnrecoverableErrorOccurred())
         fHeld.push_back(group);
      else
         fCodeGeneration.HandleTopLevelDecl(group);
   }
   // The reader may deliver a declaration through either call, so both take the same path. True
   // tells the caller to go on.
   bool HandleTopLevelDecl(clang::DeclGroupRef group) override
   {
      HandleInterestingDecl(group);
      return true;
   }
   void HandleVTable(clang::CXXRecordDecl *record) override { fCodeGeneration.HandleVTable(record); }
   void HandOverHeld()
   {
      // The list is swapped out first because HandleInterestingDecl may put a group back into
      // fHeld if an error still stands, and the loop must not run over a vector that grows.
      std::vector<clang::DeclGroupRef> held;
      held.swap(fHeld);
      for (clang::DeclGroupRef group : held) HandleInterestingDecl(group);
   }

private:
   clang::ASTConsumer               &fCodeGeneration;
   clang::DiagnosticsEngine         &fDiagnostics;
   std::vector<clang::DeclGroupRef> fHeld;
};

// The reader keeps calling its consumer as long as its interpreter lives: to the end.
static std::vector<PrecompiledDeclsConsumer *> &KeptConsumers()
{
   static auto *kept = new std::vector<PrecompiledDeclsConsumer *>;
   return *kept;
}

// Makes at most two attempts: with the precompiled header if it passes the check, then without it.
// If the second one fails too, fClang stays null and IsValid returns false.
Interpreter::Interpreter(const std::vector<std::string> &includeDirs, const std::string &precompiledHeader)
   : fClang(nullptr), fPrecompiled(false), fPrecompiledDecls(nullptr)
{
   // The JIT generates machine code for this machine, so the native target and its assembly
   // printer must be registered before an interpreter is created.
   llvm::InitializeNativeTarget();
   llvm::InitializeNativeTargetAsmPrinter();
   // A precompiled header that cannot be used (built from other headers) leaves the parsing to the start.
   if (precompiledHeader.empty() || !IsUsable(precompiledHeader) || !Create(includeDirs, precompiledHeader))
      Create(includeDirs, "");
}

// Sets the members only after clang was created, so a failed attempt leaves the object as it was
// and the constructor can call this again.
bool Interpreter::Create(const std::vector<std::string> &includeDirs, const std::string &precompiledHeader)
{
   std::vector<std::string> options;
   // The shared options are one string split at white space, so a single option cannot contain a
   // space.
   std::istringstream shared(NORRIK_CLANG_OPTIONS);
   for (std::string option; shared >> option;) options.push_back(option);
   // An input such as "x + 1" is a statement whose result is not used, which clang would otherwise
   // warn about.
   options.insert(options.end(), {"-resource-dir", NORRIK_CLANG_RESOURCE_DIR, "-Wno-unused-value"});
   for (const std::string &dir : includeDirs) options.push_back("-I" + dir);
   if (!precompiledHeader.empty()) options.insert(options.end(), {"-include-pch", precompiledHeader});
   // The pointers refer into options, which must not be changed from here until the compiler has
   // been created.
   std::vector<const char *> argv;
   for (const std::string &o : options) argv.push_back(o.c_str());

   clang::IncrementalCompilerBuilder builder;
   builder.SetCompilerArgs(argv);
   auto compiler = builder.CreateCpp();
   if (!compiler) {
      ReportError(compiler.takeError());
      return false;
   }
   auto interpreter = clang::Interpreter::create(std::move(*compiler));
   if (!interpreter) {
      ReportError(interpreter.takeError());
      return false;
   }
   // Ownership passes from the unique pointer to the list of kept interpreters. fClang must be set
   // before the precompiled declarations are handed over, since that step reaches the compiler
   // through it.
   fClang = interpreter->release();
   KeptInterpreters().push_back(fClang);
   fPrecompiled = !precompiledHeader.empty();
   if (fPrecompiled) HandOverPrecompiledDeclarations();
   return true;
}

// clang 19's interpreter never starts the precompiled header's reader on a
// translation unit, so the reader hands code generation none of the
// declarations it loads: inline functions outside classes (std::to_string)
// would stay unemitted ("Symbols not found"). Started here, the reader hands
// each over as it is loaded, that is when a name first finds it.
void Interpreter::HandOverPrecompiledDeclarations()
{
   clang::CompilerInstance &ci = *fClang->getCompilerInstance();
   // Wraps the compiler's own consumer, so loaded declarations reach the same code generation as
   // parsed ones.
   fPrecompiledDecls = new PrecompiledDeclsConsumer(ci.getASTConsumer(), ci.getDiagnostics());
   KeptConsumers().push_back(fPrecompiledDecls);
   if (clang::ASTReader *reader = ci.getASTReader().get()) reader->StartTranslationUnit(fPrecompiledDecls);
}

// Deletes nothing on purpose: the clang interpreter and the consumer stay in their lists to the
// end of the process.
Interpreter::~Interpreter()
{
}

// Parses under the crash guard, so that a fault inside the compiler returns to
// the prompt; null when the code did not compile (errors reported unless quiet)
// or the compiler crashed (crashed set).
clang::PartialTranslationUnit *Interpreter::Parse(const std::string &code, bool quiet, bool &crashed)
{
   // The unit found here belongs to clang's interpreter and goes away with the Undo that takes the
   // input back, so callers must not use it after that.
   clang::PartialTranslationUnit *unit = nullptr;
   llvm::Error error = llvm::Error::success();
   // Comes before the parse so that declarations held since a failed input are generated together
   // with this one, which may call them.
   if (fPrecompiledDecls) fPrecompiledDecls->HandOverHeld();
   CrashGuard guard;
   crashed = !guard.Run(
      [&] {
         // The outcome leaves the guarded function through the captured variables, as guard.Run
         // itself reports whether it finished.
         auto parsed = fClang->Parse(code);
         if (parsed)
            unit = &*parsed;
         else
            error = parsed.takeError();
      },
      false);
   if (crashed) {
      llvm::consumeError(std::move(error));
      std::fprintf(stderr, " *** Break *** %s in the compiler: later inputs may fail\n", guard.Signal().c_str());
      return nullptr;
   }
   // After a failure the error is dealt with first and the leftovers of the input are dropped
   // next, so that they do not run with the following one.
   if (!unit) {
      if (quiet)
         llvm::consumeError(std::move(error));
      else
         ReportError(std::move(error));
      DiscardFailedInput();
   }
   return unit;
}

// Runs one input in up to three parses: as typed, rewritten to show its value, and as typed again
// if the rewritten form does not compile.
Interpreter::EResult Interpreter::Process(const std::string &code, bool showValue)
{
   if (!fClang) return kFailure;
   // The last character decides both completion and display: "3" is completed and shown, "3;" runs
   // silently. The added ';' goes on a new line because a trailing // comment would swallow it.
   const char last = LastCodeChar(code);
   // A final statement without its ';' is completed, so that it runs as with one.
   const std::string complete = last == '\0' || last == ';' ? code : code + "\n;";
   bool crashed = false;
   clang::PartialTranslationUnit *run = Parse(complete, false, crashed);
   if (!run) return crashed ? kCrashed : kFailure;
   clang::CompilerInstance &ci = *fClang->getCompilerInstance();
   // An input that ends in '}' closes a block or a definition and has no value to show.
   const std::string shown = showValue && last != ';' && last != '}' && last != '\0'
                                ? ValueShowingInput(ci, *run, complete)
                                : std::string();
   // The first parse has to be undone before the second, or an input like "int x = 2; x" would
   // define x twice. The old unit is gone then, so run must be set anew.
   if (!shown.empty()) {
      // The input was parsed only to be looked at: it is parsed again with its value shown.
      if (llvm::Error error = fClang->Undo(1)) ReportError(std::move(error));
      // Errors in the rewritten text would refer to code the user did not type, so they are kept
      // quiet.
      clang::DiagnosticsEngine &diagnostics = ci.getDiagnostics();
      diagnostics.setSuppressAllDiagnostics(true);
      run = Parse(shown, true, crashed);
      diagnostics.setSuppressAllDiagnostics(false);
      // If the value cannot be shown, the plain input is parsed once more with diagnostics on
      // again and runs without display. After a crash there is no further attempt.
      if (!run && !crashed) run = Parse(complete, false, crashed);
      if (!run) return crashed ? kCrashed : kFailure;
   }
   // Without a module there is no code to execute, and the input counts as done.
   if (!run->TheModule) return kSuccess;
   CrashGuard guard;
   llvm::Error error = llvm::Error::success();
   const bool finished = guard.Run([&] { error = fClang->Execute(*run); });
   // Flushed before anything goes to standard error, so that the output of the code appears ahead
   // of the message about its crash or error.
   std::fflush(stdout);
   if (!finished) {
      llvm::consumeError(std::move(error));
      std::fprintf(stderr, " *** Break *** %s\n", guard.Signal().c_str());
      return kCrashed;
   }
   if (error) {
      ReportError(std::move(error));
      return kFailure;
   }
   return kSuccess;
}

// What clang generated for the valid parts of a failed input would otherwise
// run with the next one: take it into an empty input and undo that unexecuted.
void Interpreter::DiscardFailedInput()
{
   // Calls clang directly and not Parse, which would come back here on failure and would hand held
   // precompiled declarations to the very input that is undone below.
   auto empty = fClang->Parse("");
   if (!empty) {
      llvm::consumeError(empty.takeError());
      return;
   }
   if (llvm::Error error = fClang->Undo(1)) llvm::consumeError(std::move(error));
}

// For "f(); g();" the result is (0, 4) and (5, 9): the ';' belongs to its statement. Declarations
// are not listed.
std::vector<std::pair<size_t, size_t>> Interpreter::TopLevelStatements(const std::string &code)
{
   std::vector<std::pair<size_t, size_t>> statements;
   if (!fClang) return statements;
   clang::CompilerInstance &ci = *fClang->getCompilerInstance();
   clang::DiagnosticsEngine &diagnostics = ci.getDiagnostics();
   // The parse is only a probe, so its errors and warnings are not shown; the setting is put back
   // right after it.
   diagnostics.setSuppressAllDiagnostics(true);
   bool crashed = false;
   clang::PartialTranslationUnit *unit = Parse(code, true, crashed);
   diagnostics.setSuppressAllDiagnostics(false);
   if (!unit) return statements;
   const clang::SourceManager &sm = ci.getSourceManager();
   for (const clang::Decl *d : unit->TUPart->decls()) {
      const auto *statement = llvm::dyn_cast<clang::TopLevelStmtDecl>(d);
      if (!statement || !statement->getStmt()) continue;
      const clang::SourceRange range = statement->getSourceRange();
      const clang::SourceLocation begin = sm.getExpansionLoc(range.getBegin());
      clang::SourceLocation end = sm.getExpansionLoc(range.getEnd());
      // The statement's ';' is its last character.
      const clang::SourceLocation semicolon =
         clang::Lexer::findLocationAfterToken(end, clang::tok::semi, sm, ci.getLangOpts(), false);
      // A statement without a ';' directly after it, such as a block in braces, ends with its last
      // token.
      end = semicolon.isValid() ? semicolon : clang::Lexer::getLocForEndOfToken(end, 0, sm, ci.getLangOpts());
      if (begin.isInvalid() || end.isInvalid() || sm.getFileID(begin) != sm.getFileID(end)) continue;
      const size_t first = sm.getFileOffset(begin), past = sm.getFileOffset(end);
      if (first < past && past <= code.size()) statements.emplace_back(first, past);
   }
   // The ranges are plain offsets by now, so they stay valid when the parsed unit is taken back.
   if (llvm::Error error = fClang->Undo(1)) llvm::consumeError(std::move(error));
   return statements;
}

// If the lookup gives several namespaces, the last one is returned; other kinds of declaration
// with that name are passed over.
clang::NamespaceDecl *Interpreter::LatestNamespace(const std::string &name) const
{
   if (!fClang) return nullptr;
   clang::ASTContext &context = fClang->getCompilerInstance()->getASTContext();
   clang::NamespaceDecl *found = nullptr;
   for (clang::NamedDecl *d : context.getTranslationUnitDecl()->lookup(&context.Idents.get(name)))
      if (auto *space = llvm::dyn_cast<clang::NamespaceDecl>(d)) found = space;
   return found;
}

// Covers what this one namespace block declares, not other blocks of the same name. The
// declarations stay in the block, which is where Restore finds them again. Null is accepted and
// does nothing.
void Interpreter::Forget(clang::NamespaceDecl *space)
{
   if (!space) return;
   std::vector<clang::NamedDecl *> named;
   for (clang::Decl *d : space->decls())
      if (auto *nd = llvm::dyn_cast<clang::NamedDecl>(d)) named.push_back(nd);
   for (clang::NamedDecl *nd : named) RemoveFromLookup(nd);
   RemoveFromLookup(space);
}

// Mirrors Forget: the namespace's own name becomes visible again, then the names in it. Unnamed
// declarations are skipped, as they were not taken out.
void Interpreter::Restore(clang::NamespaceDecl *space)
{
   if (!space) return;
   space->getDeclContext()->makeDeclVisibleInContext(space);
   for (clang::Decl *d : space->decls())
      if (auto *nd = llvm::dyn_cast<clang::NamedDecl>(d))
         if (nd->getDeclName()) space->makeDeclVisibleInContext(nd);
}

// Works on text alone: for "shape.Ar" the prefix is "Ar", the text before it "shape." and the
// owner "shape", whose type supplies the members.
std::vector<std::string> Interpreter::Completions(const std::string &line) const
{
   if (!fClang) return {};
   size_t start = line.size();
   while (start > 0 && (std::isalnum((unsigned char)line[start - 1]) || line[start - 1] == '_')) start--;
   const std::string prefix = line.substr(start);
   std::string before = line.substr(0, start);
   clang::ASTContext &context = fClang->getCompilerInstance()->getASTContext();
   std::set<std::string> names;

   // The (qualified) identifier before the ".", "->" or "::" that precedes the prefix.
   auto ownerBefore = [&](size_t length) {
      // The length is that of the separator, which is skipped: for "A::B::" and 2 the result is
      // "A::B". Other characters, such as a bracket or a space, end the owner.
      const size_t end = before.size() - length;
      size_t begin = end;
      while (begin > 0) {
         if (std::isalnum((unsigned char)before[begin - 1]) || before[begin - 1] == '_')
            begin--;
         else if (begin >= 2 && before.compare(begin - 2, 2, "::") == 0)
            begin -= 2;
         else
            break;
      }
      return before.substr(begin, end - begin);
   };
   auto endsWith = [&](const char *tail) {
      const std::string t = tail;
      return before.size() >= t.size() && before.compare(before.size() - t.size(), t.size(), t) == 0;
   };
   if (endsWith("::")) {
      if (clang::DeclContext *scope = FindScope(context, ownerBefore(2))) {
         if (auto *record = llvm::dyn_cast<clang::CXXRecordDecl>(scope))
            AddMembers(record, prefix, names);
         else
            AddScopeNames(scope, prefix, names);
      }
   } else if (endsWith(".") || endsWith("->")) {
      const std::string owner = ownerBefore(endsWith(".") ? 1 : 2);
      for (clang::NamedDecl *d : context.getTranslationUnitDecl()->lookup(&context.Idents.get(owner))) {
         const auto *var = llvm::dyn_cast<clang::VarDecl>(d);
         if (!var) continue;
         // A reference and one level of pointer are removed, so "." and "->" lead to the same
         // members.
         clang::QualType type = var->getType().getNonReferenceType();
         if (type->isPointerType()) type = type->getPointeeType();
         AddMembers(type->getAsCXXRecordDecl(), prefix, names);
      }
   } else {
      AddScopeNames(context.getTranslationUnitDecl(), prefix, names);
   }
   // The set has already sorted the names and removed duplicates.
   return {names.begin(), names.end()};
}

bool Interpreter::PrintClass(const std::string &name, FILE *out) const
{
   if (!fClang) return false;
   const clang::CompilerInstance &ci = *fClang->getCompilerInstance();
   // FindScope returns the definition of a class, which the queries below depend on. An unknown
   // name or a namespace gives null here.
   auto *record = llvm::dyn_cast_or_null<clang::CXXRecordDecl>(FindScope(ci.getASTContext(), name));
   if (!record) return false;
   const clang::PrintingPolicy policy = ci.getASTContext().getPrintingPolicy();
   const clang::PresumedLoc where = ci.getSourceManager().getPresumedLoc(record->getLocation());
   std::fprintf(out, "==========================================================================\n");
   std::fprintf(out, "class %s\n", record->getQualifiedNameAsString().c_str());
   std::fprintf(out, "  %s, declared in %s:%u\n", record->isAbstract() ? "abstract" : "concrete",
                where.isValid() ? where.getFilename() : "?", where.isValid() ? where.getLine() : 0);
   std::fprintf(out, "List of base classes -----------------------------------------------------\n");
   // Direct bases only; completion, in contrast, follows the bases of bases too.
   for (const clang::CXXBaseSpecifier &base : record->bases())
      std::fprintf(out, "  %s %s\n", AccessText(base.getAccessSpecifier()),
                   base.getType().getAsString(policy).c_str());
   std::fprintf(out, "List of data members -----------------------------------------------------\n");
   for (const clang::Decl *d : record->decls()) {
      const auto *field = llvm::dyn_cast<clang::FieldDecl>(d);
      const auto *var = llvm::dyn_cast<clang::VarDecl>(d);
      // A static data member is a VarDecl and an ordinary one a FieldDecl; the common base class
      // lets both be printed the same way. For other declarations the result is null.
      const clang::DeclaratorDecl *member = field ? static_cast<const clang::DeclaratorDecl *>(field) : var;
      if (!member) continue;
      const std::string type = std::string(var ? "static " : "") + member->getType().getAsString(policy);
      std::fprintf(out, "  %s %-22s %s\n", AccessText(member->getAccess()), type.c_str(),
                   member->getNameAsString().c_str());
   }
   std::fprintf(out, "List of member functions -------------------------------------------------\n");
   for (const clang::Decl *d : record->decls()) {
      const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(d);
      // A member function template wraps its method, which is taken out so that it is listed like
      // the others.
      if (const auto *tmpl = llvm::dyn_cast<clang::FunctionTemplateDecl>(d))
         method = llvm::dyn_cast<clang::CXXMethodDecl>(tmpl->getTemplatedDecl());
      // Members the compiler declared itself, such as an unwritten copy constructor, are left out.
      if (!method || method->isImplicit()) continue;
      std::fprintf(out, "  %s %s\n", AccessText(method->getAccess()), Prototype(ci, method).c_str());
   }
   return true;
}

} // namespace norrik
