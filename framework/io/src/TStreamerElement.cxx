/*
 * Describes single members or base classes of a streamed class and streams these descriptions
 * themselves. TStreamerElement holds the common fields, and the derived classes fix a type code,
 * type name or size in their constructors. On the stream a derived element is a versioned,
 * byte-counted record around a complete TStreamerElement record, followed by the derived class's
 * own fields if it has some. StreamDerived does this for classes with at most one extra integer,
 * while TStreamerBasicPointer writes its three extra fields itself. Reading and writing branches
 * must keep the same field order.
 */
#include "TStreamerElement.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"
#include "TStreamerInfo.h"

ClassImp(TStreamerElement)
ClassImp(TStreamerBase)
ClassImp(TStreamerBasicType)
ClassImp(TStreamerString)
ClassImp(TStreamerObjectAny)
ClassImp(TStreamerObjectPointer)
ClassImp(TStreamerObject)
ClassImp(TStreamerBasicPointer)

TStreamerElement::TStreamerElement() : fType(0), fSize(0), fArrayLength(0), fArrayDim(0), fMaxIndex{0, 0, 0, 0, 0}
{
}

TStreamerElement::TStreamerElement(const char *name, const char *title, Int_t dtype, const char *typeName,
                                   Int_t size)
   : TNamed(name, title), fType(dtype), fSize(size), fArrayLength(0), fArrayDim(0), fMaxIndex{0, 0, 0, 0, 0},
     fTypeName(typeName)
{
}

// Turns the element into an array of up to five dimensions and makes fSize the size of the whole
// array. A negative ndim counts as 0, which makes the element a single value again.
void TStreamerElement::SetArray(Int_t ndim, const Int_t *dims)
{
   if (ndim < 0) ndim = 0;
   if (ndim > 5) ndim = 5;
   // Recovers the size of one item, so that repeated calls do not multiply up: size 4 with
   // dimensions 2 and 3 gives length 6 and size 24; a later call with the single dimension 5 gets
   // 24 / 6 = 4 back and sets 20.
   Int_t elementSize = fArrayLength > 0 ? fSize / fArrayLength : fSize;
   fArrayDim = ndim;
   fArrayLength = ndim > 0 ? 1 : 0;
   for (Int_t i = 0; i < 5; i++) {
      fMaxIndex[i] = i < ndim ? dims[i] : 0;
      if (i < ndim) fArrayLength *= dims[i];
   }
   // A length of 0, from no dimensions or from a dimension of 0, keeps the size of one item.
   fSize = elementSize * (fArrayLength > 0 ? fArrayLength : 1);
}

void TStreamerElement::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      b.ReadVersion(&start, &count, TStreamerElement::Class());
      TNamed::Streamer(b);
      b >> fType >> fSize >> fArrayLength >> fArrayDim;
      // All five slots are streamed whatever fArrayDim says, so the record has a fixed shape and
      // the checksum that TStreamerBase keeps in a slot travels along.
      b.ReadFastArray(fMaxIndex, 5);
      fTypeName.Streamer(b);
      b.CheckByteCount(start, count, TStreamerElement::Class());
   } else {
      // Leaves room for the byte count, which SetByteCount fills in at cntpos once the length of
      // the record is known.
      UInt_t cntpos = b.WriteVersion(TStreamerElement::Class(), kTRUE);
      TNamed::Streamer(b);
      b << fType << fSize << fArrayLength << fArrayDim;
      b.WriteFastArray(fMaxIndex, 5);
      fTypeName.Streamer(b);
      b.SetByteCount(cntpos, kTRUE);
   }
}

// Streams a derived element in its own envelope, with cl as the class for the version and byte
// count. A tail that is not null points to the one extra integer, which is read into or written
// from that place.
void TStreamerElement::StreamDerived(TBuffer &b, const TClass *cl, Int_t *tail)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      b.ReadVersion(&start, &count, cl);
      // The qualified call is needed: a plain Streamer(b) would dispatch to the derived class,
      // which calls StreamDerived again without end.
      TStreamerElement::Streamer(b);
      if (tail) b >> *tail;
      b.CheckByteCount(start, count, cl);
   } else {
      UInt_t cntpos = b.WriteVersion(cl, kTRUE);
      TStreamerElement::Streamer(b);
      if (tail) b << *tail;
      b.SetByteCount(cntpos, kTRUE);
   }
}

void TStreamerElement::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TStreamerElement::Class(), parent, "fType", &fType);
   insp.Inspect(TStreamerElement::Class(), parent, "fSize", &fSize);
   insp.Inspect(TStreamerElement::Class(), parent, "fArrayLength", &fArrayLength);
   insp.Inspect(TStreamerElement::Class(), parent, "fArrayDim", &fArrayDim);
   insp.Inspect(TStreamerElement::Class(), parent, "fMaxIndex[5]", fMaxIndex);
   insp.Inspect(TStreamerElement::Class(), parent, "fTypeName", &fTypeName);
   TNamed::ShowMembers(insp, parent);
}

// Has the fixed type name BASE and size 0; the version and checksum identify the layout of the
// base class.
TStreamerBase::TStreamerBase(const char *name, const char *title, Int_t dtype, Int_t baseVersion,
                             UInt_t baseCheckSum)
   : TStreamerElement(name, title, dtype, "BASE", 0), fBaseVersion(baseVersion)
{
   // The checksum borrows a dimension slot, its bits kept in a signed integer (0xffffffff is held
   // as -1). fArrayDim stays 0, so the slot is not taken for a dimension. SetArray would overwrite
   // it.
   fMaxIndex[1] = (Int_t)baseCheckSum;
}

void TStreamerBase::Streamer(TBuffer &b)
{
   // fBaseVersion follows the common part, inside this class's byte count.
   StreamDerived(b, TStreamerBase::Class(), &fBaseVersion);
}

void TStreamerBase::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TStreamerBase::Class(), parent, "fBaseVersion", &fBaseVersion);
   TStreamerElement::ShowMembers(insp, parent);
}

void TStreamerBasicType::Streamer(TBuffer &b)
{
   // No field of its own: null leaves just the common part inside the envelope.
   StreamDerived(b, TStreamerBasicType::Class(), nullptr);
}

void TStreamerBasicType::ShowMembers(TMemberInspector &insp, char *parent)
{
   TStreamerElement::ShowMembers(insp, parent);
}

// Type code, type name and size are constants here, so the caller gives only the name and title.
TStreamerString::TStreamerString(const char *name, const char *title)
   : TStreamerElement(name, title, TStreamerInfo::kTString, "TString", 24)
{
}

void TStreamerString::Streamer(TBuffer &b)
{
   StreamDerived(b, TStreamerString::Class(), nullptr);
}

void TStreamerString::ShowMembers(TMemberInspector &insp, char *parent)
{
   TStreamerElement::ShowMembers(insp, parent);
}

TStreamerObjectAny::TStreamerObjectAny(const char *name, const char *title, const char *typeName, Int_t size)
   : TStreamerElement(name, title, TStreamerInfo::kAny, typeName, size)
{
}

void TStreamerObjectAny::Streamer(TBuffer &b)
{
   StreamDerived(b, TStreamerObjectAny::Class(), nullptr);
}

void TStreamerObjectAny::ShowMembers(TMemberInspector &insp, char *parent)
{
   TStreamerElement::ShowMembers(insp, parent);
}

// The size is that of the pointer, not of the object it points to. The overload below lets the
// caller choose another type code.
TStreamerObjectPointer::TStreamerObjectPointer(const char *name, const char *title, const char *typeName)
   : TStreamerElement(name, title, TStreamerInfo::kObjectP, typeName, (Int_t)sizeof(void *))
{
}

TStreamerObjectPointer::TStreamerObjectPointer(const char *name, const char *title, const char *typeName,
                                               Int_t dtype)
   : TStreamerElement(name, title, dtype, typeName, (Int_t)sizeof(void *))
{
}

TStreamerObject::TStreamerObject(const char *name, const char *title, const char *typeName, Int_t size)
   : TStreamerElement(name, title, TStreamerInfo::kObject, typeName, size)
{
}

void TStreamerObject::Streamer(TBuffer &b)
{
   StreamDerived(b, TStreamerObject::Class(), nullptr);
}

void TStreamerObject::ShowMembers(TMemberInspector &insp, char *parent)
{
   TStreamerElement::ShowMembers(insp, parent);
}

TStreamerBasicPointer::TStreamerBasicPointer(const char *name, const char *title, Int_t dtype, const char *typeName,
                                             const char *countName, const char *countClass, Int_t countVersion)
   : TStreamerElement(name, title, dtype, typeName, (Int_t)sizeof(void *)), fCountVersion(countVersion),
     fCountName(countName), fCountClass(countClass)
{
}

// Written out in full because StreamDerived can carry only one integer after the common part, and
// here two strings follow it.
void TStreamerBasicPointer::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      b.ReadVersion(&start, &count, TStreamerBasicPointer::Class());
      TStreamerElement::Streamer(b);
      b >> fCountVersion;
      fCountName.Streamer(b);
      fCountClass.Streamer(b);
      b.CheckByteCount(start, count, TStreamerBasicPointer::Class());
   } else {
      UInt_t cntpos = b.WriteVersion(TStreamerBasicPointer::Class(), kTRUE);
      TStreamerElement::Streamer(b);
      b << fCountVersion;
      fCountName.Streamer(b);
      fCountClass.Streamer(b);
      b.SetByteCount(cntpos, kTRUE);
   }
}

void TStreamerBasicPointer::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TStreamerBasicPointer::Class(), parent, "fCountVersion", &fCountVersion);
   insp.Inspect(TStreamerBasicPointer::Class(), parent, "fCountName", &fCountName);
   insp.Inspect(TStreamerBasicPointer::Class(), parent, "fCountClass", &fCountClass);
   TStreamerElement::ShowMembers(insp, parent);
}

void TStreamerObjectPointer::Streamer(TBuffer &b)
{
   StreamDerived(b, TStreamerObjectPointer::Class(), nullptr);
}

void TStreamerObjectPointer::ShowMembers(TMemberInspector &insp, char *parent)
{
   TStreamerElement::ShowMembers(insp, parent);
}
