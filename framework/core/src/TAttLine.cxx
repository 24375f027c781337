/*
 * Holds a line's colour, style and width for classes that inherit them, hands them to the current
 * pad, and streams them as a versioned record.
 */
#include "TAttLine.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"
#include "TVirtualPad.h"

ClassImp(TAttLine)

TAttLine::TAttLine() : fLineColor(1), fLineStyle(1), fLineWidth(1)
{
}

TAttLine::TAttLine(Color_t lcolor, Style_t lstyle, Width_t lwidth)
   : fLineColor(lcolor), fLineStyle(lstyle), fLineWidth(lwidth)
{
}

TAttLine::~TAttLine()
{
}

void TAttLine::Copy(TAttLine &attline) const
{
   attline.fLineColor = fLineColor;
   attline.fLineStyle = fLineStyle;
   attline.fLineWidth = fLineWidth;
}

// Sends all three attributes together, and does nothing without a current pad.
void TAttLine::Modify()
{
   if (gPad) gPad->SetAttLinePS(fLineColor, fLineStyle, fLineWidth);
}

// Restores the default constructor's values; the option is ignored.
void TAttLine::ResetAttLine(Option_t *)
{
   fLineColor = 1;
   fLineStyle = 1;
   fLineWidth = 1;
}

void TAttLine::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      b.ReadVersion(&start, &count, TAttLine::Class());
      // The order must match the write branch, or values would land in the wrong members.
      b >> fLineColor >> fLineStyle >> fLineWidth;
      b.CheckByteCount(start, count, TAttLine::Class());
   } else {
      UInt_t cntpos = b.WriteVersion(TAttLine::Class(), kTRUE);
      b << fLineColor << fLineStyle << fLineWidth;
      b.SetByteCount(cntpos, kTRUE);
   }
}

// Reports each member's name and address to the inspector, so a new data member needs a line here
// as well as in Streamer and Copy.
void TAttLine::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TAttLine::Class(), parent, "fLineColor", &fLineColor);
   insp.Inspect(TAttLine::Class(), parent, "fLineStyle", &fLineStyle);
   insp.Inspect(TAttLine::Class(), parent, "fLineWidth", &fLineWidth);
}
