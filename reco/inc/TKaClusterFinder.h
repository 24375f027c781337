#ifndef NORRIK_TKaClusterFinder
#define NORRIK_TKaClusterFinder

#include "TObject.h"

class KaClusterWork;
class TKaCluster;
class TKaSignalProcessor;

// Clusters of every plane of a record, from the S/N of a TKaSignalProcessor.
//
// A cluster starts at a seed, a good channel at or above the seed cut (in
// noise widths, default 5), and takes in the neighbouring good channels at
// or above the neighbour cut (default 3), seeds in decreasing S/N, no channel
// in two clusters. Neighbours are the detector's own: the next strips on
// strip planes, the next pad in a row or a column on the silicon pad
// detector, the next ring or sector on the ring pad detector (other pads:
// those sharing an edge).
//
// Bad channels (dead, noisy, hot) give no charge. On strip planes a cluster
// bridges one bad strip when the strip beyond it is good and above the
// neighbour cut (flag kAcrossBad); two bad strips in a row end it. A cluster
// that ends at a bad strip, or bridges one, is flagged kNextToBad, since
// charge may be missing from it.
//
// Positions are charge-weighted centres of the pads (strips) on the plane's
// axes, taken into space through the detector's placement in the set-up.
// With an eta table (BuildEta, from the clusters of a run) the position of a
// strip cluster of two or more strips comes from the eta distribution
// instead, unless a strip of it clipped (SetClipping).
class TKaClusterFinder : public TObject {
protected:
   Float_t fSeedCut;       //Seed cut in noise widths (default 5)
   Float_t fNeighbourCut;  //Neighbour cut in noise widths (default 3)
   Int_t   fMaxClusters;   //Clusters beyond which a plane counts as saturated (default 64)
   KaClusterWork *fWork;   //! planes and clusters of the current record

public:
   static const Int_t kEtaBins = 50;

   TKaClusterFinder();
   TKaClusterFinder(const TKaClusterFinder &other);
   TKaClusterFinder &operator=(const TKaClusterFinder &rhs) = delete;
   virtual ~TKaClusterFinder();

   Float_t GetSeedCut() const { return fSeedCut; }
   Float_t GetNeighbourCut() const { return fNeighbourCut; }
   void SetSeedCut(Float_t cut) { fSeedCut = cut; }
   void SetNeighbourCut(Float_t cut) { fNeighbourCut = cut; }
   // Cuts of one plane; 0 or less returns it to the finder's cut.
   void SetCuts(Int_t famID, Int_t detID, Float_t seed, Float_t neighbour);
   // The raw value at which a family's channels clip (0, the default: none);
   // strip clusters with a channel there are flagged TKaCluster::kClipped.
   void SetClipping(Int_t famID, Int_t raw);
   Int_t GetClipping(Int_t famID) const;
   Int_t GetMaxClusters() const { return fMaxClusters; }
   void SetMaxClusters(Int_t n) { fMaxClusters = n; }

   // Takes the planes of the processor (bound to its event); call again
   // after the set-up's placement changed.
   virtual Bool_t Bind(TKaSignalProcessor *processor);
   // Clusters of the processor's current record.
   virtual void Find();

   Int_t GetNPlanes() const;
   Int_t FindPlane(Int_t famID, Int_t detID) const;
   Int_t GetFamID(Int_t plane) const;
   Int_t GetDetID(Int_t plane) const;
   Bool_t IsStripPlane(Int_t plane) const;
   // Pitch of a strip plane (mm), 0 for pads.
   Double_t GetPitch(Int_t plane) const;
   // The plane's placement: centre and axes u, v in space (3 values each).
   Bool_t GetAxes(Int_t plane, Double_t *centre, Double_t *u, Double_t *v) const;
   // Whether a strip plane's strips measure v (else u).
   Bool_t MeasuresV(Int_t plane) const;
   Int_t GetNClusters(Int_t plane) const;
   const TKaCluster *GetCluster(Int_t plane, Int_t index) const;
   // Whether the plane had more clusters than GetMaxClusters in this record
   // (its clusters are then dropped).
   Bool_t IsSaturated(Int_t plane) const;

   // Eta of the strip clusters found so far is collected per plane (of
   // clusters without a clipped strip, whose eta the clipping moves);
   // BuildEta turns it into the position correction on every strip plane
   // with at least minEntries such clusters. Returns the planes corrected.
   Int_t BuildEta(Long64_t minEntries = 2000);
   Bool_t HasEta(Int_t plane) const;
   // The table's position within the pitch (0: the left strip, 1: the right
   // one) of a cluster of this eta; -1 without a table.
   Double_t GetEtaPosition(Int_t plane, Double_t eta) const;
   void ClearEta();

   ClassDef(TKaClusterFinder,1) //Clusters of strip and pad planes
};

#endif
