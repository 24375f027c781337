/*
 * Turns a command's words into values in variables that the caller owns. The Add methods register
 * options, each with a function that checks a text and stores it through a target pointer, so the
 * targets must outlive Parse. Parse goes through the words once and applies each as it meets it;
 * targets set before a bad word keep their new values. The options given to SetProgramOptions are
 * shared by all commands and only listed in the help: Parse does not look them up.
 */
#include "Options.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace norrik {

namespace {

// The whole text has to be used up: "12x" stops at the x and fails. errno is cleared first because
// strtoll sets it on overflow but never resets it. On failure value may have been overwritten.
bool ParseLong(const std::string &text, long long &value)
{
   if (text.empty())
      return false;
   char *end = nullptr;
   errno = 0;
   value = std::strtoll(text.c_str(), &end, 10);
   return errno == 0 && *end == '\0';
}

// "(1 to 1000)"; a bound no one would type as a limit is left out: "(at least 1)",
// or nothing for any count.
std::string RangeText(long long min, long long max)
{
   // A maximum from 2147483647 up is left out of the text only; AddInt still enforces it.
   if (max >= 2147483647LL)
      return min > 0 ? " (at least " + std::to_string(min) + ")" : "";
   return " (" + std::to_string(min) + " to " + std::to_string(max) + ")";
}

// "  left   help", the help of every option starting in one column and broken
// between words to fit kLineWidth; a left part wider than the column puts its
// help on the next line. A line break in the help text counts as a space.
void PrintHelpLine(const std::string &left, const std::string &help, size_t column)
{
   const size_t kLineWidth = 79;
   const size_t start = column + 3;
   // With a column of 26 the help starts at 29 and has 50 characters a line. However wide the
   // column, 20 remain.
   const size_t room = kLineWidth > start + 20 ? kLineWidth - start : 20;
   std::string out = "  " + left;
   // A left part exactly as wide as the column still fits: with its two leading blanks it is one
   // short of start, so the subtraction below gives at least one blank.
   if (left.size() > column)
      out += "\n" + std::string(start, ' ');
   else
      out += std::string(start - out.size(), ' ');
   size_t used = 0;
   size_t pos = 0;
   // The end itself is a valid position, so an empty help text gives one empty word; the step past
   // it ends the loop.
   while (pos <= help.size()) {
      size_t end = help.find_first_of(" \n", pos);
      if (end == std::string::npos)
         end = help.size();
      const std::string word = help.substr(pos, end - pos);
      // The 1 is the blank between words: with room 50 and 45 used, a word of 5 makes 51 and moves
      // to the next line. A word longer than the room is never split, since the first word of a
      // line skips this test.
      if (used > 0 && used + 1 + word.size() > room) {
         out += "\n" + std::string(start, ' ');
         used = 0;
      } else if (used > 0) {
         out += ' ';
         ++used;
      }
      out += word;
      used += word.size();
      pos = end + 1;
   }
   std::printf("%s\n", out.c_str());
}

std::vector<std::pair<std::string, std::string>> &ProgramOptions()
{
   // Built at the first call, so it is ready whichever static initialiser comes first.
   static std::vector<std::pair<std::string, std::string>> options;
   return options;
}

} // namespace

void Options::SetProgramOptions(std::vector<std::pair<std::string, std::string>> options)
{
   ProgramOptions() = std::move(options);
}

Options::Options(std::string command, std::string arguments, std::string description)
   : fCommand(std::move(command)), fArguments(std::move(arguments)), fDescription(std::move(description))
{
}

void Options::Add(const char *name, const char *value, const std::string &help,
                  std::function<bool(const std::string &)> apply)
{
   // An empty value text marks a flag: Parse then takes no value for it and leaves it out of the
   // help.
   fOptions.push_back(Option{name, value ? value : "", help, std::move(apply)});
}

void Options::AddString(const char *name, const char *value, const char *help, std::string *target)
{
   Add(name, value, help, [target](const std::string &text) {
      *target = text;
      return true;
   });
}

void Options::AddInt(const char *name, const char *help, long long min, long long max, long long *target)
{
   std::string range = RangeText(min, max);
   // The limits are copied into the function, which runs only later, in Parse.
   Add(name, "N", help + range, [=](const std::string &text) {
      long long value = 0;
      if (!ParseLong(text, value) || value < min || value > max)
         return false;
      *target = value;
      return true;
   });
}

void Options::AddUInt64(const char *name, const char *help, std::uint64_t *target)
{
   Add(name, "N", help, [target](const std::string &text) {
      // strtoull takes a minus sign and wraps the result round: "-1" would become
      // 18446744073709551615.
      if (text.empty() || text[0] == '-')
         return false;
      char *end = nullptr;
      errno = 0;
      unsigned long long value = std::strtoull(text.c_str(), &end, 10);
      if (errno != 0 || *end != '\0')
         return false;
      *target = value;
      return true;
   });
}

void Options::AddDouble(const char *name, const char *help, double *target)
{
   Add(name, "X", help, [target](const std::string &text) {
      if (text.empty())
         return false;
      char *end = nullptr;
      errno = 0;
      double value = std::strtod(text.c_str(), &end);
      // The last test holds only for NaN, which strtod reads from "nan". A number too large, such
      // as 1e999, is caught by errno.
      if (errno != 0 || *end != '\0' || value != value)
         return false;
      *target = value;
      return true;
   });
}

void Options::AddChoice(const char *name, const std::vector<std::string> &choices, const char *help,
                        std::string *target)
{
   std::string value;
   for (const std::string &choice : choices)
      value += (value.empty() ? "" : "|") + choice;
   // The choices are copied, as the caller's list may be gone when Parse runs; the target is kept
   // as a pointer.
   Add(name, value.c_str(), help, [choices, target](const std::string &text) {
      for (const std::string &choice : choices)
         if (text == choice) {
            *target = text;
            return true;
         }
      return false;
   });
}

void Options::AddFlag(const char *name, const char *help, bool *target)
{
   Add(name, nullptr, help, [target](const std::string &) {
      *target = true;
      return true;
   });
}

void Options::AddArgument(const char *name, const char *help, std::string *target)
{
   fPositional.push_back(Argument{name, help, target});
}

void Options::AddArguments(const char *name, const char *help, std::vector<std::string> *target)
{
   // Parse lets surplus words through only if the last declared argument has a list, so this one
   // has to be declared last.
   fPositional.push_back(Argument{name, help, nullptr, target});
}

Options::Option *Options::Find(const std::string &name)
{
   for (Option &option : fOptions)
      if (option.name == name)
         return &option;
   return nullptr;
}

// False for an option that was not on the command line and for an unknown name alike. It tells a
// value that was typed from a default that happens to equal it, and is of use only after Parse.
bool Options::Given(const char *name) const
{
   for (const Option &option : fOptions)
      if (option.name == name)
         return option.given;
   return false;
}

void Options::Fail(const std::string &message) const
{
   std::fprintf(stderr, "norrik %s: %s\n", fCommand.c_str(), message.c_str());
}

void Options::Usage(const std::string &message) const
{
   std::fprintf(stderr, "norrik %s: %s (see 'norrik %s --help')\n", fCommand.c_str(), message.c_str(),
                fCommand.c_str());
}

Options::Outcome Options::Parse(const std::vector<std::string> &args)
{
   // The number of arguments taken so far, which is also the index of the next one to fill.
   size_t positional = 0;
   bool onlyArguments = false;
   for (size_t i = 0; i < args.size(); ++i) {
      const std::string &arg = args[i];
      if (!onlyArguments && (arg == "--help" || arg == "-h")) {
         PrintHelp();
         return kHelpShown;
      }
      // After "--" every word is an argument, even one that starts with a dash.
      if (!onlyArguments && arg == "--") {
         onlyArguments = true;
         continue;
      }
      // A lone "-" and an empty word count as arguments, not options.
      if (onlyArguments || arg.size() < 2 || arg[0] != '-') {
         // With no arguments declared, positional stays 0, and the test for it keeps back() off an
         // empty vector.
         if (positional >= fPositional.size() && !(positional > 0 && fPositional.back().rest)) {
            Usage("unexpected argument '" + arg + "'");
            return kBadUsage;
         }
         // The index stops at the last argument: with two declared, the second a list, words 0, 1,
         // 2 and 3 go to 0, 1, 1 and 1.
         const Argument &argument = fPositional[std::min(positional, fPositional.size() - 1)];
         if (argument.rest)
            argument.rest->push_back(arg);
         else
            *argument.target = arg;
         positional++;
         continue;
      }
      std::string name = arg.substr(2);
      std::string value;
      bool inlineValue = false;
      // Split at the first '=' only: "--cut=a=b" has the value "a=b".
      if (size_t eq = name.find('='); eq != std::string::npos) {
         value = name.substr(eq + 1);
         name.resize(eq);
         inlineValue = true;
      }
      // A word with a single dash is never looked up, so it ends as an unknown option; -h was
      // dealt with above.
      Option *option = arg.compare(0, 2, "--") == 0 ? Find(name) : nullptr;
      if (!option) {
         Usage("unknown option '" + arg + "'");
         return kBadUsage;
      }
      if (option->value.empty()) {
         if (inlineValue) {
            Usage("option --" + name + " takes no value");
            return kBadUsage;
         }
      } else if (!inlineValue) {
         if (i + 1 >= args.size()) {
            Usage("option --" + name + " needs a value " + option->value);
            return kBadUsage;
         }
         // The next word is taken whatever it looks like, so that "--shift -3" works. The step of
         // i keeps the loop from reading it again as an option.
         value = args[++i];
      }
      // A flag gets an empty text here. An option given twice is applied twice, so a plain target
      // keeps the last value.
      if (!option->apply(value)) {
         Usage("invalid value '" + value + "' for --" + name + " " + option->value);
         return kBadUsage;
      }
      option->given = true;
   }
   if (positional < fRequired) {
      // positional is the index of the first argument not given: with one of two given, the second
      // is named. The limit holds the index in range when a list needs more words than there are
      // declared arguments.
      Usage("missing argument " + fPositional[std::min(positional, fPositional.size() - 1)].name);
      return kBadUsage;
   }
   return kRun;
}

void Options::PrintHelp() const
{
   std::printf("Usage: norrik %s [options]%s%s\n\n%s\n", fCommand.c_str(), fArguments.empty() ? "" : " ",
               fArguments.c_str(), fDescription.c_str());
   // The column of the help texts: past the widest left part, up to a limit
   // that keeps the help readable on an 80-column terminal.
   const size_t kWidestColumn = 26;
   size_t column = 6; // "--help"
   // In the order of fOptions, as the printing loop pairs the two by index.
   std::vector<std::string> lefts;
   for (const Option &option : fOptions) {
      lefts.push_back("--" + option.name + (option.value.empty() ? "" : " " + option.value));
      if (lefts.back().size() <= kWidestColumn)
         column = std::max(column, lefts.back().size());
   }
   for (const auto &program : ProgramOptions())
      if (program.first.size() <= kWidestColumn)
         column = std::max(column, program.first.size());
   for (const Argument &argument : fPositional)
      if (argument.name.size() <= kWidestColumn)
         column = std::max(column, argument.name.size());
   if (!fPositional.empty()) {
      std::printf("\nArguments:\n");
      for (const Argument &argument : fPositional)
         PrintHelpLine(argument.name, argument.help, column);
   }
   std::printf("\nOptions:\n");
   for (size_t i = 0; i < fOptions.size(); ++i)
      PrintHelpLine(lefts[i], fOptions[i].help, column);
   for (const auto &program : ProgramOptions())
      PrintHelpLine(program.first, program.second, column);
   PrintHelpLine("--help", "show this text", column);
}

} // namespace norrik
