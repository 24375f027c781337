#include "TKaWhole.h"
