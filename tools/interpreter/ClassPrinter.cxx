/*
 * Prints what the dictionary knows of a class as a fixed-layout listing: a header, then bases,
 * data members and member functions. PrintClass looks the class up first and writes nothing until
 * it is sure of a dictionary, then passes the class and the output stream to one helper per
 * section. The helpers share Access for the leading column and keep no state.
 */
#include "ClassPrinter.h"

#include "G__ci.h"
#include "TBaseClass.h"
#include "TClass.h"
#include "TDataMember.h"
#include "TList.h"
#include "TMethod.h"

#include <string>

namespace norrik {

namespace {

// The three texts have equal width, so the columns after them line up. Anything neither private
// nor protected counts as public.
const char *Access(Long_t property)
{
   if (property & kIsPrivate) return "private:  ";
   if (property & kIsProtected) return "protected:";
   return "public:   ";
}

std::string Declarator(const TDataMember *m)
{
   std::string text = m->GetName();
   // The dimensions are appended in declaration order: a member v with maximum indices 3 and 4
   // becomes v[3][4], and one without dimensions stays v.
   for (Int_t d = 0; d < m->GetArrayDim(); d++) text += "[" + std::to_string(m->GetMaxIndex(d)) + "]";
   return text;
}

void PrintBases(const TClass *cl, FILE *out)
{
   std::fprintf(out, "List of base classes -----------------------------------------------------\n");
   TList *bases = cl->GetListOfAllBases();
   for (Int_t i = 0; i < bases->GetSize(); i++) {
      const auto *b = static_cast<const TBaseClass *>(bases->At(i));
      // The list includes bases of bases, so those not named by the class itself are marked as
      // indirect.
      std::fprintf(out, "  %s %s%s\n", Access(b->Property()), b->GetName(), b->IsDirect() ? "" : " (indirect)");
   }
}

void PrintDataMembers(const TClass *cl, FILE *out)
{
   std::fprintf(out, "List of data members -----------------------------------------------------\n");
   TList *members = cl->GetListOfDataMembers();
   for (Int_t i = 0; i < members->GetSize(); i++) {
      const auto *m = static_cast<const TDataMember *>(members->At(i));
      // The static prefix is joined to the type before formatting, so that both share the
      // 22-character column. Longer types are not cut; they push the rest of the line to the
      // right.
      const std::string type = std::string(m->Property() & kIsStatic ? "static " : "") + m->GetFullTypeName();
      std::fprintf(out, "  %s %-22s %-18s //%s\n", Access(m->Property()), type.c_str(), Declarator(m).c_str(),
                   m->GetTitle());
   }
}

void PrintMethods(const TClass *cl, FILE *out)
{
   std::fprintf(out, "List of member functions -------------------------------------------------\n");
   TList *methods = cl->GetListOfMethods();
   for (Int_t i = 0; i < methods->GetSize(); i++) {
      const auto *m = static_cast<const TMethod *>(methods->At(i));
      std::string line = std::string("  ") + Access(m->Property()) + " " + m->GetPrototype().Data();
      // An empty title adds no comment sign, unlike for data members, where // is printed even
      // with nothing after it.
      if (*m->GetTitle()) line += std::string(" //") + m->GetTitle();
      std::fprintf(out, "%s\n", line.c_str());
   }
}

} // namespace

bool PrintClass(const char *name, FILE *out)
{
   TClass *cl = TClass::GetClass(name);
   // This test comes before the first print, which is how a false result guarantees untouched
   // output.
   if (!cl || !cl->HasDictionary()) return false;
   const ROOT::Cint::TagInfo *tag = ROOT::Cint::FindTag(name);
   std::fprintf(out, "==========================================================================\n");
   std::fprintf(out, "class %s //%s\n", cl->GetName(), cl->GetTitle());
   std::fprintf(out, "  version %d, %s, header %s, source %s, dictionary %s\n", (int)cl->GetClassVersion(),
                (cl->Property() & kIsAbstract) ? "abstract" : "concrete", tag->fHeader.c_str(),
                tag->fSource.c_str(), tag->fLibrary.c_str());
   PrintBases(cl, out);
   PrintDataMembers(cl, out);
   PrintMethods(cl, out);
   return true;
}

} // namespace norrik
