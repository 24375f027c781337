/*
 * Keeps a line's colour, style and width as three short integers behind virtual getters and
 * setters, which a derived class can override. The inline setters store what they are given
 * without a range check.
 */
#ifndef ROOT_TAttLine
#define ROOT_TAttLine

#include "Rtypes.h"

// Line attributes: colour index, style and width.
class TAttLine {
protected:
   Color_t fLineColor; // line color
   Style_t fLineStyle; // line style
   Width_t fLineWidth; // line width

public:
   TAttLine();
   TAttLine(Color_t lcolor, Style_t lstyle, Width_t lwidth);
   virtual ~TAttLine();

   // This object is const and the argument is not: the values go from here into attline.
   void            Copy(TAttLine &attline) const;
   virtual Color_t GetLineColor() const { return fLineColor; }
   virtual Style_t GetLineStyle() const { return fLineStyle; }
   virtual Width_t GetLineWidth() const { return fLineWidth; }
   virtual void    Modify();
   virtual void    ResetAttLine(Option_t *option = "");
   virtual void    SetLineColor(Color_t lcolor) { fLineColor = lcolor; }
   virtual void    SetLineStyle(Style_t lstyle) { fLineStyle = lstyle; }
   virtual void    SetLineWidth(Width_t lwidth) { fLineWidth = lwidth; }

   ClassDef(TAttLine, 2) // Line attributes
};

#endif
