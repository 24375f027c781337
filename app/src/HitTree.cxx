/*
 * Writes one tree entry per event, with the hits as parallel arrays of length nhits. Create opens
 * the output and declares the branches, Fill gathers an event's hits into the column vectors and
 * points the branches at them, and Commit writes the tree and puts the file in its place. Create
 * must have succeeded before Fill or Commit is called.
 */
#include "HitTree.h"

#include "EventWalk.h"

#include "TBranch.h"
#include "TFile.h"
#include "TKaDetHit.h"
#include "TKaPad.h"
#include "TTree.h"

#include <sys/stat.h>

namespace norrik {

HitTree::HitTree() = default;

HitTree::~HitTree()
{
   delete fTree;
}

bool HitTree::Create(const std::string &path, const SetupIdentity &identity, std::string &error)
{
   // A framework file is written in place and renamed: a device or a pipe cannot hold one.
   struct stat info;
   if (stat(path.c_str(), &info) == 0 && (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode))) {
      error = path + ": a tree is written to a regular file only";
      return false;
   }
   if (!fOutput.Create(path, "hits of a signal run", &identity, error))
      return false;
   fTree = new TTree("hits", "hits of the signal records", 99, &fOutput.File());
   fTree->Branch("run", &fRun, "run/I");
   fTree->Branch("event", &fEvent, "event/I");
   // Declared ahead of the arrays, whose leaf lists name nhits as their length.
   fTree->Branch("nhits", &fNhits, "nhits/I");
   for (const char *leaflist : {"family[nhits]/I", "detector[nhits]/I", "channel[nhits]/I", "pad[nhits]/I",
                                "value[nhits]/F", "x[nhits]/F", "y[nhits]/F", "z[nhits]/F"}) {
      // The text before the bracket: "family[nhits]/I" gives the branch name "family".
      std::string name(leaflist, std::string(leaflist).find('['));
      fArrays.push_back(fTree->Branch(name.c_str(), nullptr, leaflist));
   }
   return true;
}

// The vectors may have moved as they grew: the branches follow them.
void HitTree::Bind()
{
   // Same order as the leaf lists in Create: fArrays[i] gets addresses[i].
   void *addresses[] = {fFamily.data(), fDetector.data(), fChannel.data(), fPad.data(),
                        fValue.data(),  fX.data(),        fY.data(),       fZ.data()};
   for (size_t i = 0; i < fArrays.size(); ++i)
      if (fArrays[i]->GetAddress() != addresses[i])
         fArrays[i]->SetAddress(addresses[i]);
}

void HitTree::Fill(TKaEvent &event)
{
   fRun = event.GetRun();
   fEvent = event.GetEventNumber();
   for (auto *column : {&fFamily, &fDetector, &fChannel, &fPad})
      column->clear();
   for (auto *column : {&fValue, &fX, &fY, &fZ})
      column->clear();
   ForEachDetector(event, [&](TKaDetFamily &family, TKaDetector &detector) {
      ForEachIn<TKaDetHit>(detector.GetDetHitList(), [&](TKaDetHit &hit) {
         TKaPad *pad = hit.GetPad();
         fFamily.push_back(family.GetID());
         fDetector.push_back(detector.GetDetID());
         fChannel.push_back(hit.GetID());
         // A hit without a pad keeps its place in every column, with pad -1 and position 0.
         fPad.push_back(pad ? pad->GetID() : -1);
         fValue.push_back(hit.GetValue());
         fX.push_back(pad ? (Float_t)pad->GetXcent() : 0.f);
         fY.push_back(pad ? (Float_t)pad->GetYcent() : 0.f);
         fZ.push_back(pad ? (Float_t)pad->GetZcent() : 0.f);
      });
   });
   fNhits = (Int_t)fFamily.size();
   // Only after the last push_back are the addresses final for this entry.
   Bind();
   fTree->Fill();
   ++fEntries;
   fHits += fNhits;
}

bool HitTree::Commit(std::string &error)
{
   bool written = fTree->Write() > 0;
   // The tree belongs to the output file, which would delete it on closing; it goes first, and the
   // null pointer keeps the destructor from deleting it again.
   delete fTree;
   fTree = nullptr;
   if (!fOutput.Close(error) || !written) {
      error = fOutput.Pending().FinalPath() + ": the tree file could not be written completely";
      return false;
   }
   return fOutput.Commit(error);
}

} // namespace norrik
