/*
 * A text at a position, with the string kept as the TNamed title. It is drawn through the current
 * painter, and does nothing when there is none.
 */
#include "TText.h"

#include "TBuffer.h"
#include "TCairoPainter.h"
#include "TClass.h"
#include "TMemberInspector.h"

ClassImp(TText)

TText::TText() : fX(0), fY(0)
{
}

TText::TText(Double_t x, Double_t y, const char *text) : TNamed("", text), fX(x), fY(y)
{
}

TText::~TText()
{
}

// The drawn text is a new object with this one's text attributes. kCanDelete hands it to the pad
// it is appended to, which deletes it on Clear or destruction, so the caller must not.
TText *TText::DrawTextNDC(Double_t x, Double_t y, const char *text)
{
   TText *copy = new TText(x, y, text);
   TAttText::Copy(*copy);
   copy->SetBit(kCanDelete);
   copy->AppendPad();
   return copy;
}

void TText::Paint(Option_t *)
{
   if (TCairoPainter *painter = TCairoPainter::Current())
      painter->Text(fX, fY, GetTitle(), fTextSize, fTextAlign, fTextColor, fTextAngle);
}

void TText::SetText(Double_t x, Double_t y, const char *text)
{
   fX = x;
   fY = y;
   SetTitle(text);
}

// The string travels inside the TNamed part; reading and writing must keep the same order.
void TText::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      b.ReadVersion(&start, &count, TText::Class());
      TNamed::Streamer(b);
      TAttText::Streamer(b);
      b >> fX >> fY;
      b.CheckByteCount(start, count, TText::Class());
   } else {
      UInt_t cntpos = b.WriteVersion(TText::Class(), kTRUE);
      TNamed::Streamer(b);
      TAttText::Streamer(b);
      b << fX << fY;
      b.SetByteCount(cntpos, kTRUE);
   }
}

void TText::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TText::Class(), parent, "fX", &fX);
   insp.Inspect(TText::Class(), parent, "fY", &fY);
   TNamed::ShowMembers(insp, parent);
   TAttText::ShowMembers(insp, parent);
}
