#ifndef ROOT_TArrayI
#define ROOT_TArrayI

#include "TArray.h"

// An array of ints that owns its elements.
class TArrayI : public TArray {
public:
   Int_t *fArray; //[fN] Array of fN ints

   TArrayI() : fArray(nullptr) {}
   explicit TArrayI(Int_t n);
   TArrayI(Int_t n, const Int_t *array);
   TArrayI(const TArrayI &array);
   TArrayI &operator=(const TArrayI &rhs);
   virtual ~TArrayI();

   void            Adopt(Int_t n, Int_t *array);
   void            AddAt(Int_t c, Int_t i);
   Int_t              At(Int_t i) const;
   void            Copy(TArrayI &array) const { array = *this; }
   const Int_t       *GetArray() const { return fArray; }
   Int_t             *GetArray() { return fArray; }
   virtual Double_t GetAt(Int_t i) const { return At(i); }
   Double_t        GetSum() const;
   void            Reset(Int_t val = 0);
   // Resizes to n elements, keeping the first ones and zeroing the new.
   virtual void    Set(Int_t n);
   void            Set(Int_t n, const Int_t *array);
   virtual void    SetAt(Double_t v, Int_t i);
   Int_t             &operator[](Int_t i) { return fArray[i]; }
   Int_t              operator[](Int_t i) const { return fArray[i]; }

   ClassDef(TArrayI, 1) // Array of ints
};

#endif
