#ifndef ROOT_TCollection
#define ROOT_TCollection

#include "TObject.h"
#include "TString.h"

class TIterator;

const Bool_t kIterForward  = kTRUE;
const Bool_t kIterBackward = !kIterForward;

// Abstract base of the framework's containers.
class TCollection : public TObject {
protected:
   TString fName;  // name of the collection
   Int_t   fSize;  // number of elements in collection
   Bool_t  fOwner; // whether the collection deletes its elements

   TCollection() : fSize(0), fOwner(kFALSE) {}

public:
   enum { kInitCapacity = 16, kInitHashTableCapacity = 17 };

   virtual ~TCollection() {}

   virtual void       Add(TObject *obj) = 0;
   virtual void       AddAll(const TCollection *col);
   virtual Int_t      Capacity() const { return fSize; }
   virtual void       Clear(Option_t *option = "") = 0;
   virtual void       Delete(Option_t *option = "") = 0;
   virtual TObject   *FindObject(const char *name) const;
   virtual TObject   *FindObject(const TObject *obj) const;
   virtual Int_t      GetEntries() const { return GetSize(); }
   virtual const char *GetName() const { return fName.Data(); }
   virtual Int_t      GetSize() const { return fSize; }
   virtual Int_t      GrowBy(Int_t delta) const;
   virtual Bool_t     IsEmpty() const { return GetSize() <= 0; }
   Bool_t             IsOwner() const { return fOwner; }
   virtual TIterator *MakeIterator(Bool_t dir = kIterForward) const = 0;
   virtual TObject   *Remove(TObject *obj) = 0;
   virtual void       SetName(const char *name) { fName = name; }
   virtual void       SetOwner(Bool_t enable = kTRUE) { fOwner = enable; }
   virtual void       ls(Option_t *option = "") const;
   // Writes each element under its own key, or with kSingleKey the collection in one.
   virtual Int_t      Write(const char *name = nullptr, Int_t option = 0, Int_t bufsize = 0);
   virtual void       Print(Option_t *option = "") const;

   ClassDef(TCollection, 3) // Collection abstract base class
};

// Abstract base of ordered collections.
class TSeqCollection : public TCollection {
protected:
   TSeqCollection() {}

public:
   virtual ~TSeqCollection() {}
   virtual TObject *At(Int_t idx) const = 0;
   virtual TObject *First() const = 0;
   virtual TObject *Last() const = 0;
   virtual Int_t    IndexOf(const TObject *obj) const;
   virtual Int_t    GetLast() const;
   virtual void     AddAt(TObject *obj, Int_t idx) = 0;
   virtual TObject *RemoveAt(Int_t idx) = 0;

   ClassDef(TSeqCollection, 0) // Sequenceable collection ABC
};

#endif
