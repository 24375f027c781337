#ifndef ROOT_TDictionary
#define ROOT_TDictionary

#include "TNamed.h"

// Property bits of classes, members, methods and arguments in the dictionary.
enum EProperty {
   kIsClass         = 0x00000001,
   kIsStruct        = 0x00000002,
   kIsUnion         = 0x00000004,
   kIsEnum          = 0x00000008,
   kIsTypedef       = 0x00000010,
   kIsFundamental   = 0x00000020,
   kIsAbstract      = 0x00000040,
   kIsVirtual       = 0x00000080,
   kIsPureVirtual   = 0x00000100,
   kIsPublic        = 0x00000200,
   kIsProtected     = 0x00000400,
   kIsPrivate       = 0x00000800,
   kIsPointer       = 0x00001000,
   kIsArray         = 0x00002000,
   kIsStatic        = 0x00004000,
   kIsDefault       = 0x00008000,
   kIsReference     = 0x00010000,
   kIsDirectInherit = 0x00020000,
   kIsVirtualBase   = 0x00040000,
   kIsConstant      = 0x00100000,
   kIsConstPointer  = 0x00400000,
   kIsMethConst     = 0x10000000
};

// Base of everything the dictionary describes: a name, a title and properties.
class TDictionary : public TNamed {
public:
   TDictionary() {}
   TDictionary(const char *name, const char *title) : TNamed(name, title) {}
   virtual ~TDictionary() {}
   virtual Long_t Property() const = 0;

   ClassDef(TDictionary, 0) // ABC defining interface to dictionary
};

#endif
