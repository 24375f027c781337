#ifndef ROOT_TH1F
#define ROOT_TH1F

#include "TH1.h"

#endif
