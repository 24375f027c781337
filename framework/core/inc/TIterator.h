/*
 * Walks a collection one Next() call at a time; derived classes hold the position.
 */
#ifndef ROOT_TIterator
#define ROOT_TIterator

#include "Rtypes.h"

class TCollection;
class TObject;

// Abstract iterator over a collection.
class TIterator {
protected:
   TIterator() {}
   TIterator(const TIterator &) {}

public:
   virtual ~TIterator() {}
   virtual TIterator &operator=(const TIterator &) { return *this; }
   virtual const TCollection *GetCollection() const = 0;
   virtual Option_t *GetOption() const { return ""; }
   virtual TObject *Next() = 0;
   virtual void Reset() = 0;
   // Forwards to the virtual Next(), so a loop can call the iterator directly.
   TObject *operator()() { return Next(); }

};

#endif
