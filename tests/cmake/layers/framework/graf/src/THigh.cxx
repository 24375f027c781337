#include "THigh.h"
