#ifndef ROOT_TPad
#define ROOT_TPad

#include "TString.h"
#include "TVirtualPad.h"

#include <string>
#include <vector>

// A pad: a rectangle of its mother pad (in fractions of it), with its own primitives and view.
class TPad : public TVirtualPad {
protected:
   TString      fName;              // pad name
   TString      fTitle;             // pad title
   Double_t     fXlowNDC;           // X bottom left corner of pad in NDC [0,1]
   Double_t     fYlowNDC;           // Y bottom left corner of pad in NDC [0,1]
   Double_t     fXUpNDC;            // X top right corner of pad in NDC [0,1]
   Double_t     fYUpNDC;            // Y top right corner of pad in NDC [0,1]
   Double_t     fTheta;             // theta angle to view as lego/surface
   Double_t     fPhi;               // phi angle to view as lego/surface
   TObjArray   *fPrimitives;        //->List of primitives (subpads)
   TView       *fView;              //!Pointer to 3-D View (if one exists)
   TVirtualPad *fMother;            //!pointer to mother of the list
   TCanvas     *fCanvas;            //!Pointer to mother canvas
   Bool_t       fModified;          // Set to true when pad is modified
   std::vector<std::string> fPrimitiveOptions; //!draw option of each slot of fPrimitives
   Int_t        fLogx;              //!(=0 if X linear scale, =1 if log scale)
   Int_t        fLogy;              //!(=0 if Y linear scale, =1 if log scale)
   Int_t        fLogz;              //!(=0 if Z linear scale, =1 if log scale)
   Bool_t       fGridx;             //!Set to true if grid along X
   Bool_t       fGridy;             //!Set to true if grid along Y
   Float_t      fLeftMargin;        //!LeftMargin
   Float_t      fRightMargin;       //!RightMargin
   Float_t      fBottomMargin;      //!BottomMargin
   Float_t      fTopMargin;         //!TopMargin
   Bool_t       fHasFrame;          //!whether the frame range is set in this painting
   Double_t     fFrame[4];          //!frame range: xmin, ymin, xmax, ymax
   Double_t     fFrameNDC[4];       //!frame corners on the pad: x1, y1, x2, y2

   void         AttachToCurrentPad();
   void         RemovePrimitives();

public:
   TPad();
   TPad(const char *name, const char *title, Double_t xlow, Double_t ylow, Double_t xup, Double_t yup,
        Color_t color = -1, Short_t bordersize = -1, Short_t bordermode = -2);
   virtual ~TPad();

   virtual void         AppendPrimitive(TObject *obj, Option_t *option = "");
   virtual TVirtualPad *cd(Int_t subpadnumber = 0);
   virtual void         Clear(Option_t *option = "");
   virtual void         Draw(Option_t *option = "");
   virtual TCanvas     *GetCanvas() const { return fCanvas; }
   virtual TObjArray   *GetListOfPrimitives() const { return fPrimitives; }
   virtual TVirtualPad *GetMother() const { return fMother; }
   virtual const char  *GetName() const { return fName.Data(); }
   virtual Double_t     GetPhi() const { return fPhi; }
   virtual Option_t    *GetPrimitiveOption(const TObject *obj) const;
   virtual Double_t     GetTheta() const { return fTheta; }
   virtual const char  *GetTitle() const { return fTitle.Data(); }
   virtual TView       *GetView() const { return fView; }
   virtual UInt_t       GetWh() const;
   virtual UInt_t       GetWw() const;
   virtual Double_t     GetXlowNDC() const { return fXlowNDC; }
   virtual Double_t     GetYlowNDC() const { return fYlowNDC; }
   virtual Double_t     GetWNDC() const { return fXUpNDC - fXlowNDC; }
   virtual Double_t     GetHNDC() const { return fYUpNDC - fYlowNDC; }
   virtual Bool_t       IsModified() const { return fModified; }
   virtual void         Modified(Bool_t flag = kTRUE) { fModified = flag; }
   virtual void         Paint(Option_t *option = "");
   virtual void         PaintPolyLine3D(Int_t n, const Float_t *p);
   virtual void         PaintPolyMarker3D(Int_t n, const Float_t *p);
   virtual void         Print(const char *filename = "") const;
   virtual void         RecursiveRemove(TObject *obj);
   virtual void         SaveAs(const char *filename = "", Option_t *option = "") const;
   virtual void         SetAttFillPS(Color_t color, Style_t style);
   virtual void         SetAttLinePS(Color_t color, Style_t style, Width_t lwidth);
   virtual void         SetAttMarkerPS(Color_t color, Style_t style, Size_t msize);
   virtual void         SetName(const char *name) { fName = name; }
   virtual void         SetPhi(Double_t phi = 30);
   virtual void         SetTheta(Double_t theta = 30);
   virtual void         SetTitle(const char *title = "") { fTitle = title; }
   virtual void         SetView(TView *view = nullptr);
   virtual void         Update();

   virtual void         Divide(Int_t nx = 1, Int_t ny = 1, Float_t xmargin = 0.01, Float_t ymargin = 0.01,
                               Int_t color = 0);
   virtual Int_t        GetLogx() const { return fLogx; }
   virtual Int_t        GetLogy() const { return fLogy; }
   virtual Int_t        GetLogz() const { return fLogz; }
   virtual void         SetLogx(Int_t value = 1) { fLogx = value; Modified(); }
   virtual void         SetLogy(Int_t value = 1) { fLogy = value; Modified(); }
   virtual void         SetLogz(Int_t value = 1) { fLogz = value; Modified(); }
   virtual Bool_t       GetGridx() const { return fGridx; }
   virtual Bool_t       GetGridy() const { return fGridy; }
   virtual void         SetGridx(Int_t value = 1) { fGridx = value != 0; Modified(); }
   virtual void         SetGridy(Int_t value = 1) { fGridy = value != 0; Modified(); }
   virtual void         SetGrid(Int_t valuex = 1, Int_t valuey = 1) { SetGridx(valuex); SetGridy(valuey); }
   virtual Float_t      GetLeftMargin() const { return fLeftMargin; }
   virtual Float_t      GetRightMargin() const { return fRightMargin; }
   virtual Float_t      GetBottomMargin() const { return fBottomMargin; }
   virtual Float_t      GetTopMargin() const { return fTopMargin; }
   virtual void         SetLeftMargin(Float_t margin);
   virtual void         SetRightMargin(Float_t margin);
   virtual void         SetBottomMargin(Float_t margin);
   virtual void         SetTopMargin(Float_t margin);
   virtual void         SetMargin(Float_t left, Float_t right, Float_t bottom, Float_t top);
   virtual void         SetFrameRange(Double_t xmin, Double_t ymin, Double_t xmax, Double_t ymax);
   virtual Bool_t       GetFrameRange(Double_t &xmin, Double_t &ymin, Double_t &xmax, Double_t &ymax) const;
   virtual void         SetFrameNDC(Double_t x1, Double_t y1, Double_t x2, Double_t y2);
   virtual Bool_t       GetFrameNDC(Double_t &x1, Double_t &y1, Double_t &x2, Double_t &y2) const;

   ClassDef(TPad, 1) // A Graphics pad
};

#endif
