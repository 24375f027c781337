/*
 * Keeps the angle, size, alignment, colour and font of text as one set. The values can be copied
 * to another object, streamed under a version and a byte count, or listed for an inspector.
 */
#include "TAttText.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"

ClassImp(TAttText)

TAttText::TAttText() : fTextAngle(0), fTextSize(0.04f), fTextAlign(11), fTextColor(1), fTextFont(62)
{
}

// The alignment comes in as Int_t but is stored as Short_t, so only values in the Short_t range
// are kept intact.
TAttText::TAttText(Int_t align, Float_t angle, Color_t color, Style_t font, Float_t tsize)
   : fTextAngle(angle), fTextSize(tsize), fTextAlign((Short_t)align), fTextColor(color), fTextFont(font)
{
}

TAttText::~TAttText()
{
}

void TAttText::Copy(TAttText &atttext) const
{
   atttext.fTextAngle = fTextAngle;
   atttext.fTextSize = fTextSize;
   atttext.fTextAlign = fTextAlign;
   atttext.fTextColor = fTextColor;
   atttext.fTextFont = fTextFont;
}

void TAttText::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      b.ReadVersion(&start, &count, TAttText::Class());
      // Same order as the writing branch; swapping two fields on one side would misread existing
      // data.
      b >> fTextAngle >> fTextSize >> fTextAlign >> fTextColor >> fTextFont;
      b.CheckByteCount(start, count, TAttText::Class());
   } else {
      UInt_t cntpos = b.WriteVersion(TAttText::Class(), kTRUE);
      b << fTextAngle << fTextSize << fTextAlign << fTextColor << fTextFont;
      // Must come after the last field, because the count covers what was written since cntpos.
      b.SetByteCount(cntpos, kTRUE);
   }
}

void TAttText::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TAttText::Class(), parent, "fTextAngle", &fTextAngle);
   insp.Inspect(TAttText::Class(), parent, "fTextSize", &fTextSize);
   insp.Inspect(TAttText::Class(), parent, "fTextAlign", &fTextAlign);
   insp.Inspect(TAttText::Class(), parent, "fTextColor", &fTextColor);
   insp.Inspect(TAttText::Class(), parent, "fTextFont", &fTextFont);
}
