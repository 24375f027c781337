/*
 * Merges ROOT files into one: histograms of the same name are added, trees are joined end to end,
 * and of other objects the first one met is kept. A first pass over the inputs holds the sum of
 * the histograms in memory but notes only name, layout and sources of each tree. The output is
 * created after that pass has succeeded, and the trees are then copied from their files again one
 * by one. Set-up identities are compared along the way, and a mismatch stops the merge.
 */
#include "FileMerger.h"

#include "FrameworkOutput.h"
#include "SetupIdentity.h"

#include "TFile.h"
#include "TH1.h"
#include "TKey.h"
#include "TBranch.h"
#include "TLeaf.h"
#include "TList.h"
#include "TNamed.h"
#include "TObjArray.h"
#include "TTree.h"

#include <cstdio>
#include <memory>
#include <set>
#include <sys/stat.h>

namespace norrik {

namespace {

// Histograms read for merging belong to the merger, not to the file they came from.
class NoDirectoryAdd {
   // The setting is global to ROOT, so the earlier value is restored on every way out of Merge.
   Bool_t fWas;

public:
   NoDirectoryAdd() : fWas(TH1::AddDirectoryStatus()) { TH1::AddDirectory(kFALSE); }
   ~NoDirectoryAdd() { TH1::AddDirectory(fWas); }
};

bool SameFile(const std::string &a, const std::string &b)
{
   struct stat sa, sb;
   // Comparing device and inode also recognises one file under two paths or through a link. An
   // output that does not exist yet fails stat and so matches no input.
   return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool SameBinning(const TH1 &a, const TH1 &b)
{
   if (a.GetDimension() != b.GetDimension()) return false;
   // Only the axes that the histogram's dimension uses are compared below.
   const TAxis *axes[][2] = {{a.GetXaxis(), b.GetXaxis()}, {a.GetYaxis(), b.GetYaxis()}, {a.GetZaxis(), b.GetZaxis()}};
   for (int i = 0; i < a.GetDimension(); i++)
      if (!axes[i][0]->HasSameBinning(*axes[i][1])) return false;
   return true;
}

// An object to write at the end; for a histogram it also collects the sum over the inputs.
struct Entry {
   std::string name;
   std::string source; // file the object was first read from
   std::unique_ptr<TObject> object;
};

// A tree to be written as the entries of its files one after another.
struct TreeChain {
   std::string name;
   std::string title;
   std::string layout; // branch names and leaf lists, which every file's tree must match
   std::vector<std::string> sources;
};

// Joins the top-level branches in their order, such as "x=x/D;y=y/D;". The same branches in
// another order therefore count as another layout.
std::string TreeLayout(const TTree &tree)
{
   std::string layout;
   TObjArray *branches = tree.GetListOfBranches();
   for (Int_t i = 0; i < branches->GetEntriesFast(); i++) {
      TBranch *branch = static_cast<TBranch *>(branches->At(i));
      layout += std::string(branch->GetName()) + "=" + branch->GetTitle() + ";";
   }
   return layout;
}

// Appends every entry of the chain's trees to a tree in out.
bool CopyChain(const TreeChain &chain, TFile &out, std::string &error)
{
   auto *merged = new TTree(chain.name.c_str(), chain.title.c_str(), 99, &out);
   // Deletes the tree on each return, while the caller still has out open.
   std::unique_ptr<TTree> owner(merged);
   for (const std::string &source : chain.sources) {
      std::unique_ptr<TFile> file(new TFile(source.c_str(), "READ"));
      // Declared after file so that it is destroyed first: closing a file deletes the trees still
      // attached to it.
      std::unique_ptr<TTree> tree(file->IsOpen() ? dynamic_cast<TTree *>(file->Get(chain.name.c_str())) : nullptr);
      if (!tree) {
         error = "tree " + chain.name + " of " + source + " cannot be read";
         return false;
      }
      TObjArray *branches = tree->GetListOfBranches();
      // The branches are made once, from the first source; Merge has already required the same
      // layout of the others. Their address can be null because whole baskets are copied and no
      // entry is filled.
      if (merged->GetListOfBranches()->GetEntriesFast() == 0)
         for (Int_t i = 0; i < branches->GetEntriesFast(); i++) {
            TBranch *branch = static_cast<TBranch *>(branches->At(i));
            if (!merged->Branch(branch->GetName(), nullptr, branch->GetTitle())) {
               error = "tree " + chain.name + ": branch " + branch->GetName() + " cannot be made";
               return false;
            }
         }
      // Basket by basket, as they lie in the file: no entry is read or written again.
      if (merged->CopyEntries(tree.get(), -1, "fast") < 0) {
         error = "tree " + chain.name + " of " + source + " cannot be copied";
         return false;
      }
   }
   if (merged->Write() <= 0) {
      error = "cannot write tree " + chain.name;
      return false;
   }
   return true;
}

// The set-up identities of the inputs: every one must name the set-up of the first.
class SetupCheck {
   SetupIdentity fIdentity;
   std::string fSource; // the input of the first identity
   std::vector<std::string> fUnchecked;

public:
   // An input's identity object; false with error when it cannot be read or names another set-up.
   bool Add(const std::string &input, TObject *object, std::string &error)
   {
      auto *text = dynamic_cast<TNamed *>(object);
      SetupIdentity identity;
      if (!text || !identity.Parse(text->GetTitle())) {
         error = input + ": its set-up identity (" + SetupIdentity::kKey + ") cannot be read";
         return false;
      }
      // An empty source means that no identity has been seen yet, so this one becomes the
      // reference for the inputs that follow.
      if (fSource.empty()) {
         fIdentity = identity;
         fSource = input;
         return true;
      }
      const std::string differs = identity.Difference(fIdentity);
      if (!differs.empty()) error = input + ": set-up differs from " + fSource + ": " + differs;
      return differs.empty();
   }
   void Unchecked(const std::string &input) { fUnchecked.push_back(input); }
   // Tells the inputs without an identity, when another input has one.
   void TellUnchecked() const
   {
      if (fSource.empty()) return;
      for (const std::string &input : fUnchecked)
         std::fprintf(stderr, "merge: %s carries no set-up identity: merged without checking its set-up against %s\n",
                      input.c_str(), fSource.c_str());
   }
   // The identity of the merged file, null when no input had one.
   const SetupIdentity *Identity() const { return fSource.empty() ? nullptr : &fIdentity; }
};

} // namespace

bool FileMerger::Merge(const std::string &output, const std::vector<std::string> &inputs, Result &result,
                       std::string &error)
{
   result = Result();
   if (inputs.empty()) {
      error = "no input files";
      return false;
   }
   // Checked for each input before any file is opened, since the result would otherwise replace
   // one of its own sources.
   for (const std::string &input : inputs) {
      if (SameFile(input, output)) {
         error = "the output " + output + " is also an input";
         return false;
      }
   }
   // Has to be in force before the first ReadObj: a histogram attached to its input file would be
   // deleted with it at the end of that input's turn.
   NoDirectoryAdd noAdd;
   std::vector<Entry> merged;
   std::vector<TreeChain> chains;
   SetupCheck setups;
   for (const std::string &input : inputs) {
      std::unique_ptr<TFile> file(new TFile(input.c_str(), "READ"));
      if (!file->IsOpen()) {
         error = "cannot read " + input;
         return false;
      }
      result.files++;
      TList *keys = file->GetListOfKeys();
      if (!file->GetKey(SetupIdentity::kKey)) setups.Unchecked(input);
      std::set<std::string> seen;
      for (Int_t i = 0; i < keys->GetSize(); i++) {
         TKey *key = static_cast<TKey *>(keys->At(i));
         std::string name = key->GetName();
         // The keys list holds the newest cycle of a name first.
         if (!seen.insert(name).second) continue;
         std::unique_ptr<TObject> obj(key->ReadObj());
         if (name == SetupIdentity::kKey) {
            if (!setups.Add(input, obj.get(), error)) return false;
            continue;
         }
         // A failed read leaves obj null; the cast then gives null too, and the check after this
         // block reports it.
         if (auto *tree = dynamic_cast<TTree *>(obj.get())) {
            std::string layout = TreeLayout(*tree);
            TreeChain *chain = nullptr;
            for (TreeChain &c : chains)
               if (c.name == name) chain = &c;
            if (!chain) {
               chains.push_back({name, tree->GetTitle(), layout, {}});
               chain = &chains.back();
            } else if (chain->layout != layout) {
               error = "tree " + name + " has other branches in " + input + " than in " + chain->sources[0];
               return false;
            }
            chain->sources.push_back(input);
            // Counts the trees appended to an earlier one: a tree found in three inputs adds 2.
            result.trees += chain->sources.size() > 1;
            continue;
         }
         if (!obj) {
            error = input + ": " + name + " cannot be read";
            return false;
         }
         Entry *earlier = nullptr;
         for (Entry &e : merged)
            if (e.name == name) earlier = &e;
         if (!earlier) {
            // The first input with this name supplies the object that later ones are added to, so
            // the output keeps the order of first appearance.
            merged.push_back({name, input, std::move(obj)});
            continue;
         }
         auto *mine = dynamic_cast<TH1 *>(earlier->object.get());
         auto *theirs = dynamic_cast<TH1 *>(obj.get());
         if (!mine || !theirs) {
            std::fprintf(stderr, "merge: %s is in %s and %s: the object of %s is kept (only histograms are added)\n",
                         name.c_str(), earlier->source.c_str(), input.c_str(), earlier->source.c_str());
            continue;
         }
         // The classes must be exactly equal; a TH1F is not added to a TH1D even with the same
         // binning.
         if (TString(mine->ClassName()) != theirs->ClassName()) {
            error = "histogram " + name + " is a " + mine->ClassName() + " in " + earlier->source + " but a " +
                    theirs->ClassName() + " in " + input;
            return false;
         }
         if (!SameBinning(*mine, *theirs)) {
            error = "histogram " + name + " has different binning in " + earlier->source + " and " + input;
            return false;
         }
         mine->Add(theirs);
         result.added++;
      }
   }
   // Waits until the last input, because the first identity may come from a later file than one
   // without any.
   setups.TellUnchecked();
   // An output not committed never takes its name.
   FrameworkOutput out;
   if (!out.Create(output, "", setups.Identity(), error)) return false;
   result.objects += setups.Identity() != nullptr;
   for (const TreeChain &chain : chains) {
      if (!CopyChain(chain, out.File(), error)) return false;
      result.objects++;
   }
   for (Entry &e : merged) {
      if (out.File().WriteTObject(e.object.get(), e.name.c_str()) <= 0) {
         error = "cannot write " + e.name + " to " + output;
         return false;
      }
      result.objects++;
   }
   std::string unwritten;
   if (!out.Commit(unwritten)) {
      error = "cannot write " + output;
      return false;
   }
   return true;
}

} // namespace norrik
