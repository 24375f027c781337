/*
 * Keeps the keys of a directory, each describing one object's record in a file, and finds, adds,
 * deletes and streams them. Keys of one name stand side by side in fKeys, newest cycle first, and
 * fNewestKeys leads straight to the first of them, so a change to one must be matched in the
 * other. Writing an object picks a cycle, lets fFile write the record and then lists its key. The
 * directory header and the key list are stored and checked separately.
 */
#include "TDirectoryFile.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TError.h"
#include "TFile.h"
#include "TFree.h"
#include "TKey.h"
#include "TList.h"
#include "TMemberInspector.h"

#include <cstdio>
#include <memory>

ClassImp(TDirectoryFile)

TDirectoryFile::TDirectoryFile()
   : fWritable(kFALSE), fNbytesKeys(0), fNbytesName(0), fSeekDir(0), fSeekParent(0), fSeekKeys(0),
     fFile(nullptr), fKeys(new TList)
{
}

TDirectoryFile::TDirectoryFile(const char *name, const char *title)
   : TDirectory(name, title), fWritable(kFALSE), fNbytesKeys(0), fNbytesName(0), fSeekDir(0), fSeekParent(0),
     fSeekKeys(0), fFile(nullptr), fKeys(new TList)
{
}

TDirectoryFile::~TDirectoryFile()
{
   if (fKeys) fKeys->Delete();
   delete fKeys;
}

// Cycle 9999 stands for the newest. With cycles 3, 2, 1 in the list, a request for 1 starts behind
// 3, passes 2 and returns 1; a request for 4 yields nullptr.
TKey *TDirectoryFile::GetKey(const char *name, Short_t cycle) const
{
   auto newest = fNewestKeys.find(name ? name : "");
   if (newest == fNewestKeys.end()) return nullptr;
   if (cycle == 9999 || newest->second->GetCycle() == cycle) return newest->second;
   // Older cycles follow the newest one in the list.
   for (Int_t i = fKeys->IndexOf(newest->second) + 1; i < fKeys->GetSize(); i++) {
      TKey *key = (TKey *)fKeys->At(i);
      if (TString(key->GetName()) != name) break;
      if (key->GetCycle() == cycle) return key;
   }
   return nullptr;
}

TObject *TDirectoryFile::Get(const char *namecycle)
{
   TString name;
   Short_t cycle;
   DecodeNameCycle(namecycle, name, cycle);
   TKey *key = GetKey(name.Data(), cycle);
   return key ? key->ReadObj() : nullptr;
}

// The first cycle of a name is 1. After 32767 the cast wraps to -32768, which WriteTObject
// recognises by its sign and refuses.
Short_t TDirectoryFile::NextCycle(const char *name) const
{
   TKey *newest = GetKey(name);
   return newest ? (Short_t)(newest->GetCycle() + 1) : (Short_t)1;
}

// Takes over the key, which must be the newest of its name: it goes in front of the older cycles,
// so the name's keys stay adjacent.
void TDirectoryFile::AppendKey(TKey *key)
{
   TKey *older = GetKey(key->GetName());
   if (older)
      fKeys->AddBefore(older, key);
   else
      fKeys->AddLast(key);
   fNewestKeys[key->GetName()] = key;
}

void TDirectoryFile::ClearKeys()
{
   // The map holds bare pointers, so it is emptied before the keys are freed.
   fNewestKeys.clear();
   fKeys->Delete();
}

// Removes key and frees its record; an older cycle of its name, if any, becomes the newest.
void TDirectoryFile::DeleteKey(TKey *key)
{
   const Int_t at = fKeys->IndexOf(key);
   if (at < 0) return;
   auto newest = fNewestKeys.find(key->GetName());
   if (newest != fNewestKeys.end() && newest->second == key) {
      // The next key in the list is the next older cycle only if it has the same name; otherwise
      // the name leaves the map.
      TKey *older = at + 1 < fKeys->GetSize() ? (TKey *)fKeys->At(at + 1) : nullptr;
      if (older && TString(older->GetName()) == key->GetName())
         newest->second = older;
      else
         fNewestKeys.erase(newest);
   }
   fKeys->RemoveAt(at);
   // MakeFree takes the last byte, not the length: a record of 50 bytes at 1000 frees 1000 to
   // 1049. The key supplies these numbers, so it is deleted last.
   if (fFile) fFile->MakeFree(key->GetSeekKey(), key->GetSeekKey() + key->GetNbytes() - 1);
   delete key;
}

// As the framework: "overwrite" deletes the newest cycle of the name before writing,
// so that the new object takes its cycle number; "writedelete" deletes it after writing.
Int_t TDirectoryFile::WriteTObject(const TObject *obj, const char *name, Option_t *option, Int_t)
{
   if (!fFile || !IsWritable()) {
      Error("WriteTObject", "Directory %s is not writable", GetName());
      return 0;
   }
   if (!obj) {
      Error("WriteTObject", "no object to write");
      return 0;
   }
   TString keyname = (name && *name) ? name : obj->GetName();
   TString opt(option ? option : "");
   opt.ToLower();
   // With cycles 1 to 3 present, cycle 3 goes and NextCycle below returns 3 again.
   if (opt.Contains("overwrite"))
      if (TKey *newest = GetKey(keyname.Data())) DeleteKey(newest);
   // Looked up before the new key is listed, and deleted only after the record is written, so a
   // failed write keeps the previous cycle.
   TKey *previous = opt.Contains("writedelete") ? GetKey(keyname.Data()) : nullptr;
   Short_t cycle = NextCycle(keyname.Data());
   if (cycle <= 0) {
      Error("WriteTObject", "key %s has all its cycles (32767) used: the object has not been written", keyname.Data());
      return 0;
   }
   TKey *key = fFile->WriteObjectRecord(obj, keyname.Data(), obj->GetTitle(), cycle, fSeekDir, this);
   if (!key) return 0;
   AppendKey(key);
   if (previous) DeleteKey(previous);
   fDatimeM.Set();
   return key->GetNbytes();
}

void TDirectoryFile::ls(Option_t *option) const
{
   std::printf(" %s*\t\t%s\t%s\n", ClassName(), GetName(), GetTitle());
   for (Int_t i = 0; i < fKeys->GetSize(); i++) fKeys->At(i)->ls(option);
}

// Both forms take the same space: three 4-byte positions plus three zero words equal three 8-byte
// positions, 24 bytes either way. The header can therefore be rewritten in place when the file
// outgrows the small form.
void TDirectoryFile::FillBuffer(TBuffer &b) const
{
   Bool_t big = fSeekDir > TFree::kStartBigFile || fSeekParent > TFree::kStartBigFile ||
                fSeekKeys > TFree::kStartBigFile;
   b << (Version_t)(big ? 1005 : 5);
   fDatimeC.FillBuffer(b);
   fDatimeM.FillBuffer(b);
   b << fNbytesKeys;
   b << fNbytesName;
   if (big) {
      b << fSeekDir << fSeekParent << fSeekKeys;
   } else {
      b << (Int_t)fSeekDir << (Int_t)fSeekParent << (Int_t)fSeekKeys;
   }
   fUUID.FillBuffer(b);
   if (!big)
      for (Int_t i = 0; i < 3; i++) b << (Int_t)0;
}

Bool_t TDirectoryFile::ReadDirHeader(TBuffer &b)
{
   if (!b.CheckRead(kDirHeaderSize)) return kFALSE;
   Version_t version = 0;
   b >> version;
   fDatimeC.ReadBuffer(b);
   fDatimeM.ReadBuffer(b);
   b >> fNbytesKeys;
   b >> fNbytesName;
   // Version 1005, as written by FillBuffer, has 64-bit positions, version 5 has 32-bit ones. The
   // zero words after the UUID are not consumed.
   if (version > 1000) {
      b >> fSeekDir >> fSeekParent >> fSeekKeys;
   } else {
      Int_t seekDir = 0, seekParent = 0, seekKeys = 0;
      b >> seekDir >> seekParent >> seekKeys;
      fSeekDir = seekDir;
      fSeekParent = seekParent;
      fSeekKeys = seekKeys;
   }
   fUUID.ReadBuffer(b);
   return fNbytesKeys >= 0 && fSeekKeys >= 0;
}

void TDirectoryFile::FillKeysBuffer(TBuffer &b) const
{
   b << fKeys->GetSize();
   for (Int_t i = 0; i < fKeys->GetSize(); i++) ((TKey *)fKeys->At(i))->FillBuffer(b);
}

// Reads a count and that many keys from the next nbytes of b. On failure the keys read so far stay
// listed, and the caller has to clear them, as ReadTopDirectory does.
Bool_t TDirectoryFile::ReadKeysBuffer(TBuffer &b, Int_t nbytes, Long64_t begin, Long64_t end)
{
   Int_t start = b.Length();
   Int_t nkeys = -1;
   if (nbytes >= 4 && b.CheckRead(4)) b >> nkeys;
   // More keys than fit at their smallest size cannot be there, so a wild count is refused before
   // the loop. A missing count leaves -1 and is refused too.
   if (nkeys < 0 || nkeys > (nbytes - 4) / TKey::kMinKeylen) return kFALSE;
   for (Int_t i = 0; i < nkeys; i++) {
      std::unique_ptr<TKey> key(new TKey);
      if (!key->ReadKeyBuffer(b, nbytes - (b.Length() - start))) return kFALSE;
      if (key->GetSeekKey() < begin || key->GetSeekKey() > end - key->GetNbytes()) {
         Error("ReadKeys", "key %s;%d at %lld (%d bytes) points past the end of the data at %lld", key->GetName(),
               key->GetCycle(), key->GetSeekKey(), key->GetNbytes(), end);
         return kFALSE;
      }
      key->SetMotherDir(this);
      // Reading in list order: the first key of a name is its newest cycle.
      fNewestKeys.emplace(key->GetName(), key.get());
      // release hands the key to the list; up to here a failed check frees it.
      fKeys->AddLast(key.release());
   }
   return kTRUE;
}

void TDirectoryFile::Streamer(TBuffer &b)
{
   if (b.IsReading())
      ReadDirHeader(b);
   else
      FillBuffer(b);
}

void TDirectoryFile::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TDirectoryFile::Class(), parent, "fWritable", &fWritable);
   insp.Inspect(TDirectoryFile::Class(), parent, "fDatimeC", &fDatimeC);
   insp.Inspect(TDirectoryFile::Class(), parent, "fDatimeM", &fDatimeM);
   insp.Inspect(TDirectoryFile::Class(), parent, "fNbytesKeys", &fNbytesKeys);
   insp.Inspect(TDirectoryFile::Class(), parent, "fNbytesName", &fNbytesName);
   insp.Inspect(TDirectoryFile::Class(), parent, "fSeekDir", &fSeekDir);
   insp.Inspect(TDirectoryFile::Class(), parent, "fSeekParent", &fSeekParent);
   insp.Inspect(TDirectoryFile::Class(), parent, "fSeekKeys", &fSeekKeys);
   insp.Inspect(TDirectoryFile::Class(), parent, "fUUID", &fUUID);
   insp.Inspect(TDirectoryFile::Class(), parent, "*fFile", &fFile);
   insp.Inspect(TDirectoryFile::Class(), parent, "*fKeys", &fKeys);
   TDirectory::ShowMembers(insp, parent);
}
