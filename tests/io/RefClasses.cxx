/*
 * Streams X and Y in both directions and names their members to an inspector. Each Streamer frames
 * its fields with a version and a byte count, and Y nests the whole X record inside its own, so
 * the read branch must take fields in the order the write branch puts them.
 */
#include "RefClasses.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"

ClassImp(X)
ClassImp(Y)

void X::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      b.ReadVersion(&start, &count, X::Class());
      TObject::Streamer(b);
      b >> fA;
      b >> fP;
      b.CheckByteCount(start, count, X::Class());
   } else {
      UInt_t cntpos = b.WriteVersion(X::Class(), kTRUE);
      TObject::Streamer(b);
      b << fA;
      b.WriteObject(fP);
      // The length is known only now, so the count is filled in last.
      b.SetByteCount(cntpos, kTRUE);
   }
}

void X::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(X::Class(), parent, "fA", &fA);
   insp.Inspect(X::Class(), parent, "*fP", &fP);
   TObject::ShowMembers(insp, parent);
}

void Y::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      b.ReadVersion(&start, &count, Y::Class());
      X::Streamer(b);
      b >> fE;
      b.CheckByteCount(start, count, Y::Class());
   } else {
      UInt_t cntpos = b.WriteVersion(Y::Class(), kTRUE);
      X::Streamer(b);
      b << fE;
      b.SetByteCount(cntpos, kTRUE);
   }
}

void Y::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(Y::Class(), parent, "fE", &fE);
   X::ShowMembers(insp, parent);
}
