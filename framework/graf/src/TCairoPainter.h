#ifndef NORRIK_FRAMEWORK_TCAIROPAINTER_H
#define NORRIK_FRAMEWORK_TCAIROPAINTER_H

#include "Rtypes.h"

typedef struct _cairo cairo_t;

class TPad;
class TView;

// Paints pads into a cairo context while a picture is written. Pixel coordinates run from the
// top-left corner of the canvas. One painter is current during TCairoPainter::WriteFile.
class TCairoPainter {
public:
   struct Rect {
      Double_t fX, fY, fW, fH;
   };
   // Where the current pad lies and how its view maps onto it.
   struct State {
      Rect          fRect;
      const TView  *fView;
      Double_t      fScale, fCentreX, fCentreY, fCentreU, fCentreV;
   };

   // Writes pad as a picture of ww x wh pixels, the format chosen by the file's extension
   // (.png, .svg, .pdf, .ps, .eps). Reports success or failure as the framework does, with
   // location (the pad's class and method). Returns kTRUE when the file was written.
   static Bool_t WriteFile(TPad &pad, UInt_t ww, UInt_t wh, const char *filename, const char *method);
   static TCairoPainter *Current() { return fgCurrent; }

   State  GetState() const { return fState; }
   void   SetState(const State &state) { fState = state; }
   // Makes the sub-rectangle (NDC of the current rectangle) current; kFALSE if it is empty.
   Bool_t EnterSubPad(Double_t xlow, Double_t ylow, Double_t xup, Double_t yup);
   void   FillPad(Color_t color);
   // Fits the view's range box into the current rectangle (null: no 3-D view).
   void   SetView(const TView *view);
   void   PaintFrame3D();

   void SetLine(Color_t color, Style_t style, Width_t width);
   void SetMarker(Color_t color, Style_t style, Size_t size);
   void SetFill(Color_t color, Style_t style);
   void PolyLine3D(Int_t n, const Float_t *p);
   void PolyMarker3D(Int_t n, const Float_t *p);
   // Rectangle between two corners in NDC of the current rectangle, with the fill and line set.
   void Box(Double_t x1, Double_t y1, Double_t x2, Double_t y2);
   // Text at (x, y) in NDC of the current rectangle; size is a fraction of its height.
   // "^{...}" and "_{...}" raise and lower, "#alpha" ... "#Omega", "#mu", "#pm", "#times" are
   // the symbols, as in the framework's text markup.
   void Text(Double_t x, Double_t y, const char *text, Float_t size, Short_t align, Color_t color, Float_t angle);
   // Width of such a text in NDC of the current rectangle's width.
   Double_t TextWidth(const char *text, Float_t size);

   // Flat drawing in NDC of the current rectangle, with the line, fill and marker set.
   void   Line(Double_t x1, Double_t y1, Double_t x2, Double_t y2);
   void   PolyLine(Int_t n, const Double_t *x, const Double_t *y);
   void   FillArea(Int_t n, const Double_t *x, const Double_t *y);
   void   FillRectRGB(Double_t x1, Double_t y1, Double_t x2, Double_t y2, Float_t r, Float_t g, Float_t b);
   void   Marker2D(Double_t x, Double_t y);
   // Limits drawing to a rectangle (NDC of the current one) until ResetClip.
   void   Clip(Double_t x1, Double_t y1, Double_t x2, Double_t y2);
   void   ResetClip();
   // Width over height of the current rectangle.
   Double_t Aspect() const { return fState.fRect.fH > 0 ? fState.fRect.fW / fState.fRect.fH : 1; }

private:
   explicit TCairoPainter(cairo_t *cr, UInt_t ww, UInt_t wh);

   Bool_t Project(const Double_t *world, Double_t &x, Double_t &y) const;
   void   ApplyColor(Color_t color);
   void   ApplyLine();
   void   Segment3D(const Double_t *from, const Double_t *to);
   void   Label(Double_t x, Double_t y, const char *text, Double_t alignX);
   void   Marker(Double_t x, Double_t y);
   void   Polygon(const Double_t *xy, Int_t n, Bool_t fill);
   Double_t PixelX(Double_t x) const;
   Double_t PixelY(Double_t y) const;
   // Lays out marked-up text from the current point (draw) or only measures it; its advance in pixels.
   Double_t MarkedUpText(const char *text, Double_t pixels, Bool_t draw);

   static TCairoPainter *fgCurrent;

   cairo_t *fCairo;
   State    fState;
   Color_t  fLineColor;
   Style_t  fLineStyle;
   Width_t  fLineWidth;
   Color_t  fMarkerColor;
   Style_t  fMarkerStyle;
   Size_t   fMarkerSize;
   Color_t  fFillColor;
   Style_t  fFillStyle;
};

#endif
