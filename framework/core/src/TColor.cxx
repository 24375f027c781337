/*
 * Defines colours and the table of them held by gROOT. Constructing a TColor with an index from 0
 * to kMaxColorIndex puts it into that table in place of any colour already there, and destroying
 * it frees the slot. The first such construction also fills the table with the standard colours, a
 * spectrum and the shades of the colour wheel. Red, green and blue are kept beside hue, lightness
 * and saturation, with static functions converting both ways.
 */
#include "TColor.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"
#include "TObjArray.h"
#include "TROOT.h"

#include <algorithm>
#include <cmath>

ClassImp(TColor)

namespace {

struct StandardColor {
   Int_t       fIndex;
   Float_t     fRed, fGreen, fBlue;
   const char *fName;
};

// The framework's standard colours 0-50; 51-99 are the spectrum made in InitializeColors.
const StandardColor kStandardColors[] = {
   {0, 1, 1, 1, "background"}, {1, 0, 0, 0, "black"}, {2, 1, 0, 0, "red"}, {3, 0, 1, 0, "green"},
   {4, 0, 0, 1, "blue"}, {5, 1, 1, 0, "yellow"}, {6, 1, 0, 1, "magenta"}, {7, 0, 1, 1, "cyan"},
   {8, 0.35f, 0.83f, 0.33f, ""}, {9, 0.35f, 0.33f, 0.85f, ""}, {10, 0.999f, 0.999f, 0.999f, "white"},
   {11, 0.754f, 0.715f, 0.676f, "editcol"}, {12, 0.3f, 0.3f, 0.3f, "grey12"}, {13, 0.4f, 0.4f, 0.4f, "grey13"},
   {14, 0.5f, 0.5f, 0.5f, "grey14"}, {15, 0.6f, 0.6f, 0.6f, "grey15"}, {16, 0.7f, 0.7f, 0.7f, "grey16"},
   {17, 0.8f, 0.8f, 0.8f, "grey17"}, {18, 0.9f, 0.9f, 0.9f, "grey18"}, {19, 0.95f, 0.95f, 0.95f, "grey19"},
   {20, 0.80f, 0.78f, 0.67f, ""}, {21, 0.80f, 0.78f, 0.67f, ""}, {22, 0.76f, 0.75f, 0.66f, ""},
   {23, 0.73f, 0.71f, 0.64f, ""}, {24, 0.70f, 0.65f, 0.59f, ""}, {25, 0.72f, 0.64f, 0.61f, ""},
   {26, 0.68f, 0.60f, 0.55f, ""}, {27, 0.61f, 0.56f, 0.51f, ""}, {28, 0.53f, 0.40f, 0.34f, ""},
   {29, 0.69f, 0.81f, 0.78f, ""}, {30, 0.52f, 0.76f, 0.64f, ""}, {31, 0.54f, 0.66f, 0.63f, ""},
   {32, 0.51f, 0.62f, 0.55f, ""}, {33, 0.68f, 0.74f, 0.78f, ""}, {34, 0.48f, 0.56f, 0.60f, ""},
   {35, 0.46f, 0.54f, 0.57f, ""}, {36, 0.41f, 0.51f, 0.59f, ""}, {37, 0.43f, 0.48f, 0.52f, ""},
   {38, 0.49f, 0.60f, 0.82f, ""}, {39, 0.50f, 0.50f, 0.61f, ""}, {40, 0.67f, 0.65f, 0.75f, ""},
   {41, 0.83f, 0.81f, 0.53f, ""}, {42, 0.87f, 0.73f, 0.53f, ""}, {43, 0.74f, 0.62f, 0.51f, ""},
   {44, 0.78f, 0.60f, 0.49f, ""}, {45, 0.75f, 0.51f, 0.47f, ""}, {46, 0.81f, 0.37f, 0.38f, ""},
   {47, 0.67f, 0.56f, 0.58f, ""}, {48, 0.65f, 0.47f, 0.48f, ""}, {49, 0.58f, 0.41f, 0.44f, ""},
   {50, 0.83f, 0.35f, 0.33f, ""},
};

const Int_t kSpectrumFirst = 51;
const Int_t kSpectrumColors = 49;
// Colour numbers are Color_t values: larger indices cannot be drawn with.
const Int_t kMaxColorIndex = 32767;

// Gives one channel for a hue in degrees: it rises from rn1 to rn2 over 0-60, stays at rn2 up to
// 180, falls back until 240 and is rn1 from there on.
Float_t HLStoRGB1(Float_t rn1, Float_t rn2, Float_t huei)
{
   Float_t hue = huei;
   // Callers pass hue + 120 and hue - 120, so for a hue within 0-360 one turn either way is
   // enough.
   if (hue > 360) hue -= 360;
   if (hue < 0) hue += 360;
   if (hue < 60) return rn1 + (rn2 - rn1) * hue / 60;
   if (hue < 180) return rn2;
   if (hue < 240) return rn1 + (rn2 - rn1) * (240 - hue) / 60;
   return rn1;
}

bool gColorsInitialized = false;

} // namespace

// The number -1 lies outside the table, so the destructor leaves the table alone.
TColor::TColor()
   : fNumber(-1), fRed(0), fGreen(0), fBlue(0), fHue(0), fLight(0), fSaturation(0), fAlpha(1)
{
}

TColor::TColor(Int_t color, Float_t r, Float_t g, Float_t b, const char *name, Float_t a)
   : TNamed(name, ""), fNumber(color), fRed(0), fGreen(0), fBlue(0), fHue(0), fLight(0), fSaturation(0),
     fAlpha(a)
{
   // Unnamed colours are named after their index, for example "Color100".
   if (!name || !*name) fName.Form("Color%d", color);
   SetRGB(r, g, b);
   // A colour with an index out of range is still usable as an object but does not enter the
   // table.
   if (color < 0 || color > kMaxColorIndex) return;
   // Has to come before this colour is stored. Otherwise a later initialisation would delete a
   // user's colour 2 when making its own red.
   TColor::InitializeColors();
   TObjArray *colors = gROOT->GetListOfColors();
   // The old colour's destructor empties the slot itself, before this one is stored there.
   if (color <= colors->GetAbsLast()) delete colors->UncheckedAt(color);
   colors->AddAtAndExpand(this, color);
}

TColor::~TColor()
{
   TObjArray *colors = gROOT->GetListOfColors();
   // The slot is cleared only if it holds this very object: a colour read from a buffer may carry
   // the number of another colour in the table.
   if (fNumber >= 0 && fNumber <= colors->GetAbsLast() && colors->UncheckedAt(fNumber) == this)
      colors->RemoveAt(fNumber);
}

// Both descriptions are set together so that they agree. Values are not clamped to 0-1.
void TColor::SetRGB(Float_t r, Float_t g, Float_t b)
{
   fRed = r;
   fGreen = g;
   fBlue = b;
   RGB2HLS(r, g, b, fHue, fLight, fSaturation);
}

void TColor::GetRGBOfIndex(Int_t color, Float_t &r, Float_t &g, Float_t &b)
{
   // An unknown index thus yields black instead of unset values.
   r = g = b = 0;
   if (TColor *c = gROOT->GetColor(color)) c->GetRGB(r, g, b);
}

void TColor::HLS2RGB(Float_t hue, Float_t light, Float_t satur, Float_t &r, Float_t &g, Float_t &b)
{
   // rm2 is the largest channel and rm1 the smallest, with light halfway between. Light 0.75 and
   // saturation 1 give 1 and 0.5.
   Float_t rm2 = light <= 0.5f ? light * (1.0f + satur) : light + satur - light * satur;
   Float_t rm1 = 2.0f * light - rm2;
   if (satur == 0) {
      r = g = b = light;
      return;
   }
   r = HLStoRGB1(rm1, rm2, hue + 120);
   g = HLStoRGB1(rm1, rm2, hue);
   b = HLStoRGB1(rm1, rm2, hue - 120);
}

// Hue comes out in degrees, from 0 to below 360. Cyan (0, 1, 1) has its maximum in green, so hue
// is 2 + 1 = 3, times 60 = 180.
void TColor::RGB2HLS(Float_t rr, Float_t gg, Float_t bb, Float_t &hue, Float_t &light, Float_t &satur)
{
   Float_t rgbMax = std::max({rr, gg, bb});
   Float_t rgbMin = std::min({rr, gg, bb});
   light = (rgbMax + rgbMin) / 2;
   hue = satur = 0;
   // Greys stop here with hue and saturation 0, as the divisions below would be by zero.
   if (rgbMax == rgbMin) return;
   Float_t delta = rgbMax - rgbMin;
   satur = light <= 0.5f ? delta / (rgbMax + rgbMin) : delta / (2 - rgbMax - rgbMin);
   if (rr == rgbMax)
      hue = (gg - bb) / delta;
   else if (gg == rgbMax)
      hue = 2 + (bb - rr) / delta;
   else
      hue = 4 + (rr - gg) / delta;
   hue *= 60;
   // Magenta (1, 0, 1) gives -1, thus -60, which becomes 300.
   if (hue < 0) hue += 360;
}

void TColor::InitializeColors()
{
   if (gColorsInitialized) return;
   // Set before any colour is made, because each TColor constructed below calls this function
   // again.
   gColorsInitialized = true;
   // The constructor stores each object in the table, so the pointer need not be kept.
   for (const StandardColor &c : kStandardColors) new TColor(c.fIndex, c.fRed, c.fGreen, c.fBlue, c.fName);
   for (Int_t i = 0; i < kSpectrumColors; i++) {
      Float_t r = 0, g = 0, b = 0;
      // Hue falls by 5.6 degrees a step, from 274.4 for colour 51 (violet) to 5.6 for colour 99
      // (nearly red).
      HLS2RGB(280.0f - (i + 1) * 280.0f / 50, 0.5f, 1.0f, r, g, b);
      new TColor(kSpectrumFirst + i, r, g, b);
   }
   // The colour wheel of the named colours: kColor+1..+4 darker, kColor-1..-10 lighter.
   const struct {
      Int_t   fBase;
      Float_t fR, fG, fB;
   } kWheel[] = {{kGray, 0.8f, 0.8f, 0.8f},  {kRed, 1, 0, 0},         {kGreen, 0, 1, 0},       {kBlue, 0, 0, 1},
                 {kYellow, 1, 1, 0},         {kMagenta, 1, 0, 1},      {kCyan, 0, 1, 1},        {kOrange, 1, 0.8f, 0},
                 {kSpring, 0.8f, 1, 0},      {kTeal, 0, 1, 0.8f},      {kAzure, 0, 0.8f, 1},    {kViolet, 0.8f, 0, 1},
                 {kPink, 1, 0, 0.8f}};
   for (const auto &c : kWheel) {
      for (Int_t k = -10; k <= 4; k++) {
         // Grey has no lighter shades: it runs from 0.8 at k = 0 down to 0.16 at k = 4.
         if (c.fBase == kGray && k < 0) continue;
         Float_t f = k > 0 ? 1 - 0.2f * k : 0, l = k < 0 ? -k / 11.0f : 0;
         // Darker shades scale the channel, lighter ones move it towards 1. For red, k = 1 gives
         // (0.8, 0, 0) and k = -10 about (1, 0.91, 0.91); k = 0 keeps the base colour.
         auto shade = [&](Float_t v) { return k > 0 ? v * f : v + (1 - v) * l; };
         new TColor(c.fBase + k, shade(c.fR), shade(c.fG), shade(c.fB));
      }
   }
}

void TColor::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      b.ReadVersion(&start, &count, TColor::Class());
      TNamed::Streamer(b);
      // Reading restores the fields, hue and lightness included, but does not enter the colour in
      // the table.
      b >> fNumber >> fRed >> fGreen >> fBlue >> fHue >> fLight >> fSaturation >> fAlpha;
      b.CheckByteCount(start, count, TColor::Class());
   } else {
      UInt_t cntpos = b.WriteVersion(TColor::Class(), kTRUE);
      TNamed::Streamer(b);
      b << fNumber << fRed << fGreen << fBlue << fHue << fLight << fSaturation << fAlpha;
      b.SetByteCount(cntpos, kTRUE);
   }
}

void TColor::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TColor::Class(), parent, "fNumber", &fNumber);
   insp.Inspect(TColor::Class(), parent, "fRed", &fRed);
   insp.Inspect(TColor::Class(), parent, "fGreen", &fGreen);
   insp.Inspect(TColor::Class(), parent, "fBlue", &fBlue);
   insp.Inspect(TColor::Class(), parent, "fHue", &fHue);
   insp.Inspect(TColor::Class(), parent, "fLight", &fLight);
   insp.Inspect(TColor::Class(), parent, "fSaturation", &fSaturation);
   insp.Inspect(TColor::Class(), parent, "fAlpha", &fAlpha);
   TNamed::ShowMembers(insp, parent);
}
