#ifndef ROOT_TLeafNumber
#define ROOT_TLeafNumber

#include "TLeaf.h"

#include <cstring>
#include <type_traits>

// What the leaf classes of one number type share: the element type, its range members
// (fMinimum, fMaximum; a count leaf keeps its largest count in fMaximum) and its values.
template <typename T>
class TLeafNumber : public TLeaf {
protected:
   T fMinimum; // minimum value if the leaf has a range
   T fMaximum; // maximum value if the leaf has a range (largest count for a count leaf)

   // Value i of the current entry in the leaf's own type, the unsigned one when flagged.
   template <typename V> V ValueAt(Int_t i) const
   {
      V v = V();
      // The leaf's own storage holds what was read last, which a count read since may exceed.
      Bool_t stored = !HasOwnStorage() || (size_t)(i + 1) * sizeof(T) <= fStorage.size();
      if (fAddress && i >= 0 && i < GetLen() && stored) std::memcpy(&v, fAddress + (size_t)i * sizeof(T), sizeof(T));
      return v;
   }
   template <typename V, bool kInteger> struct UnsignedOf { using type = V; };
   template <typename V> struct UnsignedOf<V, true> { using type = typename std::make_unsigned<V>::type; };
   using Unsigned_t =
      typename UnsignedOf<T, std::is_integral<T>::value && !std::is_same<T, Bool_t>::value>::type;

   // The stream of a leaf class: its version and byte count, the TLeaf part, then the range.
   void StreamNumber(TBuffer &b, const TClass *cl);
   void InspectNumber(TMemberInspector &insp, char *parent, const TClass *cl);

public:
   TLeafNumber() : fMinimum(0), fMaximum(0) { fLenType = sizeof(T); }
   TLeafNumber(TBranch *parent, const char *name, const char *type)
      : TLeaf(parent, name, type), fMinimum(0), fMaximum(0)
   {
      fLenType = sizeof(T);
   }

   virtual Char_t GetTypeCode() const;
   virtual const char *GetTypeName() const;
   virtual Int_t GetElementSize() const { return (Int_t)sizeof(T); }
   virtual Double_t GetValue(Int_t i = 0) const
   {
      return fIsUnsigned ? (Double_t)ValueAt<Unsigned_t>(i) : (Double_t)ValueAt<T>(i);
   }
   virtual Long64_t GetValueLong64(Int_t i = 0) const
   {
      if (!std::is_integral<T>::value) return (Long64_t)GetValue(i);
      return fIsUnsigned ? (Long64_t)ValueAt<Unsigned_t>(i) : (Long64_t)ValueAt<T>(i);
   }
   virtual TString FormatValue(Int_t i) const;
   virtual Long64_t GetMaximum() const { return (Long64_t)fMaximum; }
   virtual void UpdateMaximum(Long64_t count)
   {
      if (count > (Long64_t)fMaximum) fMaximum = (T)count;
   }
};

#endif
