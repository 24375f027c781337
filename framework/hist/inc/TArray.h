#ifndef ROOT_TArray
#define ROOT_TArray

#include "Rtypes.h"

// Base of the arrays of numbers: their length. A stream holds the length, then the elements,
// without version or byte count.
class TArray {
public:
   Int_t fN; // number of array elements

   TArray() : fN(0) {}
   explicit TArray(Int_t n) : fN(n > 0 ? n : 0) {}
   virtual ~TArray() {}

   Int_t            GetSize() const { return fN; }
   virtual Double_t GetAt(Int_t i) const = 0;
   virtual void     Set(Int_t n) = 0;
   virtual void     SetAt(Double_t v, Int_t i) = 0;

   // The length of an array stream that the buffer still holds at least that many elements
   // of elementSize bytes for; -1 (the buffer marked bad) for a negative or impossible length.
   static Int_t ReadLength(TBuffer &b, Int_t elementSize);

   ClassDef(TArray, 1) // Abstract array base class
};

#endif
