/*
 * Holds one reconstructed cluster: the plane and detector it belongs to, its charge, noise and
 * eta, and its position on the plane (u, v) and in space (x, y, z). A new object carries -1 for
 * plane, seed and eta, because 0 is a valid value for each of them.
 */
#include "TKaCluster.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"

#include <cstdio>

ClassImp(TKaCluster)

TKaCluster::TKaCluster()
   : fPlane(-1), fFamID(0), fDetID(0), fSeed(-1), fSize(0), fFlags(0), fCharge(0), fSeedCharge(0), fNoise(0),
     fEta(-1), fU(0), fV(0), fX(0), fY(0), fZ(0)
{
}

void TKaCluster::Print(Option_t *) const
{
   std::printf("cluster %d:%d seed %d size %d charge %.1f S/N %.1f u %.4f v %.4f (x %.4f y %.4f z %.4f)\n", fFamID,
               fDetID, fSeed, fSize, fCharge, GetSN(), fU, fV, fX, fY, fZ);
}

void TKaCluster::Streamer(TBuffer &b)
{
   // Both branches must list the fields in the same order and with the same types, because the
   // buffer holds plain values without names. The version number read is not used to choose a
   // layout, so a new field has to go into both branches together.
   if (b.IsReading()) {
      b.ReadVersion();
      TObject::Streamer(b);
      b >> fPlane >> fFamID >> fDetID >> fSeed >> fSize >> fFlags;
      b >> fCharge >> fSeedCharge >> fNoise >> fEta;
      b >> fU >> fV >> fX >> fY >> fZ;
   } else {
      b.WriteVersion(TKaCluster::Class());
      TObject::Streamer(b);
      b << fPlane << fFamID << fDetID << fSeed << fSize << fFlags;
      b << fCharge << fSeedCharge << fNoise << fEta;
      b << fU << fV << fX << fY << fZ;
   }
}

void TKaCluster::ShowMembers(TMemberInspector &insp, char *parent)
{
   TClass *cl = TKaCluster::Class();
   insp.Inspect(cl, parent, "fPlane", &fPlane);
   insp.Inspect(cl, parent, "fFamID", &fFamID);
   insp.Inspect(cl, parent, "fDetID", &fDetID);
   insp.Inspect(cl, parent, "fSeed", &fSeed);
   insp.Inspect(cl, parent, "fSize", &fSize);
   insp.Inspect(cl, parent, "fFlags", &fFlags);
   insp.Inspect(cl, parent, "fCharge", &fCharge);
   insp.Inspect(cl, parent, "fSeedCharge", &fSeedCharge);
   insp.Inspect(cl, parent, "fNoise", &fNoise);
   insp.Inspect(cl, parent, "fEta", &fEta);
   insp.Inspect(cl, parent, "fU", &fU);
   insp.Inspect(cl, parent, "fV", &fV);
   insp.Inspect(cl, parent, "fX", &fX);
   insp.Inspect(cl, parent, "fY", &fY);
   insp.Inspect(cl, parent, "fZ", &fZ);
   TObject::ShowMembers(insp, parent);
}
