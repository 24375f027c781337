#ifndef NORRIK_RECORDTREES_H
#define NORRIK_RECORDTREES_H

#include "TTree.h"

#include <initializer_list>
#include <utility>
#include <vector>

class TKaClusterFinder;
class TKaTrackFinder;

namespace norrik {

// The clusters and tracks of every signal record, one entry per record in the
// trees "clusters" and "tracks".
class RecordTrees {
public:
   RecordTrees();

   void Fill(int event, const TKaClusterFinder &clusters, const TKaTrackFinder &tracks);
   // Writes both trees into the current directory; false when a write failed.
   bool Write();

private:
   template <class T>
   static void Column(TTree &tree, const char *name, std::vector<T> &column, const char *count, char type);
   // Makes room for n values in every column, telling the branches that moved.
   static void Room(TTree &tree, int n, std::initializer_list<std::pair<const char *, std::vector<int> *>> ints,
                    std::initializer_list<std::pair<const char *, std::vector<double> *>> doubles);

   TTree fClusters, fTracks;
   int fEvent = 0, fN = 0, fNTracks = 0;
   std::vector<int> fFamily, fDetector, fSeed, fSize, fNdf;
   std::vector<double> fCharge, fU, fV, fX, fY, fZ, fX0, fTx, fY0, fTy, fChi2;
   bool fFailed = false;
};

} // namespace norrik

#endif
