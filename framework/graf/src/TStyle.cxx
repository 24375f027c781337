/*
 * Holds the drawing defaults, such as the statistics box code, contour count and colour palette,
 * that other code reads through gStyle. A static default style backs that pointer from the start
 * and whenever the current style is destroyed.
 */
#include "TStyle.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TError.h"
#include "TMemberInspector.h"

#include <cstring>

ClassImp(TStyle)

namespace {
TStyle gDefaultStyle("Default", "Default Style");
}

TStyle *gStyle = &gDefaultStyle;

TStyle::TStyle() : TStyle("Default", "Default Style")
{
}

TStyle::TStyle(const char *name, const char *title)
   : TNamed(name, title), fOptStat(1111), fOptTitle(1), fNumberContours(20), fPaletteSize(0)
{
   SetPalette();
}

TStyle::~TStyle()
{
   // Falls back to the static style, so gStyle does not dangle after the current style is deleted.
   if (gStyle == this) gStyle = &gDefaultStyle;
}

// Indices outside the palette are clamped to its ends; an empty palette gives colour 1.
Int_t TStyle::GetColorPalette(Int_t i) const
{
   if (fPaletteSize <= 0) return 1;
   return fPalette[i < 0 ? 0 : (i >= fPaletteSize ? fPaletteSize - 1 : i)];
}

void TStyle::SetOptStat(Int_t stat)
{
   fOptStat = stat;
}

// Each letter found adds its decimal digit, in any order: "nemr" gives 1111, "e" gives 10, null
// gives 0.
void TStyle::SetOptStat(Option_t *stat)
{
   TString opt(stat ? stat : "");
   Int_t value = 0;
   const char letters[] = "nemruo";
   for (Int_t i = 0, digit = 1; letters[i]; i++, digit *= 10)
      if (std::strchr(opt.Data(), letters[i])) value += digit;
   fOptStat = value;
}

void TStyle::SetNumberContours(Int_t number)
{
   if (number < 1 || number > 1000) {
      Warning("SetNumberContours", "Illegal number of contours: %d, must be > 0 and < 1000", number);
      return;
   }
   fNumberContours = number;
}

void TStyle::SetPalette(Int_t ncolors, const Int_t *colors)
{
   // Without a usable list the palette becomes colours 51 to 99.
   if (!colors || ncolors <= 1) {
      fPaletteSize = 49;
      for (Int_t i = 0; i < fPaletteSize; i++) fPalette[i] = 51 + i;
      return;
   }
   // Longer lists are cut to 99 entries before the copy.
   fPaletteSize = ncolors > 99 ? 99 : ncolors;
   std::memcpy(fPalette, colors, sizeof(Int_t) * fPaletteSize);
}

void TStyle::Streamer(TBuffer &b)
{
   TNamed::Streamer(b);
}

void TStyle::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TStyle::Class(), parent, "fOptStat", &fOptStat);
   insp.Inspect(TStyle::Class(), parent, "fOptTitle", &fOptTitle);
   insp.Inspect(TStyle::Class(), parent, "fNumberContours", &fNumberContours);
   TNamed::ShowMembers(insp, parent);
}
