// The framework's side of a dictionary: setup functions registered by name,
// run once, their declarations answered by TClass and dropped with them.
#include "G__ci.h"
#include "TClass.h"
#include "TDataMember.h"
#include "TList.h"
#include "TMethod.h"
#include "TMethodArg.h"

#include <gtest/gtest.h>

namespace {

// Registers a small dictionary under the name ToyCint and checks when its setup function runs,
// what the lookups then return and what disappears once the registration is removed. The fixture
// clears this counter and registers SetupToyCint before a test and unregisters it afterwards, so a
// fixture test starts with the declarations not yet made. The first FindTag runs the setup, which
// fills the tag, typedef, member and function entries by class name. The remaining tests do
// without the toy dictionary and pass null names, unknown names or a wrong revision.
int gSetupRuns = 0;

// A small dictionary of its own, declaring members for a framework class.
void SetupToyCint()
{
   gSetupRuns++;
   G__add_compiledheader("Toy.h");
   G__tagtable_setup("TToyTag", kIsClass | kIsAbstract, "toy title", "Toy.h", "Toy.cxx", 3);
   G__inheritance_setup("TToyTag", "TObject", kIsPublic | kIsDirectInherit);
   G__typetable_setup("Toy_t", "int");
   // The fourth value is the number of dimensions and the braces hold their sizes: fGrid is 3 by
   // 5, while fCount has none. The unused zeros are not kept, so fMaxIndex of fGrid must be just
   // {3, 5}.
   const G__VarDesc vars[] = {{"fCount", "Toy_t", kIsProtected | kIsFundamental, 0, {0, 0, 0, 0}, "how many"},
                              {"fGrid", "Double_t", kIsPrivate | kIsArray, 2, {3, 5, 0, 0}, "cells"}};
   G__memvar_setup("TToyTag", vars, 2);
   // A null default means that the argument has none, which the first test reads back as
   // fHasDefault being false.
   const G__ArgDesc args[] = {{"Int_t", "n", "2"}, {"const char*", "", nullptr}};
   const G__FuncDesc funcs[] = {{"Grow", "void", kIsPublic | kIsVirtual, args, 2, "grows"}};
   G__memfunc_setup("TToyTag", funcs, 1);
}

class DictionaryStore : public testing::Test {
protected:
   void SetUp() override
   {
      gSetupRuns = 0;
      // Registering must not run the setup: the first test still reads a count of 0 after this.
      ASSERT_EQ(G__add_setup_func("ToyCint", &SetupToyCint), 0);
   }
   // The result is ignored because a test may already have removed the entry, and a second removal
   // returns -1.
   void TearDown() override { G__remove_setup_func("ToyCint"); }
};

} // namespace

TEST_F(DictionaryStore, SetupRunsOnceOnTheFirstQuestion)
{
   EXPECT_EQ(G__get_setup_func("ToyCint"), &SetupToyCint);
   EXPECT_EQ(gSetupRuns, 0);
   const ROOT::Cint::TagInfo *tag = ROOT::Cint::FindTag("TToyTag");
   ASSERT_NE(tag, nullptr);
   EXPECT_EQ(gSetupRuns, 1);
   EXPECT_EQ(tag->fLibrary, "ToyCint");
   EXPECT_EQ(tag->fTitle, "toy title");
   EXPECT_EQ(tag->fVersion, 3);
   ASSERT_EQ(tag->fVars.size(), 2u);
   EXPECT_EQ(tag->fVars[1].fMaxIndex, (std::vector<Int_t>{3, 5}));
   ASSERT_EQ(tag->fFuncs.size(), 1u);
   EXPECT_FALSE(tag->fFuncs[0].fArgs[1].fHasDefault);
   EXPECT_EQ(ROOT::Cint::FindTypedef("Toy_t")->fTrueType, "int");
   // A repeated lookup must answer from the stored declarations, so the count stays at 1.
   ROOT::Cint::FindTag("TToyTag");
   EXPECT_EQ(gSetupRuns, 1);
}

TEST_F(DictionaryStore, RemovingTheSetupDropsItsDeclarationsAndTClassListsFollow)
{
   TClass *object = TClass::GetClass("TObject");
   ASSERT_NE(object, nullptr);
   // This lookup makes the setup run; without it there would be no declarations for the removal to
   // drop.
   ASSERT_NE(ROOT::Cint::FindTag("TToyTag"), nullptr);
   EXPECT_EQ(G__remove_setup_func("ToyCint"), 0);
   EXPECT_EQ(G__get_setup_func("ToyCint"), nullptr);
   EXPECT_EQ(ROOT::Cint::FindTag("TToyTag"), nullptr);
   EXPECT_EQ(ROOT::Cint::FindTypedef("Toy_t"), nullptr);
   EXPECT_EQ(G__remove_setup_func("ToyCint"), -1);
   // The library's own dictionary is untouched.
   EXPECT_NE(object->GetDataMember("fBits"), nullptr);
}

TEST(DictionaryStoreErrors, RevisionMismatchIsRefusedWithAMessage)
{
   testing::internal::CaptureStderr();
   EXPECT_EQ(G__check_setup_version(G__CREATED_BY_CINT + 1, "G__cpp_setupOtherCint()"), 0);
   EXPECT_EQ(testing::internal::GetCapturedStderr(),
             "Error in <G__check_setup_version>: G__cpp_setupOtherCint() was generated for dictionary revision 2, "
             "this framework reads 1\n");
   EXPECT_EQ(G__check_setup_version(G__CREATED_BY_CINT, "f"), 1);
}

TEST(DictionaryStoreErrors, NullNamesAndTablesAreIgnored)
{
   EXPECT_EQ(G__add_setup_func(nullptr, &SetupToyCint), -1);
   EXPECT_EQ(G__add_setup_func("NoFunc", nullptr), -1);
   EXPECT_EQ(G__remove_setup_func(nullptr), -1);
   EXPECT_EQ(G__get_setup_func(nullptr), nullptr);
   // The count claims five entries behind a null table, so the call must return before it reads
   // one.
   G__memvar_setup(nullptr, nullptr, 5);
   G__memfunc_setup("TToyTag", nullptr, 5);
   EXPECT_EQ(ROOT::Cint::FindTag(nullptr), nullptr);
   EXPECT_EQ(TClass::GetClass(nullptr), nullptr);
   EXPECT_EQ(TClass::GetClass("TNoSuchClass"), nullptr);
}

TEST(TClassReflection, UnknownClassesHaveEmptyListsAndNoTitle)
{
   TClass *collection = TClass::GetClass("TSeqCollection");
   ASSERT_NE(collection, nullptr);
   // A class can be known to TClass without a dictionary: its lists are then empty, not null, and
   // it inherits from nothing but itself.
   EXPECT_FALSE(collection->HasDictionary());
   EXPECT_STREQ(collection->GetTitle(), "");
   EXPECT_EQ(collection->GetListOfDataMembers()->GetSize(), 0);
   EXPECT_EQ(collection->GetMethodAny("At"), nullptr);
   EXPECT_FALSE(collection->InheritsFrom("TObject"));
   EXPECT_TRUE(collection->InheritsFrom("TSeqCollection"));
}
