// ShowMembers of every class visits the members the dictionary declares, and
// Dump prints them with their values and comments.
#include "G__ci.h"
#include "TClass.h"
#include "TDataMember.h"
#include "TList.h"
#include "TMemberInspector.h"

#include "TKaEvent.h"
#include "TKaPad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks what ShowMembers reports and what Dump prints against the members declared in the
// dictionary. RecordingInspector turns each visit into a string of class and member name, and
// ExpectedVisits builds the same strings from the TClass lists; the two vectors must agree in
// content and order. For Dump, the standard output is captured, LineOf picks out the line of one
// member, and Field lays out the columns it should have.
class RecordingInspector : public TMemberInspector {
public:
   std::vector<std::string> fVisits; // "Class::name" as handed over

   void Inspect(TClass *cl, const char *parent, const char *name, const void *addr) override
   {
      EXPECT_NE(addr, nullptr) << name;
      fVisits.push_back(std::string(cl ? cl->GetName() : "?") + "::" + parent + name);
   }
};

// Members that a class's ShowMembers is known to leave out: the reader's input
// stream (it has no inspectable value).
const std::set<std::string> kNotInspected = {"TKaTestData::fFile"};

// The visits ShowMembers owes: the non-static, persistent members of the class in
// declaration order, pointers with '*', arrays with their size, then those of its base.
std::vector<std::string> ExpectedVisits(TClass *cl)
{
   std::vector<std::string> visits;
   // The loop has no step of its own because the body moves c to its first base. A class without
   // bases, or a base that TClass does not know, makes c null and ends the walk.
   for (TClass *c = cl; c;) {
      TList *members = c->GetListOfDataMembers();
      for (Int_t i = 0; i < members->GetSize(); i++) {
         auto *m = static_cast<TDataMember *>(members->At(i));
         // Members skipped here are also an error if visited, since one extra string makes the
         // vectors differ.
         if ((m->Property() & kIsStatic) || !m->IsPersistent()) continue;
         if (kNotInspected.count(std::string(c->GetName()) + "::" + m->GetName())) continue;
         // The spelling must be the one ShowMembers hands over: a pointer fPoly becomes *fPoly,
         // and an array fX of four becomes fX[4]. Further dimensions add further brackets.
         std::string name = (m->IsaPointer() ? "*" : "") + std::string(m->GetName());
         for (Int_t d = 0; d < m->GetArrayDim(); d++) name += "[" + std::to_string(m->GetMaxIndex(d)) + "]";
         visits.push_back(std::string(c->GetName()) + "::" + name);
      }
      TList *bases = c->GetListOfBases();
      c = bases->GetSize() ? TClass::GetClass(bases->At(0)->GetName()) : nullptr;
   }
   return visits;
}

// TKaDetFamily is absent because New returns null for it, and the test below needs an object of
// each class listed.
const char *const kConcreteClasses[] = {"TKaDetHit",     "TKaPed",        "TKaSarnDetector", "TKaSarnFamily",
                                        "TKaSetup",      "TKaTeleDetector", "TKaTeleFamily", "TKaTestData",
                                        "TKaDetector",   "TKaEvent",      "TKaPad",          "TKaRK53Family",
                                        "TKaRK53Pad"};

std::string DumpOf(const TObject &obj)
{
   testing::internal::CaptureStdout();
   obj.Dump();
   // Text still held in the stdio buffer has to reach the capture before it is read.
   std::fflush(stdout);
   return testing::internal::GetCapturedStdout();
}

std::string LineOf(const std::string &dump, const std::string &member)
{
   std::istringstream lines(dump);
   std::string line;
   // The name must start the line and be followed by a blank, so asking for fX does not find the
   // line of fX[4]. When nothing matches, the empty result fails the comparison with Field.
   while (std::getline(lines, line))
      if (line.compare(0, member.size() + 1, member + " ") == 0) return line;
   return "";
}

std::string Field(const std::string &name, const std::string &value, const std::string &comment)
{
   char text[256];
   // Name and value are left-aligned and padded to 29 and 19 columns, each followed by one blank.
   // Longer texts push the next column along, and the whole line is cut at 255 characters.
   std::snprintf(text, sizeof text, "%-29s %-19s %s", name.c_str(), value.c_str(), comment.c_str());
   return text;
}

} // namespace

TEST(Inspection, ShowMembersVisitsEveryDeclaredMemberInOrderThenTheBase)
{
   for (const char *name : kConcreteClasses) {
      SCOPED_TRACE(name);
      TClass *cl = TClass::GetClass(name);
      ASSERT_NE(cl, nullptr);
      TObject *obj = cl->New();
      ASSERT_NE(obj, nullptr);
      RecordingInspector inspector;
      // The parent prefix starts empty because ExpectedVisits adds none to the names.
      char parent[256] = "";
      obj->ShowMembers(inspector, parent);
      EXPECT_EQ(inspector.fVisits, ExpectedVisits(cl));
      delete obj;
   }
}

TEST(Inspection, DumpPrintsEachMemberWithValueAndComment)
{
   TKaPad pad;
   pad.SetID(7);
   // Only the corner with index 1 is set, so the array must print as 0, 1.5, 0, 0.
   pad.SetCornersX1(1.5);
   pad.SetActive(kFALSE);
   const std::string dump = DumpOf(pad);

   char header[128];
   std::snprintf(header, sizeof header, "==> Dumping object at: %p, name=TKaPad, class=TKaPad\n\n",
                 (const void *)&pad);
   EXPECT_EQ(dump.compare(0, std::strlen(header), header), 0) << dump;
   // The trailing blanks belong to the member's comment and must be printed too.
   EXPECT_EQ(LineOf(dump, "fID"), Field("fID", "7", "Pad ID       "));
   EXPECT_EQ(LineOf(dump, "fX[4]"), Field("fX[4]", "0, 1.5, 0, 0", "X corners of pad"));
   EXPECT_EQ(LineOf(dump, "fActive"), Field("fActive", "0", "kFalse if dead;"));
   EXPECT_EQ(LineOf(dump, "*fPoly"), Field("*fPoly", "->0", "Outline of Pad"));
   EXPECT_EQ(LineOf(dump, "fUniqueID"), Field("fUniqueID", "0", "object unique identifier"));
}

TEST(Inspection, DumpShowsNamesEnumerationsAndPointerTargets)
{
   TKaEvent event;
   event.SetName("run42");
   event.SetRun(42);
   event.SetDataType(kpedestal);
   const std::string dump = DumpOf(event);
   EXPECT_EQ(LineOf(dump, "fRun"), Field("fRun", "42", "Run Number"));
   EXPECT_EQ(LineOf(dump, "fDataType"), Field("fDataType", "2", "(kSIGNAL      =1, kpedestal=2, "));
   EXPECT_EQ(LineOf(dump, "fName"), Field("fName", "run42", "object identifier"));
   // The header shows the name once it is set; the pad above, which was given none, shows its
   // class name in both places.
   EXPECT_NE(dump.find("name=run42, class=TKaEvent"), std::string::npos);
}
