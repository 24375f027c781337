#ifndef NORRIK_HITTREE_H
#define NORRIK_HITTREE_H

#include "FrameworkOutput.h"

#include "Rtypes.h"

#include <memory>
#include <string>
#include <vector>

class TBranch;
class TFile;
class TKaEvent;
class TTree;

namespace norrik {

class SetupIdentity;

// The hits of a signal run as a framework tree "hits" in a file: one entry per signal record,
// branches run, event, nhits, then family, detector, channel, pad, value, x, y, z as arrays
// counted by nhits (one leaf per branch), beside the identity of the set-up. The file is pending
// until Commit.
class HitTree {
public:
   HitTree();
   ~HitTree();

   bool Create(const std::string &path, const SetupIdentity &identity, std::string &error);
   void Fill(TKaEvent &event);
   // Writes the tree and gives the file its name.
   bool Commit(std::string &error);

   long long Entries() const { return fEntries; }
   long long Hits() const { return fHits; }

private:
   void Bind();

   FrameworkOutput        fOutput;
   TTree                 *fTree = nullptr; // owned by this
   Int_t                  fRun = 0, fEvent = 0, fNhits = 0;
   std::vector<Int_t>     fFamily, fDetector, fChannel, fPad;
   std::vector<Float_t>   fValue, fX, fY, fZ;
   std::vector<TBranch *> fArrays; // the counted branches, in the order of the vectors above
   long long              fEntries = 0;
   long long              fHits = 0;
};

} // namespace norrik

#endif
