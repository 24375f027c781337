#ifndef ROOT_TFree
#define ROOT_TFree

#include "TObject.h"

// A free segment [fFirst, fLast] of a framework file (fLast inclusive).
class TFree : public TObject {
protected:
   Long64_t fFirst; // first free byte of the segment
   Long64_t fLast;  // last free byte of the segment

public:
   TFree() : fFirst(0), fLast(0) {}
   TFree(Long64_t first, Long64_t last) : fFirst(first), fLast(last) {}
   virtual ~TFree() {}

   Long64_t       GetFirst() const { return fFirst; }
   Long64_t       GetLast() const { return fLast; }
   void           SetFirst(Long64_t first) { fFirst = first; }
   void           SetLast(Long64_t last) { fLast = last; }
   Bool_t         IsBig() const { return fLast > kStartBigFile; }
   virtual void   FillBuffer(TBuffer &b) const;
   virtual void   ReadBuffer(TBuffer &b);
   virtual Int_t  Sizeof() const { return IsBig() ? 18 : 10; }

   // Offsets beyond this need the large-file form of the records.
   static const Long64_t kStartBigFile = 2000000000;

   ClassDef(TFree, 1) // Description of free segments on a file
};

#endif
