#ifndef NORRIK_TKaTrackFinder
#define NORRIK_TKaTrackFinder

#include "TObject.h"

class KaTrackWork;
class TKaCluster;
class TKaClusterFinder;
class TKaTrack;

// Straight tracks through the telescope's strip planes, from the clusters of
// a TKaClusterFinder.
//
// Every plane measures the coordinate across its strips, along whatever
// direction its placement gives it, each cluster weighted by its error
// (GetError: the resolution of its error class on the plane, default the
// pitch over sqrt(12), and the class's noise term over its S/N). The
// planes are grouped by measuring direction; a candidate comes from one
// cluster on each of the two planes farthest apart
// in the two most different directions; the clusters of the other planes
// nearest to its prediction within the window join it and the track is
// refitted. Candidates are taken by most planes, then lowest chi-square,
// while they share no cluster with a track already taken; several tracks per
// record. Excluded planes (a device under test, or a telescope plane for an
// unbiased residual) take no part in finding or fitting, but get predictions.
//
// Planes are the cluster finder's; the planes are taken as normal to the beam
// (rotated about it at any angle).
class TKaTrackFinder : public TObject {
public:
   enum EOutcome { kTracks = 0, kNoClusters, kTooFewPlanes, kSaturated, kNoCandidate, kTooBusy, kOutcomes };

protected:
   Double_t fWindow;     //Distance from the prediction within which a cluster joins a track (mm, default 0.3)
   Double_t fMaxSlope;   //Largest slope of a track (default 0.05)
   Double_t fMaxChi2Ndf; //Largest chi-square per degree of freedom of a track (default 25)
   Int_t    fMinPlanes;  //Fewest planes of a track (default 4)
   KaTrackWork *fWork;   //! planes and tracks of the current record

public:
   static const Int_t kMaxCombinations = 20000;
   // Clusters fall in error classes: 0 the single-strip ones, then the
   // two-strip ones and then the wider ones, each by the charge shared,
   // min(eta, 1 - eta) in kEtaBands equal bands from 0 to 0.5; last the
   // clipped ones (TKaCluster::kClipped).
   static const Int_t kEtaBands = 5;
   static const Int_t kErrorClasses = 2 + 2 * kEtaBands;

   TKaTrackFinder();
   TKaTrackFinder(const TKaTrackFinder &other);
   TKaTrackFinder &operator=(const TKaTrackFinder &rhs) = delete;
   virtual ~TKaTrackFinder();

   Double_t GetWindow() const { return fWindow; }
   void SetWindow(Double_t mm) { fWindow = mm; }
   Double_t GetMaxSlope() const { return fMaxSlope; }
   void SetMaxSlope(Double_t s) { fMaxSlope = s; }
   Double_t GetMaxChi2Ndf() const { return fMaxChi2Ndf; }
   void SetMaxChi2Ndf(Double_t c) { fMaxChi2Ndf = c; }
   Int_t GetMinPlanes() const { return fMinPlanes; }
   void SetMinPlanes(Int_t n) { fMinPlanes = n; }

   // Takes the planes of the finder (strip planes form the telescope).
   virtual Bool_t Bind(TKaClusterFinder *clusters);
   Int_t GetNPlanes() const;
   Bool_t IsTelescope(Int_t plane) const;
   void SetExcluded(Int_t plane, Bool_t excluded = kTRUE);
   Bool_t IsExcluded(Int_t plane) const;
   Double_t GetResolution(Int_t plane) const;
   // Sets the plane's resolution for every error class.
   void SetResolution(Int_t plane, Double_t sigma);
   static Int_t ErrorClass(const TKaCluster &cluster);
   // The resolution of a class of clusters on a plane (the plane's own
   // unless set for the class); a cluster's error in the fit is its class's.
   Double_t GetResolution(Int_t plane, Int_t errorClass) const;
   void SetResolution(Int_t plane, Int_t errorClass, Double_t sigma);
   // The term of a class's variance that goes with the noise over the
   // charge (mm^2): a cluster's variance is then sigma^2 + term / (S/N)^2,
   // sigma the class's resolution (0 once only the term is set).
   void SetNoiseTerm(Int_t plane, Int_t errorClass, Double_t term);
   Double_t GetNoiseTerm(Int_t plane, Int_t errorClass) const;
   Double_t GetError(Int_t plane, const TKaCluster &cluster) const;
   // The plane's measured coordinate of a space point at its z, as a
   // cluster gives it (GetMeasured).
   Double_t Measure(Int_t plane, Double_t x, Double_t y) const;

   // Tracks of the clusters' current record; the outcome says why there are none.
   virtual Int_t Find();
   Int_t GetOutcome() const;
   Long64_t GetNRecords(Int_t outcome) const;
   static const char *OutcomeText(Int_t outcome);
   Int_t GetNTracks() const;
   const TKaTrack *GetTrack(Int_t i) const;

   // Fit of chosen clusters (cluster index per plane, -1 for none); false
   // when they do not fix the four parameters.
   Bool_t Fit(const Int_t *clusterOfPlane, TKaTrack &track) const;
   // The track at a plane: its point on the plane's axes (mm) and the errors
   // of the two, and the z it crosses the plane at.
   Bool_t Predict(const TKaTrack &track, Int_t plane, Double_t &u, Double_t &v, Double_t &errU, Double_t &errV,
                  Double_t &z) const;

   // The unbiased residual of a track's cluster on a telescope plane: the
   // cluster's measured coordinate less that of the track refitted without
   // it, and the error of that prediction. False when the track has no
   // cluster there or the other planes do not fix it.
   Bool_t UnbiasedResidual(const TKaTrack &track, Int_t plane, Double_t &residual, Double_t &error) const;
   // How that prediction mixes the other planes' measured coordinates: the
   // prediction's change per unit change of each (mix[k], one per plane, 0
   // where the track has no cluster and on the plane itself).
   Bool_t ResidualMix(const TKaTrack &track, Int_t plane, Double_t *mix) const;
   // The same of measurements kept from a track (measured coordinate and
   // error per plane, an error of 0 where there is none), weighted by the
   // errors given rather than the resolutions set.
   Bool_t UnbiasedResidual(const Double_t *measured, const Double_t *error, Int_t plane, Double_t &residual,
                           Double_t &predictionError) const;

   // Sets the telescope planes' resolutions from the variances of their
   // unbiased residuals on tracks through every telescope plane (variance[k]
   // per plane, mm^2, taken with the resolutions set now): a prediction is a
   // fixed mix sum_j c_kj m_j of the other planes, so var_k = s_k^2 +
   // sum_j c_kj^2 s_j^2, solved for the s^2. False (nothing set) when that
   // has no solution with every variance positive.
   Bool_t SetResolutionsFromResiduals(const Double_t *variance);

   ClassDef(TKaTrackFinder,1) //Straight-line tracks through the telescope
};

#endif
