#ifndef NORRIK_COMMAND_H
#define NORRIK_COMMAND_H

#include <string>
#include <vector>

namespace norrik {

// One subcommand of the norrik program ("norrik <name> [args...]").
class Command {
public:
   virtual ~Command() = default;
   virtual const char *Name() const = 0;
   // One line for the list of commands in "norrik --help".
   virtual const char *Summary() const = 0;
   // Whether the program sends the library's messages where --quiet and
   // --verbose say (by default to standard error, apart from the command's
   // report); false for a command that prints what the user's code prints.
   virtual bool SeparatesLibraryMessages() const { return true; }
   // Runs with the arguments that follow the command name; returns the exit status.
   virtual int Run(const std::vector<std::string> &args) = 0;
};

// The commands linked into the program, registered at start-up.
class CommandRegistry {
public:
   static void Add(Command *command);
   static Command *Find(const std::string &name);
   static const std::vector<Command *> &All();
};

} // namespace norrik

#define NORRIK_REGISTER_COMMAND(cls) \
   static const bool cls##Registered = (norrik::CommandRegistry::Add(new cls), true)

#endif
