/*
 * Writes the clusters and tracks of each record to two ROOT trees, one entry per record in both.
 * The constructor ties branches to member vectors, Fill copies a record into them and fills the
 * trees, and Write stores the trees at the end. The branches hold raw pointers into the vectors,
 * so a vector may grow only through Room, which gives the tree the new address.
 */
#include "RecordTrees.h"

#include "TKaCluster.h"
#include "TKaClusterFinder.h"
#include "TKaTrack.h"
#include "TKaTrackFinder.h"

#include <algorithm>
#include <string>

namespace norrik {

RecordTrees::RecordTrees()
   : fClusters("clusters", "clusters of every plane, per record"), fTracks("tracks", "tracks, per record")
{
   fClusters.Branch("event", &fEvent, "event/I");
   // The count branch comes before the columns because their leaf descriptions refer to it by
   // name.
   fClusters.Branch("ncluster", &fN, "ncluster/I");
   Column(fClusters, "family", fFamily, "ncluster", 'I');
   Column(fClusters, "detector", fDetector, "ncluster", 'I');
   Column(fClusters, "seed", fSeed, "ncluster", 'I');
   Column(fClusters, "size", fSize, "ncluster", 'I');
   Column(fClusters, "charge", fCharge, "ncluster", 'D');
   Column(fClusters, "u", fU, "ncluster", 'D');
   Column(fClusters, "v", fV, "ncluster", 'D');
   Column(fClusters, "x", fX, "ncluster", 'D');
   Column(fClusters, "y", fY, "ncluster", 'D');
   Column(fClusters, "z", fZ, "ncluster", 'D');
   fTracks.Branch("event", &fEvent, "event/I");
   fTracks.Branch("ntrack", &fNTracks, "ntrack/I");
   Column(fTracks, "x0", fX0, "ntrack", 'D');
   Column(fTracks, "tx", fTx, "ntrack", 'D');
   Column(fTracks, "y0", fY0, "ntrack", 'D');
   Column(fTracks, "ty", fTy, "ntrack", 'D');
   Column(fTracks, "chi2", fChi2, "ntrack", 'D');
   Column(fTracks, "ndf", fNdf, "ntrack", 'I');
}

void RecordTrees::Fill(int event, const TKaClusterFinder &clusters, const TKaTrackFinder &tracks)
{
   fEvent = event;
   fN = 0;
   for (int k = 0; k < clusters.GetNPlanes(); ++k) fN += clusters.GetNClusters(k);
   // Room has to be made before the copying below, which writes by index and does not check the
   // bounds.
   Room(fClusters, fN, {{"family", &fFamily}, {"detector", &fDetector}, {"seed", &fSeed}, {"size", &fSize}},
        {{"charge", &fCharge}, {"u", &fU}, {"v", &fV}, {"x", &fX}, {"y", &fY}, {"z", &fZ}});
   int i = 0;
   for (int k = 0; k < clusters.GetNPlanes(); ++k)
      for (int j = 0; j < clusters.GetNClusters(k); ++j, ++i) {
         const TKaCluster &c = *clusters.GetCluster(k, j);
         fFamily[i] = c.GetFamID(), fDetector[i] = c.GetDetID(), fSeed[i] = c.GetSeed(), fSize[i] = c.GetSize();
         fCharge[i] = c.GetCharge(), fU[i] = c.GetU(), fV[i] = c.GetV();
         fX[i] = c.GetX(), fY[i] = c.GetY(), fZ[i] = c.GetZ();
      }
   fNTracks = tracks.GetNTracks();
   Room(fTracks, fNTracks, {{"ndf", &fNdf}}, {{"x0", &fX0}, {"tx", &fTx}, {"y0", &fY0}, {"ty", &fTy}, {"chi2", &fChi2}});
   for (int t = 0; t < fNTracks; ++t) {
      const TKaTrack &track = *tracks.GetTrack(t);
      fX0[t] = track.GetX0(), fTx[t] = track.GetTx(), fY0[t] = track.GetY0(), fTy[t] = track.GetTy();
      fChi2[t] = track.GetChi2(), fNdf[t] = track.GetNdf();
   }
   // The first failure is kept, and no tree is filled after it; Write then reports it.
   fFailed = fFailed || fClusters.Fill() < 0 || fTracks.Fill() < 0;
}

bool RecordTrees::Write()
{
   const bool ok = !fFailed && fClusters.Write() > 0 && fTracks.Write() > 0;
   // The trees are members of this object. Detaching them, also after a failure, keeps the
   // directory's file from deleting them when it closes.
   fClusters.SetDirectory(nullptr);
   fTracks.SetDirectory(nullptr);
   return ok;
}

template <class T>
void RecordTrees::Column(TTree &tree, const char *name, std::vector<T> &column, const char *count, char type)
{
   // A first size above zero gives the branch a real address. The leaf text becomes, for example,
   // charge[ncluster]/D, so an entry stores ncluster values and not the whole vector.
   column.resize(16);
   tree.Branch(name, column.data(), (std::string(name) + "[" + count + "]/" + type).c_str());
}

void RecordTrees::Room(TTree &tree, int n, std::initializer_list<std::pair<const char *, std::vector<int> *>> ints,
                       std::initializer_list<std::pair<const char *, std::vector<double> *>> doubles)
{
   auto fit = [&](const char *name, auto *column) {
      if (size_t(n) <= column->size()) return;
      // At least doubling keeps moves rare: from 16, a record with 40 clusters gives room for 40,
      // and a later one with 50 gives room for 80. Vectors do not shrink again.
      column->resize(std::max(size_t(n), 2 * column->size()));
      tree.SetBranchAddress(name, column->data());
   };
   for (const auto &c : ints) fit(c.first, c.second);
   for (const auto &c : doubles) fit(c.first, c.second);
}

} // namespace norrik
