/*
 * Gives TArrayD, TArrayF and TArrayI their storage, element access and streaming from one shared
 * implementation. Store<T> holds the logic and works on a length and pointer passed by reference;
 * the macro generates the members that hand it fN and fArray. Those two change together: after a
 * resize, assignment or adoption fArray is null when fN is 0 and otherwise owns a new[] block of
 * fN elements. When reading, ReadLength checks the stored length against the buffer before memory
 * is allocated.
 */
#include "TArray.h"
#include "TArrayD.h"
#include "TArrayF.h"
#include "TArrayI.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TError.h"
#include "TMemberInspector.h"

#include <algorithm>
#include <cstring>

ClassImp(TArray)
ClassImp(TArrayD)
ClassImp(TArrayF)
ClassImp(TArrayI)

Int_t TArray::ReadLength(TBuffer &b, Int_t elementSize)
{
   // Stays -1 when fewer than the 4 bytes of the length are left.
   Int_t n = -1;
   if (b.CheckRead(4)) b >> n;
   // The order of the tests matters: the division comes first so that n * elementSize cannot
   // overflow. With 8-byte elements the largest length that passes is 2147483647 / 8 = 268435455;
   // after that the buffer must really hold the bytes.
   if (n < 0 || n > kMaxInt / elementSize || !b.CheckRead(n * elementSize)) {
      // No message for -1, which is also the start value kept when no length could be read.
      if (n != -1) ::Error("TArray::Streamer", "array of %d elements does not fit in the %d bytes left", n,
                           b.BufferSize() - b.Length());
      b.CheckRead(-1);
      return -1;
   }
   return n;
}

// Reports only the length; the typed arrays report their own fArray and then call this.
void TArray::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TArray::Class(), parent, "fN", &fN);
}

// Writes nothing: the typed arrays stream the length together with their elements in
// Store::Stream.
void TArray::Streamer(TBuffer &)
{
}

namespace {

// The element storage shared by the arrays of each number type.
template <class T>
struct Store {
   // Keeps the leading elements and sets new ones to zero: {1, 2, 3} resized to 5 becomes {1, 2,
   // 3, 0, 0}, resized to 2 becomes {1, 2}. A negative size counts as 0.
   static void Resize(Int_t &n, T *&array, Int_t size)
   {
      if (size < 0) size = 0;
      if (size == n) return;
      // Allocated before the old block is released, since the values are still to be copied, and a
      // failed allocation leaves the array as it was.
      T *grown = size > 0 ? new T[size] : nullptr;
      if (size > 0) {
         std::copy(array, array + std::min(n, size), grown);
         if (size > n) std::fill(grown + n, grown + size, T(0));
      }
      delete[] array;
      array = grown;
      n = size;
   }
   // Replaces the contents without keeping old values; null values mean zeros. With an unchanged
   // size the block is reused. With a different size the old block is freed before the copy, so
   // values must not point into it.
   static void Assign(Int_t &n, T *&array, Int_t size, const T *values)
   {
      if (size < 0) size = 0;
      if (size != n) {
         delete[] array;
         array = size > 0 ? new T[size] : nullptr;
         n = size;
      }
      if (size > 0) {
         if (values)
            std::copy(values, values + size, array);
         else
            std::fill(array, array + size, T(0));
      }
   }
   // On a bad index AddAt drops the value and At returns 0, both after the message.
   static Bool_t InBounds(Int_t n, Int_t i, const char *where)
   {
      if (i >= 0 && i < n) return kTRUE;
      ::Error(where, "index %d out of bounds (size: %d)", i, n);
      return kFALSE;
   }
   // Adds up in double for each element type, so the total of a TArrayI may exceed the int range.
   static Double_t Sum(Int_t n, const T *array)
   {
      Double_t sum = 0;
      for (Int_t i = 0; i < n; i++) sum += array[i];
      return sum;
   }
   // The stream form is the length followed by the elements; an empty array is just the length 0.
   static void Stream(TBuffer &b, Int_t &n, T *&array)
   {
      if (b.IsReading()) {
         Int_t size = TArray::ReadLength(b, (Int_t)sizeof(T));
         // An unreadable length leaves the array empty instead of keeping its old contents.
         // Otherwise this provides the room for ReadFastArray.
         Assign(n, array, size < 0 ? 0 : size, nullptr);
         if (size > 0) b.ReadFastArray(array, size);
      } else {
         b << n;
         if (n > 0) b.WriteFastArray(array, n);
      }
   }
};

} // namespace

#define NORRIK_ARRAY_MEMBERS(A, T)                                                                        \
   A::A(Int_t n) : TArray(0), fArray(nullptr) { Store<T>::Assign(fN, fArray, n, nullptr); }              \
   A::A(Int_t n, const T *array) : TArray(0), fArray(nullptr) { Store<T>::Assign(fN, fArray, n, array); } \
   A::A(const A &other) : TArray(0), fArray(nullptr) { Store<T>::Assign(fN, fArray, other.fN, other.fArray); } \
   A &A::operator=(const A &rhs)                                                                          \
   {                                                                                                      \
      if (this != &rhs) Store<T>::Assign(fN, fArray, rhs.fN, rhs.fArray);                                 \
      return *this;                                                                                       \
   }                                                                                                      \
   A::~A() { delete[] fArray; }                                                                           \
   void A::Adopt(Int_t n, T *array)                                                                       \
   {                                                                                                      \
      delete[] fArray;                                                                                    \
      fN = n > 0 && array ? n : 0;                                                                        \
      fArray = fN ? array : nullptr;                                                                      \
   }                                                                                                      \
   void A::AddAt(T c, Int_t i)                                                                            \
   {                                                                                                      \
      if (Store<T>::InBounds(fN, i, #A "::AddAt")) fArray[i] = c;                                         \
   }                                                                                                      \
   T A::At(Int_t i) const { return Store<T>::InBounds(fN, i, #A "::At") ? fArray[i] : T(0); }             \
   Double_t A::GetSum() const { return Store<T>::Sum(fN, fArray); }                                       \
   void A::Reset(T val)                                                                                   \
   {                                                                                                      \
      if (fN) std::fill(fArray, fArray + fN, val);                                                        \
   }                                                                                                      \
   void A::Set(Int_t n) { Store<T>::Resize(fN, fArray, n); }                                              \
   void A::Set(Int_t n, const T *array) { Store<T>::Assign(fN, fArray, n, array); }                       \
   void A::SetAt(Double_t v, Int_t i) { AddAt((T)v, i); }                                                 \
   void A::Streamer(TBuffer &b) { Store<T>::Stream(b, fN, fArray); }                                      \
   void A::ShowMembers(TMemberInspector &insp, char *parent)                                              \
   {                                                                                                      \
      insp.Inspect(A::Class(), parent, "*fArray", &fArray);                                               \
      TArray::ShowMembers(insp, parent);                                                                  \
   }

// T must be the exact element type of the class's fArray, since Store takes the pointer by
// reference.
NORRIK_ARRAY_MEMBERS(TArrayD, Double_t)
NORRIK_ARRAY_MEMBERS(TArrayF, Float_t)
NORRIK_ARRAY_MEMBERS(TArrayI, Int_t)
