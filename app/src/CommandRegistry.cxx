#include "Command.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace norrik {

namespace {

// The registered commands, owned, sorted by name. Built on first use, so that
// registration from any file's static initialisation finds it ready.
struct Registry {
   std::vector<std::unique_ptr<Command>> owned;
   std::vector<Command *> sorted;
};

Registry &TheRegistry()
{
   static Registry registry;
   return registry;
}

} // namespace

void CommandRegistry::Add(Command *command)
{
   Registry &registry = TheRegistry();
   registry.owned.emplace_back(command);
   auto byName = [](const Command *a, const Command *b) { return std::strcmp(a->Name(), b->Name()) < 0; };
   registry.sorted.insert(std::upper_bound(registry.sorted.begin(), registry.sorted.end(), command, byName), command);
}

Command *CommandRegistry::Find(const std::string &name)
{
   for (Command *command : TheRegistry().sorted)
      if (name == command->Name())
         return command;
   return nullptr;
}

const std::vector<Command *> &CommandRegistry::All()
{
   return TheRegistry().sorted;
}

} // namespace norrik
