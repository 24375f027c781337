/*
 * Declares a 3-D polyline that owns a growable array of float triples. Capacity and content are
 * separate: GetN gives the points allocated, Size the points up to the highest index set. Drawing,
 * printing and streaming go by Size.
 */
#ifndef ROOT_TPolyLine3D
#define ROOT_TPolyLine3D

#include "TAtt3D.h"
#include "TAttLine.h"
#include "TObject.h"
#include "TString.h"

// A line through n points in space, stored in single precision.
class TPolyLine3D : public TObject, public TAttLine, public TAtt3D {
protected:
   Int_t    fN;         // number of points allocated
   // Owned by this object and null while nothing is allocated. Point i takes elements 3*i to
   // 3*i+2.
   Float_t *fP;         //[3*fN] array of 3-D coordinates (x,y,z)
   TString  fOption;    // options
   // It is -1 while no point is set. Setting only point 4 of an empty line makes it 4, so Size()
   // is 5 and points 0 to 3 lie at the origin.
   Int_t    fLastPoint; // the index of the last filled point

public:
   TPolyLine3D();
   TPolyLine3D(Int_t n, Option_t *option = "");
   TPolyLine3D(Int_t n, const Float_t *p, Option_t *option = "");
   TPolyLine3D(Int_t n, const Double_t *p, Option_t *option = "");
   TPolyLine3D(Int_t n, const Float_t *x, const Float_t *y, const Float_t *z, Option_t *option = "");
   TPolyLine3D(Int_t n, const Double_t *x, const Double_t *y, const Double_t *z, Option_t *option = "");
   TPolyLine3D(const TPolyLine3D &polyline);
   TPolyLine3D &operator=(const TPolyLine3D &polyline);
   virtual ~TPolyLine3D();

   virtual void      Copy(TObject &polyline) const;
   virtual void      Draw(Option_t *option = "");
   virtual Int_t     GetLastPoint() const { return fLastPoint; }
   virtual Int_t     GetN() const { return fN; }
   // The pointer goes stale when SetPoint grows the array or SetPolyLine replaces it.
   virtual Float_t  *GetP() const { return fP; }
   virtual Option_t *GetOption() const { return fOption.Data(); }
   virtual void      ls(Option_t *option = "") const;
   virtual void      Paint(Option_t *option = "");
   virtual void      Print(Option_t *option = "") const;
   virtual Int_t     SetNextPoint(Double_t x, Double_t y, Double_t z);
   virtual void      SetOption(Option_t *option = "") { fOption = option; }
   virtual void      SetPoint(Int_t point, Double_t x, Double_t y, Double_t z);
   // Only this overload has a default for p, which keeps the call SetPolyLine(n) unambiguous.
   virtual void      SetPolyLine(Int_t n, const Float_t *p = nullptr, Option_t *option = "");
   virtual void      SetPolyLine(Int_t n, const Double_t *p, Option_t *option = "");
   virtual Int_t     Size() const { return fLastPoint + 1; }

   ClassDef(TPolyLine3D, 1) // A 3-D polyline
};

#endif
