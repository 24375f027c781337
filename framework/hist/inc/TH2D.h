#ifndef ROOT_TH2D
#define ROOT_TH2D

#include "TH2.h"

#endif
