#include "TBufferFile.h"

#include "Bytes.h"
#include "TClass.h"
#include "TCollection.h"
#include "TIterator.h"
#include "TObjArray.h"
#include "TVirtualPad.h"
#include "TError.h"
#include "TMemberInspector.h"
#include "TString.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

ClassImp(TBufferFile)

namespace {

const UInt_t kNullTag       = 0;
const UInt_t kNewClassTag   = 0xFFFFFFFF;
const UInt_t kClassMask     = 0x80000000;
const UInt_t kByteCountMask = 0x40000000;
const UInt_t kMaxMapCount   = 0x3FFFFFFE;
const Short_t kMaxVersion   = 0x3FFF;

// Largest buffer: every position plus the map offset stays a valid map value.
const Long64_t kMaxBufferSize = kMaxMapCount - TBufferFile::kMapOffset;

// The value in the read maps of an object or class that was passed over.
const Long64_t kSkipped = -1;

// A pointer as key and hash of the maps.
inline Long64_t Key(const void *p)
{
   return (Long64_t)(uintptr_t)p;
}

template <class T>
inline T *Pointer(Long64_t value)
{
   return value == kSkipped ? nullptr : reinterpret_cast<T *>((uintptr_t)value);
}

// How many objects the last write buffer of this thread recorded, and in how
// many bytes: a buffer written after it sizes its object map for as many
// objects per byte at once, instead of growing it step by step (each step
// moves every entry into a table twice as large, out of the cache when large).
struct WriteSize {
   Long64_t objects = 0;
   Long64_t bytes = 0;
};
thread_local WriteSize tLastWrite;

// Longest class name accepted after a new-class tag.
const size_t kMaxClassName = 255;

// The type in which a basic type travels: unsigned of the same width for the
// integers, Long_t always as 8 bytes, the floating and boolean types as they are.
template <typename T> struct Wire { using type = T; };
template <> struct Wire<Char_t> { using type = UChar_t; };
template <> struct Wire<Short_t> { using type = UShort_t; };
template <> struct Wire<Int_t> { using type = UInt_t; };
template <> struct Wire<Long_t> { using type = ULong64_t; };
template <> struct Wire<ULong_t> { using type = ULong64_t; };
template <> struct Wire<Long64_t> { using type = ULong64_t; };

template <typename T>
constexpr Long64_t WireSize()
{
   return (Long64_t)sizeof(typename Wire<T>::type);
}

} // namespace

TBufferFile::TBufferFile() : fDisplacement(0), fBad(kFALSE), fKeyed(nullptr)
{
   fMode = kWrite;
   Init(kInitialSize, nullptr, kTRUE);
}

TBufferFile::TBufferFile(TBuffer::EMode mode, Int_t bufsiz) : fDisplacement(0), fBad(kFALSE), fKeyed(nullptr)
{
   fMode = mode;
   Init(bufsiz, nullptr, kTRUE);
}

TBufferFile::TBufferFile(TBuffer::EMode mode, Int_t bufsiz, void *buf, Bool_t adopt)
   : fDisplacement(0), fBad(kFALSE), fKeyed(nullptr)
{
   fMode = mode;
   Init(bufsiz, buf, adopt);
}

TBufferFile::~TBufferFile()
{
   RecordWriteSize();
   if (TestBit(kIsOwner)) delete[] fBuffer;
   fBuffer = fBufCur = fBufMax = nullptr;
}

// A given buffer holds bufsiz bytes and is deleted with delete[] when adopted;
// without one the buffer makes its own, zero-filled. For writing it is zeroed
// a step at a time just ahead of the writes (fBufMax is the end of the zeroed
// part): a large buffer is then not swept once for the zeros and again, out of
// the cache by then, for the data.
void TBufferFile::Init(Int_t bufsiz, void *buf, Bool_t adopt)
{
   if (buf) {
      fBuffer = static_cast<char *>(buf);
      fBufSize = std::max(bufsiz, 0);
      SetBit(kIsOwner, adopt);
   } else {
      fBufSize = (Int_t)std::min<Long64_t>(std::max<Int_t>(bufsiz, kMinimalSize), kMaxBufferSize);
      fBuffer = IsWriting() ? new char[fBufSize] : new char[fBufSize]();
      SetBit(kIsOwner);
   }
   fBufCur = fBuffer;
   fBufMax = IsWriting() && !buf ? fBuffer : fBuffer + fBufSize;
}

// Zeroes the made buffer up to at least end, one step further than needed.
void TBufferFile::ZeroUpTo(char *end)
{
   const Long64_t kStep = 16 << 10;
   char *const last = fBuffer + fBufSize;
   char *const zeroed = std::min(last, std::max(end, fBufMax + kStep));
   std::memset(fBufMax, 0, (size_t)(zeroed - fBufMax));
   fBufMax = zeroed;
}

void TBufferFile::Fail()
{
   fBad = kTRUE;
}

UInt_t TBufferFile::StreamPosition(Long64_t bufpos) const
{
   return (UInt_t)(bufpos - fDisplacement);
}

// A new buffer forgets the objects and classes of the old one, whose positions
// would otherwise resolve into objects that may no longer exist.
void TBufferFile::SetBuffer(void *buf, UInt_t bufsiz, Bool_t adopt)
{
   if (TestBit(kIsOwner)) delete[] fBuffer;
   fBuffer = fBufCur = fBufMax = nullptr;
   Init((Int_t)std::min<UInt_t>(bufsiz, (UInt_t)kMaxBufferSize), buf, adopt);
   ResetMap();
   fInProgress.clear();
   fBad = kFALSE;
}

// A buffer being written gets what it holds up to fBufMax, and the rest is zeroed
// ahead of the writes as in a new one; any other is zero-filled.
void TBufferFile::Expand(Int_t newsize, Bool_t copy)
{
   Int_t length = Length();
   newsize = (Int_t)std::min<Long64_t>(std::max(newsize, 0), kMaxBufferSize);
   const Bool_t writing = IsWriting();
   char *newbuf = writing ? new char[std::max(newsize, 1)] : new char[std::max(newsize, 1)]();
   // What lies past fBufMax is not zeroed yet.
   const Long64_t kept = copy && fBuffer ? std::clamp<Long64_t>(fBufMax - fBuffer, 0, newsize) : 0;
   if (kept) std::memcpy(newbuf, fBuffer, (size_t)kept);
   if (TestBit(kIsOwner)) delete[] fBuffer;
   SetBit(kIsOwner);
   fBuffer = newbuf;
   fBufSize = newsize;
   fBufCur = fBuffer + std::clamp(length, 0, newsize);
   fBufMax = writing ? fBuffer + kept : fBuffer + fBufSize;
   if (fBufMax < fBufCur) ZeroUpTo(fBufCur);
}

// Room for nbytes more at the current position, growing the buffer if needed.
Bool_t TBufferFile::Reserve(Long64_t nbytes)
{
   if (fBad) return kFALSE;
   if (fBufMax - fBufCur >= nbytes) return kTRUE;
   return MakeRoom(nbytes);
}

// Reserve's way past the zeroed part: zeroing further, or growing.
Bool_t TBufferFile::MakeRoom(Long64_t nbytes)
{
   Long64_t needed = (Long64_t)Length() + nbytes;
   if (needed <= fBufSize) {
      ZeroUpTo(fBufCur + nbytes);
      return kTRUE;
   }
   if (needed > kMaxBufferSize) {
      Error("Expand", "buffer of %lld bytes needed, the largest possible is %lld bytes", needed, kMaxBufferSize);
      Fail();
      return kFALSE;
   }
   Expand((Int_t)std::min(std::max<Long64_t>(2LL * fBufSize, needed), kMaxBufferSize));
   if (fBufMax - fBufCur < nbytes) ZeroUpTo(fBufCur + nbytes);
   return kTRUE;
}

// Whether nbytes can be read at the current position; reports the corruption if not.
Bool_t TBufferFile::Need(Long64_t nbytes)
{
   if (fBad) return kFALSE;
   if (nbytes >= 0 && fBufMax - fBufCur >= nbytes) return kTRUE;
   Error("ReadBuffer", "attempt to read %lld bytes at position %d of a buffer of %d bytes", nbytes, Length(),
         (Int_t)(fBufMax - fBuffer));
   Fail();
   return kFALSE;
}

Bool_t TBufferFile::CheckRead(Int_t nbytes)
{
   if (fBad) return kFALSE;
   if (nbytes >= 0 && fBufMax - fBufCur >= nbytes) return kTRUE;
   Fail();
   return kFALSE;
}

template <typename T>
void TBufferFile::WriteValue(T x)
{
   using W = typename Wire<T>::type;
   if (!Reserve(WireSize<T>())) return;
   tobuf(fBufCur, (W)x);
}

template <typename T>
void TBufferFile::ReadValue(T &x)
{
   using W = typename Wire<T>::type;
   W w = W();
   if (Need(WireSize<T>())) frombuf(fBufCur, &w);
   x = (T)w;
}

template <typename T>
void TBufferFile::WriteValues(const T *p, Int_t n)
{
   using W = typename Wire<T>::type;
   if (n <= 0 || !p || !Reserve(n * WireSize<T>())) return;
   for (Int_t i = 0; i < n; i++) tobuf(fBufCur, (W)p[i]);
}

template <typename T>
Bool_t TBufferFile::ReadValues(T *p, Int_t n)
{
   using W = typename Wire<T>::type;
   if (n <= 0) return kTRUE;
   if (!p) { // nowhere to store them: pass over the elements
      if (!Need(n * WireSize<T>())) return kFALSE;
      fBufCur += n * WireSize<T>();
      return kTRUE;
   }
   if (!Need(n * WireSize<T>())) {
      std::fill(p, p + n, T());
      return kFALSE;
   }
   for (Int_t i = 0; i < n; i++) {
      W w;
      frombuf(fBufCur, &w);
      p[i] = (T)w;
   }
   return kTRUE;
}

template <typename T>
void TBufferFile::WriteCountedArray(const T *p, Int_t n)
{
   if (!p) n = 0;
   WriteValue<Int_t>(std::max(n, 0));
   WriteValues(p, n);
}

// The element count in front of an array, checked against the bytes left: 0 when
// the count cannot be right.
template <typename T>
Int_t TBufferFile::ReadCount()
{
   Int_t n = 0;
   ReadValue(n);
   if (fBad || n == 0) return 0;
   Long64_t left = fBufMax - fBufCur;
   if (n < 0 || n * WireSize<T>() > left) {
      Error("ReadArray", "array of %d elements does not fit in the %lld bytes left, I/O buffer corrupted", n, left);
      Fail();
      return 0;
   }
   return n;
}

template <typename T>
Int_t TBufferFile::ReadStaticArrayOf(T *p)
{
   Int_t n = ReadCount<T>();
   ReadValues(p, n);
   return n;
}

template <typename T>
Int_t TBufferFile::ReadArrayOf(T *&p)
{
   Int_t n = ReadCount<T>();
   if (n <= 0) return 0;
   if (!p) p = new T[n];
   ReadValues(p, n);
   return n;
}

// Versions and byte counts

Version_t TBufferFile::ReadVersion(UInt_t *start, UInt_t *bcnt, const TClass *)
{
   UInt_t startpos = (UInt_t)Length();
   if (start) *start = startpos;
   if (bcnt) *bcnt = 0;
   if (!Need(sizeof(Short_t))) return 0;
   // A byte count is told from a bare version by bit 14 of its first 16-bit word.
   if ((UChar_t)fBufCur[0] & (kByteCountMask >> 24)) {
      UInt_t word = 0;
      ReadValue(word);
      if (fBad) return 0;
      UInt_t count = word & ~kByteCountMask;
      if (!ByteCountFits(startpos, count)) return 0;
      if (bcnt) *bcnt = count;
   }
   Short_t version = 0;
   ReadValue(version);
   return version;
}

UInt_t TBufferFile::WriteVersion(const TClass *cl, Bool_t useBcnt)
{
   UInt_t cntpos = 0;
   if (useBcnt) {
      cntpos = (UInt_t)Length();
      WriteValue<UInt_t>(0);
   }
   Version_t version = cl ? cl->GetClassVersion() : 0;
   if (version > kMaxVersion || version < 0) {
      Error("WriteVersion", "version number cannot be larger than %hd)", kMaxVersion);
      version = version < 0 ? 0 : kMaxVersion;
   }
   WriteValue<Short_t>(version);
   return cntpos;
}

// Both packings give the same bytes: the count with bit 30 set, most significant first.
void TBufferFile::SetByteCount(UInt_t cntpos, Bool_t)
{
   if (fBad) return;
   Long64_t count = (Long64_t)Length() - cntpos - sizeof(UInt_t);
   if (count < 0) {
      Error("SetByteCount", "byte count position %u lies beyond the current position %d", cntpos, Length());
      return;
   }
   char *at = fBuffer + cntpos;
   tobuf(at, (UInt_t)count | kByteCountMask);
}

// Whether an object of bcnt bytes after the count word at startpos ends inside the buffer.
Bool_t TBufferFile::ByteCountFits(UInt_t startpos, UInt_t bcnt)
{
   Long64_t maximum = (Long64_t)(fBufMax - fBuffer) - startpos - (Long64_t)sizeof(UInt_t);
   if ((Long64_t)bcnt <= maximum) return kTRUE;
   Error("CheckByteCount", "Byte count probably corrupted around buffer position %u: %u for a possible maximum of %lld",
         startpos, bcnt, std::max<Long64_t>(maximum, 0));
   Fail();
   return kFALSE;
}

Int_t TBufferFile::CheckByteCount(UInt_t startpos, UInt_t bcnt, const TClass *clss)
{
   if (!bcnt || fBad) return 0;
   Long64_t endpos = (Long64_t)startpos + bcnt + sizeof(UInt_t);
   Long64_t offset = Length() - endpos;
   if (offset == 0) return 0;
   if (ByteCountFits(startpos, bcnt)) {
      Error("CheckByteCount", "object of class %s read too %s bytes: %lld instead of %u",
            clss ? clss->GetName() : "(unknown)", offset < 0 ? "few" : "many", (Long64_t)bcnt + offset, bcnt);
      Fail();
      SetBufferOffset((Int_t)endpos);
   }
   return (Int_t)offset;
}

// Moves past an object of bcnt bytes whose count word is at startpos.
Bool_t TBufferFile::SkipTo(UInt_t startpos, UInt_t bcnt)
{
   Long64_t endpos = (Long64_t)startpos + bcnt + sizeof(UInt_t);
   if (!bcnt || endpos < Length()) {
      Error("ReadObjectAny", "object at position %u cannot be skipped without a byte count, I/O buffer corrupted",
            startpos);
      Fail();
      return kFALSE;
   }
   SetBufferOffset((Int_t)endpos);
   return kTRUE;
}

// Strings

void TBufferFile::WriteTString(const TString &s)
{
   Int_t length = s.Length();
   if (length < 255) {
      WriteValue<UChar_t>((UChar_t)length);
   } else {
      WriteValue<UChar_t>(255);
      WriteValue<Int_t>(length);
   }
   WriteValues(s.Data(), length);
}

void TBufferFile::ReadTString(TString &s)
{
   UChar_t shortLength = 0;
   ReadValue(shortLength);
   Int_t length = shortLength;
   if (shortLength == 255) ReadValue(length);
   if (!Need(length)) {
      s = "";
      return;
   }
   s = TString(fBufCur, length);
   fBufCur += length;
}

// Reads a zero-terminated string into s, at most max-1 characters and a terminator.
char *TBufferFile::ReadString(char *s, Int_t max)
{
   if (!s || max <= 0) return s;
   Int_t nr = 0;
   while (nr < max - 1) {
      Char_t ch = 0;
      ReadValue(ch);
      if (ch == 0) break;
      s[nr++] = ch;
   }
   s[nr] = 0;
   return s;
}

void TBufferFile::WriteString(const char *s)
{
   if (s) WriteValues(s, (Int_t)std::strlen(s));
   WriteValue<Char_t>(0);
}

// Object references

void TBufferFile::WriteClass(const TClass *cl)
{
   Long64_t &mapped = fWrittenClasses(Key(cl), Key(cl));
   if (mapped) {
      WriteValue<UInt_t>((UInt_t)mapped | kClassMask);
      return;
   }
   UInt_t tagpos = (UInt_t)Length();
   mapped = StreamPosition(tagpos) + kMapOffset;
   WriteValue<UInt_t>(kNewClassTag);
   WriteString(cl->GetName());
}

// A new object is recorded before its members are written, so that references
// back to it from inside (cycles, self pointers) become tags.
void TBufferFile::WriteObjectClass(const TObject *obj, const TClass *cl)
{
   UInt_t &mapped = WrittenObject(obj);
   if (mapped) {
      WriteValue<UInt_t>(mapped);
      return;
   }
   UInt_t cntpos = (UInt_t)Length();
   mapped = StreamPosition(cntpos) + kMapOffset;
   WriteValue<UInt_t>(0);
   WriteClass(cl);
   const_cast<TObject *>(obj)->Streamer(*this);
   SetByteCount(cntpos);
}

// obj points to a TObject (ptrClass names its static type); the dynamic class is written.
Int_t TBufferFile::WriteObjectAny(const void *obj, const TClass *ptrClass)
{
   if (!obj) {
      WriteValue<UInt_t>(kNullTag);
      return 1;
   }
   if (!ptrClass) {
      Error("WriteObjectAny", "ptrClass argument may not be 0");
      return 0;
   }
   // The object's map slot is fetched while its class is: neither waits for the other.
   fWrittenObjects.Prefetch(obj);
   const TObject *tobj = static_cast<const TObject *>(obj);
   WriteObjectClass(tobj, tobj->IsA());
   return 1;
}

void TBufferFile::WriteObject(const TObject *obj)
{
   WriteObjectAny(obj, TObject::Class());
}

void TBufferFile::MapObject(const TObject *obj, UInt_t offset)
{
   if (IsWriting()) {
      if (!obj) return;
      WrittenObject(obj) = offset;
   } else {
      fReadObjects(offset) = obj ? Key(obj) : kSkipped;
      // The keyed object belongs to the caller: claimed here, no reference inside its own
      // stream can take it.
      if (offset == 1 && obj) {
         fKeyed = obj;
         fClaimed(Key(obj), Key(obj)) = 1;
      }
   }
}

UInt_t &TBufferFile::WrittenObject(const TObject *obj)
{
   if (fWrittenObjects.GetSize() == 0 && tLastWrite.bytes > 0 && tLastWrite.objects > 64) {
      const Long64_t expected =
         std::min<Long64_t>((Long64_t)((double)tLastWrite.objects * fBufSize / tLastWrite.bytes), tLastWrite.objects);
      fWrittenObjects.Reserve(expected);
   }
   return fWrittenObjects(dynamic_cast<const void *>(obj));
}

void TBufferFile::RecordWriteSize()
{
   if (IsWriting() && fWrittenObjects.GetSize() > 0 && Length() > 0)
      tLastWrite = {fWrittenObjects.GetSize(), Length()};
}

void TBufferFile::ResetMap()
{
   RecordWriteSize();
   fWrittenObjects.Clear();
   fWrittenClasses.Delete();
   fReadObjects.Delete();
   fReadClasses.Delete();
   fClaimed.Delete();
   fKeyed = nullptr;
   fDisplacement = 0;
}

// Elements of read collections that own them are claimed by them.
void TBufferFile::MarkCollectionElements(TExMap &owned) const
{
   TExMapIter objects(&fReadObjects);
   Long64_t position, value;
   while (objects.Next(position, value)) {
      auto *collection = dynamic_cast<TCollection *>(Pointer<TObject>(value));
      if (!collection || !collection->IsOwner()) continue;
      std::unique_ptr<TIterator> element(collection->MakeIterator());
      while (TObject *obj = element->Next()) owned(Key(obj), Key(obj)) = 1;
   }
}

Bool_t TBufferFile::OwnedByCollection(const TObject *obj) const
{
   TExMap owned;
   MarkCollectionElements(owned);
   return owned.GetValue(Key(obj), Key(obj)) != 0;
}

std::vector<TObject *> TBufferFile::GetUnclaimedObjects() const
{
   TExMap owned;
   MarkCollectionElements(owned);
   Long64_t position, value;
   std::vector<TObject *> roots;
   TExMap listed;
   TExMapIter next(&fReadObjects);
   while (next.Next(position, value)) {
      TObject *obj = Pointer<TObject>(value);
      if (!obj || fClaimed.GetValue(value, value) || owned.GetValue(value, value)) continue;
      Long64_t &seen = listed(value, value);
      if (seen) continue; // mapped at two positions
      seen = 1;
      roots.push_back(obj);
   }
   return roots;
}

void TBufferFile::DeleteObjectsRead(const std::vector<const TObject *> &keep)
{
   std::vector<TObject *> roots = GetUnclaimedObjects();
   if (fKeyed && !OwnedByCollection(fKeyed)) roots.push_back(const_cast<TObject *>(fKeyed));
   roots.erase(std::remove_if(roots.begin(), roots.end(),
                              [&](const TObject *root) {
                                 return std::find(keep.begin(), keep.end(), root) != keep.end();
                              }),
               roots.end());
   for (TObject *root : roots)
      if (auto *pad = dynamic_cast<TVirtualPad *>(root)) pad->GetListOfPrimitives()->Clear();
   ResetMap();
   for (TObject *root : roots) delete root;
}

// A collection is referenced by its owner only, once it is complete: one claimed
// while its elements are still being read is referenced a second time from inside,
// and its owner would not see the elements that come after.
Bool_t TBufferFile::ClaimObject(const TObject *obj)
{
   if (!obj) return kTRUE;
   Bool_t unfinishedCollection = std::find(fInProgress.begin(), fInProgress.end(), obj) != fInProgress.end() &&
                                 obj->InheritsFrom(TCollection::Class());
   if (!unfinishedCollection) {
      Long64_t &claimed = fClaimed(Key(obj), Key(obj));
      if (!claimed) {
         claimed = 1;
         return kTRUE;
      }
   }
   if (!fBad) Error("ClaimObject", "object of class %s is owned twice, I/O buffer corrupted", obj->ClassName());
   Fail();
   return kFALSE;
}

Bool_t TBufferFile::ReadClassName(std::string &name)
{
   if (fBad) return kFALSE;
   size_t left = (size_t)std::max<Long64_t>(fBufMax - fBufCur, 0);
   size_t span = std::min(left, kMaxClassName + 1);
   const char *end = static_cast<const char *>(std::memchr(fBufCur, 0, span));
   if (!end) {
      Error("ReadClass", "class name at position %d has no end within %zu bytes, I/O buffer corrupted", Length(), span);
      Fail();
      return kFALSE;
   }
   name.assign(fBufCur, (size_t)(end - fBufCur));
   fBufCur += name.size() + 1;
   return kTRUE;
}

// Reads what stands in front of an object: an optional byte count, then an object
// tag, a new-class tag with the class name, or a reference to a class seen before.
TBufferFile::EClassTag TBufferFile::ReadClassTag(UInt_t &bcnt, UInt_t &tag, TClass *&cl)
{
   UInt_t startpos = (UInt_t)Length();
   UInt_t word = 0;
   ReadValue(word);
   if (fBad) return kTagCorrupt;
   bcnt = 0;
   tag = word;
   if ((word & kByteCountMask) && word != kNewClassTag) {
      bcnt = word & ~kByteCountMask;
      if (!ByteCountFits(startpos, bcnt)) return kTagCorrupt;
      ReadValue(tag);
      if (fBad) return kTagCorrupt;
      if (!(tag & kClassMask)) {
         Error("ReadClass", "object tag %u after a byte count at position %u, I/O buffer corrupted", tag, startpos);
         Fail();
         return kTagCorrupt;
      }
   }
   if (!(tag & kClassMask)) return kTagObject;

   UInt_t tagpos = (UInt_t)Length() - sizeof(UInt_t);
   if (tag == kNewClassTag) {
      std::string name;
      if (!ReadClassName(name)) return kTagCorrupt;
      cl = TClass::GetClass(name.c_str());
      fReadClasses(StreamPosition(tagpos) + kMapOffset) = cl ? Key(cl) : kSkipped;
      if (!cl) {
         ::Error("TClass::Load", "dictionary of class %s not found", name.c_str());
         return kTagUnknownClass;
      }
      return kTagClass;
   }
   Long64_t mapped = 0;
   if (!fReadClasses.Find(tag & ~kClassMask, tag & ~kClassMask, mapped)) {
      Error("ReadClass", "illegal class tag=%u at position %u, I/O buffer corrupted", tag & ~kClassMask, tagpos);
      Fail();
      return kTagCorrupt;
   }
   cl = Pointer<TClass>(mapped);
   return cl ? kTagClass : kTagUnknownClass;
}

// ROOT's conventions: null for an object tag (returned in objTag), -1 for a class
// that cannot be read, otherwise the class, with the byte count in objTag.
TClass *TBufferFile::ReadClass(const TClass *, UInt_t *objTag)
{
   UInt_t bcnt = 0, tag = 0;
   TClass *cl = nullptr;
   switch (ReadClassTag(bcnt, tag, cl)) {
   case kTagObject:
      if (objTag) *objTag = tag;
      return nullptr;
   case kTagClass:
      if (objTag) *objTag = bcnt;
      return cl;
   default:
      if (objTag) *objTag = bcnt;
      return reinterpret_cast<TClass *>(-1);
   }
}

TObject *TBufferFile::ReadObjectReference(UInt_t tag, const TClass *clCast)
{
   if (tag == kNullTag) return nullptr;
   Long64_t mapped = 0;
   if (!fReadObjects.Find(tag, tag, mapped)) {
      Error("ReadObjectAny", "tag %u refers to no object read so far, I/O buffer corrupted", tag);
      Fail();
      return nullptr;
   }
   TObject *obj = Pointer<TObject>(mapped);
   if (obj && clCast && !clCast->IsInstance(obj)) {
      Error("ReadObject", "got object of wrong class! requested %s but got %s", clCast->GetName(), obj->ClassName());
      return nullptr;
   }
   return obj;
}

// An object that is not read is passed over; references to it read as null.
void TBufferFile::RefuseObject(UInt_t startpos, UInt_t bcnt)
{
   fReadObjects(StreamPosition(startpos) + kMapOffset) = kSkipped;
   SkipTo(startpos, bcnt);
}

TObject *TBufferFile::ReadNewObject(UInt_t startpos, UInt_t bcnt, TClass *cl, const TClass *clCast)
{
   TObject *obj = cl->New();
   if (!obj) {
      Error("ReadObjectAny", "could not create object of class %s", cl->GetName());
      RefuseObject(startpos, bcnt);
      return nullptr;
   }
   if (clCast && clCast != cl && clCast != TObject::Class() && !clCast->IsInstance(obj)) {
      Error("ReadObject", "got object of wrong class! requested %s but got %s", clCast->GetName(), cl->GetName());
      delete obj;
      RefuseObject(startpos, bcnt);
      return nullptr;
   }
   fReadObjects(StreamPosition(startpos) + kMapOffset) = Key(obj);
   fInProgress.push_back(obj);
   obj->Streamer(*this);
   if (!fInProgress.empty()) fInProgress.pop_back();
   CheckByteCount(startpos, bcnt, cl);
   return obj;
}

void *TBufferFile::ReadObjectAny(const TClass *clCast)
{
   if (fBad) return nullptr;
   if (!IsReading()) {
      Error("ReadObjectAny", "the buffer is not in read mode");
      return nullptr;
   }
   if (fInProgress.size() >= (size_t)kMaxNesting) {
      Error("ReadObjectAny", "objects nested more than %d deep, I/O buffer corrupted", (Int_t)kMaxNesting);
      Fail();
      return nullptr;
   }
   UInt_t startpos = (UInt_t)Length();
   UInt_t bcnt = 0, tag = 0;
   TClass *cl = nullptr;
   switch (ReadClassTag(bcnt, tag, cl)) {
   case kTagObject:
      return ReadObjectReference(tag, clCast);
   case kTagClass:
      return ReadNewObject(startpos, bcnt, cl, clCast);
   case kTagUnknownClass:
      RefuseObject(startpos, bcnt);
      return nullptr;
   case kTagCorrupt:
      break;
   }
   return nullptr;
}

TObject *TBufferFile::ReadObject(const TClass *cl)
{
   return static_cast<TObject *>(ReadObjectAny(cl));
}

// Basic types and arrays

#define NORRIK_BUFFER_BASIC(T, Name)                                             \
   void TBufferFile::Read##Name(T &x) { ReadValue(x); }                         \
   void TBufferFile::Write##Name(T x) { WriteValue(x); }

NORRIK_BUFFER_BASIC(Bool_t, Bool)
NORRIK_BUFFER_BASIC(Char_t, Char)
NORRIK_BUFFER_BASIC(UChar_t, UChar)
NORRIK_BUFFER_BASIC(Short_t, Short)
NORRIK_BUFFER_BASIC(UShort_t, UShort)
NORRIK_BUFFER_BASIC(Int_t, Int)
NORRIK_BUFFER_BASIC(UInt_t, UInt)
NORRIK_BUFFER_BASIC(Long_t, Long)
NORRIK_BUFFER_BASIC(ULong_t, ULong)
NORRIK_BUFFER_BASIC(Long64_t, Long64)
NORRIK_BUFFER_BASIC(ULong64_t, ULong64)
NORRIK_BUFFER_BASIC(Float_t, Float)
NORRIK_BUFFER_BASIC(Double_t, Double)

#define NORRIK_BUFFER_ARRAYS(T)                                                  \
   Int_t TBufferFile::ReadStaticArray(T *p) { return ReadStaticArrayOf(p); }     \
   void TBufferFile::ReadFastArray(T *p, Int_t n) { ReadValues(p, n); }          \
   void TBufferFile::WriteArray(const T *p, Int_t n) { WriteCountedArray(p, n); } \
   void TBufferFile::WriteFastArray(const T *p, Int_t n) { WriteValues(p, n); }

NORRIK_BUFFER_ARRAYS(Bool_t)
NORRIK_BUFFER_ARRAYS(Char_t)
NORRIK_BUFFER_ARRAYS(UChar_t)
NORRIK_BUFFER_ARRAYS(Short_t)
NORRIK_BUFFER_ARRAYS(UShort_t)
NORRIK_BUFFER_ARRAYS(Int_t)
NORRIK_BUFFER_ARRAYS(UInt_t)
NORRIK_BUFFER_ARRAYS(Long64_t)
NORRIK_BUFFER_ARRAYS(Float_t)
NORRIK_BUFFER_ARRAYS(Double_t)

Int_t TBufferFile::ReadArray(Bool_t *&p) { return ReadArrayOf(p); }
Int_t TBufferFile::ReadArray(Char_t *&p) { return ReadArrayOf(p); }
Int_t TBufferFile::ReadArray(Short_t *&p) { return ReadArrayOf(p); }
Int_t TBufferFile::ReadArray(Int_t *&p) { return ReadArrayOf(p); }
Int_t TBufferFile::ReadArray(Float_t *&p) { return ReadArrayOf(p); }
Int_t TBufferFile::ReadArray(Double_t *&p) { return ReadArrayOf(p); }

void TBufferFile::Streamer(TBuffer &)
{
}

void TBufferFile::ShowMembers(TMemberInspector &, char *)
{
}
