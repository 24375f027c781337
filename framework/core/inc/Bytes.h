/*
 * Turns fixed-width values into big-endian bytes and back, so the stored form is the same on hosts
 * of either byte order. The tobuf and frombuf overloads choose the width from the argument type
 * and pass multi-byte values to PutBig and GetBig, which share one byte swap. No length is
 * checked, so the caller must make sure that buf has enough bytes left.
 */
#ifndef ROOT_Bytes
#define ROOT_Bytes

#include "RtypesCore.h"

#include <cstring>

// Big-endian encoding of the basic types into a byte buffer and back, as the
// framework's files store them. Each call advances buf past the bytes it used.

namespace ROOT {
namespace Internal {

// Swapping is its own inverse, so writing and reading both use it. On a little-endian host UInt_t
// 1 becomes 0x01000000, which lies in memory as 00 00 00 01.
template <typename U>
inline U ByteSwapToBig(U v)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
   if constexpr (sizeof(U) == 2) return (U)__builtin_bswap16(v);
   if constexpr (sizeof(U) == 4) return (U)__builtin_bswap32(v);
   if constexpr (sizeof(U) == 8) return (U)__builtin_bswap64(v);
#endif
   return v;
}

// Stores x in sizeof(T) bytes, most significant first.
template <typename T, typename U>
inline void PutBig(char *&buf, T x)
{
   static_assert(sizeof(T) == sizeof(U), "width mismatch");
   U u;
   // Copying the bits avoids a numeric conversion: 1.0f becomes 0x3F800000 and is stored as 3F 80
   // 00 00.
   std::memcpy(&u, &x, sizeof(U));
   u = ByteSwapToBig(u);
   std::memcpy(buf, &u, sizeof(U));
   buf += sizeof(U);
}

template <typename T, typename U>
inline void GetBig(char *&buf, T *x)
{
   static_assert(sizeof(T) == sizeof(U), "width mismatch");
   U u;
   std::memcpy(&u, buf, sizeof(U));
   u = ByteSwapToBig(u);
   std::memcpy(x, &u, sizeof(U));
   buf += sizeof(U);
}

} // namespace Internal
} // namespace ROOT

inline void tobuf(char *&buf, Bool_t x) { *buf++ = x ? 1 : 0; }
inline void tobuf(char *&buf, UChar_t x) { *buf++ = (char)x; }
inline void tobuf(char *&buf, UShort_t x) { ROOT::Internal::PutBig<UShort_t, UShort_t>(buf, x); }
inline void tobuf(char *&buf, UInt_t x) { ROOT::Internal::PutBig<UInt_t, UInt_t>(buf, x); }
// Takes eight bytes in the buffer; where long has four, the static_assert stops the build.
inline void tobuf(char *&buf, ULong_t x) { ROOT::Internal::PutBig<ULong_t, ULong64_t>(buf, x); }
inline void tobuf(char *&buf, ULong64_t x) { ROOT::Internal::PutBig<ULong64_t, ULong64_t>(buf, x); }
inline void tobuf(char *&buf, Float_t x) { ROOT::Internal::PutBig<Float_t, UInt_t>(buf, x); }
inline void tobuf(char *&buf, Double_t x) { ROOT::Internal::PutBig<Double_t, ULong64_t>(buf, x); }

// Any nonzero byte reads as true, though tobuf writes only 0 or 1.
inline void frombuf(char *&buf, Bool_t *x) { *x = *buf++ != 0; }
inline void frombuf(char *&buf, UChar_t *x) { *x = (UChar_t)*buf++; }
inline void frombuf(char *&buf, UShort_t *x) { ROOT::Internal::GetBig<UShort_t, UShort_t>(buf, x); }
inline void frombuf(char *&buf, UInt_t *x) { ROOT::Internal::GetBig<UInt_t, UInt_t>(buf, x); }
inline void frombuf(char *&buf, ULong_t *x) { ROOT::Internal::GetBig<ULong_t, ULong64_t>(buf, x); }
inline void frombuf(char *&buf, ULong64_t *x) { ROOT::Internal::GetBig<ULong64_t, ULong64_t>(buf, x); }
inline void frombuf(char *&buf, Float_t *x) { ROOT::Internal::GetBig<Float_t, UInt_t>(buf, x); }
inline void frombuf(char *&buf, Double_t *x) { ROOT::Internal::GetBig<Double_t, ULong64_t>(buf, x); }

#endif
