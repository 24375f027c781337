#ifndef ROOT_TText
#define ROOT_TText

#include "TAttText.h"
#include "TNamed.h"

// A text at a position of its pad, given in NDC (0..1 across the pad, from the bottom left).
class TText : public TNamed, public TAttText {
protected:
   Double_t fX; // X position of text (left,center,etc..)
   Double_t fY; // Y position of text (left,center,etc..)

public:
   TText();
   TText(Double_t x, Double_t y, const char *text);
   virtual ~TText();

   virtual TText   *DrawTextNDC(Double_t x, Double_t y, const char *text);
   Double_t         GetX() const { return fX; }
   Double_t         GetY() const { return fY; }
   virtual void     Paint(Option_t *option = "");
   virtual void     SetText(Double_t x, Double_t y, const char *text);
   virtual void     SetX(Double_t x) { fX = x; }
   virtual void     SetY(Double_t y) { fY = y; }

   ClassDef(TText, 2) // Text
};

#endif
