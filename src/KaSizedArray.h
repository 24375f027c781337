#ifndef NORRIK_KaSizedArray
#define NORRIK_KaSizedArray

// Plain arrays that know their length: the length is stored in a header just
// in front of the first element, so a class can keep a bare pointer member
// and still bound every loop over it. Only arrays made by New() may be passed
// to the other functions; a null pointer has length 0.

#include "RtypesCore.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>

namespace KaSizedArray {

struct alignas(std::max_align_t) Header {
   Int_t fLength;
};

template <class T>
inline Header *HeaderOf(T *a)
{
   return reinterpret_cast<Header *>(const_cast<std::remove_const_t<T> *>(a)) - 1;
}

// n elements, each set to value; null when n is negative or memory runs out.
template <class T>
T *New(Int_t n, T value)
{
   static_assert(std::is_trivially_copyable<T>::value, "plain values only");
   static_assert(alignof(T) <= alignof(Header), "over-aligned element type");
   if (n < 0) return nullptr;
   void *block = ::operator new(sizeof(Header) + (size_t)n * sizeof(T), std::nothrow);
   if (!block) return nullptr;
   Header *h = new (block) Header{n};
   T *data = reinterpret_cast<T *>(h + 1);
   std::fill_n(data, n, value);
   return data;
}

template <class T>
inline Int_t Length(const T *a)
{
   return a ? HeaderOf(a)->fLength : 0;
}

template <class T>
inline void Delete(T *a)
{
   if (a) ::operator delete(HeaderOf(a));
}

// A new array with the same length and contents; null for null.
template <class T>
T *Clone(const T *a)
{
   if (!a) return nullptr;
   T *copy = New<T>(Length(a), T());
   if (copy) std::copy_n(a, Length(a), copy);
   return copy;
}

} // namespace KaSizedArray

#endif
