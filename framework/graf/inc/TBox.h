#ifndef ROOT_TBox
#define ROOT_TBox

#include "TAttFill.h"
#include "TAttLine.h"
#include "TObject.h"

// A rectangle in the coordinates of its pad (0..1 across a pad, from the bottom left),
// filled with its fill colour (style 1001) and outlined with its line colour (width > 0).
class TBox : public TObject, public TAttLine, public TAttFill {
protected:
   Double_t fX1; // X of 1st point
   Double_t fY1; // Y of 1st point
   Double_t fX2; // X of 2nd point
   Double_t fY2; // Y of 2nd point

public:
   TBox();
   TBox(Double_t x1, Double_t y1, Double_t x2, Double_t y2);
   virtual ~TBox();

   virtual TBox    *DrawBox(Double_t x1, Double_t y1, Double_t x2, Double_t y2);
   Double_t         GetX1() const { return fX1; }
   Double_t         GetX2() const { return fX2; }
   Double_t         GetY1() const { return fY1; }
   Double_t         GetY2() const { return fY2; }
   virtual void     Paint(Option_t *option = "");
   virtual void     SetX1(Double_t x1) { fX1 = x1; }
   virtual void     SetX2(Double_t x2) { fX2 = x2; }
   virtual void     SetY1(Double_t y1) { fY1 = y1; }
   virtual void     SetY2(Double_t y2) { fY2 = y2; }

   ClassDef(TBox, 2) // Box class
};

#endif
