#ifndef ROOT_TStyle
#define ROOT_TStyle

#include "TNamed.h"

// What drawing takes when an object does not say: which statistics and titles are shown,
// the number of colour levels of 2-D pictures and the palette.
class TStyle : public TNamed {
protected:
   Int_t fOptStat;        // which statistics the box shows: digits (from the right) name, entries, mean, std dev, underflow, overflow
   Int_t fOptTitle;       // whether the histogram title is drawn
   Int_t fNumberContours; // colour levels of COL and COLZ pictures
   Int_t fPalette[99];    //!colour indices of the palette
   Int_t fPaletteSize;    //!number of colours in fPalette

public:
   TStyle();
   TStyle(const char *name, const char *title);
   virtual ~TStyle();

   Int_t        GetOptStat() const { return fOptStat; }
   Int_t        GetOptTitle() const { return fOptTitle; }
   Int_t        GetNumberContours() const { return fNumberContours; }
   Int_t        GetNumberOfColors() const { return fPaletteSize; }
   // The colour of palette entry i (0 .. GetNumberOfColors()-1).
   Int_t        GetColorPalette(Int_t i) const;
   // 0 hides the statistics box; e.g. 1111 shows name, entries, mean and std dev (the default),
   // 111110 adds underflow and overflow.
   void         SetOptStat(Int_t stat = 1);
   // The same chosen by letters: n name, e entries, m mean, r std dev, u underflow, o overflow.
   void         SetOptStat(Option_t *stat);
   void         SetOptTitle(Int_t tit = 1) { fOptTitle = tit; }
   void         SetNumberContours(Int_t number = 20);
   // ncolors indices from colors, or the spectrum of the colour table (51..99) for none.
   void         SetPalette(Int_t ncolors = 1, const Int_t *colors = nullptr);

   ClassDef(TStyle, 1) // A collection of all graphics attributes
};

// The style in use.
extern TStyle *gStyle;

#endif
