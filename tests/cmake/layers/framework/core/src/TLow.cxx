#include "TLow.h"
#include "THigh.h"
