#ifndef ROOT_TArrayF
#define ROOT_TArrayF

#include "TArray.h"

// An array of floats that owns its elements.
class TArrayF : public TArray {
public:
   Float_t *fArray; //[fN] Array of fN floats

   TArrayF() : fArray(nullptr) {}
   explicit TArrayF(Int_t n);
   TArrayF(Int_t n, const Float_t *array);
   TArrayF(const TArrayF &array);
   TArrayF &operator=(const TArrayF &rhs);
   virtual ~TArrayF();

   void            Adopt(Int_t n, Float_t *array);
   void            AddAt(Float_t c, Int_t i);
   Float_t              At(Int_t i) const;
   void            Copy(TArrayF &array) const { array = *this; }
   const Float_t       *GetArray() const { return fArray; }
   Float_t             *GetArray() { return fArray; }
   virtual Double_t GetAt(Int_t i) const { return At(i); }
   Double_t        GetSum() const;
   void            Reset(Float_t val = 0);
   // Resizes to n elements, keeping the first ones and zeroing the new.
   virtual void    Set(Int_t n);
   void            Set(Int_t n, const Float_t *array);
   virtual void    SetAt(Double_t v, Int_t i);
   Float_t             &operator[](Int_t i) { return fArray[i]; }
   Float_t              operator[](Int_t i) const { return fArray[i]; }

   ClassDef(TArrayF, 1) // Array of floats
};

#endif
