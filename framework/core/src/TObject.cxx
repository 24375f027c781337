/*
 * Default behaviour for the common base class: identity, naming, printing, drawing, storing and
 * messages. The naming methods go through IsA(), so an object without a name of its own answers
 * with that of its class. Draw leads through AppendPad to the current pad, and Write leads to the
 * current directory. The message methods share ObjectMessage, which puts class and method in front
 * of the text and passes it to ErrorHandler.
 */
#include "TObject.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TDirectory.h"
#include "TDumpMembers.h"
#include "TError.h"
#include "TMemberInspector.h"
#include "TROOT.h"
#include "TVirtualPad.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

ClassImp(TObject)

TObject::TObject() : fUniqueID(0), fBits(kNotDeleted)
{
}

TObject::TObject(const TObject &obj) : fUniqueID(obj.fUniqueID), fBits((obj.fBits & ~kIsOnHeap) | kNotDeleted)
{
   fBits &= ~kIsReferenced;
}

TObject &TObject::operator=(const TObject &rhs)
{
   if (this != &rhs) {
      fUniqueID = rhs.fUniqueID;
      fBits = (rhs.fBits & ~kIsReferenced) | (fBits & (kIsOnHeap | kNotDeleted));
   }
   return *this;
}

TObject::~TObject()
{
   // Pads that show the object forget it.
   if (TestBit(kMustCleanup)) ROOT::CallRecursiveRemoveIfNeeded(*this);
   // Cleared last, so the object still counts as alive while the canvases drop it. The derived
   // parts are already destroyed by now, so a receiver can rely on the address but not on the
   // former class.
   fBits &= ~kNotDeleted;
}

const char *TObject::ClassName() const
{
   return IsA()->GetName();
}

TObject *TObject::Clone(const char *) const
{
   // A class that supports cloning has to override this; here the caller gets a message and a null
   // pointer.
   Error("Clone", "not implemented for class %s", ClassName());
   return nullptr;
}

Int_t TObject::Compare(const TObject *) const
{
   // Every object compares as equal, so sorting needs an override to have an order to go by.
   return 0;
}

void TObject::Copy(TObject &obj) const
{
   obj.fUniqueID = fUniqueID;
   obj.fBits = fBits;
}

void TObject::Delete(Option_t *)
{
}

void TObject::AppendPad(Option_t *option)
{
   if (!gPad) gROOT->MakeDefCanvas();
   // Tested again because MakeDefCanvas does nothing when no canvas maker is registered; the
   // object is then not added anywhere.
   if (gPad) gPad->AppendPrimitive(this, option);
}

void TObject::Draw(Option_t *option)
{
   AppendPad(option);
}

void TObject::Dump() const
{
   std::printf("==> Dumping object at: %p, name=%s, class=%s\n\n", (const void *)this, GetName(), ClassName());
   char parent[256] = "";
   TDumpMembers dumper;
   const_cast<TObject *>(this)->ShowMembers(dumper, parent);
}

TObject *TObject::FindObject(const char *) const
{
   return nullptr;
}

const char *TObject::GetName() const
{
   return IsA()->GetName();
}

// An object without a title of its own has its class's.
const char *TObject::GetTitle() const
{
   return IsA()->GetTitle();
}

UInt_t TObject::GetUniqueID() const
{
   return fUniqueID;
}

ULong_t TObject::Hash() const
{
   // Built from the address, in step with IsEqual, which compares addresses too: an object at
   // 0x1000 hashes to 0x400. A class that overrides one of them needs a matching version of the
   // other.
   return (ULong_t)this >> 2;
}

Bool_t TObject::InheritsFrom(const char *classname) const
{
   return InheritsFrom(TClass::GetClass(classname));
}

Bool_t TObject::InheritsFrom(const TClass *cl) const
{
   // A null class, as from a lookup by name that found nothing, gives kFALSE.
   return cl && cl->IsInstance(this);
}

Bool_t TObject::IsEqual(const TObject *obj) const
{
   return obj == this;
}

void TObject::ls(Option_t *) const
{
   std::printf("OBJ: %s\t%s\t%s\n", ClassName(), GetName(), GetTitle());
}

void TObject::Paint(Option_t *)
{
}

void TObject::Print(Option_t *) const
{
   std::printf("OBJ: %s\t%s\t%s\n", ClassName(), GetName(), GetTitle());
}

void TObject::SetUniqueID(UInt_t uid)
{
   fUniqueID = uid;
}

Int_t TObject::Write(const char *name, Int_t option, Int_t bufsize)
{
   if (!gDirectory) {
      Error("Write", "No current directory (no file open): the object (%s) has not been written.",
            name && *name ? name : GetName());
      return 0;
   }
   // Overwrite wins when both option bits are set.
   const char *opt = (option & kOverwrite) ? "Overwrite" : (option & kWriteDelete) ? "WriteDelete" : "";
   return gDirectory->WriteTObject(this, name, opt, bufsize);
}

void TObject::SetBit(UInt_t f, Bool_t set)
{
   if (set)
      SetBit(f);
   else
      ResetBit(f);
}

// "Error in <Class::method>: message" for the member message functions.
static void ObjectMessage(const TObject *obj, Int_t level, const char *method, const char *fmt, va_list ap)
{
   // A null method leaves the location ending in the colons, as in "TPolyLine3D::".
   std::string location = obj->ClassName();
   location += "::";
   location += method ? method : "";
   ErrorHandler(level, location.c_str(), fmt, ap);
}

#define NORRIK_DEFINE_OBJECT_MESSAGE(func, level)                         \
   void TObject::func(const char *method, const char *msgfmt, ...) const  \
   {                                                                      \
      va_list ap;                                                         \
      va_start(ap, msgfmt);                                               \
      ObjectMessage(this, level, method, msgfmt, ap);                     \
      va_end(ap);                                                         \
   }

NORRIK_DEFINE_OBJECT_MESSAGE(Info, kInfo)
NORRIK_DEFINE_OBJECT_MESSAGE(Warning, kWarning)
NORRIK_DEFINE_OBJECT_MESSAGE(Error, kError)
NORRIK_DEFINE_OBJECT_MESSAGE(SysError, kSysError)
NORRIK_DEFINE_OBJECT_MESSAGE(Fatal, kFatal)

void TObject::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      b.ReadVersion();
      UInt_t uid = 0, bits = 0;
      b >> uid;
      b >> bits;
      fUniqueID = uid;
      // The stored flags replace the current ones, except for two that describe this instance in
      // memory: the heap flag stays as it was and kNotDeleted is set.
      fBits = (bits & ~(kIsOnHeap | kNotDeleted)) | (fBits & kIsOnHeap) | kNotDeleted;
      // With this flag a further 16-bit number follows in the stream. It is read and dropped so
      // that the next read starts at the right byte.
      if (bits & kIsReferenced) {
         UShort_t pidf = 0;
         b >> pidf;
      }
   } else {
      b.WriteVersion(TObject::Class());
      b << fUniqueID;
      // Flags that hold only for this instance in memory are left out. As kIsReferenced is among
      // them, no extra number has to follow.
      b << (UInt_t)(fBits & ~(kIsOnHeap | kNotDeleted | kIsReferenced));
   }
}

void TObject::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TObject::Class(), parent, "fUniqueID", &fUniqueID);
   insp.Inspect(TObject::Class(), parent, "fBits", &fBits);
}
