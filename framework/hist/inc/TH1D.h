#ifndef ROOT_TH1D
#define ROOT_TH1D

#include "TH1.h"

#endif
