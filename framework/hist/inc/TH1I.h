#ifndef ROOT_TH1I
#define ROOT_TH1I

#include "TH1.h"

#endif
