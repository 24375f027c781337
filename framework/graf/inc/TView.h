#ifndef ROOT_TView
#define ROOT_TView

#include "TAttLine.h"
#include "TObject.h"

class TVirtualPad;

// A 3-D view: the range of world coordinates shown and the direction they are seen from.
// Coordinate system 1 is Cartesian with a parallel projection. The range box is scaled to
// a cube, turned by the angles and projected on the pad.
class TView : public TObject, public TAttLine {
protected:
   Double_t fLatitude;  // View angle latitude
   Double_t fLongitude; // View angle longitude
   Double_t fPsi;       // View angle psi
   Double_t fRmax[3];   // Upper limits of object
   Double_t fRmin[3];   // Lower limits of object
   Double_t fTnorm[12]; // Transformation matrix (rows: u, v, depth; last column: offset)
   Int_t    fSystem;    // Coordinate system
   Bool_t   fOutline;   // Whether the frame of the range is drawn

   void Init(Int_t system);
   void DefineViewDirection();

public:
   TView();
   TView(Int_t system);
   TView(const Float_t *rmin, const Float_t *rmax, Int_t system = 1);
   TView(const Double_t *rmin, const Double_t *rmax, Int_t system = 1);
   virtual ~TView();

   virtual void      Front();
   virtual Double_t  GetLatitude() const { return fLatitude; }
   virtual Double_t  GetLongitude() const { return fLongitude; }
   virtual Double_t  GetPsi() const { return fPsi; }
   virtual void      GetRange(Float_t *min, Float_t *max) const;
   virtual void      GetRange(Double_t *min, Double_t *max) const;
   // The range as it is drawn: each axis finite, not empty and the right way round.
   virtual void      GetDrawnRange(Double_t *min, Double_t *max) const;
   virtual Double_t *GetRmax() { return fRmax; }
   virtual Double_t *GetRmin() { return fRmin; }
   virtual Int_t     GetSystem() const { return fSystem; }
   virtual Bool_t    GetOutline() const { return fOutline; }
   virtual void      SetLatitude(Double_t latitude) { SetViewAngles(fLongitude, latitude, fPsi); }
   virtual void      SetLongitude(Double_t longitude) { SetViewAngles(longitude, fLatitude, fPsi); }
   virtual void      SetOutline(Bool_t outline = kTRUE) { fOutline = outline; }
   virtual void      SetPsi(Double_t psi) { SetViewAngles(fLongitude, fLatitude, psi); }
   virtual void      SetRange(const Double_t *min, const Double_t *max);
   virtual void      SetRange(Double_t x0, Double_t y0, Double_t z0, Double_t x1, Double_t y1, Double_t z1,
                              Int_t flag = 0);
   virtual void      SetView(Double_t longitude, Double_t latitude, Double_t psi, Int_t &irep);
   virtual void      Side();
   virtual void      Top();
   // World coordinates to view coordinates: the range box becomes a cube of half-size 1 seen
   // from the view direction; pn[0], pn[1] across the screen, pn[2] towards the viewer.
   virtual void      WCtoNDC(const Float_t *pw, Float_t *pn) const;
   virtual void      WCtoNDC(const Double_t *pw, Double_t *pn) const;

   Bool_t SetViewAngles(Double_t longitude, Double_t latitude, Double_t psi);

   // Where a primitive's points in space lie, for a pad that makes a view around its
   // primitives; each class of such primitives (module g3d) adds a finder when loaded.
   typedef Bool_t (*PointsFinder_t)(const TObject *obj, Int_t &n, const Float_t *&p);
   static void   AddPointsFinder(PointsFinder_t finder);
   static Bool_t FindPoints(const TObject *obj, Int_t &n, const Float_t *&p);

   ClassDef(TView, 1) // 3-D View
};

#endif
