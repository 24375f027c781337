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

   // Sub-pads in a grid of nx by ny, numbered from the top left, row by row (cd(n) selects one).
   virtual void         Divide(Int_t nx = 1, Int_t ny = 1, Float_t xmargin = 0.01, Float_t ymargin = 0.01,
                               Int_t color = 0) = 0;
   // Logarithmic scales of the axes drawn in the pad.
   virtual Int_t        GetLogx() const = 0;
   virtual Int_t        GetLogy() const = 0;
   virtual Int_t        GetLogz() const = 0;
   virtual void         SetLogx(Int_t value = 1) = 0;
   virtual void         SetLogy(Int_t value = 1) = 0;
   virtual void         SetLogz(Int_t value = 1) = 0;
   virtual Bool_t       GetGridx() const = 0;
   virtual Bool_t       GetGridy() const = 0;
   virtual void         SetGridx(Int_t value = 1) = 0;
   virtual void         SetGridy(Int_t value = 1) = 0;
   virtual void         SetGrid(Int_t valuex = 1, Int_t valuey = 1) = 0;
   // Margins around the frame, in fractions of the pad.
   virtual Float_t      GetLeftMargin() const = 0;
   virtual Float_t      GetRightMargin() const = 0;
   virtual Float_t      GetBottomMargin() const = 0;
   virtual Float_t      GetTopMargin() const = 0;
   virtual void         SetLeftMargin(Float_t margin) = 0;
   virtual void         SetRightMargin(Float_t margin) = 0;
   virtual void         SetBottomMargin(Float_t margin) = 0;
   virtual void         SetTopMargin(Float_t margin) = 0;
   virtual void         SetMargin(Float_t left, Float_t right, Float_t bottom, Float_t top) = 0;
   // The frame's range in user coordinates, set by the first object painted with axes
   // (for a log axis the values themselves, not their logarithms).
   virtual void         SetFrameRange(Double_t xmin, Double_t ymin, Double_t xmax, Double_t ymax) = 0;
   virtual Bool_t       GetFrameRange(Double_t &xmin, Double_t &ymin, Double_t &xmax, Double_t &ymax) const = 0;
   // Where that frame lies on the pad (NDC), for objects painted in it afterwards.
   virtual void         SetFrameNDC(Double_t x1, Double_t y1, Double_t x2, Double_t y2) = 0;
   virtual Bool_t       GetFrameNDC(Double_t &x1, Double_t &y1, Double_t &x2, Double_t &y2) const = 0;

   ClassDef(TVirtualPad, 2) // Abstract base class for Pads and Canvases
};

// The current pad: where Draw appends primitives and TView attaches itself.
extern TVirtualPad *gPad;

#endif
