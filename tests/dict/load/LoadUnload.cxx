// Loading libNorrik registers its 14 classes and then the dictionary; unloading
// removes them in the reverse order. The registration entry points are
// interposed here to record the order in which the library calls them.
#include "G__ci.h"
#include "TClassTable.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

namespace {

// Loads and unloads the library with dlopen and dlclose and checks which registration calls it
// makes and in what order. The four functions defined below stand in front of the framework's own:
// they note the call in this list while gRecording is set and then pass it on, so the real tables
// are still filled and emptied. The first test compares the list with kRegistrationOrder, forward
// after loading and backward after unloading, and then asks the tables themselves.
std::vector<std::string> gCalls;
// True only around dlopen and dlclose. Because it starts as a constant false, calls that arrive
// during program start-up do not touch gCalls before it is constructed.
bool gRecording = false;

template <class F>
F Next(const char *mangled)
{
   // RTLD_NEXT continues the search behind the object that holds this code, so it finds the
   // framework's function and not the wrapper, which would call itself without end. A name that is
   // not found gives null.
   return reinterpret_cast<F>(dlsym(RTLD_NEXT, mangled));
}

void Record(const std::string &call)
{
   if (gRecording) gCalls.push_back(call);
}

// A class added to the library, or a changed link order, needs the same change here.
const std::vector<std::string> kRegistrationOrder = {
   "TKaDetHit", "TKaPed",       "TKaSarnDetector", "TKaSarnFamily", "TKaSetup",
   "TKaTeleDetector", "TKaTeleFamily", "TKaTestData", "TKaDetector", "TKaDetFamily",
   "TKaEvent",  "TKaPad",       "TKaRK53Family",   "TKaRK53Pad"};

} // namespace

void TClassTable::AddClass(const char *cname, Version_t id, VoidFuncPtr_t dict)
{
   Record("AddClass " + std::string(cname) + " " + std::to_string(id));
   using Fn = void (*)(const char *, Version_t, VoidFuncPtr_t);
   // Looked up on the first call and then kept. The mangled name spells out the parameter types,
   // so a changed signature needs a new string.
   static Fn next = Next<Fn>("_ZN11TClassTable8AddClassEPKcsPFvvE");
   next(cname, id, dict);
}

void TClassTable::RemoveClass(const char *cname)
{
   Record("RemoveClass " + std::string(cname));
   using Fn = void (*)(const char *);
   static Fn next = Next<Fn>("_ZN11TClassTable11RemoveClassEPKc");
   next(cname);
}

int G__add_setup_func(const char *libname, G__incsetup func)
{
   Record("G__add_setup_func " + std::string(libname));
   using Fn = int (*)(const char *, G__incsetup);
   static Fn next = Next<Fn>("_Z17G__add_setup_funcPKcPFvvE");
   return next(libname, func);
}

int G__remove_setup_func(const char *libname)
{
   Record("G__remove_setup_func " + std::string(libname));
   using Fn = int (*)(const char *);
   static Fn next = Next<Fn>("_Z20G__remove_setup_funcPKc");
   return next(libname);
}

TEST(LibraryLoad, RegistersClassesInLinkOrderThenTheDictionaryAndUnloadsInReverse)
{
   // The library must not be loaded yet, or dlopen would have nothing left to register.
   ASSERT_FALSE(TClassTable::IsKnown("TKaEvent"));
   ASSERT_EQ(G__get_setup_func("NorrikCint"), nullptr);

   gCalls.clear();
   gRecording = true;
   void *handle = dlopen(NORRIK_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
   gRecording = false;
   ASSERT_NE(handle, nullptr) << dlerror();

   std::vector<std::string> expectedLoad;
   for (const std::string &cls : kRegistrationOrder) expectedLoad.push_back("AddClass " + cls + " 1");
   expectedLoad.push_back("G__add_setup_func NorrikCint");
   EXPECT_EQ(gCalls, expectedLoad);
   for (const std::string &cls : kRegistrationOrder) {
      EXPECT_TRUE(TClassTable::IsKnown(cls.c_str())) << cls;
      EXPECT_EQ(TClassTable::GetID(cls.c_str()), 1) << cls;
   }
   EXPECT_NE(G__get_setup_func("NorrikCint"), nullptr);

   gCalls.clear();
   gRecording = true;
   // A result of 0 does not prove that the library has left memory; the recorded removals and the
   // emptied tables below show that its clean-up ran.
   ASSERT_EQ(dlclose(handle), 0);
   gRecording = false;

   std::vector<std::string> expectedUnload = {"G__remove_setup_func NorrikCint"};
   // The dictionary was registered last and so goes first, followed by TKaRK53Pad and back to
   // TKaDetHit.
   for (auto it = kRegistrationOrder.rbegin(); it != kRegistrationOrder.rend(); ++it)
      expectedUnload.push_back("RemoveClass " + *it);
   EXPECT_EQ(gCalls, expectedUnload);
   for (const std::string &cls : kRegistrationOrder) EXPECT_FALSE(TClassTable::IsKnown(cls.c_str())) << cls;
   EXPECT_EQ(G__get_setup_func("NorrikCint"), nullptr);
}

TEST(LibraryLoad, ReloadedLibraryRegistersAgainAndItsDictionaryAnswers)
{
   void *handle = dlopen(NORRIK_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
   ASSERT_NE(handle, nullptr) << dlerror();
   EXPECT_TRUE(TClassTable::IsKnown("TKaPad"));
   EXPECT_EQ(G__call_setup_funcs(), 1);
   const ROOT::Cint::TagInfo *tag = ROOT::Cint::FindTag("TKaPad");
   ASSERT_NE(tag, nullptr);
   EXPECT_EQ(tag->fTitle, "SARNEX detector pad class");
   ASSERT_EQ(dlclose(handle), 0);
   // The declarations went with the library that made them.
   EXPECT_EQ(ROOT::Cint::FindTag("TKaPad"), nullptr);
}
