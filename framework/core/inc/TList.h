#ifndef ROOT_TList
#define ROOT_TList

#include "TCollection.h"
#include "TIterator.h"

#include <vector>

class TListIter;

// An ordered list of objects; each entry may carry an option string, as in the framework's files.
class TList : public TSeqCollection {
   friend class TListIter;

protected:
   std::vector<TObject *> fObjects; //!entries in order
   std::vector<TString>   fOptions; //!option string of each entry

   Bool_t IndexOk(const char *where, Int_t idx) const;

public:
   TList() {}
   virtual ~TList();

   virtual void       Add(TObject *obj) { AddLast(obj); }
   virtual void       Add(TObject *obj, Option_t *opt) { AddLast(obj, opt); }
   virtual void       AddFirst(TObject *obj);
   virtual void       AddFirst(TObject *obj, Option_t *opt);
   virtual void       AddLast(TObject *obj);
   virtual void       AddLast(TObject *obj, Option_t *opt);
   virtual void       AddAt(TObject *obj, Int_t idx);
   virtual void       AddBefore(const TObject *before, TObject *obj);
   virtual void       AddAfter(const TObject *after, TObject *obj);
   virtual TObject   *At(Int_t idx) const;
   virtual void       Clear(Option_t *option = "");
   virtual void       Delete(Option_t *option = "");
   virtual TObject   *First() const;
   virtual TObject   *Last() const;
   virtual Int_t      GetSize() const { return (Int_t)fObjects.size(); }
   virtual Int_t      IndexOf(const TObject *obj) const;
   virtual TIterator *MakeIterator(Bool_t dir = kIterForward) const;
   virtual TObject   *Remove(TObject *obj);
   virtual TObject   *RemoveAt(Int_t idx);
   // The option string stored with the entry at idx.
   const char        *GetOptionAt(Int_t idx) const;

   ClassDef(TList, 5) // Doubly linked list
};

// Iterator over a TList, forward or backward.
class TListIter : public TIterator {
private:
   const TList *fList;      // list being iterated
   Int_t        fCursor;    // index of the next entry
   Bool_t       fDirection; // iteration direction

public:
   TListIter(const TList *list, Bool_t dir = kIterForward);
   virtual ~TListIter() {}

   virtual const TCollection *GetCollection() const { return fList; }
   virtual TObject *Next();
   virtual void     Reset();
};

#endif
