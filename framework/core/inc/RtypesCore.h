/*
 * Fixes the names of the built-in types and a few integer limits for the framework's headers. The
 * names are aliases, not new types: Double32_t and Double_t are the same to the compiler, so they
 * cannot have separate overloads.
 */
#ifndef ROOT_RtypesCore
#define ROOT_RtypesCore

// Basic types of the framework.
typedef char           Char_t;
typedef unsigned char  UChar_t;
typedef short          Short_t;
typedef unsigned short UShort_t;
typedef int            Int_t;
typedef unsigned int   UInt_t;
// A 32-bit int holds offsets only up to 2147483647; larger file positions need Long64_t.
typedef int            Seek_t;
typedef long           Long_t;
typedef unsigned long  ULong_t;
typedef float          Float_t;
typedef float          Float16_t;
typedef double         Double_t;
typedef double         Double32_t;
typedef long double    LongDouble_t;
typedef char           Text_t;
typedef bool           Bool_t;
typedef unsigned char  Byte_t;
typedef short          Version_t;
typedef const char     Option_t;
typedef int            Ssiz_t;
typedef float          Real_t;
typedef long long          Long64_t;
typedef unsigned long long ULong64_t;
typedef double         Axis_t;
typedef double         Stat_t;
typedef short          Font_t;
typedef short          Style_t;
typedef short          Marker_t;
typedef short          Width_t;
typedef short          Color_t;
typedef short          SCoord_t;
typedef double         Coord_t;
typedef float          Angle_t;
typedef float          Size_t;

const Bool_t kTRUE  = true;
const Bool_t kFALSE = false;

const Int_t    kMaxUChar  = 256;
const Int_t    kMaxShort  = 32767;
const Int_t    kMaxInt    = 2147483647;
// Written as a subtraction because 2147483648 does not fit an int, so -2147483648 would have a
// wider type.
const Int_t    kMinInt    = -kMaxInt - 1;
const UInt_t   kMaxUInt   = 4294967295u;

#endif
