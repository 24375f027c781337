#include "Options.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace norrik {

namespace {

bool ParseLong(const std::string &text, long long &value)
{
   if (text.empty())
      return false;
   char *end = nullptr;
   errno = 0;
   value = std::strtoll(text.c_str(), &end, 10);
   return errno == 0 && *end == '\0';
}

} // namespace

Options::Options(std::string command, std::string arguments, std::string description)
   : fCommand(std::move(command)), fArguments(std::move(arguments)), fDescription(std::move(description))
{
}

void Options::Add(const char *name, const char *value, const std::string &help,
                  std::function<bool(const std::string &)> apply)
{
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
   std::string range = " (" + std::to_string(min) + " to " + std::to_string(max) + ")";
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
   fPositional.push_back(Argument{name, help, nullptr, target});
}

Options::Option *Options::Find(const std::string &name)
{
   for (Option &option : fOptions)
      if (option.name == name)
         return &option;
   return nullptr;
}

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
   size_t positional = 0;
   bool onlyArguments = false;
   for (size_t i = 0; i < args.size(); ++i) {
      const std::string &arg = args[i];
      if (!onlyArguments && (arg == "--help" || arg == "-h")) {
         PrintHelp();
         return kHelpShown;
      }
      if (!onlyArguments && arg == "--") {
         onlyArguments = true;
         continue;
      }
      if (onlyArguments || arg.size() < 2 || arg[0] != '-') {
         if (positional >= fPositional.size() && !(positional > 0 && fPositional.back().rest)) {
            Usage("unexpected argument '" + arg + "'");
            return kBadUsage;
         }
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
      if (size_t eq = name.find('='); eq != std::string::npos) {
         value = name.substr(eq + 1);
         name.resize(eq);
         inlineValue = true;
      }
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
         value = args[++i];
      }
      if (!option->apply(value)) {
         Usage("invalid value '" + value + "' for --" + name + " " + option->value);
         return kBadUsage;
      }
      option->given = true;
   }
   if (positional < fRequired) {
      Usage("missing argument " + fPositional[std::min(positional, fPositional.size() - 1)].name);
      return kBadUsage;
   }
   return kRun;
}

void Options::PrintHelp() const
{
   std::printf("Usage: norrik %s [options]%s%s\n\n%s\n", fCommand.c_str(), fArguments.empty() ? "" : " ",
               fArguments.c_str(), fDescription.c_str());
   if (!fPositional.empty()) {
      std::printf("\nArguments:\n");
      for (const Argument &argument : fPositional)
         std::printf("  %-22s %s\n", argument.name.c_str(), argument.help.c_str());
   }
   std::printf("\nOptions:\n");
   for (const Option &option : fOptions) {
      std::string left = "--" + option.name + (option.value.empty() ? "" : " " + option.value);
      std::printf("  %-22s %s\n", left.c_str(), option.help.c_str());
   }
   std::printf("  %-22s %s\n", "--help", "show this text");
}

} // namespace norrik
