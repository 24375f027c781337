#ifndef ROOT_TVirtualPad
#define ROOT_TVirtualPad

#include "TAttFill.h"
#include "TAttLine.h"
#include "TObject.h"

class TCanvas;
class TObjArray;
class TView;

// Interface of a pad: an area of a canvas holding primitives to be painted.
class TVirtualPad : public TObject, public TAttLine, public TAttFill {
protected:
   TVirtualPad();

public:
   virtual ~TVirtualPad();

   // Adds obj to the primitives, to be painted with option (TObject::AppendPad).
   virtual void         AppendPrimitive(TObject *obj, Option_t *option = "") = 0;
   virtual TVirtualPad *cd(Int_t subpadnumber = 0) = 0;
   virtual void         Clear(Option_t *option = "") = 0;
   virtual TCanvas     *GetCanvas() const = 0;
   virtual TObjArray   *GetListOfPrimitives() const = 0;
   virtual TVirtualPad *GetMother() const = 0;
   virtual Double_t     GetPhi() const = 0;
   virtual Double_t     GetTheta() const = 0;
   virtual TView       *GetView() const = 0;
   virtual UInt_t       GetWh() const = 0;
   virtual UInt_t       GetWw() const = 0;
   virtual Double_t     GetXlowNDC() const = 0;
   virtual Double_t     GetYlowNDC() const = 0;
   virtual Double_t     GetWNDC() const = 0;
   virtual Double_t     GetHNDC() const = 0;
   virtual Option_t    *GetPrimitiveOption(const TObject *obj) const = 0;
   virtual Bool_t       IsModified() const = 0;
   virtual void         Modified(Bool_t flag = kTRUE) = 0;
   virtual void         PaintPolyLine3D(Int_t n, const Float_t *p) = 0;
   virtual void         PaintPolyMarker3D(Int_t n, const Float_t *p) = 0;
   virtual void         Print(const char *filename = "") const = 0;
   virtual void         RecursiveRemove(TObject *obj) = 0;
   virtual void         SaveAs(const char *filename = "", Option_t *option = "") const = 0;
   virtual void         SetAttFillPS(Color_t color, Style_t style) = 0;
   virtual void         SetAttLinePS(Color_t color, Style_t style, Width_t lwidth) = 0;
   virtual void         SetAttMarkerPS(Color_t color, Style_t style, Size_t msize) = 0;
   virtual void         SetPhi(Double_t phi = 30) = 0;
   virtual void         SetTheta(Double_t theta = 30) = 0;
   virtual void         SetView(TView *view = nullptr) = 0;
   virtual void         Update() = 0;

   ClassDef(TVirtualPad, 2) // Abstract base class for Pads and Canvases
};

// The current pad: where Draw appends primitives and TView attaches itself.
extern TVirtualPad *gPad;

#endif
