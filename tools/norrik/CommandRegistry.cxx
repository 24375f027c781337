#include "Command.h"

#include <algorithm>
#include <cstring>

namespace norrik {

namespace {
// Built on first use, so that registration from any file's static
// initialisation finds it ready.
std::vector<Command *> &Commands()
{
   static std::vector<Command *> commands;
   return commands;
}
} // namespace

void CommandRegistry::Add(Command *command)
{
   std::vector<Command *> &commands = Commands();
   auto byName = [](const Command *a, const Command *b) { return std::strcmp(a->Name(), b->Name()) < 0; };
   commands.insert(std::upper_bound(commands.begin(), commands.end(), command, byName), command);
}

Command *CommandRegistry::Find(const std::string &name)
{
   for (Command *command : Commands())
      if (name == command->Name())
         return command;
   return nullptr;
}

const std::vector<Command *> &CommandRegistry::All()
{
   return Commands();
}

} // namespace norrik
