/*
 * Streams the bounds fFirst and fLast in a narrow or a wide form, with a leading version word that
 * tells the reader which form follows.
 */
#include "TFree.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"

ClassImp(TFree)

void TFree::FillBuffer(TBuffer &b) const
{
   if (IsBig()) {
      b << (Version_t)1001;
      b << fFirst << fLast;
   } else {
      b << (Version_t)1;
      b << (Int_t)fFirst << (Int_t)fLast;
   }
}

void TFree::ReadBuffer(TBuffer &b)
{
   Version_t version = 0;
   b >> version;
   // FillBuffer writes 1001 for the wide form and 1 for the narrow one, so this limit must
   // separate the two.
   if (version > 1000) {
      b >> fFirst >> fLast;
   } else {
      Int_t first = 0, last = 0;
      b >> first >> last;
      fFirst = first;
      fLast = last;
   }
}

void TFree::Streamer(TBuffer &b)
{
   if (b.IsReading())
      ReadBuffer(b);
   else
      FillBuffer(b);
}

void TFree::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TFree::Class(), parent, "fFirst", &fFirst);
   insp.Inspect(TFree::Class(), parent, "fLast", &fLast);
   TObject::ShowMembers(insp, parent);
}
