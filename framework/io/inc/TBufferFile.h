#ifndef ROOT_TBufferFile
#define ROOT_TBufferFile

#include "TBuffer.h"
#include "TExMap.h"
#include "WrittenObjects.h"

#include <string>
#include <vector>

// The framework's object buffer: basic types big-endian, versions with optional byte
// counts, strings, arrays, and object references with class and object maps.
//
// Map values are stream positions: the position of an object's byte count (or of a
// class's new-class tag) plus kMapOffset, where a stream position is the position in
// this buffer minus the buffer displacement. Writing a key header into the buffer
// first therefore gives positions counted from the start of the key.
//
// A read that finds the buffer corrupted (ending early, a tag or byte count that points
// nowhere, a count larger than the bytes left, ...) reports one error and leaves the
// buffer bad: from then on reads return zeros and null objects, and nothing more is
// reported. A write that cannot grow the buffer likewise reports and stops writing.
class TBufferFile : public TBuffer {
public:
   enum {
      kMapOffset = 2 // map values 0 and 1 stand for the null object and the keyed object
   };
   enum {
      kMaxNesting = 1000 // deepest chain of objects read inside objects
   };

private:
   Int_t  fDisplacement; // stream position = buffer position - fDisplacement
   Bool_t fBad;          // a read or write has failed

   ROOT::Internal::WrittenObjects fWrittenObjects; // object -> map value
   TExMap                       fWrittenClasses; // class -> map value
   TExMap                       fReadObjects;    // map value -> object (kSkipped: passed over)
   TExMap                       fReadClasses;    // map value -> class (kSkipped: unknown)
   TExMap                       fClaimed;        // objects read that have an owner -> 1
   std::vector<const TObject *> fInProgress;     // objects whose members are being read, outermost first
   const TObject               *fKeyed;          // the keyed object being read (the caller's), or null

   enum EClassTag { kTagObject, kTagClass, kTagUnknownClass, kTagCorrupt };

   void      Init(Int_t bufsiz, void *buf, Bool_t adopt);
   void      Fail();
   Bool_t    Reserve(Long64_t nbytes);
   Bool_t    MakeRoom(Long64_t nbytes);
   void      ZeroUpTo(char *end);
   // The map value of an object written, 0 if new; the first sizes the map.
   UInt_t   &WrittenObject(const TObject *obj);
   void      RecordWriteSize();
   Bool_t    Need(Long64_t nbytes);
   Bool_t    ByteCountFits(UInt_t startpos, UInt_t bcnt);
   Bool_t    SkipTo(UInt_t startpos, UInt_t bcnt);
   UInt_t    StreamPosition(Long64_t bufpos) const;
   EClassTag ReadClassTag(UInt_t &bcnt, UInt_t &tag, TClass *&cl);
   Bool_t    ReadClassName(std::string &name);
   void      WriteObjectClass(const TObject *obj, const TClass *cl);
   TObject  *ReadObjectReference(UInt_t tag, const TClass *clCast);
   TObject  *ReadNewObject(UInt_t startpos, UInt_t bcnt, TClass *cl, const TClass *clCast);
   void      RefuseObject(UInt_t startpos, UInt_t bcnt);
   void      MarkCollectionElements(TExMap &owned) const;
   Bool_t    OwnedByCollection(const TObject *obj) const;

   template <typename T> void   WriteValue(T x);
   template <typename T> void   ReadValue(T &x);
   template <typename T> void   WriteValues(const T *p, Int_t n);
   template <typename T> Bool_t ReadValues(T *p, Int_t n);
   template <typename T> void   WriteCountedArray(const T *p, Int_t n);
   template <typename T> Int_t  ReadCount();
   template <typename T> Int_t  ReadStaticArrayOf(T *p);
   template <typename T> Int_t  ReadArrayOf(T *&p);

protected:
   TBufferFile();

public:
   TBufferFile(TBuffer::EMode mode, Int_t bufsiz = kInitialSize);
   TBufferFile(TBuffer::EMode mode, Int_t bufsiz, void *buf, Bool_t adopt = kTRUE);
   virtual ~TBufferFile();

   // Whether a read or write has failed since the buffer was set up.
   Bool_t IsBad() const { return fBad; }

   // The objects read into this buffer (not the keyed one, the caller's) that no reader
   // claimed: deleting them deletes everything read, each object once, however
   // corrupted the stream. A way out for a reader that cannot use what it read.
   std::vector<TObject *> GetUnclaimedObjects() const;

   // Deletes every object read into this buffer, each once, however corrupted the
   // stream: pads read forget their primitives (read objects themselves), then the
   // unclaimed objects and the keyed one (MapObject at 1, the caller's) are deleted,
   // and with them what they own. The elements of a collection that owns them count as
   // claimed. For a reader that drops what it read; the objects in keep, unclaimed ones
   // the reader takes, are left out.
   void DeleteObjectsRead(const std::vector<const TObject *> &keep);
   void DeleteObjectsRead() { DeleteObjectsRead({}); }

   virtual void      SetBuffer(void *buf, UInt_t bufsiz = 0, Bool_t adopt = kTRUE);
   virtual void      Expand(Int_t newsize, Bool_t copy = kTRUE);
   virtual Bool_t    CheckRead(Int_t nbytes);

   virtual Int_t     GetBufferDisplacement() const { return fDisplacement; }
   virtual void      SetBufferDisplacement() { fDisplacement = 0; }
   virtual void      SetBufferDisplacement(Int_t skipped) { fDisplacement = Length() - skipped; }

   virtual Version_t ReadVersion(UInt_t *start = nullptr, UInt_t *bcnt = nullptr, const TClass *cl = nullptr);
   virtual UInt_t    WriteVersion(const TClass *cl, Bool_t useBcnt = kFALSE);
   virtual void      SetByteCount(UInt_t cntpos, Bool_t packInVersion = kFALSE);
   virtual Int_t     CheckByteCount(UInt_t startpos, UInt_t bcnt, const TClass *clss);

   virtual TObject  *ReadObject(const TClass *cl);
   virtual void     *ReadObjectAny(const TClass *cast);
   virtual void      WriteObject(const TObject *obj);
   virtual Int_t     WriteObjectAny(const void *obj, const TClass *ptrClass);
   virtual TClass   *ReadClass(const TClass *cl = nullptr, UInt_t *objTag = nullptr);
   virtual void      WriteClass(const TClass *cl);
   virtual void      MapObject(const TObject *obj, UInt_t offset = 1);
   virtual void      ResetMap();
   virtual Bool_t    ClaimObject(const TObject *obj);

   virtual void      ReadTString(TString &s);
   virtual void      WriteTString(const TString &s);
   virtual char     *ReadString(char *s, Int_t max);
   virtual void      WriteString(const char *s);

   virtual Int_t     ReadStaticArray(Bool_t *b);
   virtual Int_t     ReadStaticArray(Char_t *c);
   virtual Int_t     ReadStaticArray(UChar_t *c);
   virtual Int_t     ReadStaticArray(Short_t *h);
   virtual Int_t     ReadStaticArray(UShort_t *h);
   virtual Int_t     ReadStaticArray(Int_t *i);
   virtual Int_t     ReadStaticArray(UInt_t *i);
   virtual Int_t     ReadStaticArray(Long64_t *l);
   virtual Int_t     ReadStaticArray(Float_t *f);
   virtual Int_t     ReadStaticArray(Double_t *d);

   virtual Int_t     ReadArray(Bool_t *&b);
   virtual Int_t     ReadArray(Char_t *&c);
   virtual Int_t     ReadArray(Short_t *&h);
   virtual Int_t     ReadArray(Int_t *&i);
   virtual Int_t     ReadArray(Float_t *&f);
   virtual Int_t     ReadArray(Double_t *&d);

   virtual void      ReadFastArray(Bool_t *b, Int_t n);
   virtual void      ReadFastArray(Char_t *c, Int_t n);
   virtual void      ReadFastArray(UChar_t *c, Int_t n);
   virtual void      ReadFastArray(Short_t *h, Int_t n);
   virtual void      ReadFastArray(UShort_t *h, Int_t n);
   virtual void      ReadFastArray(Int_t *i, Int_t n);
   virtual void      ReadFastArray(UInt_t *i, Int_t n);
   virtual void      ReadFastArray(Long64_t *l, Int_t n);
   virtual void      ReadFastArray(Float_t *f, Int_t n);
   virtual void      ReadFastArray(Double_t *d, Int_t n);

   virtual void      WriteArray(const Bool_t *b, Int_t n);
   virtual void      WriteArray(const Char_t *c, Int_t n);
   virtual void      WriteArray(const UChar_t *c, Int_t n);
   virtual void      WriteArray(const Short_t *h, Int_t n);
   virtual void      WriteArray(const UShort_t *h, Int_t n);
   virtual void      WriteArray(const Int_t *i, Int_t n);
   virtual void      WriteArray(const UInt_t *i, Int_t n);
   virtual void      WriteArray(const Long64_t *l, Int_t n);
   virtual void      WriteArray(const Float_t *f, Int_t n);
   virtual void      WriteArray(const Double_t *d, Int_t n);

   virtual void      WriteFastArray(const Bool_t *b, Int_t n);
   virtual void      WriteFastArray(const Char_t *c, Int_t n);
   virtual void      WriteFastArray(const UChar_t *c, Int_t n);
   virtual void      WriteFastArray(const Short_t *h, Int_t n);
   virtual void      WriteFastArray(const UShort_t *h, Int_t n);
   virtual void      WriteFastArray(const Int_t *i, Int_t n);
   virtual void      WriteFastArray(const UInt_t *i, Int_t n);
   virtual void      WriteFastArray(const Long64_t *l, Int_t n);
   virtual void      WriteFastArray(const Float_t *f, Int_t n);
   virtual void      WriteFastArray(const Double_t *d, Int_t n);

   virtual void      ReadBool(Bool_t &b);
   virtual void      ReadChar(Char_t &c);
   virtual void      ReadUChar(UChar_t &c);
   virtual void      ReadShort(Short_t &s);
   virtual void      ReadUShort(UShort_t &s);
   virtual void      ReadInt(Int_t &i);
   virtual void      ReadUInt(UInt_t &i);
   virtual void      ReadLong(Long_t &l);
   virtual void      ReadULong(ULong_t &l);
   virtual void      ReadLong64(Long64_t &l);
   virtual void      ReadULong64(ULong64_t &l);
   virtual void      ReadFloat(Float_t &f);
   virtual void      ReadDouble(Double_t &d);

   virtual void      WriteBool(Bool_t b);
   virtual void      WriteChar(Char_t c);
   virtual void      WriteUChar(UChar_t c);
   virtual void      WriteShort(Short_t s);
   virtual void      WriteUShort(UShort_t s);
   virtual void      WriteInt(Int_t i);
   virtual void      WriteUInt(UInt_t i);
   virtual void      WriteLong(Long_t l);
   virtual void      WriteULong(ULong_t l);
   virtual void      WriteLong64(Long64_t l);
   virtual void      WriteULong64(ULong64_t l);
   virtual void      WriteFloat(Float_t f);
   virtual void      WriteDouble(Double_t d);

   ClassDef(TBufferFile, 0) // concrete object buffer in the framework's binary layout
};

#endif
