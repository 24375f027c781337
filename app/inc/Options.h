#ifndef NORRIK_OPTIONS_H
#define NORRIK_OPTIONS_H

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace norrik {

// Command-line options of one subcommand: "--name value", "--name=value",
// flags and positional arguments, with the text of "--help" built from them.
class Options {
public:
   enum Outcome { kRun, kHelpShown, kBadUsage };

   Options(std::string command, std::string arguments, std::string description);

   void AddString(const char *name, const char *value, const char *help, std::string *target);
   void AddInt(const char *name, const char *help, long long min, long long max, long long *target);
   void AddUInt64(const char *name, const char *help, std::uint64_t *target);
   void AddDouble(const char *name, const char *help, double *target);
   void AddChoice(const char *name, const std::vector<std::string> &choices, const char *help,
                  std::string *target);
   void AddFlag(const char *name, const char *help, bool *target);
   // An option whose value `apply` reads; false from it makes the value invalid.
   void AddValue(const char *name, const char *value, const char *help, std::function<bool(const std::string &)> apply)
   {
      Add(name, value, help, std::move(apply));
   }
   // Positional arguments in order; the first `required` of them must be given.
   void AddArgument(const char *name, const char *help, std::string *target);
   // The last positional argument: every argument from here on (at least one when required).
   void AddArguments(const char *name, const char *help, std::vector<std::string> *target);
   void SetRequiredArguments(size_t required) { fRequired = required; }
   // Tells whether the option was on the command line.
   bool Given(const char *name) const;

   // Parses args. Writes the help text to standard output for "--help" and a
   // one-line error to standard error for a bad command line.
   Outcome Parse(const std::vector<std::string> &args);
   // The exit status for an outcome that is not kRun.
   static int ExitStatus(Outcome outcome) { return outcome == kHelpShown ? 0 : 2; }

   // Options the program takes before any command's own, listed at the end of
   // every command's help ("--quiet" and its text).
   static void SetProgramOptions(std::vector<std::pair<std::string, std::string>> options);

   // "norrik <command>: <message>" on standard error.
   void Fail(const std::string &message) const;

private:
   struct Option {
      std::string name;
      std::string value; // empty for a flag
      std::string help;
      std::function<bool(const std::string &)> apply;
      bool given = false;
   };
   struct Argument {
      std::string name;
      std::string help;
      std::string *target;
      std::vector<std::string> *rest = nullptr;
   };

   void Add(const char *name, const char *value, const std::string &help,
            std::function<bool(const std::string &)> apply);
   Option *Find(const std::string &name);
   void PrintHelp() const;
   void Usage(const std::string &message) const;

   std::string fCommand;
   std::string fArguments;
   std::string fDescription;
   std::vector<Option> fOptions;
   std::vector<Argument> fPositional;
   size_t fRequired = 0;
};

} // namespace norrik

#endif
