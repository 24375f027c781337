#ifndef NORRIK_TKaAligner
#define NORRIK_TKaAligner

#include "TObject.h"
#include "TString.h"

class KaAlignWork;
class TKaClusterFinder;
class TKaTrackFinder;

// The placement of every plane from the residuals of a run: a shift along
// the plane's axes and a rotation about the beam, iterated until the changes
// fall below the tolerances.
//
// Tracks are collected record by record (AddTracks, up to GetMaxTracks); Align
// then iterates on them in memory. Telescope planes first: each plane that is
// not a reference gets its shift across its strips (along the strips nothing
// is measured) and its rotation from the residuals to the track of the other
// planes (unbiased), plane after plane, until no plane moves. The references
// are the first and the last plane in z of each measuring direction, which fix
// the frame (shifts, shears and rotation of the whole telescope). Then the
// devices: both shifts and the rotation from their clusters' residuals to the
// aligned telescope's tracks.
//
// The result is the placement of every plane in the set-up's own format
// (WriteGeometry: a corrected AllGeometry.dat).
class TKaAligner : public TObject {
protected:
   Int_t    fMaxIterations; //Iterations before giving up (default 50)
   Double_t fShiftTolerance;    //Largest change of a converged shift (mm, default 1e-5)
   Double_t fRotationTolerance; //Largest change of a converged rotation (rad, default 1e-6)
   Int_t    fMaxTracks;     //Tracks kept for the iterations (default 50000)
   Double_t fWindow;        //Device cluster to track (mm, default 3)
   KaAlignWork *fWork;      //! planes and tracks

public:
   TKaAligner();
   TKaAligner(const TKaAligner &other);
   TKaAligner &operator=(const TKaAligner &rhs) = delete;
   virtual ~TKaAligner();

   Int_t GetMaxIterations() const { return fMaxIterations; }
   void SetMaxIterations(Int_t n) { fMaxIterations = n; }
   void SetTolerances(Double_t shift, Double_t rotation)
   {
      fShiftTolerance = shift;
      fRotationTolerance = rotation;
   }
   Int_t GetMaxTracks() const { return fMaxTracks; }
   void SetMaxTracks(Int_t n) { fMaxTracks = n; }
   void SetWindow(Double_t mm) { fWindow = mm; }

   // Takes the planes of the finders; clears the tracks.
   virtual Bool_t Bind(TKaTrackFinder *tracks, TKaClusterFinder *clusters);
   Bool_t IsReference(Int_t plane) const;
   void SetReference(Int_t plane, Bool_t reference = kTRUE);
   // The tracks of the finders' current record.
   virtual void AddTracks();
   Long64_t GetNTracks() const;

   // False (why says so) when the iterations did not converge or there
   // were too few tracks; the placements are then those of the last iteration.
   virtual Bool_t Align(TString &why);
   Int_t GetNIterations() const;
   // Of a plane, against its placement in the set-up: shifts along its own
   // axes (mm) and rotation about its normal (mrad, from u towards v).
   Double_t GetShiftU(Int_t plane) const;
   Double_t GetShiftV(Int_t plane) const;
   Double_t GetRotation(Int_t plane) const;

   // Writes the set-up description original with the aligned placements of
   // the planes (names and order kept), under a temporary name renamed when
   // complete. False with why.
   virtual Bool_t WriteGeometry(const char *original, const char *output, TString &why) const;

   ClassDef(TKaAligner,1) //Alignment of the planes from track residuals
};

#endif
