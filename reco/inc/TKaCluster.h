#ifndef NORRIK_TKaCluster
#define NORRIK_TKaCluster

#include "TObject.h"

// A cluster of neighbouring channels of one plane that saw a particle: its
// seed (the channel of highest S/N), size, charge, and position, both on the
// plane's own axes (u, v in mm, as the description files give pad centres)
// and in space through the detector's placement on the beam line.
//
// On strip planes only the coordinate across the strips is measured; it is
// u or v as the strips lie, and GetMeasured() returns it. kClipped: a strip
// of the cluster read the end of its raw range (TKaClusterFinder::SetClipping),
// so the charge shared, and the position, are cut short.
class TKaCluster : public TObject {
public:
   enum EFlags { kNextToBad = 1, kAcrossBad = 2, kEtaCorrected = 4, kStrips = 8, kAlongV = 16, kClipped = 32 };

protected:
   Int_t    fPlane;      //Plane index of the signal processor
   Int_t    fFamID;      //Family of the detector
   Int_t    fDetID;      //Detector ID
   Int_t    fSeed;       //Channel of highest S/N
   Int_t    fSize;       //Channels in the cluster (good ones)
   Int_t    fFlags;      //EFlags
   Float_t  fCharge;     //Sum of the channels' signals (counts)
   Float_t  fSeedCharge; //Signal of the seed (counts)
   Float_t  fNoise;      //Quadratic sum of the channels' noise (counts)
   Float_t  fEta;        //Right over left plus right of the two highest strips (strip planes)
   Double_t fU;          //Position on the plane's first axis (mm)
   Double_t fV;          //Position on the plane's second axis (mm)
   Double_t fX;          //Position in space (mm)
   Double_t fY;
   Double_t fZ;

public:
   TKaCluster();

   Int_t GetPlane() const { return fPlane; }
   Int_t GetFamID() const { return fFamID; }
   Int_t GetDetID() const { return fDetID; }
   Int_t GetSeed() const { return fSeed; }
   Int_t GetSize() const { return fSize; }
   Int_t GetFlags() const { return fFlags; }
   Bool_t HasFlag(Int_t flag) const { return (fFlags & flag) != 0; }
   Float_t GetCharge() const { return fCharge; }
   Float_t GetSeedCharge() const { return fSeedCharge; }
   Float_t GetNoise() const { return fNoise; }
   Float_t GetSN() const { return fNoise > 0 ? fCharge / fNoise : 0; }
   Float_t GetEta() const { return fEta; }
   Double_t GetU() const { return fU; }
   Double_t GetV() const { return fV; }
   Double_t GetMeasured() const { return HasFlag(kAlongV) ? fV : fU; }
   Double_t GetX() const { return fX; }
   Double_t GetY() const { return fY; }
   Double_t GetZ() const { return fZ; }

   void SetPlane(Int_t plane, Int_t famID, Int_t detID)
   {
      fPlane = plane;
      fFamID = famID;
      fDetID = detID;
   }
   void SetSignal(Int_t seed, Int_t size, Float_t charge, Float_t seedCharge, Float_t noise)
   {
      fSeed = seed;
      fSize = size;
      fCharge = charge;
      fSeedCharge = seedCharge;
      fNoise = noise;
   }
   void SetFlags(Int_t flags) { fFlags = flags; }
   void SetEta(Float_t eta) { fEta = eta; }
   void SetLocal(Double_t u, Double_t v)
   {
      fU = u;
      fV = v;
   }
   void SetSpace(Double_t x, Double_t y, Double_t z)
   {
      fX = x;
      fY = y;
      fZ = z;
   }

   virtual void Print(Option_t *option = "") const;

   ClassDef(TKaCluster,1) //Cluster of channels of one plane
};

#endif
