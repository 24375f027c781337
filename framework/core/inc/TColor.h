#ifndef ROOT_TColor
#define ROOT_TColor

#include "TNamed.h"

// One entry of the colour table: a colour index with its red, green and blue in [0,1].
// The standard table holds indices 0 to 99; an index without an entry is painted black.
class TColor : public TNamed {
protected:
   Int_t   fNumber;     // Color number identifier
   Float_t fRed;        // Fraction of Red
   Float_t fGreen;      // Fraction of Green
   Float_t fBlue;       // Fraction of Blue
   Float_t fHue;        // Hue
   Float_t fLight;      // Light
   Float_t fSaturation; // Saturation
   Float_t fAlpha;      // Alpha (transparency)

public:
   TColor();
   // Adds the colour to the table under index color (replacing an entry with that index).
   TColor(Int_t color, Float_t r, Float_t g, Float_t b, const char *name = "", Float_t a = 1);
   virtual ~TColor();

   Float_t GetAlpha() const { return fAlpha; }
   Float_t GetBlue() const { return fBlue; }
   Float_t GetGreen() const { return fGreen; }
   Float_t GetHue() const { return fHue; }
   Float_t GetLight() const { return fLight; }
   Int_t   GetNumber() const { return fNumber; }
   Float_t GetRed() const { return fRed; }
   virtual void GetRGB(Float_t &r, Float_t &g, Float_t &b) const { r = fRed; g = fGreen; b = fBlue; }
   Float_t GetSaturation() const { return fSaturation; }
   virtual void SetRGB(Float_t r, Float_t g, Float_t b);

   // Red, green and blue of a colour index; black for an index that has no entry.
   static void  GetRGBOfIndex(Int_t color, Float_t &r, Float_t &g, Float_t &b);
   static void  HLS2RGB(Float_t h, Float_t l, Float_t s, Float_t &r, Float_t &g, Float_t &b);
   static void  HLStoRGB(Float_t h, Float_t l, Float_t s, Float_t &r, Float_t &g, Float_t &b) { HLS2RGB(h, l, s, r, g, b); }
   static void  InitializeColors();
   static void  RGB2HLS(Float_t r, Float_t g, Float_t b, Float_t &h, Float_t &l, Float_t &s);
   static void  RGBtoHLS(Float_t r, Float_t g, Float_t b, Float_t &h, Float_t &l, Float_t &s) { RGB2HLS(r, g, b, h, l, s); }

   ClassDef(TColor, 2) // Color defined by RGB or HLS
};

#endif
