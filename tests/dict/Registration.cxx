// The class macros of the 14 classes and their entries in the class table.
#include "G__ci.h"
#include "TClass.h"
#include "TClassTable.h"

#include "TKaDetFamily.h"
#include "TKaDetHit.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaPad.h"
#include "TKaPed.h"
#include "TKaRK53Fam.h"
#include "TKaRK53Pad.h"
#include "TKaSarnDetector.h"
#include "TKaSarnFamily.h"
#include "TKaSetup.h"
#include "TKaTeleDetector.h"
#include "TKaTeleFamily.h"
#include "TKaTestData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the class macros give one class.
struct MacroFacts {
   std::string name;
   std::string header;
   std::string source;
   // Kept as a pointer and not called while the table is built, so listing the classes does not
   // itself ask for a TClass; the tests call it when they need one.
   TClass *(*classFn)();
   const char *(*className)();
   Version_t version;
   void (*dictionary)();
   const char *(*declFileName)();
   int (*declFileLine)();
   const char *(*implFileName)();
   int (*implFileLine)();
};

// Collects the facts from the static functions of T. The file stem is passed separately because it
// can differ from the class name: TKaRK53Family is declared in TKaRK53Fam.h.
template <class T>
MacroFacts FactsOf(const char *name, const char *file)
{
   return {name,          std::string(file) + ".h", std::string(file) + ".cxx", &T::Class, &T::Class_Name,
           T::Class_Version(), &T::Dictionary, &T::DeclFileName, &T::DeclFileLine, &T::ImplFileName,
           &T::ImplFileLine};
}

// In the order of registration.
const std::vector<MacroFacts> &AllClasses()
{
   // The order of the entries is part of the test, because the class table indices must rise along
   // this list. It is built on the first call and then shared by the tests.
   static const std::vector<MacroFacts> classes = {
      FactsOf<TKaDetHit>("TKaDetHit", "TKaDetHit"),
      FactsOf<TKaPed>("TKaPed", "TKaPed"),
      FactsOf<TKaSarnDetector>("TKaSarnDetector", "TKaSarnDetector"),
      FactsOf<TKaSarnFamily>("TKaSarnFamily", "TKaSarnFamily"),
      FactsOf<TKaSetup>("TKaSetup", "TKaSetup"),
      FactsOf<TKaTeleDetector>("TKaTeleDetector", "TKaTeleDetector"),
      FactsOf<TKaTeleFamily>("TKaTeleFamily", "TKaTeleFamily"),
      FactsOf<TKaTestData>("TKaTestData", "TKaTestData"),
      FactsOf<TKaDetector>("TKaDetector", "TKaDetector"),
      FactsOf<TKaDetFamily>("TKaDetFamily", "TKaDetFamily"),
      FactsOf<TKaEvent>("TKaEvent", "TKaEvent"),
      FactsOf<TKaPad>("TKaPad", "TKaPad"),
      FactsOf<TKaRK53Family>("TKaRK53Family", "TKaRK53Fam"),
      FactsOf<TKaRK53Pad>("TKaRK53Pad", "TKaRK53Pad"),
   };
   return classes;
}

bool EndsWith(const std::string &s, const std::string &tail)
{
   // The size check has to come first: with a tail longer than s the subtraction would wrap around
   // to a huge position, and compare would throw.
   return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Gives the position of the first entry with this name, or -1 when there is none, which the caller
// must rule out before it compares positions.
Int_t TableIndex(const std::string &name)
{
   for (Int_t i = 0; i < TClassTable::Classes(); i++)
      if (name == TClassTable::At(i)) return i;
   return -1;
}

} // namespace

TEST(ClassRegistration, AllClassesAreInTheClassTableWithVersion1InLinkOrder)
{
   // Starting at -1 lets the first class stand at index 0. Only a rising order is required, so
   // entries of other libraries may lie between: 3, 5, 9 would pass.
   Int_t previous = -1;
   for (const MacroFacts &c : AllClasses()) {
      SCOPED_TRACE(c.name);
      const Int_t index = TableIndex(c.name);
      ASSERT_GE(index, 0);
      EXPECT_GT(index, previous);
      previous = index;
      EXPECT_EQ(TClassTable::GetID(c.name.c_str()), 1);
      // The table must hold the class's own Dictionary function, so the pointers themselves are
      // compared.
      EXPECT_EQ(TClassTable::GetDict(c.name.c_str()), c.dictionary);
   }
}

TEST(ClassRegistration, DictionarySetupIsRegisteredUnderNorrikCint)
{
   EXPECT_NE(G__get_setup_func("NorrikCint"), nullptr);
}

TEST(ClassRegistration, ClassMacrosGiveNameVersionFilesAndLines)
{
   for (const MacroFacts &c : AllClasses()) {
      SCOPED_TRACE(c.name);
      // One side is a std::string, so this compares the texts and not two addresses.
      EXPECT_EQ(c.className(), c.name);
      EXPECT_EQ(c.version, 1);
      // Only the end of the path is checked, as the folders before inc/ and src/ can differ from
      // one build to another.
      EXPECT_TRUE(EndsWith(c.declFileName(), "inc/" + c.header)) << c.declFileName();
      EXPECT_TRUE(EndsWith(c.implFileName(), "src/" + c.source)) << c.implFileName();
      EXPECT_GT(c.declFileLine(), 0);
      EXPECT_GT(c.implFileLine(), 0);
   }
}

TEST(ClassRegistration, ClassIsBuiltOnceByDictionaryAndKeptWithTheMacroFacts)
{
   for (const MacroFacts &c : AllClasses()) {
      SCOPED_TRACE(c.name);
      TClass *cl = c.classFn();
      ASSERT_NE(cl, nullptr);
      // A second call must return the same object, and so must the lookup by name; two TClass
      // objects for one class would break comparisons by pointer such as those with IsA.
      EXPECT_EQ(c.classFn(), cl);
      EXPECT_EQ(TClass::GetClass(c.name.c_str()), cl);
      EXPECT_STREQ(cl->GetName(), c.name.c_str());
      EXPECT_EQ(cl->GetClassVersion(), 1);
      EXPECT_STREQ(cl->GetDeclFileName(), c.declFileName());
      EXPECT_STREQ(cl->GetImplFileName(), c.implFileName());
      EXPECT_EQ(cl->GetDeclFileLine(), c.declFileLine());
      EXPECT_EQ(cl->GetImplFileLine(), c.implFileLine());
   }
}

TEST(ClassRegistration, IsAOfAnObjectIsItsClass)
{
   TKaRK53Pad pad;
   TKaPad &base = pad;
   // The reference has the base type, so this holds only if IsA is answered by the object's real
   // class.
   EXPECT_EQ(base.IsA(), TKaRK53Pad::Class());
   EXPECT_TRUE(TKaPad::Class()->IsInstance(&pad));
   // The cast gives the null a pointer type. A null object is an instance of nothing.
   EXPECT_FALSE(TKaRK53Pad::Class()->IsInstance(static_cast<TObject *>(nullptr)));
   TKaSarnFamily family;
   EXPECT_EQ(static_cast<TObject &>(family).IsA(), TKaSarnFamily::Class());
}

TEST(ClassRegistration, ConcreteClassesAreMadeByNameAndTheAbstractFamilyIsNot)
{
   for (const MacroFacts &c : AllClasses()) {
      SCOPED_TRACE(c.name);
      TObject *obj = c.classFn()->New();
      // An abstract class cannot be instantiated, so New must give null, and the checks on the
      // object are skipped.
      if (c.name == "TKaDetFamily") {
         EXPECT_EQ(obj, nullptr);
         continue;
      }
      ASSERT_NE(obj, nullptr);
      EXPECT_EQ(obj->IsA(), c.classFn());
      delete obj;
   }
}
