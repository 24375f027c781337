#ifndef ROOT_TH2F
#define ROOT_TH2F

#include "TH2.h"

#endif
