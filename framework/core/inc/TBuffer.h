/*
 * Moves basic values, arrays, strings and whole objects between memory and one contiguous block of
 * bytes, through a single cursor that reading and writing share. The stream operators know nothing
 * of the format: they forward to the virtual Read and Write methods, so a derived class decides
 * the bytes. Mode, block limits and cursor are kept here as protected state, which that class must
 * keep consistent. A streamer typically opens with a version header, moves its members in a fixed
 * order, then settles the byte count; reading must follow the order of writing.
 */
#ifndef ROOT_TBuffer
#define ROOT_TBuffer

#include "TObject.h"

class TClass;
class TObjArray;
class TString;

// Abstract object buffer: the interface the streamers write to and read from.
// TBufferFile is the implementation in the framework's binary layout.
class TBuffer : public TObject {
protected:
   // Holds an EMode value in a Bool_t, so false means reading and true means writing.
   Bool_t fMode;       // read or write mode
   Int_t  fVersion;    // file format version
   Int_t  fBufSize;    // size of buffer
   // fBufCur and fBufMax point into this same block, so whoever replaces the block must move all
   // three pointers together.
   char  *fBuffer;     // buffer used to store objects
   char  *fBufCur;     // current position in buffer
   char  *fBufMax;     // end of buffer

   // Starts in write mode without memory: Length() and BufferSize() are both 0 until a derived
   // class supplies a block.
   TBuffer() : fMode(kWrite), fVersion(0), fBufSize(0), fBuffer(nullptr), fBufCur(nullptr), fBufMax(nullptr) {}
   // A memberwise copy would leave two buffers pointing at the same block, so copying is ruled
   // out.
   TBuffer(const TBuffer &) = delete;
   TBuffer &operator=(const TBuffer &) = delete;

public:
   enum EMode { kRead = 0, kWrite = 1 };
   // A TObject status bit, kept apart from fMode, that marks the memory block as belonging to the
   // buffer.
   enum { kIsOwner = BIT(16) };
   enum { kInitialSize = 1024, kMinimalSize = 128 };

   // Releases nothing itself; freeing an owned block is left to the derived class.
   virtual ~TBuffer() {}

   // One streamer function can serve both directions by branching on this.
   Bool_t IsReading() const { return fMode == kRead; }
   Bool_t IsWriting() const { return fMode == kWrite; }
   Int_t  BufferSize() const { return fBufSize; }
   char  *Buffer() const { return fBuffer; }
   // The distance of the cursor from the start: bytes written so far, or bytes already consumed
   // when reading, not the total available. With the cursor 12 bytes in, this gives 12 even if
   // BufferSize() is 1024.
   Int_t  Length() const { return (Int_t)(fBufCur - fBuffer); }
   // Moves only the cursor and does no range check, so offset must lie within the block. After
   // SetBufferOffset(8), Length() is 8.
   void   SetBufferOffset(Int_t offset = 0) { fBufCur = fBuffer + offset; }
   void   SetReadMode();
   void   SetWriteMode();

   // adopt defaults to true, which hands buf over to the buffer; pass kFALSE for memory the caller
   // keeps.
   virtual void      SetBuffer(void *buf, UInt_t bufsiz = 0, Bool_t adopt = kTRUE) = 0;
   // The block may move, so keep offsets such as Length() across this call rather than pointers
   // taken from Buffer().
   virtual void      Expand(Int_t newsize, Bool_t copy = kTRUE) = 0;
   // Whether the buffer is sound and holds nbytes more to read; when it does not
   // (or for a negative nbytes) it counts as corrupted from then on.
   virtual Bool_t    CheckRead(Int_t nbytes) = 0;

   // Map positions are buffer positions minus this displacement (0 unless set).
   virtual Int_t     GetBufferDisplacement() const = 0;
   // With a displacement of 20, an object at buffer position 120 is mapped as 100.
   virtual void      SetBufferDisplacement() = 0;
   virtual void      SetBufferDisplacement(Int_t skipped) = 0;

   // start and bcnt are outputs, to be handed to CheckByteCount() once the members have been read.
   virtual Version_t ReadVersion(UInt_t *start = nullptr, UInt_t *bcnt = nullptr, const TClass *cl = nullptr) = 0;
   // With useBcnt set, keep the result: it is the position SetByteCount() needs later.
   virtual UInt_t    WriteVersion(const TClass *cl, Bool_t useBcnt = kFALSE) = 0;
   // The size is known only after the members are written, so the count is filled in afterwards at
   // cntpos.
   virtual void      SetByteCount(UInt_t cntpos, Bool_t packInVersion = kFALSE) = 0;
   virtual Int_t     CheckByteCount(UInt_t startpos, UInt_t bcnt, const TClass *clss) = 0;

   virtual TObject  *ReadObject(const TClass *cl) = 0;
   // The result is untyped, so the caller must cast it to the type that cast describes.
   virtual void     *ReadObjectAny(const TClass *cast) = 0;
   virtual void      WriteObject(const TObject *obj) = 0;
   virtual Int_t     WriteObjectAny(const void *obj, const TClass *ptrClass) = 0;
   virtual TClass   *ReadClass(const TClass *cl = nullptr, UInt_t *objTag = nullptr) = 0;
   virtual void      WriteClass(const TClass *cl) = 0;
   // Registers an object so that a later reference to it in the stream resolves to the same object
   // instead of a second copy.
   virtual void      MapObject(const TObject *obj, UInt_t offset = 1) = 0;
   virtual void      ResetMap() = 0;

   // An object read has one owner at most: an owner claims what it takes, and a
   // second claim in the same buffer (a corrupted stream) is refused, the object
   // staying with its first owner. This buffer grants every claim.
   virtual Bool_t    ClaimObject(const TObject *obj);
   // Claims an owned list and every object in it; objects not of elementClass, or
   // owned already, are taken out of the list. A list owned already becomes null.
   void              ClaimList(TObjArray *&list, const TClass *elementClass);

   virtual void      ReadTString(TString &s) = 0;
   virtual void      WriteTString(const TString &s) = 0;
   virtual char     *ReadString(char *s, Int_t max) = 0;
   virtual void      WriteString(const char *s) = 0;

   // The element count comes from the stream and is returned. No capacity is passed, so the
   // caller's array must be large enough for what was written.
   virtual Int_t     ReadStaticArray(Bool_t *b) = 0;
   virtual Int_t     ReadStaticArray(Char_t *c) = 0;
   virtual Int_t     ReadStaticArray(UChar_t *c) = 0;
   virtual Int_t     ReadStaticArray(Short_t *h) = 0;
   virtual Int_t     ReadStaticArray(UShort_t *h) = 0;
   virtual Int_t     ReadStaticArray(Int_t *i) = 0;
   virtual Int_t     ReadStaticArray(UInt_t *i) = 0;
   virtual Int_t     ReadStaticArray(Long64_t *l) = 0;
   virtual Int_t     ReadStaticArray(Float_t *f) = 0;
   virtual Int_t     ReadStaticArray(Double_t *d) = 0;

   // The pointer is passed by reference so that a null one can be set to a newly allocated array,
   // which the caller then owns. The pointer type must match an overload exactly.
   virtual Int_t     ReadArray(Bool_t *&b) = 0;
   virtual Int_t     ReadArray(Char_t *&c) = 0;
   virtual Int_t     ReadArray(Short_t *&h) = 0;
   virtual Int_t     ReadArray(Int_t *&i) = 0;
   virtual Int_t     ReadArray(Float_t *&f) = 0;
   virtual Int_t     ReadArray(Double_t *&d) = 0;

   // The caller gives the count, because none is stored; n must equal the one used in
   // WriteFastArray().
   virtual void      ReadFastArray(Bool_t *b, Int_t n) = 0;
   virtual void      ReadFastArray(Char_t *c, Int_t n) = 0;
   virtual void      ReadFastArray(UChar_t *c, Int_t n) = 0;
   virtual void      ReadFastArray(Short_t *h, Int_t n) = 0;
   virtual void      ReadFastArray(UShort_t *h, Int_t n) = 0;
   virtual void      ReadFastArray(Int_t *i, Int_t n) = 0;
   virtual void      ReadFastArray(UInt_t *i, Int_t n) = 0;
   virtual void      ReadFastArray(Long64_t *l, Int_t n) = 0;
   virtual void      ReadFastArray(Float_t *f, Int_t n) = 0;
   virtual void      ReadFastArray(Double_t *d, Int_t n) = 0;

   // Stores the count before the elements, to be read back with ReadArray() or ReadStaticArray().
   virtual void      WriteArray(const Bool_t *b, Int_t n) = 0;
   virtual void      WriteArray(const Char_t *c, Int_t n) = 0;
   virtual void      WriteArray(const UChar_t *c, Int_t n) = 0;
   virtual void      WriteArray(const Short_t *h, Int_t n) = 0;
   virtual void      WriteArray(const UShort_t *h, Int_t n) = 0;
   virtual void      WriteArray(const Int_t *i, Int_t n) = 0;
   virtual void      WriteArray(const UInt_t *i, Int_t n) = 0;
   virtual void      WriteArray(const Long64_t *l, Int_t n) = 0;
   virtual void      WriteArray(const Float_t *f, Int_t n) = 0;
   virtual void      WriteArray(const Double_t *d, Int_t n) = 0;

   // Stores the elements alone, so the reader must learn n some other way, often from a member
   // streamed earlier.
   virtual void      WriteFastArray(const Bool_t *b, Int_t n) = 0;
   virtual void      WriteFastArray(const Char_t *c, Int_t n) = 0;
   virtual void      WriteFastArray(const UChar_t *c, Int_t n) = 0;
   virtual void      WriteFastArray(const Short_t *h, Int_t n) = 0;
   virtual void      WriteFastArray(const UShort_t *h, Int_t n) = 0;
   virtual void      WriteFastArray(const Int_t *i, Int_t n) = 0;
   virtual void      WriteFastArray(const UInt_t *i, Int_t n) = 0;
   virtual void      WriteFastArray(const Long64_t *l, Int_t n) = 0;
   virtual void      WriteFastArray(const Float_t *f, Int_t n) = 0;
   virtual void      WriteFastArray(const Double_t *d, Int_t n) = 0;

   virtual void      ReadBool(Bool_t &b) = 0;
   virtual void      ReadChar(Char_t &c) = 0;
   virtual void      ReadUChar(UChar_t &c) = 0;
   virtual void      ReadShort(Short_t &s) = 0;
   virtual void      ReadUShort(UShort_t &s) = 0;
   virtual void      ReadInt(Int_t &i) = 0;
   virtual void      ReadUInt(UInt_t &i) = 0;
   // Long_t differs in width between platforms, unlike Long64_t.
   virtual void      ReadLong(Long_t &l) = 0;
   virtual void      ReadULong(ULong_t &l) = 0;
   virtual void      ReadLong64(Long64_t &l) = 0;
   virtual void      ReadULong64(ULong64_t &l) = 0;
   virtual void      ReadFloat(Float_t &f) = 0;
   virtual void      ReadDouble(Double_t &d) = 0;

   virtual void      WriteBool(Bool_t b) = 0;
   virtual void      WriteChar(Char_t c) = 0;
   virtual void      WriteUChar(UChar_t c) = 0;
   virtual void      WriteShort(Short_t s) = 0;
   virtual void      WriteUShort(UShort_t s) = 0;
   virtual void      WriteInt(Int_t i) = 0;
   virtual void      WriteUInt(UInt_t i) = 0;
   virtual void      WriteLong(Long_t l) = 0;
   virtual void      WriteULong(ULong_t l) = 0;
   virtual void      WriteLong64(Long64_t l) = 0;
   virtual void      WriteULong64(ULong64_t l) = 0;
   virtual void      WriteFloat(Float_t f) = 0;
   virtual void      WriteDouble(Double_t d) = 0;

   // Returning the buffer allows chaining: b >> x >> y reads x first, then y.
   TBuffer &operator>>(Bool_t &b)    { ReadBool(b); return *this; }
   TBuffer &operator>>(Char_t &c)    { ReadChar(c); return *this; }
   TBuffer &operator>>(UChar_t &c)   { ReadUChar(c); return *this; }
   TBuffer &operator>>(Short_t &s)   { ReadShort(s); return *this; }
   TBuffer &operator>>(UShort_t &s)  { ReadUShort(s); return *this; }
   TBuffer &operator>>(Int_t &i)     { ReadInt(i); return *this; }
   TBuffer &operator>>(UInt_t &i)    { ReadUInt(i); return *this; }
   TBuffer &operator>>(Long_t &l)    { ReadLong(l); return *this; }
   TBuffer &operator>>(ULong_t &l)   { ReadULong(l); return *this; }
   TBuffer &operator>>(Long64_t &l)  { ReadLong64(l); return *this; }
   TBuffer &operator>>(ULong64_t &l) { ReadULong64(l); return *this; }
   TBuffer &operator>>(Float_t &f)   { ReadFloat(f); return *this; }
   TBuffer &operator>>(Double_t &d)  { ReadDouble(d); return *this; }

   // The static type of the argument picks the method, so changing a member from Short_t to Int_t
   // also changes what is stored.
   TBuffer &operator<<(Bool_t b)    { WriteBool(b); return *this; }
   TBuffer &operator<<(Char_t c)    { WriteChar(c); return *this; }
   TBuffer &operator<<(UChar_t c)   { WriteUChar(c); return *this; }
   TBuffer &operator<<(Short_t s)   { WriteShort(s); return *this; }
   TBuffer &operator<<(UShort_t s)  { WriteUShort(s); return *this; }
   TBuffer &operator<<(Int_t i)     { WriteInt(i); return *this; }
   TBuffer &operator<<(UInt_t i)    { WriteUInt(i); return *this; }
   TBuffer &operator<<(Long_t l)    { WriteLong(l); return *this; }
   TBuffer &operator<<(ULong_t l)   { WriteULong(l); return *this; }
   TBuffer &operator<<(Long64_t l)  { WriteLong64(l); return *this; }
   TBuffer &operator<<(ULong64_t l) { WriteULong64(l); return *this; }
   TBuffer &operator<<(Float_t f)   { WriteFloat(f); return *this; }
   TBuffer &operator<<(Double_t d)  { WriteDouble(d); return *this; }
   // Has no >> counterpart here; objects are read back with ReadObject(), which takes the expected
   // class.
   TBuffer &operator<<(const TObject *obj) { WriteObject(obj); return *this; }

   // Version 0 marks the buffer itself as a class that is not stored.
   ClassDef(TBuffer, 0) // Buffer base class used for serializing objects
};

#endif
