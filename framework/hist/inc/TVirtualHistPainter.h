#ifndef ROOT_TVirtualHistPainter
#define ROOT_TVirtualHistPainter

#include "TObject.h"

class TH1;

// How histograms are painted on pads. The graphics module registers the implementation;
// without it histograms are not painted.
class TVirtualHistPainter : public TObject {
public:
   typedef TVirtualHistPainter *(*Factory_t)(TH1 *histogram);

   TVirtualHistPainter() {}
   virtual ~TVirtualHistPainter() {}

   virtual void Paint(Option_t *option = "") = 0;
   virtual void SetHistogram(TH1 *histogram) = 0;

   // A new painter for the histogram, owned by the caller; null when none is registered.
   static TVirtualHistPainter *HistPainter(TH1 *histogram);
   static void                 SetPainterFactory(Factory_t factory);

   ClassDef(TVirtualHistPainter, 0) // Abstract interface to histogram painters
};

#endif
