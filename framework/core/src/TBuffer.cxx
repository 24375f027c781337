/*
 * Supplies the mode switches of an I/O buffer and the checks that object lists pass after being
 * read.
 */
#include "TBuffer.h"

#include "TClass.h"
#include "TMemberInspector.h"
#include "TObjArray.h"

ClassImp(TBuffer)

void TBuffer::SetReadMode()
{
   fMode = kRead;
}

void TBuffer::SetWriteMode()
{
   fMode = kWrite;
}

// Accepts each object, null included, so with this version ClaimList drops entries only for a
// wrong class.
Bool_t TBuffer::ClaimObject(const TObject *)
{
   return kTRUE;
}

// Filters the list in place. If the list itself is refused, the caller's pointer becomes null.
void TBuffer::ClaimList(TObjArray *&list, const TClass *elementClass)
{
   if (!list) return;
   if (!ClaimObject(list)) {
      list = nullptr;
      return;
   }
   for (Int_t i = 0; i <= list->GetAbsLast(); i++) {
      // i counts from 0 while the array is addressed from its lower bound: with bound 1, i = 0
      // reads slot 1.
      TObject *obj = list->UncheckedAt(i + list->LowerBound());
      if (!obj) continue;
      if (elementClass && !elementClass->IsInstance(obj)) {
         if (CheckRead(0)) // report the first fault only
            Error("ClaimList", "list holds an object of class %s where %s belongs, I/O buffer corrupted",
                  obj->ClassName(), elementClass->GetName());
         CheckRead(-1);
         list->RemoveAt(i + list->LowerBound());
      } else if (!ClaimObject(obj)) {
         list->RemoveAt(i + list->LowerBound());
      }
   }
}

void TBuffer::Streamer(TBuffer &)
{
}

void TBuffer::ShowMembers(TMemberInspector &, char *)
{
}

namespace ROOT {
namespace Internal {

TObject *ReadObjectFromBuffer(TBuffer &buf, const TClass *cl)
{
   return buf.ReadObject(cl);
}

} // namespace Internal
} // namespace ROOT
