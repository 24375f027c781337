#ifndef ROOT_TBranch
#define ROOT_TBranch

#include "TAttFill.h"
#include "TNamed.h"

#include <vector>

class TBasket;
class TFile;
class TLeaf;
class TObjArray;
class TTree;

// A column group of a tree: the leaves of one leaf list, written entry after entry into
// baskets of fBasketSize bytes; each full basket goes to the file as its own record. Reading
// loads the basket holding the entry asked for, one basket at a time.
class TBranch : public TNamed, public TAttFill {
protected:
   Int_t      fCompress;       // compression setting of the baskets
   Int_t      fBasketSize;     // size of a basket's buffer
   Int_t      fEntryOffsetLen; // initial length of the entry offset table, 0 for fixed-size entries
   Int_t      fWriteBasket;    // number of baskets written
   Long64_t   fEntryNumber;    // entries filled
   Int_t      fOffset;         // offset of this branch
   Int_t      fMaxBaskets;     // length of the basket tables as written
   Int_t      fSplitLevel;     // branch split level
   Long64_t   fEntries;        // number of entries
   Long64_t   fFirstEntry;     // number of the first entry
   Long64_t   fTotBytes;       // bytes of all baskets before compression, headers included
   Long64_t   fZipBytes;       // bytes of all baskets on file
   TObjArray *fBranches;       // sub-branches (none)
   TObjArray *fLeaves;         // the leaves, owned
   TObjArray *fBaskets;        // baskets kept in the object (none: all are records)
   std::vector<Int_t>    fBasketBytes; // size of each basket's record
   std::vector<Long64_t> fBasketEntry; // first entry of each basket, then the number of entries
   std::vector<Long64_t> fBasketSeek;  // position of each basket's record
   TString    fFileName;       // file of the baskets ("" for the tree's own)

   TTree     *fTree;           //!tree holding the branch
   char      *fAddress;        //!the user's memory for an entry, null for the leaves' own
   TBasket   *fBasket;         //!the basket being filled
   TBasket   *fReadBuffer;     //!the basket read last
   Int_t      fReadBasket;     //!index of the basket in fBasket when reading, -1 for none
   Long64_t   fReadEntry;      //!entry read last, -1 for none
   Int_t      fFixedEntrySize; //!bytes of an entry when all are alike, else 0 (set when read)

   Bool_t     ParseLeafList(const char *leaflist);
   Int_t      FixedEntrySize() const;
   Bool_t     IsVariableSize() const { return fEntryOffsetLen > 0; }
   Bool_t     WriteBasket();
   // Bytes of the record header of this branch's baskets.
   Int_t      KeyLength() const;
   // The record header of the next basket, written at seek, into at (KeyLength() bytes).
   void       FillBasketHeader(char *at, Int_t objlen, Long64_t seek, Int_t nevbuf, Int_t last, TFile &file) const;
   // Books the next basket, of nbytes on file at seek, in the tables and counts.
   void       BookBasket(Int_t nbytes, Long64_t seek, Int_t objlen, Int_t keylen);
   TFile     *FileForWriting(Int_t lost);
   Int_t      FindBasket(Long64_t entry) const;
   // Reads and checks basket index into fReadBuffer; record, when given, gets its bytes as on file.
   Bool_t     LoadBasket(Int_t index, std::vector<char> *record = nullptr);
   // Whether the tables read from the file describe baskets that can be looked up.
   Bool_t     CheckTables();

public:
   TBranch();
   TBranch(TTree *tree, const char *name, void *address, const char *leaflist, Int_t basketsize = 32000,
           Int_t compress = -1);
   virtual ~TBranch();

   // Appends the current entry to the basket, writing the basket once it is full; the bytes added.
   virtual Int_t Fill();
   // Reads entry into the leaves' addresses; the bytes read, 0 past the end, -1 on a damaged basket.
   virtual Int_t GetEntry(Long64_t entry, Int_t getall = 0);
   // Writes the basket being filled if it holds entries.
   virtual Int_t FlushBaskets();
   // Appends every entry of from, a branch of the same leaves read from a file, basket by
   // basket: a basket whose record header this branch writes as long is copied as it lies on
   // file, compressed or not; another is written anew from its entries. The bytes written, -1
   // on a damaged basket or a failed write.
   Long64_t      CopyBaskets(TBranch &from);

   virtual void  SetAddress(void *add);
   char         *GetAddress() const { return fAddress; }
   Int_t         GetBasketSize() const { return fBasketSize; }
   Int_t         GetCompressionSettings() const { return fCompress; }
   Int_t         GetEntryOffsetLen() const { return fEntryOffsetLen; }
   Long64_t      GetEntries() const { return fEntries; }
   TObjArray    *GetListOfLeaves() const { return fLeaves; }
   TObjArray    *GetListOfBranches() const { return fBranches; }
   TObjArray    *GetListOfBaskets() const { return fBaskets; }
   TLeaf        *GetLeaf(const char *name) const;
   Int_t         GetMaxBaskets() const { return fMaxBaskets; }
   Int_t         GetWriteBasket() const { return fWriteBasket; }
   Long64_t      GetTotBytes() const { return fTotBytes; }
   Long64_t      GetZipBytes() const { return fZipBytes; }
   Long64_t      GetBasketSeek(Int_t i) const;
   Long64_t      GetReadEntry() const { return fReadEntry; }
   TTree        *GetTree() const { return fTree; }
   void          SetTree(TTree *tree) { fTree = tree; }
   virtual void  SetBasketSize(Int_t size);
   // After reading: attaches the branch to its tree and checks its tables and leaves.
   Bool_t        Attach(TTree *tree);

   virtual void  Print(Option_t *option = "") const;
   virtual void  ResetAddress() { SetAddress(nullptr); }

   ClassDef(TBranch, 13) // Branch descriptor
};

#endif
