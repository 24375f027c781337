#ifndef ROOT_TGaxis
#define ROOT_TGaxis

#include "TAttLine.h"
#include "TAttText.h"
#include "TObject.h"
#include "TString.h"

#include <vector>

class TAxis;

// An axis painted on the current pad: a line between two points (in NDC of the pad), ticks at
// round values of the range it shows, labels that do not run into each other, and a title.
// Options: "G" logarithmic, "+" ticks and labels on the other side (right of a vertical axis,
// above a horizontal one), "U" no labels.
class TGaxis : public TObject, public TAttLine, public TAttText {
public:
   // Where the ticks of a range go and how their labels read.
   struct Ticks {
      std::vector<Double_t> fMajor;  // values with a label
      std::vector<Double_t> fMinor;  // values with a small tick
      std::vector<TString>  fLabels; // one per major tick
      Int_t                 fExponent = 0; // labels are value / 10^fExponent when non-zero
   };

protected:
   Double_t fX1, fY1, fX2, fY2; // ends of the axis, NDC of the pad
   Double_t fWmin, fWmax;       // values at the ends
   Int_t    fNdiv;              // divisions: 100*secondary + primary
   TString  fChopt;             // options
   TString  fTitle;             // axis title
   Float_t  fTickSize;          // tick length, NDC of the pad across the axis
   Float_t  fLabelOffset;       // gap between ticks' base and labels, fraction of the pad height
   Float_t  fLabelSize;         // fraction of the pad height
   Color_t  fLabelColor;
   Float_t  fTitleOffset;       // multiplies the gap between labels and title
   Float_t  fTitleSize;         // fraction of the pad height
   Bool_t   fCenterTitle;       // title centred instead of at the end

public:
   TGaxis();
   TGaxis(Double_t xmin, Double_t ymin, Double_t xmax, Double_t ymax, Double_t wmin, Double_t wmax,
          Int_t ndiv = 510, Option_t *chopt = "", Double_t gridlength = 0);
   virtual ~TGaxis();

   // Takes divisions, sizes, offsets, colours and title from a histogram's axis.
   void         ImportAxisAttributes(const TAxis *axis);
   virtual void Paint(Option_t *option = "");
   // Paints with these ends and range; the depth (NDC across the axis) taken by ticks' labels.
   Double_t     PaintAxis(Double_t xmin, Double_t ymin, Double_t xmax, Double_t ymax, Double_t wmin,
                          Double_t wmax, Int_t ndiv, Option_t *chopt);
   void         SetCenterTitle(Bool_t center = kTRUE) { fCenterTitle = center; }
   void         SetLabelColor(Color_t color) { fLabelColor = color; }
   void         SetLabelOffset(Float_t offset) { fLabelOffset = offset; }
   void         SetLabelSize(Float_t size) { fLabelSize = size; }
   void         SetNdivisions(Int_t ndiv) { fNdiv = ndiv; }
   void         SetTickSize(Float_t size) { fTickSize = size; }
   virtual void SetTitle(const char *title = "") { fTitle = title ? title : ""; }
   void         SetTitleOffset(Float_t offset = 1) { fTitleOffset = offset; }
   void         SetTitleSize(Float_t size) { fTitleSize = size; }
   virtual const char *GetTitle() const { return fTitle.Data(); }
   Double_t     GetWmin() const { return fWmin; }
   Double_t     GetWmax() const { return fWmax; }

   // Round steps (1, 2 or 5 times a power of ten) for about ndiv%100 divisions of [wmin, wmax];
   // fits: whether labels of a step fit (given the step), asked from fine to coarse.
   static Ticks LinearTicks(Double_t wmin, Double_t wmax, Int_t ndiv);
   static Ticks LogTicks(Double_t wmin, Double_t wmax, Int_t every = 1);
   // A coarser division than ndiv's primary count (halved), at least 1.
   static Int_t Coarser(Int_t ndiv);

   ClassDef(TGaxis, 6) // Graphics axis
};

#endif
