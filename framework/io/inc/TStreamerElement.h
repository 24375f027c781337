#ifndef ROOT_TStreamerElement
#define ROOT_TStreamerElement

#include "TNamed.h"

// One entry of a StreamerInfo record: a base class or a data member, and how it is streamed.
class TStreamerElement : public TNamed {
protected:
   Int_t   fType;        // element type code (TStreamerInfo::EReadWrite)
   Int_t   fSize;        // size of the element in memory
   Int_t   fArrayLength; // total number of array elements, 0 if not an array
   Int_t   fArrayDim;    // number of array dimensions
   Int_t   fMaxIndex[5]; // size of each dimension
   TString fTypeName;    // data type name of the element

   // The element stream of a derived element class: its version and byte count, this part, then tail.
   void StreamDerived(TBuffer &b, const TClass *cl, Int_t *tail);

public:
   TStreamerElement();
   TStreamerElement(const char *name, const char *title, Int_t dtype, const char *typeName, Int_t size);
   virtual ~TStreamerElement() {}

   Int_t          GetType() const { return fType; }
   Int_t          GetSize() const { return fSize; }
   Int_t          GetArrayLength() const { return fArrayLength; }
   Int_t          GetArrayDim() const { return fArrayDim; }
   Int_t          GetMaxIndex(Int_t i) const { return (i >= 0 && i < 5) ? fMaxIndex[i] : 0; }
   const char    *GetTypeName() const { return fTypeName.Data(); }
   virtual Bool_t IsBase() const { return kFALSE; }
   // Makes the element a fixed array of the given dimensions (at most 5).
   void           SetArray(Int_t ndim, const Int_t *dims);

   ClassDef(TStreamerElement, 4) // Base class for one element (data member) to be Streamed
};

// A base class: its version, and its checksum kept in fMaxIndex[1].
class TStreamerBase : public TStreamerElement {
protected:
   Int_t fBaseVersion; // version number of the base class

public:
   TStreamerBase() : fBaseVersion(0) {}
   TStreamerBase(const char *name, const char *title, Int_t dtype, Int_t baseVersion, UInt_t baseCheckSum);
   virtual ~TStreamerBase() {}

   Int_t          GetBaseVersion() const { return fBaseVersion; }
   UInt_t         GetBaseCheckSum() const { return (UInt_t)fMaxIndex[1]; }
   virtual Bool_t IsBase() const { return kTRUE; }

   ClassDef(TStreamerBase, 3) // Streamer element of type base class
};

// A number, a fixed array of numbers, or a character array read as char*.
class TStreamerBasicType : public TStreamerElement {
public:
   TStreamerBasicType() {}
   TStreamerBasicType(const char *name, const char *title, Int_t dtype, const char *typeName, Int_t size)
      : TStreamerElement(name, title, dtype, typeName, size) {}
   virtual ~TStreamerBasicType() {}

   ClassDef(TStreamerBasicType, 2) // Streamer element for a basic type
};

// A TString member.
class TStreamerString : public TStreamerElement {
public:
   TStreamerString() {}
   TStreamerString(const char *name, const char *title);
   virtual ~TStreamerString() {}

   ClassDef(TStreamerString, 2) // Streamer element of type TString
};

// An embedded object that is not a TObject, streamed by its own streamer (e.g. a TArrayD:
// its count, then its elements).
class TStreamerObjectAny : public TStreamerElement {
public:
   TStreamerObjectAny() {}
   TStreamerObjectAny(const char *name, const char *title, const char *typeName, Int_t size);
   virtual ~TStreamerObjectAny() {}

   ClassDef(TStreamerObjectAny, 2) // Streamer element of type object other than TObject
};

// An embedded object of a TObject class, streamed by its own streamer without class tag.
class TStreamerObject : public TStreamerElement {
public:
   TStreamerObject() {}
   TStreamerObject(const char *name, const char *title, const char *typeName, Int_t size);
   virtual ~TStreamerObject() {}

   ClassDef(TStreamerObject, 2) // Streamer element of type object
};

// A pointer to an array of numbers whose length is another member (the counter).
class TStreamerBasicPointer : public TStreamerElement {
protected:
   Int_t   fCountVersion; // version of the class holding the counter
   TString fCountName;    // name of the counter member
   TString fCountClass;   // class holding the counter

public:
   TStreamerBasicPointer() : fCountVersion(0) {}
   TStreamerBasicPointer(const char *name, const char *title, Int_t dtype, const char *typeName,
                         const char *countName, const char *countClass, Int_t countVersion);
   virtual ~TStreamerBasicPointer() {}

   const char *GetCountName() const { return fCountName.Data(); }
   const char *GetCountClass() const { return fCountClass.Data(); }
   Int_t       GetCountVersion() const { return fCountVersion; }

   ClassDef(TStreamerBasicPointer, 2) // Streamer element for a pointer to a basic type array
};

// A pointer to an object, written as an object reference (kObjectP), or for a `//->` member
// as the object's own stream (kObjectp).
class TStreamerObjectPointer : public TStreamerElement {
public:
   TStreamerObjectPointer() {}
   TStreamerObjectPointer(const char *name, const char *title, const char *typeName);
   TStreamerObjectPointer(const char *name, const char *title, const char *typeName, Int_t dtype);
   virtual ~TStreamerObjectPointer() {}

   ClassDef(TStreamerObjectPointer, 2) // Streamer element of type pointer to a TObject
};


#endif
