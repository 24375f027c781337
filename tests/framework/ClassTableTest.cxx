/*
 * Checks that classes can describe themselves at run time: descriptors reached from a class, an
 * object or a name must be one and the same, so they can be compared by pointer. Names also lead
 * to versions and to new objects, and unknown names give -1 or null instead of an error. The last
 * test fixes the exact text of messages.
 */
#include "TClass.h"
#include "TClassTable.h"
#include "TError.h"
#include "TKaPad.h"
#include "TNamed.h"
#include "TObjArray.h"

#include <gtest/gtest.h>

TEST(ClassMacros, GiveNameVersionAndDynamicClass)
{
   EXPECT_STREQ(TNamed::Class_Name(), "TNamed");
   EXPECT_EQ(TNamed::Class_Version(), 1);
   EXPECT_EQ(TObjArray::Class_Version(), 3);
   TNamed named("n", "t");
   // Asked through a base pointer, so the answer must come from the object's real class.
   TObject *obj = &named;
   EXPECT_EQ(obj->IsA(), TNamed::Class());
   EXPECT_STREQ(obj->ClassName(), "TNamed");
   EXPECT_EQ(TNamed::Class(), TNamed::Class());
   EXPECT_STREQ(TNamed::Class()->GetName(), "TNamed");
   EXPECT_EQ(TNamed::Class()->GetClassVersion(), 1);
}

// An object without a title of its own has its class's; a named one keeps its own.
TEST(ClassMacros, ObjectsWithoutATitleHaveTheirClasssTitle)
{
   TKaPad pad; // a class of the library's dictionary
   EXPECT_STREQ(pad.GetTitle(), "SARNEX detector pad class");
   EXPECT_STREQ(TNamed("n", "own").GetTitle(), "own");
}

TEST(ClassTable, KnowsFrameworkClassesByNameAndVersion)
{
   EXPECT_TRUE(TClassTable::IsKnown("TObject"));
   // The ID is the class version, the same 3 that Class_Version gives above; -1 means unknown.
   EXPECT_EQ(TClassTable::GetID("TObjArray"), 3);
   EXPECT_EQ(TClassTable::GetID("NoSuchClass"), -1);
   EXPECT_EQ(TClassTable::GetDict("NoSuchClass"), nullptr);
   EXPECT_EQ(TClass::GetClass("NoSuchClass"), nullptr);
   EXPECT_EQ(TClass::GetClass("TNamed"), TNamed::Class());
}

TEST(ClassTable, MakesObjectsByNameAndRecognisesThem)
{
   TClass *cl = TClass::GetClass("TNamed");
   ASSERT_NE(cl, nullptr);
   // The object is made without arguments and belongs to the caller, who deletes it.
   TObject *obj = cl->New();
   ASSERT_NE(obj, nullptr);
   EXPECT_STREQ(obj->ClassName(), "TNamed");
   EXPECT_TRUE(TObject::Class()->IsInstance(obj));
   EXPECT_TRUE(obj->InheritsFrom("TObject"));
   EXPECT_FALSE(TObjArray::Class()->IsInstance(obj));
   delete obj;
   // An abstract class has a descriptor but cannot be instantiated, so New returns null.
   EXPECT_EQ(TClass::GetClass("TCollection")->New(), nullptr);
}

TEST(ErrorMessages, UseTheFrameworkForm)
{
   TNamed named;
   testing::internal::CaptureStderr();
   // Called on an object, the message puts the class name before the method; the free functions
   // below print the location as given.
   named.Error("Method", "value %d", 3);
   named.Warning("Other", "careful");
   Error("Somewhere", "plain %s", "text");
   Info("TCanvas::Print", "png file %s has been created", "event.png");
   EXPECT_EQ(testing::internal::GetCapturedStderr(),
             "Error in <TNamed::Method>: value 3\n"
             "Warning in <TNamed::Other>: careful\n"
             "Error in <Somewhere>: plain text\n"
             "Info in <TCanvas::Print>: png file event.png has been created\n");
}
