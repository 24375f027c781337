/*
 * Gives an object a name and a title, and copies, compares, prints and streams the pair. The
 * streamer handles the TObject part first, then name, then title; its reading and writing halves
 * must keep the same order.
 */
#include "TNamed.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"

#include <cstdio>

ClassImp(TNamed)

TNamed::TNamed(const TNamed &named) : TObject(named), fName(named.fName), fTitle(named.fTitle)
{
}

TNamed &TNamed::operator=(const TNamed &rhs)
{
   if (this != &rhs) {
      TObject::operator=(rhs);
      fName = rhs.fName;
      fTitle = rhs.fTitle;
   }
   return *this;
}

TNamed::~TNamed()
{
}

TObject *TNamed::Clone(const char *newname) const
{
   // The copy constructor carries the title over too; a null or empty newname keeps the old name.
   TNamed *named = new TNamed(*this);
   if (newname && *newname) named->SetName(newname);
   return named;
}

Int_t TNamed::Compare(const TObject *obj) const
{
   // Only the names count, not the titles, and obj must not be null. The result is reduced to -1,
   // 0 or 1.
   int c = fName.String().compare(obj->GetName());
   return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void TNamed::Copy(TObject &obj) const
{
   TObject::Copy(obj);
   // A target that is not a TNamed gets the TObject part only.
   TNamed *named = dynamic_cast<TNamed *>(&obj);
   if (named) {
      named->fName = fName;
      named->fTitle = fTitle;
   }
}

void TNamed::SetName(const char *name)
{
   fName = name;
}

void TNamed::SetNameTitle(const char *name, const char *title)
{
   fName = name;
   fTitle = title;
}

void TNamed::SetTitle(const char *title)
{
   fTitle = title;
}

void TNamed::ls(Option_t *) const
{
   std::printf("OBJ: %s\t%s\t%s\n", ClassName(), GetName(), GetTitle());
}

void TNamed::Print(Option_t *) const
{
   std::printf("OBJ: %s\t%s\t%s\n", ClassName(), GetName(), GetTitle());
}

Int_t TNamed::Sizeof() const
{
   return fName.Sizeof() + fTitle.Sizeof() + 10;
}

void TNamed::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      b.ReadVersion(&start, &count, TNamed::Class());
      TObject::Streamer(b);
      fName.Streamer(b);
      fTitle.Streamer(b);
      b.CheckByteCount(start, count, TNamed::Class());
   } else {
      // The length is not known until the parts are written, so the position is kept and
      // SetByteCount fills the count in afterwards.
      UInt_t cntpos = b.WriteVersion(TNamed::Class(), kTRUE);
      TObject::Streamer(b);
      fName.Streamer(b);
      fTitle.Streamer(b);
      b.SetByteCount(cntpos, kTRUE);
   }
}

void TNamed::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TNamed::Class(), parent, "fName", &fName);
   insp.Inspect(TNamed::Class(), parent, "fTitle", &fTitle);
   TObject::ShowMembers(insp, parent);
}
