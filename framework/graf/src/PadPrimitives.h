#ifndef NORRIK_PadPrimitives
#define NORRIK_PadPrimitives

#include "TExMap.h"
#include "TObjArray.h"

#include <vector>

class TPad;

// The primitives of a pad: an object array that also knows, for each object, the slots
// that hold it, and which of its objects are pads. Whether an object is on the pad, and
// taking it off, cost the same however many primitives the pad holds.
//
// The index covers the slots below fIndexed and is extended over the rest when asked, so
// that filling and clearing a pad that nobody asks about costs nothing more. Every change
// made through the array's own operations keeps it; an operation after which the index
// cannot say what changed (Clear, Compress, a shrinking Expand, a store through
// operator[], reading from a buffer) has it built again on its next use. Without a class
// macro of its own, the array is a TObjArray to the class registry and in streams.
class PadPrimitives : public TObjArray {
private:
   TExMap             fFirstSlot; // object -> 1 + its lowest slot
   std::vector<Int_t> fNextSlot;  // slot -> next higher slot holding the same object, or -1
   std::vector<TPad *> fSubPads;  // the pads among the indexed primitives, once per slot
   Int_t              fIndexed;   // slots 0 .. fIndexed-1 are in the index
   Bool_t             fStale;     // the index must be built again before use

   void   Index(Int_t slot);
   void   Unindex(Int_t slot);
   void   CatchUp() const;
   void   ForgetAll();
   Int_t  LowestSlot(const TObject *obj) const;

public:
   PadPrimitives();
   virtual ~PadPrimitives();

   // obj as a pad, or null: a dynamic_cast whose answer is kept for each dynamic type.
   static TPad *AsPad(TObject *obj);

   // Whether obj is in at least one slot.
   Bool_t Contains(const TObject *obj) const { return LowestSlot(obj) >= 0; }
   // Empties every slot that holds obj.
   void   RemoveAll(const TObject *obj);
   // The pads among the primitives, once for each slot that holds one.
   const std::vector<TPad *> &GetSubPads() const;

   virtual void      AddFirst(TObject *obj);
   virtual void      AddLast(TObject *obj);
   virtual void      AddAt(TObject *obj, Int_t idx);
   virtual void      Clear(Option_t *option = "");
   virtual void      Compress();
   virtual void      Delete(Option_t *option = "");
   virtual void      Expand(Int_t newSize);
   virtual Int_t     IndexOf(const TObject *obj) const;
   virtual TObject  *Remove(TObject *obj);
   virtual TObject  *RemoveAt(Int_t idx);
   virtual TObject *&operator[](Int_t i);
   virtual TObject  *operator[](Int_t i) const { return TObjArray::operator[](i); }
   virtual void      Streamer(TBuffer &b);
};

#endif
