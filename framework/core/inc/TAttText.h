#ifndef ROOT_TAttText
#define ROOT_TAttText

#include "Rtypes.h"

// Text attributes: alignment (10 * horizontal + vertical, 1 left/bottom, 2 centre, 3 right/top),
// angle, colour index, font and size (a fraction of the pad height).
class TAttText {
protected:
   Float_t fTextAngle; // Text angle
   Float_t fTextSize;  // Text size
   Short_t fTextAlign; // Text alignment
   Color_t fTextColor; // Text color
   Font_t  fTextFont;  // Text font

public:
   TAttText();
   TAttText(Int_t align, Float_t angle, Color_t color, Style_t font, Float_t tsize);
   virtual ~TAttText();

   void            Copy(TAttText &atttext) const;
   virtual Short_t GetTextAlign() const { return fTextAlign; }
   virtual Float_t GetTextAngle() const { return fTextAngle; }
   virtual Color_t GetTextColor() const { return fTextColor; }
   virtual Font_t  GetTextFont() const { return fTextFont; }
   virtual Float_t GetTextSize() const { return fTextSize; }
   virtual void    SetTextAlign(Short_t align = 11) { fTextAlign = align; }
   virtual void    SetTextAngle(Float_t tangle = 0) { fTextAngle = tangle; }
   virtual void    SetTextColor(Color_t tcolor = 1) { fTextColor = tcolor; }
   virtual void    SetTextFont(Font_t tfont = 62) { fTextFont = tfont; }
   virtual void    SetTextSize(Float_t tsize = 1) { fTextSize = tsize; }

   ClassDef(TAttText, 2) // Text attributes
};

#endif
