/*
 * Holds a fill colour and style for classes that inherit them, passes them to the current pad, and
 * streams them as a versioned record.
 */
#include "TAttFill.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"
#include "TVirtualPad.h"

ClassImp(TAttFill)

TAttFill::TAttFill() : fFillColor(1), fFillStyle(0)
{
}

TAttFill::TAttFill(Color_t fcolor, Style_t fstyle) : fFillColor(fcolor), fFillStyle(fstyle)
{
}

TAttFill::~TAttFill()
{
}

void TAttFill::Copy(TAttFill &attfill) const
{
   attfill.fFillColor = fFillColor;
   attfill.fFillStyle = fFillStyle;
}

// Does nothing when there is no current pad.
void TAttFill::Modify()
{
   if (gPad) gPad->SetAttFillPS(fFillColor, fFillStyle);
}

void TAttFill::ResetAttFill(Option_t *)
{
   fFillColor = 1;
   fFillStyle = 0;
}

void TAttFill::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      b.ReadVersion(&start, &count, TAttFill::Class());
      // Must read in the order written below; start and count then let CheckByteCount compare the
      // bytes consumed with the record's length.
      b >> fFillColor >> fFillStyle;
      b.CheckByteCount(start, count, TAttFill::Class());
   } else {
      UInt_t cntpos = b.WriteVersion(TAttFill::Class(), kTRUE);
      b << fFillColor << fFillStyle;
      // The length is known once the members are written, so it is filled in at the position
      // WriteVersion returned.
      b.SetByteCount(cntpos, kTRUE);
   }
}

void TAttFill::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TAttFill::Class(), parent, "fFillColor", &fFillColor);
   insp.Inspect(TAttFill::Class(), parent, "fFillStyle", &fFillStyle);
}
