#ifndef NORRIK_TStreamerInfoBuilder
#define NORRIK_TStreamerInfoBuilder

#include "Rtypes.h"

class TStreamerInfo;

// Makes the StreamerInfo of a class: from a fixed table for the framework classes that are
// streamed element by element, and from the dictionary's data members for the others.
class TStreamerInfoBuilder {
public:
   static TStreamerInfo *Build(const TClass *cl);
   static void           AddLayout(const char *className, TStreamerInfo *(*maker)());
};

#endif
