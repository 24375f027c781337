#ifndef NORRIK_EVENTPICTURE_H
#define NORRIK_EVENTPICTURE_H

#include <memory>
#include <string>
#include <vector>

class TKaEvent;
class TKaPad;
class TObject;
class TView;
class TVirtualPad;

namespace norrik {

// The value of a pad in one record: its hit value or its raw channel value.
struct PadValue {
   TKaPad *pad;
   double value;
};

// The pad and value of every hit of the event of at least `minimum`.
std::vector<PadValue> CollectHits(TKaEvent &event, double minimum);
// Every active pad whose channel holds a raw value of at least `minimum`.
std::vector<PadValue> CollectRawValues(TKaEvent &event, double minimum);
// Whether any detector of the event holds pedestals (a file written with them).
bool HasPedestals(TKaEvent &event);

// Viewing angles: a named direction or the pad's theta and phi.
struct ViewChoice {
   std::string name = "default"; // default, beam, side, top
   double theta = 30;
   double phi = 30;

   void Apply(TVirtualPad &pad) const;
   // How a title says it: "along the beam", "at theta 30°, phi 30°".
   std::string Words() const;
};

// The projection of a view's drawn range (in the view's NDC): the framework's painter centres it
// in the pad, scaled to 0.8 of the pad's smaller side over it.
struct ProjectedRange {
   double umin = -1, umax = 1, vmin = -1, vmax = 1;

   static ProjectedRange Of(const TView &view);
   double Width() const { return umax - umin; }
   double Height() const { return vmax - vmin; }
};

// Where the framework's painter puts a point of the view on a canvas of width x height
// pixels, in the pad's NDC: the projected range centred, scaled to 0.8 of the limiting side.
class PadProjection {
public:
   PadProjection(const TView &view, double width, double height);
   void ToPad(const double world[3], double &x, double &y) const;
   // Width over height of the canvas: an NDC length along x is Aspect() times one along y.
   double Aspect() const { return fWidth / fHeight; }

private:
   const TView &fView;
   ProjectedRange fRange;
   double fWidth, fHeight, fPixelsPerUnit;
};

// Colours of values on the framework's default palette (perceptually uniform,
// dark blue to yellow), over [minimum, maximum]: the values' own range unless
// the caller fixes either end (the same scale for every event).
class ColourScale {
public:
   static const int kColours = 50;

   ColourScale(const std::vector<PadValue> &values, const double *fixedMinimum, const double *fixedMaximum);

   int ColourOf(double value) const;
   double Minimum() const { return fMin; }
   double Maximum() const { return fMax; }
   // The colour index of palette step i (0 .. kColours-1).
   static int PaletteColour(int i);

private:
   double fMin = 0, fMax = 1;
};

// The picture of one event: the set-up as a figure (SetupPicture: family colours, paler under
// the hits, axes in mm, the caption as its title), the hit pads coloured by value over it, and a
// colour bar with round labels beside the drawing (the canvas is made wider for it).
class EventPicture {
public:
   EventPicture(std::vector<PadValue> values, std::string caption, std::string scaleTitle);
   ~EventPicture();
   // Draws into the canvas the library opened for the event (gPad), of the given height.
   void Draw(TKaEvent &event, TVirtualPad &canvas, unsigned size, const ColourScale &scale);
   const std::vector<PadValue> &Values() const { return fValues; }

private:
   std::vector<PadValue> fValues;
   std::string fCaption;
   std::string fScaleTitle;
   std::unique_ptr<class SetupPicture> fSetup;
   std::vector<std::unique_ptr<TObject>> fKeep;
};

} // namespace norrik

#endif
