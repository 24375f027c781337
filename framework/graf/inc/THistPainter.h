#ifndef ROOT_THistPainter
#define ROOT_THistPainter

#include "TVirtualHistPainter.h"

class TH1;
class TPad;
class TCairoPainter;

// Paints histograms on pads: a frame with axes, the histogram title and a statistics box.
// One-dimensional options: HIST (the outline of the bins, the default without errors), E (error
// bars, the default with errors and for profiles), L (a line through the bin centres), P
// (markers), SAME (in the frame already painted). Two-dimensional: COL (cells coloured by
// content, the default), COLZ (with the palette axis), BOX (boxes of area proportional to the
// content), TEXT (the contents written). The pad's log scales apply to x, y and (2-D) z.
class THistPainter : public TVirtualHistPainter {
public:
   struct Options {
      Bool_t fSame = kFALSE, fHist = kFALSE, fError = kFALSE, fLine = kFALSE, fMarker = kFALSE;
      Bool_t fCol = kFALSE, fPalette = kFALSE, fBox = kFALSE, fText = kFALSE;
   };
   // Where the frame lies on the pad (NDC) and what it shows.
   struct Frame {
      Double_t fX1, fY1, fX2, fY2;
      Double_t fXmin, fXmax, fYmin, fYmax;
      Bool_t   fLogx, fLogy;
      Double_t X(Double_t x) const;
      Double_t Y(Double_t y) const;
   };

   explicit THistPainter(TH1 *histogram = nullptr) : fH(histogram) {}
   virtual ~THistPainter() {}

   virtual void Paint(Option_t *option = "");
   virtual void SetHistogram(TH1 *histogram) { fH = histogram; }

   static Options ParseOptions(const TH1 &h, Option_t *option);
   // The range of contents the frame shows for a 1-D histogram (y) under the pad's scale.
   static void    ContentRange(const TH1 &h, const Options &opt, Bool_t logScale, Double_t &ymin, Double_t &ymax);

private:
   TH1 *fH;

   Frame  MakeFrame(TCairoPainter &painter, const TPad &pad, const Options &opt) const;
   void   PaintAxes(TCairoPainter &painter, const TPad &pad, const Frame &frame) const;
   void   Paint1D(TCairoPainter &painter, const Frame &frame, const Options &opt) const;
   void   Paint2D(TCairoPainter &painter, const TPad &pad, const Frame &frame, const Options &opt) const;
   void   PaintPalette(TCairoPainter &painter, const Frame &frame, Double_t zmin, Double_t zmax, Bool_t logz,
                       Int_t levels) const;
   void   PaintStats(TCairoPainter &painter, const Frame &frame) const;
   void   PaintTitle(TCairoPainter &painter, const TPad &pad) const;

   ClassDef(THistPainter, 0) // Helper class to draw histograms
};

#endif
