#ifndef ROOT_TAttFill
#define ROOT_TAttFill

#include "Rtypes.h"

// Fill area attributes: colour index and style (0 hollow, 1001 solid).
class TAttFill {
protected:
   Color_t fFillColor; // fill area color
   Style_t fFillStyle; // fill area style

public:
   TAttFill();
   TAttFill(Color_t fcolor, Style_t fstyle);
   virtual ~TAttFill();

   void            Copy(TAttFill &attfill) const;
   virtual Color_t GetFillColor() const { return fFillColor; }
   virtual Style_t GetFillStyle() const { return fFillStyle; }
   virtual Bool_t  IsTransparent() const { return fFillStyle >= 4000 && fFillStyle <= 4100; }
   virtual void    Modify();
   virtual void    ResetAttFill(Option_t *option = "");
   virtual void    SetFillColor(Color_t fcolor) { fFillColor = fcolor; }
   virtual void    SetFillStyle(Style_t fstyle) { fFillStyle = fstyle; }

   ClassDef(TAttFill, 2) // Fill area attributes
};

#endif
