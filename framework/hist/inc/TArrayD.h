#ifndef ROOT_TArrayD
#define ROOT_TArrayD

#include "TArray.h"

// An array of doubles that owns its elements.
class TArrayD : public TArray {
public:
   Double_t *fArray; //[fN] Array of fN doubles

   TArrayD() : fArray(nullptr) {}
   explicit TArrayD(Int_t n);
   TArrayD(Int_t n, const Double_t *array);
   TArrayD(const TArrayD &array);
   TArrayD &operator=(const TArrayD &rhs);
   virtual ~TArrayD();

   void            Adopt(Int_t n, Double_t *array);
   void            AddAt(Double_t c, Int_t i);
   Double_t              At(Int_t i) const;
   void            Copy(TArrayD &array) const { array = *this; }
   const Double_t       *GetArray() const { return fArray; }
   Double_t             *GetArray() { return fArray; }
   virtual Double_t GetAt(Int_t i) const { return At(i); }
   Double_t        GetSum() const;
   void            Reset(Double_t val = 0);
   // Resizes to n elements, keeping the first ones and zeroing the new.
   virtual void    Set(Int_t n);
   void            Set(Int_t n, const Double_t *array);
   virtual void    SetAt(Double_t v, Int_t i);
   Double_t             &operator[](Int_t i) { return fArray[i]; }
   Double_t              operator[](Int_t i) const { return fArray[i]; }

   ClassDef(TArrayD, 1) // Array of doubles
};

#endif
