/*
 * An empty struct behind a guard, because THigh.h includes this header again.
 */
#ifndef TLow_h
#define TLow_h
struct TLow {};
#endif
