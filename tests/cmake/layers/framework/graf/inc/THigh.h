/*
 * Derives from TLow, whose header comes first because a base must be complete.
 */
#ifndef THigh_h
#define THigh_h
#include "TLow.h"
struct THigh : TLow {};
#endif
