/*
 * Draws a rectangle given by two opposite corners, and streams and inspects it together with its
 * line and fill attributes. Painting goes through the current TCairoPainter, with the attributes
 * applied before the shape is drawn. Without a current painter nothing is drawn.
 */
#include "TBox.h"

#include "TBuffer.h"
#include "TCairoPainter.h"
#include "TClass.h"
#include "TMemberInspector.h"

ClassImp(TBox)

TBox::TBox() : fX1(0), fY1(0), fX2(0), fY2(0)
{
}

TBox::TBox(Double_t x1, Double_t y1, Double_t x2, Double_t y2) : fX1(x1), fY1(y1), fX2(x2), fY2(y2)
{
}

TBox::~TBox()
{
}

// This box is the template: the copy takes its line and fill attributes but not its corners, and
// gets its kCanDelete bit before it joins the pad.
TBox *TBox::DrawBox(Double_t x1, Double_t y1, Double_t x2, Double_t y2)
{
   TBox *copy = new TBox(x1, y1, x2, y2);
   TAttLine::Copy(*copy);
   TAttFill::Copy(*copy);
   copy->SetBit(kCanDelete);
   copy->AppendPad();
   return copy;
}

void TBox::Paint(Option_t *)
{
   TCairoPainter *painter = TCairoPainter::Current();
   if (!painter) return;
   TAttLine::Modify();
   TAttFill::Modify();
   painter->Box(fX1, fY1, fX2, fY2);
}

// Both branches must keep one order, bases before corners, since the stream carries the values
// without names.
void TBox::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      b.ReadVersion(&start, &count, TBox::Class());
      TObject::Streamer(b);
      TAttLine::Streamer(b);
      TAttFill::Streamer(b);
      b >> fX1 >> fY1 >> fX2 >> fY2;
      b.CheckByteCount(start, count, TBox::Class());
   } else {
      UInt_t cntpos = b.WriteVersion(TBox::Class(), kTRUE);
      TObject::Streamer(b);
      TAttLine::Streamer(b);
      TAttFill::Streamer(b);
      b << fX1 << fY1 << fX2 << fY2;
      b.SetByteCount(cntpos, kTRUE);
   }
}

void TBox::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TBox::Class(), parent, "fX1", &fX1);
   insp.Inspect(TBox::Class(), parent, "fY1", &fY1);
   insp.Inspect(TBox::Class(), parent, "fX2", &fX2);
   insp.Inspect(TBox::Class(), parent, "fY2", &fY2);
   TObject::ShowMembers(insp, parent);
   TAttLine::ShowMembers(insp, parent);
   TAttFill::ShowMembers(insp, parent);
}
