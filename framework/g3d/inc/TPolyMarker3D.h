#ifndef ROOT_TPolyMarker3D
#define ROOT_TPolyMarker3D

#include "TAtt3D.h"
#include "TAttMarker.h"
#include "TObject.h"
#include "TString.h"

// A set of n markers in space, stored in single precision.
class TPolyMarker3D : public TObject, public TAttMarker, public TAtt3D {
protected:
   Int_t    fN;         // number of allocated points
   Float_t *fP;         //[3*fN] array of X,Y,Z coordinates
   TString  fOption;    // options
   Int_t    fLastPoint; // the index of the last filled point
   TString  fName;      // name of polymarker

public:
   TPolyMarker3D();
   TPolyMarker3D(Int_t n, Marker_t marker = 1, Option_t *option = "");
   TPolyMarker3D(Int_t n, const Float_t *p, Marker_t marker = 1, Option_t *option = "");
   TPolyMarker3D(Int_t n, const Double_t *p, Marker_t marker = 1, Option_t *option = "");
   TPolyMarker3D(const TPolyMarker3D &polymarker);
   TPolyMarker3D &operator=(const TPolyMarker3D &polymarker);
   virtual ~TPolyMarker3D();

   virtual void        Copy(TObject &polymarker) const;
   virtual void        Draw(Option_t *option = "");
   virtual Int_t       GetLastPoint() const { return fLastPoint; }
   virtual const char *GetName() const;
   virtual Int_t       GetN() const { return fN; }
   virtual Float_t    *GetP() const { return fP; }
   virtual void        GetPoint(Int_t n, Float_t &x, Float_t &y, Float_t &z) const;
   virtual void        GetPoint(Int_t n, Double_t &x, Double_t &y, Double_t &z) const;
   virtual Option_t   *GetOption() const { return fOption.Data(); }
   virtual void        ls(Option_t *option = "") const;
   virtual void        Paint(Option_t *option = "");
   virtual void        Print(Option_t *option = "") const;
   virtual void        SetName(const char *name);
   virtual Int_t       SetNextPoint(Double_t x, Double_t y, Double_t z);
   virtual void        SetPoint(Int_t n, Double_t x, Double_t y, Double_t z);
   virtual void        SetPolyMarker(Int_t n, const Float_t *p, Marker_t marker, Option_t *option = "");
   virtual void        SetPolyMarker(Int_t n, const Double_t *p, Marker_t marker, Option_t *option = "");
   virtual Int_t       Size() const { return fLastPoint + 1; }

   ClassDef(TPolyMarker3D, 3) // An array of 3-D points with the same marker
};

#endif
