#ifndef NORRIK_MemberAccess
#define NORRIK_MemberAccess

// Setters and getters checked as a table: each setter, on a fresh object,
// changes what its own getter reads to the value given and leaves every other
// getter of the table as on a fresh object, so that a setter or getter that
// reaches the wrong member is caught.
//
//   ExpectEachSetterChangesOnlyItsMember<TKaPed>({
//      Member<TKaPed>("Pedestal", &TKaPed::SetPedestal, &TKaPed::GetPedestal, 101.5), ...});

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace KaTesting {

template <class T>
struct MemberAccess {
   std::string name;
   std::function<void(T &)> set;         // sets the member to its test value
   std::function<std::string(T &)> read; // what the getter reads, as text
   std::string value;                    // the test value, as text
};

template <class Value>
std::string AsText(const Value &value)
{
   std::ostringstream text;
   text << value;
   return text.str();
}

template <class T, class Setter, class Getter, class Value>
MemberAccess<T> Member(const char *name, Setter setter, Getter getter, Value value)
{
   return {name, [setter, value](T &object) { (object.*setter)(value); },
           [getter](T &object) { return AsText((object.*getter)()); }, AsText(value)};
}

template <class T>
void ExpectEachSetterChangesOnlyItsMember(const std::vector<MemberAccess<T>> &members)
{
   T fresh;
   std::vector<std::string> initial;
   for (const MemberAccess<T> &m : members) initial.push_back(m.read(fresh));
   for (const MemberAccess<T> &target : members) {
      ASSERT_NE(target.value, initial[&target - members.data()]) << target.name << ": a value a fresh object has";
      T object;
      target.set(object);
      for (size_t i = 0; i < members.size(); i++) {
         const std::string expected = &members[i] == &target ? target.value : initial[i];
         EXPECT_EQ(members[i].read(object), expected) << "set " << target.name << ", read " << members[i].name;
      }
   }
}

} // namespace KaTesting

#endif
