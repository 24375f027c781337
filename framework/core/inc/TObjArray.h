#ifndef ROOT_TObjArray
#define ROOT_TObjArray

#include "TCollection.h"
#include "TIterator.h"

class TObjArrayIter;

// An array of objects that grows as needed; its first index is its lower bound.
class TObjArray : public TSeqCollection {
   friend class TObjArrayIter;

protected:
   TObject **fCont;       //!array contents
   Int_t     fLowerBound; // lower bound of the array
   Int_t     fLast;       // last element in array containing an object (-2: to be recomputed)

   Bool_t BoundsOk(const char *where, Int_t at) const;
   Bool_t OutOfBoundsError(const char *where, Int_t i) const;
   void   Init(Int_t s, Int_t lowerBound);
   Int_t  FindLast() const;

public:
   TObjArray(Int_t s = TCollection::kInitCapacity, Int_t lowerBound = 0);
   TObjArray(const TObjArray &a);
   TObjArray &operator=(const TObjArray &rhs);
   virtual ~TObjArray();

   virtual void       Clear(Option_t *option = "");
   virtual void       Compress();
   virtual void       Delete(Option_t *option = "");
   virtual void       Expand(Int_t newSize);
   virtual TObject   *FindObject(const char *name) const;
   virtual TObject   *FindObject(const TObject *obj) const;
   virtual Int_t      GetEntries() const;
   Int_t              GetEntriesFast() const { return GetAbsLast() + 1; }
   virtual Int_t      GetLast() const;
   virtual Bool_t     IsEmpty() const;
   virtual TIterator *MakeIterator(Bool_t dir = kIterForward) const;

   virtual void       Add(TObject *obj) { AddLast(obj); }
   virtual void       AddFirst(TObject *obj);
   virtual void       AddLast(TObject *obj);
   virtual void       AddAt(TObject *obj, Int_t idx);
   virtual void       AddAtAndExpand(TObject *obj, Int_t idx);
   virtual Int_t      AddAtFree(TObject *obj);
   virtual TObject   *At(Int_t idx) const;
   TObject           *UncheckedAt(Int_t i) const { return fCont[i - fLowerBound]; }
   virtual TObject   *First() const;
   virtual TObject   *Last() const;
   virtual TObject  *&operator[](Int_t i);
   virtual TObject   *operator[](Int_t i) const;
   Int_t              GetAbsLast() const { return fLast != -2 ? fLast : FindLast(); }
   virtual Int_t      IndexOf(const TObject *obj) const;
   Int_t              LowerBound() const { return fLowerBound; }
   virtual TObject   *Remove(TObject *obj);
   virtual TObject   *RemoveAt(Int_t idx);
   virtual void       SetLast(Int_t last);

   ClassDef(TObjArray, 3) // An array of objects
};

// Iterator over a TObjArray, forward or backward, skipping empty slots.
class TObjArrayIter : public TIterator {
private:
   const TObjArray *fArray;     // array being iterated
   Int_t            fCurCursor; // current position in array
   Int_t            fCursor;    // next position in array
   Bool_t           fDirection; // iteration direction

   TObjArrayIter() : fArray(nullptr), fCurCursor(0), fCursor(0), fDirection(kIterForward) {}

public:
   TObjArrayIter(const TObjArray *arr, Bool_t dir = kIterForward);
   TObjArrayIter(const TObjArrayIter &iter);
   virtual ~TObjArrayIter() {}
   virtual TIterator &operator=(const TIterator &rhs);
   TObjArrayIter &operator=(const TObjArrayIter &rhs);

   virtual const TCollection *GetCollection() const { return fArray; }
   virtual TObject *Next();
   virtual void     Reset();
   Bool_t           GetDirection() const { return fDirection; }

};

#endif
