/*
 * Implements a tree as a set of branches that all hold the same number of entries, with a flat
 * list of their leaves beside them. Fill appends one entry through the branches, GetEntry loads
 * one back, and CopyEntries and Scan build on these. Write and AutoSave flush the baskets before
 * storing the tree object itself. Streamer restores that object, then AttachBranches reconnects
 * the branches and rebuilds the leaf list. fBranches owns the branches, while fLeaves only points
 * at leaves that belong to them.
 */
#include "TTree.h"

#include "TBranch.h"
#include "TBuffer.h"
#include "TClass.h"
#include "TDirectory.h"
#include "TFile.h"
#include "TLeaf.h"
#include "TMemberInspector.h"
#include "TObjArray.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

ClassImp(TTree)

namespace {

const UInt_t kIOFeaturesCheckSum = 0x1AA12F10;

// The foreign class of the I/O features member: written as version 0 with its checksum.
const TClass *IOFeaturesClass()
{
   static TClass cl("ROOT::TIOFeatures", 0);
   return &cl;
}

// Columns of Scan: width of a value column, of the row and instance columns.
const Int_t kScanWidth = 9;

} // namespace

void TTree::StreamIOFeatures(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      Version_t v = b.ReadVersion(&start, &count);
      UInt_t checksum = 0;
      // Version 0 is followed by a checksum, which has to be consumed here. Otherwise the next
      // read would take its first byte as the feature bits. The bits are read only to move past
      // them.
      if (v == 0) b >> checksum;
      UChar_t bits = 0;
      b >> bits;
      b.CheckByteCount(start, count, IOFeaturesClass());
   } else {
      UInt_t cntpos = b.WriteVersion(IOFeaturesClass(), kTRUE);
      b << kIOFeaturesCheckSum << (UChar_t)0;
      b.SetByteCount(cntpos, kTRUE);
   }
}

// fReadEntry starts at -1, meaning that no entry is loaded, since 0 is a valid entry number.
// fDirectory stays null until the named constructor or Streamer sets it.
TTree::TTree()
   : TAttLine(602, 1, 1), TAttFill(0, 1001), TAttMarker(1, 1, 1), fEntries(0), fTotBytes(0), fZipBytes(0),
     fSavedBytes(0), fFlushedBytes(0), fWeight(1), fTimerInterval(0), fScanField(25), fUpdate(0),
     fDefaultEntryOffsetLen(1000), fNClusterRange(0), fMaxEntries(kMaxEntries), fMaxEntryLoop(kMaxEntries),
     fMaxVirtualSize(0), fAutoSave(-300000000), fAutoFlush(-30000000), fEstimate(1000000),
     fBranches(new TObjArray), fLeaves(new TObjArray), fDirectory(nullptr), fReadEntry(-1)
{
   // Only fBranches becomes an owner. Making fLeaves one as well would delete the leaves twice.
   fBranches->SetOwner();
}

// Delegates first, so both lists exist before the name and directory are set. The unnamed integer
// is ignored, and a null directory selects the current one.
TTree::TTree(const char *name, const char *title, Int_t, TDirectory *dir) : TTree()
{
   SetName(name);
   SetTitle(title);
   fDirectory = dir ? dir : gDirectory;
}

TTree::~TTree()
{
   // The borrowed list goes first, so it never holds pointers to leaves already deleted with their
   // branches.
   delete fLeaves;
   delete fBranches;
}

TFile *TTree::GetCurrentFile() const
{
   return fDirectory ? fDirectory->GetFile() : nullptr;
}

TBranch *TTree::Branch(const char *name, void *address, const char *leaflist, Int_t bufsize)
{
   if (!name || !*name) {
      Error("Branch", "a branch needs a name");
      return nullptr;
   }
   if (GetBranch(name)) {
      Error("Branch", "tree %s has a branch %s already", GetName(), name);
      return nullptr;
   }
   // A branch added late would start with no entries while the tree has some, and AttachBranches
   // refuses a tree whose branches disagree with fEntries.
   if (fEntries > 0) {
      Error("Branch", "branch %s cannot be added to tree %s, which has entries already", name, GetName());
      return nullptr;
   }
   TBranch *branch = new TBranch(this, name, address, leaflist, bufsize);
   // A branch that failed to build is deleted before either list knows of it, so the tree is left
   // as it was.
   if (branch->IsZombie()) {
      delete branch;
      return nullptr;
   }
   fBranches->Add(branch);
   TObjArray *leaves = branch->GetListOfLeaves();
   // Appending here keeps fLeaves in branch order. CopyEntries relies on that order when it pairs
   // the leaves of two trees by index.
   for (Int_t i = 0; i < leaves->GetEntriesFast(); i++) fLeaves->Add(leaves->UncheckedAt(i));
   return branch;
}

Int_t TTree::Fill()
{
   Int_t nbytes = 0;
   Int_t nbranches = fBranches->GetEntriesFast();
   Bool_t failed = kFALSE;
   for (Int_t i = 0; i < nbranches; i++) {
      Int_t n = ((TBranch *)fBranches->UncheckedAt(i))->Fill();
      // A failing branch does not stop the loop: the others are still filled and the entry is
      // still counted. If three branches return 8, -1 and 4, the result is -1, not 12.
      if (n < 0)
         failed = kTRUE;
      else
         nbytes += n;
   }
   fEntries++;
   return failed ? -1 : nbytes;
}

// Appends entries of another tree, either by copying baskets or by reading and filling entry by
// entry. Returns the bytes copied, or -1 on failure.
Long64_t TTree::CopyEntries(TTree *tree, Long64_t nentries, Option_t *option)
{
   TObjArray *from = tree ? tree->GetListOfBranches() : nullptr;
   const Int_t nbranches = fBranches->GetEntriesFast();
   if (!from || from->GetEntriesFast() != nbranches) {
      Error("CopyEntries", "tree %s does not have the branches of tree %s", tree ? tree->GetName() : "(null)", GetName());
      return -1;
   }
   for (Int_t i = 0; i < nbranches; i++) {
      TBranch *mine = (TBranch *)fBranches->UncheckedAt(i), *theirs = (TBranch *)from->UncheckedAt(i);
      // Branches are matched by position, so the same branches in another order are rejected too.
      // The title is compared along with the name.
      if (TString(mine->GetName()) != theirs->GetName() || TString(mine->GetTitle()) != theirs->GetTitle()) {
         Error("CopyEntries", "branch %s of tree %s is not branch %s (%s) of tree %s", theirs->GetName(),
               tree->GetName(), mine->GetName(), mine->GetTitle(), GetName());
         return -1;
      }
   }
   // A negative count means the whole source tree, and a larger one is cut to what exists.
   const Long64_t entries = nentries < 0 ? tree->GetEntries() : std::min(nentries, tree->GetEntries());
   Long64_t bytes = 0;
   // CopyBaskets takes no entry limit, so this path serves only a complete copy. With "fast" and
   // 50 of 100 entries requested, the loop below does the work instead.
   if (TString(option).ToLower().Contains("fast") && entries == tree->GetEntries()) {
      for (Int_t i = 0; i < nbranches; i++) {
         const Long64_t n = ((TBranch *)fBranches->UncheckedAt(i))->CopyBaskets(*(TBranch *)from->UncheckedAt(i));
         if (n < 0) return -1;
         bytes += n;
      }
      fEntries += entries;
      return bytes;
   }
   TObjArray *in = tree->GetListOfLeaves();
   // The written leaves are about to be pointed at the source tree's storage. Their present
   // addresses are kept here so that they can be put back afterwards.
   std::vector<char *> addresses;
   for (Int_t i = 0; i < fLeaves->GetEntriesFast(); i++)
      addresses.push_back(((TLeaf *)fLeaves->UncheckedAt(i))->GetValuePointer());
   for (Long64_t entry = 0; entry < entries && bytes >= 0; entry++) {
      if (tree->GetEntry(entry) < 0) {
         bytes = -1;
         break;
      }
      // Reading may move a leaf's own storage: the written leaves follow it.
      for (Int_t i = 0; i < fLeaves->GetEntriesFast(); i++)
         ((TLeaf *)fLeaves->UncheckedAt(i))->SetAddress(((TLeaf *)in->UncheckedAt(i))->GetValuePointer());
      const Int_t n = Fill();
      // A failed Fill sets bytes to -1, which ends the loop through its condition rather than by a
      // return. The addresses are therefore restored on failure too.
      bytes = n < 0 ? -1 : bytes + n;
   }
   for (Int_t i = 0; i < fLeaves->GetEntriesFast(); i++)
      ((TLeaf *)fLeaves->UncheckedAt(i))->SetAddress(addresses[i]);
   return bytes;
}

Int_t TTree::FlushBaskets() const
{
   Int_t nbytes = 0;
   for (Int_t i = 0; i < fBranches->GetEntriesFast(); i++) {
      Int_t n = ((TBranch *)fBranches->UncheckedAt(i))->FlushBaskets();
      // Stops at the first failure. Write and AutoSave then return 0 without storing the tree
      // object.
      if (n < 0) return -1;
      nbytes += n;
   }
   return nbytes;
}

Int_t TTree::Write(const char *name, Int_t option, Int_t bufsize)
{
   TFile *file = GetCurrentFile();
   if (!file || !file->IsWritable()) {
      Error("Write", "tree %s is not attached to a file open for writing: it has not been written", GetName());
      return 0;
   }
   // The baskets go out first because the stored object includes the state of the branches, which
   // flushing changes.
   if (FlushBaskets() < 0) return 0;
   // Bit 2 is tested before bit 4, so an option of 6 gives "Overwrite".
   const char *opt = (option & 2) ? "Overwrite" : (option & 4) ? "WriteDelete" : "";
   return fDirectory->WriteTObject(this, name, opt, bufsize);
}

// Unlike Write, this returns 0 without a message when there is no writable file, and it stores
// under the tree's own name.
Long64_t TTree::AutoSave(Option_t *)
{
   TFile *file = GetCurrentFile();
   if (!file || !file->IsWritable()) return 0;
   if (FlushBaskets() < 0) return 0;
   // Set after flushing and before writing, so the stored copy carries the new value as well.
   fSavedBytes = fZipBytes;
   return fDirectory->WriteTObject(this, GetName(), "WriteDelete");
}

TBranch *TTree::GetBranch(const char *name) const
{
   if (!name) return nullptr;
   for (Int_t i = 0; i < fBranches->GetEntriesFast(); i++) {
      TBranch *branch = (TBranch *)fBranches->UncheckedAt(i);
      if (std::strcmp(branch->GetName(), name) == 0) return branch;
   }
   return nullptr;
}

TLeaf *TTree::GetLeaf(const char *name) const
{
   if (!name) return nullptr;
   // Leaf names may repeat between branches. The leaf of the earliest branch wins.
   for (Int_t i = 0; i < fLeaves->GetEntriesFast(); i++) {
      TLeaf *leaf = (TLeaf *)fLeaves->UncheckedAt(i);
      if (std::strcmp(leaf->GetName(), name) == 0) return leaf;
   }
   return nullptr;
}

Int_t TTree::SetBranchAddress(const char *bname, void *add, TBranch **ptr)
{
   TBranch *branch = GetBranch(bname);
   // The caller's pointer is set even when the lookup fails, so it becomes null rather than
   // keeping an old value.
   if (ptr) *ptr = branch;
   if (!branch) {
      Error("SetBranchAddress", "unknown branch -> %s", bname ? bname : "");
      return -5;
   }
   branch->SetAddress(add);
   return 0;
}

void TTree::ResetBranchAddresses()
{
   for (Int_t i = 0; i < fBranches->GetEntriesFast(); i++) ((TBranch *)fBranches->UncheckedAt(i))->ResetAddress();
}

Int_t TTree::GetEntry(Long64_t entry, Int_t getall)
{
   // An entry outside the tree gives 0, not an error. Callers such as Scan and CopyEntries treat
   // only negative results as failure.
   if (entry < 0 || entry >= fEntries) return 0;
   Int_t nbytes = 0;
   Int_t nbranches = fBranches->GetEntriesFast();
   for (Int_t i = 0; i < nbranches; i++) {
      TBranch *branch = (TBranch *)fBranches->UncheckedAt(i);
      Int_t n = branch->GetEntry(entry, getall);
      if (n < 0) return -1;
      nbytes += n;
   }
   // Reached only when all branches were read, so after a failure fReadEntry still names the last
   // entry loaded completely.
   fReadEntry = entry;
   return nbytes;
}

// Makes a freshly streamed tree usable, or returns false if its parts do not fit together.
// Streamer turns false into a failed read.
Bool_t TTree::AttachBranches()
{
   // The streamed leaf list is discarded and refilled from the branches, which own the leaves.
   fLeaves->Clear();
   // The loops in this class index the branches from 0 without bounds checks, so a list with
   // another lower bound cannot be used.
   if (fBranches->LowerBound() != 0) {
      Error("Streamer", "tree %s: its list of branches is damaged", GetName());
      return kFALSE;
   }
   for (Int_t i = 0; i < fBranches->GetEntriesFast(); i++) {
      TBranch *branch = (TBranch *)fBranches->UncheckedAt(i);
      if (!branch || !branch->Attach(this)) return kFALSE;
      if (branch->GetEntries() != fEntries) {
         Error("Streamer", "branch %s of tree %s has %lld entries, the tree %lld", branch->GetName(), GetName(),
               branch->GetEntries(), fEntries);
         return kFALSE;
      }
      TObjArray *leaves = branch->GetListOfLeaves();
      for (Int_t j = 0; j < leaves->GetEntriesFast(); j++) {
         TLeaf *leaf = (TLeaf *)leaves->UncheckedAt(j);
         // A count leaf comes before the leaves it counts, holds an integer, and is of this tree.
         if (TLeaf *count = leaf->GetLeafCount()) {
            // A leaf is added to fLeaves only after this check, so the search finds just the
            // leaves before it. A leaf that names itself or a later one as its count is refused,
            // as are boolean and floating point counts.
            if (fLeaves->IndexOf(count) < 0 || !std::strchr("BbSsIiLl", count->GetTypeCode())) {
               Error("Streamer", "leaf %s of tree %s has a count leaf that is not an earlier integer leaf",
                     leaf->GetName(), GetName());
               return kFALSE;
            }
            count->SetRange();
         }
         fLeaves->Add(leaf);
      }
   }
   return kTRUE;
}

// Print

namespace {

void PrintBoxed(const TString &text)
{
   // Pads to 77 characters so that the closing star lands in column 78. Longer text is not cut and
   // pushes the star to the right.
   TString line = text;
   while (line.Length() < 77) line += " ";
   std::printf("%s*\n", line.Data());
}

} // namespace

void TTree::Print(Option_t *option) const
{
   const char *stars = "******************************************************************************";
   // With no compressed bytes yet the factor is reported as 1, which avoids a division by zero.
   // 3000 total and 1000 compressed bytes give 3.00.
   Double_t cx = fZipBytes > 0 ? (Double_t)fTotBytes / fZipBytes : 1;
   TFile *file = GetCurrentFile();
   std::printf("%s\n", stars);
   PrintBoxed(TString::Format("*Tree    :%-10s: %s", GetName(), GetTitle()));
   PrintBoxed(TString::Format("*Entries :%9lld : Total = %15lld bytes  File  Size = %10lld", fEntries, fTotBytes,
                              file ? fZipBytes : 0LL));
   PrintBoxed(TString::Format("*        :          : Tree compression factor = %6.2f", cx));
   std::printf("%s\n", stars);
   for (Int_t i = 0; i < fBranches->GetEntriesFast(); i++) ((TBranch *)fBranches->UncheckedAt(i))->Print(option);
}

// Scan

void TTree::ScanHeader(const std::vector<TLeaf *> &columns, Bool_t arrays, TString &line) const
{
   line = "*    Row   ";
   if (arrays) line += "* Instance ";
   // The width is passed as the precision too, so short names are padded and long ones cut:
   // "temperature" shows as "temperatu". Scan formats its values the same way, which keeps the
   // columns aligned.
   for (TLeaf *leaf : columns) line += TString::Format("* %*.*s ", kScanWidth, kScanWidth, leaf->GetName());
   line += "*";
}

// Prints the chosen leaves as a table and returns the number of entries shown, or -1 for a
// selection or an unknown name. An empty expression or "*" selects all leaves.
Long64_t TTree::Scan(const char *varexp, const char *selection, Option_t *, Long64_t nentries, Long64_t firstentry)
{
   if (selection && *selection) {
      Error("Scan", "selections are not available: scan all entries, or a range of them");
      return -1;
   }
   std::vector<TLeaf *> columns;
   TString exp = varexp ? varexp : "";
   if (exp.IsNull() || exp == "*") {
      for (Int_t i = 0; i < fLeaves->GetEntriesFast(); i++) columns.push_back((TLeaf *)fLeaves->UncheckedAt(i));
   } else {
      Ssiz_t from = 0;
      // Splits the expression at colons. For "px:py" the first colon is at 2, giving "px". The
      // search then resumes at 3, finds no colon, and takes the rest up to 5.
      while (from <= exp.Length()) {
         Ssiz_t colon = exp.Index(":", from);
         if (colon < 0) colon = exp.Length();
         TString name = exp(from, colon - from);
         from = colon + 1;
         TLeaf *leaf = GetLeaf(name.Data());
         // A leaf takes precedence over a branch of the same name. A name that matches only a
         // branch adds all leaves of that branch.
         TBranch *branch = leaf ? nullptr : GetBranch(name.Data());
         if (branch) {
            TObjArray *leaves = branch->GetListOfLeaves();
            for (Int_t i = 0; i < leaves->GetEntriesFast(); i++) columns.push_back((TLeaf *)leaves->UncheckedAt(i));
         } else if (leaf) {
            columns.push_back(leaf);
         } else {
            Error("Scan", "tree %s has no leaf or branch %s", GetName(), name.Data());
            return -1;
         }
         if (colon == exp.Length()) break;
      }
   }
   Bool_t arrays = kFALSE;
   // The instance column appears if at least one chosen leaf is an array of fixed or counted
   // length.
   for (TLeaf *leaf : columns) arrays |= leaf->GetLenStatic() > 1 || leaf->GetLeafCount() != nullptr;
   TString header;
   ScanHeader(columns, arrays, header);
   TString stars(header.Length() > 0 ? std::string(header.Length(), '*').c_str() : "");
   std::printf("%s\n%s\n%s\n", stars.Data(), header.Data(), stars.Data());
   // With 100 entries, a start of 90 and a count of 25, last is 100 and ten entries are shown. A
   // negative count becomes 0 and shows none. A start of -5 with a count of 10 shows entries 0 to
   // 4.
   Long64_t last = std::min(fEntries, firstentry + std::max<Long64_t>(nentries, 0));
   Long64_t shown = 0;
   for (Long64_t entry = std::max<Long64_t>(firstentry, 0); entry < last; entry++) {
      if (GetEntry(entry) < 0) break;
      shown++;
      // Starting from one row keeps an entry visible even when its arrays are all empty.
      Int_t rows = 1;
      for (TLeaf *leaf : columns) rows = std::max(rows, leaf->GetLen());
      for (Int_t instance = 0; instance < rows; instance++) {
         TString line = TString::Format("* %8lld ", entry);
         if (arrays) line += TString::Format("* %8d ", instance);
         for (TLeaf *leaf : columns) {
            // Scalars repeat their value on each row, while arrays leave blanks past their end.
            // With a scalar and arrays of length 2 and 3, three rows appear and the shorter array
            // is blank in the last.
            Bool_t scalar = leaf->GetLenStatic() == 1 && !leaf->GetLeafCount();
            Int_t i = scalar ? 0 : instance;
            TString value = i < leaf->GetLen() ? leaf->FormatValue(i) : TString("");
            line += TString::Format("* %*.*s ", kScanWidth, kScanWidth, value.Data());
         }
         std::printf("%s*\n", line.Data());
      }
   }
   std::printf("%s\n", stars.Data());
   std::printf("==> %lld selected %s\n", shown, shown == 1 ? "entry" : "entries");
   return shown;
}

// Streamer

void TTree::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      Version_t v = b.ReadVersion(&start, &count, TTree::Class());
      // The reads below follow one fixed member order, so another version is refused before
      // anything else is taken from the buffer. The negative CheckRead reports the failure through
      // the buffer, as this method returns nothing.
      if (v != 20) {
         Error("Streamer", "TTree version %d cannot be read (only version 20)", v);
         b.CheckRead(-1);
         return;
      }
      TNamed::Streamer(b);
      TAttLine::Streamer(b);
      TAttFill::Streamer(b);
      TAttMarker::Streamer(b);
      b >> fEntries >> fTotBytes >> fZipBytes >> fSavedBytes >> fFlushedBytes >> fWeight >> fTimerInterval >>
         fScanField >> fUpdate >> fDefaultEntryOffsetLen >> fNClusterRange >> fMaxEntries >> fMaxEntryLoop >>
         fMaxVirtualSize >> fAutoSave >> fAutoFlush >> fEstimate;
      // Cluster ranges are not kept: they only tell readers how entries were grouped.
      if (fNClusterRange < 0 || !b.CheckRead((Int_t)std::min<Long64_t>(16LL * fNClusterRange, kMaxInt))) {
         Error("Streamer", "tree %s has %d cluster ranges", GetName(), fNClusterRange);
         b.CheckRead(-1);
         return;
      }
      for (Int_t table = 0; table < 2; table++) {
         UChar_t present = 0;
         b >> present;
         // A presence byte comes before each table, and an absent table has no values to step
         // over.
         if (present)
            for (Int_t i = 0; i < fNClusterRange; i++) {
               Long64_t skipped;
               b >> skipped;
            }
      }
      // The ranges were dropped, so the count must go to zero with them.
      fNClusterRange = 0;
      StreamIOFeatures(b);
      fBranches->Streamer(b);
      b.ClaimList(fBranches, TBranch::Class());
      // The list can be null after the claim, and the rest of the class uses it without checking.
      if (!fBranches) fBranches = new TObjArray;
      fBranches->SetOwner();
      // The leaves are the branches' (rebuilt below). fAliases, fIndexValues, fIndex, fTreeIndex,
      // fFriends, fUserInfo and fBranchRef are passed over: this framework's trees have none.
      fLeaves->Streamer(b);
      b.ReadObject(TObject::Class());
      // Skips two arrays stored as a length followed by the elements, 8 bytes each in the first
      // and 4 in the second. A length of 10 moves the offset by 80 and then by 40.
      for (Int_t bytes : {8, 4}) {
         Int_t n = 0;
         b >> n;
         if (n > 0 && b.CheckRead((Int_t)std::min<Long64_t>((Long64_t)bytes * n, kMaxInt)))
            b.SetBufferOffset(b.Length() + bytes * n);
      }
      for (Int_t i = 0; i < 4; i++) b.ReadObject(TObject::Class());
      b.CheckByteCount(start, count, TTree::Class());
      // The directory is not part of the stored data: a tree that was read belongs to the
      // directory current at that moment.
      fDirectory = gDirectory;
      fReadEntry = -1;
      // The branches are examined only if the buffer is still good, since after a failed read
      // their contents mean nothing.
      if (!b.CheckRead(0)) return;
      if (fEntries < 0 || !AttachBranches()) b.CheckRead(-1);
   } else {
      // Must write the same sequence that the reading side expects. The cluster range count goes
      // out as 0, whatever the member holds, to agree with the two absent tables.
      UInt_t cntpos = b.WriteVersion(TTree::Class(), kTRUE);
      TNamed::Streamer(b);
      TAttLine::Streamer(b);
      TAttFill::Streamer(b);
      TAttMarker::Streamer(b);
      b << fEntries << fTotBytes << fZipBytes << fSavedBytes << fFlushedBytes << fWeight << fTimerInterval
        << fScanField << fUpdate << fDefaultEntryOffsetLen << (Int_t)0 << fMaxEntries << fMaxEntryLoop
        << fMaxVirtualSize << fAutoSave << fAutoFlush << fEstimate;
      b << (UChar_t)0 << (UChar_t)0; // no cluster ranges
      StreamIOFeatures(b);
      fBranches->Streamer(b);
      fLeaves->Streamer(b);
      b.WriteObjectAny(nullptr, TObject::Class()); // fAliases
      b << (Int_t)0 << (Int_t)0;                   // fIndexValues, fIndex
      for (Int_t i = 0; i < 4; i++) b.WriteObjectAny(nullptr, TObject::Class()); // fTreeIndex … fBranchRef
      b.SetByteCount(cntpos, kTRUE);
   }
}

// Pointer members are reported with a leading star in the name, and the TNamed members follow the
// tree's own.
void TTree::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TTree::Class(), parent, "fEntries", &fEntries);
   insp.Inspect(TTree::Class(), parent, "fTotBytes", &fTotBytes);
   insp.Inspect(TTree::Class(), parent, "fZipBytes", &fZipBytes);
   insp.Inspect(TTree::Class(), parent, "*fBranches", &fBranches);
   insp.Inspect(TTree::Class(), parent, "*fLeaves", &fLeaves);
   TNamed::ShowMembers(insp, parent);
}
