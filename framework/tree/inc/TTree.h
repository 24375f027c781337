#ifndef ROOT_TTree
#define ROOT_TTree

#include "TAttFill.h"
#include "TAttLine.h"
#include "TAttMarker.h"
#include "TNamed.h"

#include <vector>

class TBranch;
class TDirectory;
class TFile;
class TLeaf;
class TObjArray;

// A table of entries in columns (branches of leaves), written into the current directory's
// file as it fills: each branch's baskets become records of their own, so memory stays the
// same however many entries. Write() (or AutoSave()) then stores the tree's description.
// A tree read from a file loads baskets as entries are asked for. A tree belongs to whoever
// made it or read it (not to its directory, unlike histograms): it reads and writes through its
// file, so it is deleted before the file object is.
class TTree : public TNamed, public TAttLine, public TAttFill, public TAttMarker {
protected:
   Long64_t    fEntries;               // number of entries
   Long64_t    fTotBytes;              // bytes of all branches before compression
   Long64_t    fZipBytes;              // bytes of all branches after compression
   Long64_t    fSavedBytes;            // bytes at the last AutoSave
   Long64_t    fFlushedBytes;          // bytes flushed
   Double_t    fWeight;                // tree weight
   Int_t       fTimerInterval;         // timer interval in milliseconds
   Int_t       fScanField;             // entries per page of Scan
   Int_t       fUpdate;                // update frequency for entry loops
   Int_t       fDefaultEntryOffsetLen; // initial length of the entry offset tables
   Int_t       fNClusterRange;         // number of cluster ranges (none)
   Long64_t    fMaxEntries;            // maximum number of entries
   Long64_t    fMaxEntryLoop;          // maximum number of entries to process
   Long64_t    fMaxVirtualSize;        // maximum size of the baskets kept in memory
   Long64_t    fAutoSave;              // AutoSave after this many bytes (negative)
   Long64_t    fAutoFlush;             // flush after this many bytes (negative)
   Long64_t    fEstimate;              // entries to estimate histogram limits
   TObjArray  *fBranches;              // the branches, owned
   TObjArray  *fLeaves;                // every leaf of every branch, not owned
   TDirectory *fDirectory;             //!directory the tree is written to or was read from
   Long64_t    fReadEntry;             //!entry read last, -1 for none

   // Rebuilds fLeaves from the branches and checks count leaves; kFALSE for a damaged tree.
   Bool_t      AttachBranches();
   void        ScanHeader(const std::vector<TLeaf *> &columns, Bool_t arrays, TString &line) const;

public:
   TTree();
   // A tree written into the current directory (gDirectory).
   TTree(const char *name, const char *title, Int_t splitlevel = 99, TDirectory *dir = nullptr);
   virtual ~TTree();

   // A branch of the leaves in leaflist ("x/F", "n/I", "a[4]/D", "v[n]/F", "i/I:j/S" …) whose
   // values Fill takes from address, laid out one after another; null when the list is wrong.
   virtual TBranch *Branch(const char *name, void *address, const char *leaflist, Int_t bufsize = 32000);
   // Appends one entry with the values at the branches' addresses; the bytes added, -1 on failure.
   virtual Int_t    Fill();
   // Appends the entries of tree, whose branches have the names and leaf lists of this tree's,
   // in order: with option "fast" and every entry, basket by basket (records copied as they lie
   // where they can be, TBranch::CopyBaskets), otherwise entry by entry. The bytes added; -1
   // when the branches differ, an entry or basket cannot be read, or one cannot be written.
   virtual Long64_t CopyEntries(TTree *tree, Long64_t nentries = -1, Option_t *option = "");
   // Writes every branch's pending basket and the tree's description (a new cycle of its key).
   virtual Int_t    Write(const char *name = nullptr, Int_t option = 0, Int_t bufsize = 0);
   // As Write, replacing the previous cycle of the tree's key.
   virtual Long64_t AutoSave(Option_t *option = "");
   virtual Int_t    FlushBaskets() const;

   // Reads entry into the branches' addresses; the bytes read, 0 past the end, -1 on damaged data.
   virtual Int_t    GetEntry(Long64_t entry = 0, Int_t getall = 0);
   virtual Long64_t GetEntries() const { return fEntries; }
   virtual Long64_t GetEntriesFast() const { return fEntries; }
   virtual Long64_t GetReadEntry() const { return fReadEntry; }
   virtual TBranch *GetBranch(const char *name) const;
   virtual TLeaf   *GetLeaf(const char *name) const;
   virtual TObjArray *GetListOfBranches() const { return fBranches; }
   virtual TObjArray *GetListOfLeaves() const { return fLeaves; }
   TDirectory      *GetDirectory() const { return fDirectory; }
   TFile           *GetCurrentFile() const;
   virtual void     SetDirectory(TDirectory *dir) { fDirectory = dir; }
   Long64_t         GetTotBytes() const { return fTotBytes; }
   Long64_t         GetZipBytes() const { return fZipBytes; }
   Int_t            GetDefaultEntryOffsetLen() const { return fDefaultEntryOffsetLen; }
   // Called by the branches as their baskets are written.
   void             AddTotBytes(Long64_t tot) { fTotBytes += tot; }
   void             AddZipBytes(Long64_t zip) { fZipBytes += zip; }

   // 0 when the branch exists (its address set), -5 (reported) when it does not.
   virtual Int_t    SetBranchAddress(const char *bname, void *add, TBranch **ptr = nullptr);
   virtual void     ResetBranchAddresses();

   // The tree's summary and every branch's, as the framework prints them.
   virtual void     Print(Option_t *option = "") const;
   // A table of the values of the columns in varexp ("" or "*" for all leaves, else names
   // separated by ':'), one row per entry (per array element for arrays); the rows shown.
   virtual Long64_t Scan(const char *varexp = "", const char *selection = "", Option_t *option = "",
                         Long64_t nentries = kMaxEntries, Long64_t firstentry = 0);

   static const Long64_t kMaxEntries = 1000000000000LL;

   // The I/O features member of trees and branches (none used): byte count, version 0, the
   // class checksum, the feature bits.
   static void      StreamIOFeatures(TBuffer &b);

   ClassDef(TTree, 20) // Tree descriptor (the main ROOT I/O class)
};

#endif
