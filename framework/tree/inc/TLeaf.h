#ifndef ROOT_TLeaf
#define ROOT_TLeaf

#include "TNamed.h"

#include <vector>

class TBranch;

// One column of a branch: a number, a fixed array of numbers, or an array whose length is the
// value of another leaf (its count leaf) in the same entry. Values go to and come from the leaf's
// address: the user's memory set through the branch, or the leaf's own storage.
class TLeaf : public TNamed {
protected:
   Int_t    fLen;        // number of fixed elements per entry (product of the fixed dimensions)
   Int_t    fLenType;    // bytes per element
   Int_t    fOffset;     // offset of the leaf in its branch's entry
   Bool_t   fIsRange;    // whether the leaf counts the elements of another leaf
   Bool_t   fIsUnsigned; // whether the type is unsigned
   TLeaf   *fLeafCount;  // count leaf of a variable-length array, not owned
   TBranch *fBranch;     //!branch holding the leaf
   char    *fAddress;    //!where the values of the current entry are
   std::vector<char> fStorage; //!the leaf's own values when no address is set

   // The TLeaf part of a leaf class's stream.
   void     StreamLeaf(TBuffer &b);

public:
   TLeaf();
   // name and title as "x[n]" or "a[3]"; the title gives the dimensions.
   TLeaf(TBranch *parent, const char *name, const char *type);
   virtual ~TLeaf() {}

   virtual Char_t  GetTypeCode() const = 0;  // the leaf list letter, lower case when unsigned
   virtual const char *GetTypeName() const = 0;
   virtual Int_t   GetElementSize() const = 0; // bytes of one element of the leaf's type

   TBranch        *GetBranch() const { return fBranch; }
   void            SetBranch(TBranch *branch) { fBranch = branch; }
   TLeaf          *GetLeafCount() const { return fLeafCount; }
   void            SetLeafCount(TLeaf *count) { fLeafCount = count; }
   Int_t           GetLenStatic() const { return fLen; }
   Int_t           GetLenType() const { return fLenType; }
   Int_t           GetOffset() const { return fOffset; }
   void            SetOffset(Int_t offset) { fOffset = offset; }
   Bool_t          IsRange() const { return fIsRange; }
   void            SetRange(Bool_t range = kTRUE) { fIsRange = range; }
   Bool_t          IsUnsigned() const { return fIsUnsigned; }
   void            SetUnsigned() { fIsUnsigned = kTRUE; }
   void            SetLen(Int_t len) { fLen = len; }
   // Elements in the current entry: fLen, times the count leaf's value for a variable array.
   Int_t           GetLen() const;
   // Number of elements the count gives for one entry (the count leaf's value).
   Long64_t        GetCountValue() const;
   // Bytes the leaf's current entry takes.
   Long64_t        GetEntryBytes() const { return (Long64_t)GetLen() * fLenType; }

   char           *GetValuePointer() const { return fAddress; }
   // Points the leaf at the user's memory; null gives it its own storage back.
   virtual void    SetAddress(void *add = nullptr);
   // Room in the leaf's own storage for n elements (no effect when the user's memory is used).
   void            ReserveValues(Long64_t n);
   Bool_t          HasOwnStorage() const;

   // Value i of the current entry, converted.
   virtual Double_t GetValue(Int_t i = 0) const = 0;
   virtual Long64_t GetValueLong64(Int_t i = 0) const { return (Long64_t)GetValue(i); }
   // Value i as Scan and Print show it.
   virtual TString  FormatValue(Int_t i) const;

   // Largest count written, for a count leaf (what readers size the counted arrays with).
   virtual Long64_t GetMaximum() const { return 0; }
   virtual void     UpdateMaximum(Long64_t count) {}

   // Appends the n elements at the leaf's address to out, big-endian; reads them back from in.
   void             FillBasket(char *out, Int_t n) const;
   void             ReadBasket(const char *in, Int_t n);

   // Whether the type letter is one of /O /B /b /S /s /I /i /L /l /F /D.
   static Bool_t    IsKnownType(Char_t code);
   // A new leaf of the type of the letter, null for an unknown one.
   static TLeaf    *Create(Char_t code, TBranch *parent, const char *name, const char *title);

   virtual void     Print(Option_t *option = "") const;

   ClassDef(TLeaf, 2) // Leaf: description of a Branch data type
};

#endif
