/*
 * Describes one stored record by a key header (sizes, cycle, file positions, class name, name and
 * title) and turns that record back into an object. FillBuffer and ReadKeyBuffer are mirror images
 * and must keep the same field order and widths. ReadObj has ReadRecord fetch, verify and if
 * needed decompress the bytes, then passes them to ReadKeyedObject, which creates the object and
 * streams it. Both paths of ReadRecord yield the same layout, header first and object data from
 * fKeylen on.
 */
#include "TKey.h"
#include "KeyedRead.h"

#include "TBufferFile.h"
#include "TClass.h"
#include "TDirectory.h"
#include "TFile.h"
#include "TFree.h"
#include "TMemberInspector.h"
#include "RZip.h"

#include <algorithm>

#include <cstdio>
#include <vector>

ClassImp(TKey)

TKey::TKey()
   : fVersion(4), fNbytes(0), fObjlen(0), fDatime((UInt_t)0), fKeylen(0), fCycle(0), fSeekKey(0), fSeekPdir(0),
     fMotherDir(nullptr)
{
}

TKey::TKey(const char *name, const char *title, const char *classname, Short_t cycle, Long64_t seekKey,
           Long64_t seekPdir, TDirectory *motherDir)
   : TNamed(name, title), fVersion(4), fNbytes(0), fObjlen(0), fKeylen(0), fCycle(cycle), fSeekKey(seekKey),
     fSeekPdir(seekPdir), fClassName(classname), fMotherDir(motherDir)
{
   // Must come before Sizeof(), whose result depends on the big form: version 4 becomes 1004 and
   // the positions take 8 bytes each instead of 4.
   if (seekKey > TFree::kStartBigFile) fVersion += 1000;
   fKeylen = (Short_t)Sizeof();
   fNbytes = fKeylen;
}

TFile *TKey::GetFile() const
{
   return fMotherDir ? fMotherDir->GetFile() : nullptr;
}

// For data stored as it is: a 60-byte header and 100 bytes of data give fNbytes 160. Compressed
// data needs the overload that takes nbytes.
void TKey::SetObjlen(Int_t objlen)
{
   fObjlen = objlen;
   fNbytes = fKeylen + objlen;
}

Int_t TKey::Sizeof() const
{
   // The fixed fields take 4+2+4+4+2+2 = 18 bytes; two positions add 8 for 26, or 16 for 34 in a
   // big key.
   return (IsBig() ? 34 : 26) + fClassName.Sizeof() + fName.Sizeof() + fTitle.Sizeof();
}

void TKey::FillBuffer(TBuffer &b) const
{
   b << fNbytes;
   b << (Version_t)fVersion;
   b << fObjlen;
   fDatime.FillBuffer(b);
   b << fKeylen;
   b << fCycle;
   if (IsBig()) {
      b << fSeekKey;
      b << fSeekPdir;
   } else {
      b << (Int_t)fSeekKey;
      b << (Int_t)fSeekPdir;
   }
   b.WriteTString(fClassName);
   b.WriteTString(fName);
   b.WriteTString(fTitle);
}

// Fields are overwritten as they are read, so after kFALSE the key may hold a mix of old and new
// values.
Bool_t TKey::ReadKeyBuffer(TBuffer &b, Int_t available)
{
   Int_t start = b.Length();
   if (available < kMinKeylen || !b.CheckRead(kMinKeylen)) return kFALSE;
   Version_t version = 0;
   UInt_t datime = 0;
   b >> fNbytes;
   b >> version;
   b >> fObjlen;
   b >> datime;
   b >> fKeylen;
   b >> fCycle;
   // Set before IsBig() is asked, so that the record's own version decides the width of the
   // positions.
   fVersion = version;
   fDatime.Set(datime);
   if (IsBig()) {
      if (available < kMinKeylen + 8 || !b.CheckRead(16)) return kFALSE;
      b >> fSeekKey;
      b >> fSeekPdir;
   } else {
      Int_t seekKey = 0, seekPdir = 0;
      b >> seekKey;
      b >> seekPdir;
      fSeekKey = seekKey;
      fSeekPdir = seekPdir;
   }
   b.ReadTString(fClassName);
   b.ReadTString(fName);
   b.ReadTString(fTitle);
   Int_t read = b.Length() - start;
   // The strings have variable length, so only here can the bytes consumed be compared with the
   // header length the record claims.
   return read <= available && read == fKeylen && fNbytes >= fKeylen && fObjlen >= 0 && fSeekKey >= 0 &&
          fSeekPdir >= 0;
}

// Title, date, version and fSeekPdir are not compared, so a difference in those alone does not
// reject a record.
Bool_t TKey::SameRecord(const TKey &other) const
{
   return fNbytes == other.fNbytes && fObjlen == other.fObjlen && fKeylen == other.fKeylen &&
          fCycle == other.fCycle && fSeekKey == other.fSeekKey && fClassName == other.fClassName &&
          fName == other.fName;
}

void TKey::SetObjlen(Int_t objlen, Int_t nbytes)
{
   fObjlen = objlen;
   fNbytes = nbytes;
}

Bool_t TKey::ReadRecord(std::vector<char> &buf)
{
   TFile *file = GetFile();
   if (!file) {
      Error("ReadObj", "key %s;%d is not attached to a file", GetName(), fCycle);
      return kFALSE;
   }
   Long64_t stored = (Long64_t)fNbytes - fKeylen;
   // Checked before buf is sized from fObjlen, so a damaged length cannot cause a huge allocation.
   // The sum must fit an Int_t because ReadObj passes the buffer size as one.
   if (IsCompressed() && ((Long64_t)fObjlen > stored * ROOT::Internal::kMaxZipRatio ||
                          (Long64_t)fKeylen + fObjlen > kMaxInt)) {
      Error("ReadObj", "key %s;%d gives %d bytes of data for %lld compressed bytes: the key is damaged", GetName(),
            fCycle, fObjlen, stored);
      return kFALSE;
   }
   std::vector<char> record(fNbytes);
   // ReadBuffer returns true on failure.
   if (file->ReadBuffer(record.data(), fSeekKey, fNbytes)) return kFALSE;
   TBufferFile b(TBuffer::kRead, fNbytes, record.data(), kFALSE);
   TKey header;
   if (!header.ReadKeyBuffer(b, fNbytes) || !header.SameRecord(*this)) {
      Error("ReadObj", "the record at %lld does not match key %s;%d", fSeekKey, GetName(), fCycle);
      return kFALSE;
   }
   if (!IsCompressed()) {
      buf.swap(record);
      return kTRUE;
   }
   buf.resize((size_t)fKeylen + fObjlen);
   // The header is kept in front so that offsets counted from the start of the record hold for
   // compressed data too.
   std::copy(record.begin(), record.begin() + fKeylen, buf.begin());
   if (const char *why = ROOT::Internal::UnzipRecord(record.data() + fKeylen, (Int_t)stored, buf.data() + fKeylen,
                                                     fObjlen)) {
      Error("ReadObj", "the compressed data of key %s;%d cannot be read: %s", GetName(), fCycle, why);
      return kFALSE;
   }
   return kTRUE;
}

TObject *TKey::ReadObj()
{
   std::vector<char> record;
   if (!ReadRecord(record)) return nullptr;
   TBufferFile b(TBuffer::kRead, (Int_t)record.size(), record.data(), kFALSE);
   return ReadKeyedObject(*this, b);
}

// b must hold the whole record, header included. The caller owns the result; null means that
// nothing was kept.
TObject *ReadKeyedObject(const TKey &key, TBufferFile &b)
{
   Int_t length = b.BufferSize();
   b.SetBufferOffset(key.GetKeylen());
   TClass *cl = TClass::GetClass(key.GetClassName());
   if (!cl) {
      key.Error("ReadObj", "Unknown class %s", key.GetClassName());
      return nullptr;
   }
   TObject *obj = cl->New();
   if (!obj) {
      key.Error("ReadObj", "Cannot create new object of class %s", key.GetClassName());
      return nullptr;
   }
   // Mapped as the keyed object: it belongs to the caller, and a reference to it inside its
   // own stream cannot take it (TBufferFile::ClaimObject).
   b.MapObject(obj);
   // Objects read may need to know where they came from (a tree reads its baskets later).
   TDirectory *previous = gDirectory;
   // Restored right after streaming, so the change is seen only by code that the streamer runs.
   gDirectory = key.GetMotherDir();
   obj->Streamer(b);
   gDirectory = previous;
   // A damaged stream (the buffer reports it) or one that its streamer does not read to the end:
   // everything read is dropped.
   Bool_t bad = b.IsBad();
   // Length() counts from the start of the record: with a 60-byte header and 100 bytes of data the
   // streamer must stop at 160.
   if (!bad && b.Length() != length) {
      key.Error("ReadObj", "object %s;%d of class %s has %d bytes in the file, but its streamer read %d",
                key.GetName(), key.GetCycle(), key.GetClassName(), key.GetObjlen(), b.Length() - key.GetKeylen());
      bad = kTRUE;
   }
   if (bad) {
      b.DeleteObjectsRead();
      return nullptr;
   }
   // Done last, so a directory never receives an object that was dropped as damaged.
   if (ROOT::Internal::DirAutoAddFunc_t add = cl->GetDirectoryAutoAdd())
      if (key.GetMotherDir()) add(obj, key.GetMotherDir());
   return obj;
}

void TKey::ls(Option_t *) const
{
   std::printf("  KEY: %s\t%s;%d\t%s\n", fClassName.Data(), GetName(), fCycle, GetTitle());
}

void TKey::Print(Option_t *) const
{
   std::printf("TKey Name = %s, Title = %s, Cycle = %d\n", GetName(), GetTitle(), fCycle);
}

void TKey::Streamer(TBuffer &b)
{
   if (b.IsReading())
      ReadKeyBuffer(b, b.BufferSize() - b.Length());
   else
      FillBuffer(b);
}

void TKey::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TKey::Class(), parent, "fVersion", &fVersion);
   insp.Inspect(TKey::Class(), parent, "fNbytes", &fNbytes);
   insp.Inspect(TKey::Class(), parent, "fObjlen", &fObjlen);
   insp.Inspect(TKey::Class(), parent, "fDatime", &fDatime);
   insp.Inspect(TKey::Class(), parent, "fKeylen", &fKeylen);
   insp.Inspect(TKey::Class(), parent, "fCycle", &fCycle);
   insp.Inspect(TKey::Class(), parent, "fSeekKey", &fSeekKey);
   insp.Inspect(TKey::Class(), parent, "fSeekPdir", &fSeekPdir);
   insp.Inspect(TKey::Class(), parent, "fClassName", &fClassName);
   insp.Inspect(TKey::Class(), parent, "*fMotherDir", &fMotherDir);
   TNamed::ShowMembers(insp, parent);
}
