/*
 * Reads and writes a ROOT container file through POSIX calls: a header, a top directory record,
 * then keyed records appended one after another at fEND. Opening an existing file reads the
 * header, the directory and its key list, and for an update also the free segments and class
 * descriptions. WriteRecord streams an object behind its key and AppendRecord puts the bytes at
 * fEND and moves it forward, while the classes met on the way gather in fClassesWritten. Close
 * appends the class descriptions, the key list and the free list, in that order, and writes the
 * header last because it holds their positions. A new file grows under a temporary name and takes
 * its real one only on a successful Close.
 */
#include "TFile.h"

#include "TBufferFile.h"
#include "TClass.h"
#include "TError.h"
#include "TKey.h"
#include "TList.h"
#include "TMemberInspector.h"
#include "TROOT.h"
#include "TStreamerInfo.h"
#include "Bytes.h"
#include "KeyedRead.h"
#include "RZip.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

ClassImp(TFile)

TFile *gFile = nullptr;

namespace {

const Long64_t kBigFreeLast = 1000000000000LL; // end of the last free segment of a large file
const Int_t    kHeaderBytes = 100;              // room for the header, both forms
const char    *kInfoTitle = "Doubly linked list";

// The record buffer: notes every class that a streamer writes a version for.
class RecordBuffer : public TBufferFile {
   // Refers to the file's own fClassesWritten, so the classes add up over successive records and
   // survive a replacement of the buffer.
   std::vector<const TClass *> &fClasses;
   // Saves the linear search when the same class is written several times in a row.
   const TClass                *fLast = nullptr;

public:
   RecordBuffer(std::vector<const TClass *> &classes) : TBufferFile(TBuffer::kWrite, 16 * 1024), fClasses(classes) {}

   UInt_t WriteVersion(const TClass *cl, Bool_t useBcnt = kFALSE) override
   {
      if (cl && cl != fLast) {
         fLast = cl;
         if (std::find(fClasses.begin(), fClasses.end(), cl) == fClasses.end()) fClasses.push_back(cl);
      }
      return TBufferFile::WriteVersion(cl, useBcnt);
   }
};

// Temporary files of the files being written: removed if the process exits before their Close.
std::vector<std::string> &PendingTemporaries()
{
   // Built on first use, which also registers the exit handler once. The vector is allocated and
   // never deleted, so it still exists when the handler walks it, whatever the order of static
   // destruction.
   static std::vector<std::string> *pending = [] {
      std::atexit([] {
         for (const std::string &name : PendingTemporaries()) ::unlink(name.c_str());
      });
      return new std::vector<std::string>;
   }();
   return *pending;
}

// Called once the temporary name has been unlinked or published, so that the exit handler does not
// touch that path later.
void ForgetTemporary(const TString &name)
{
   std::vector<std::string> &pending = PendingTemporaries();
   pending.erase(std::remove(pending.begin(), pending.end(), name.String()), pending.end());
}

// Reads exactly len bytes at pos or fails. A short read continues where it stopped, an interrupted
// call is repeated, and end of file before len bytes counts as failure. A len of zero succeeds
// without reading. The position is passed to each call, so the descriptor's own offset plays no
// part.
Bool_t ReadAll(int fd, char *buf, Long64_t len, Long64_t pos)
{
   while (len > 0) {
      ssize_t n = ::pread(fd, buf, (size_t)len, (off_t)pos);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return kFALSE;
      buf += n;
      pos += n;
      len -= n;
   }
   return kTRUE;
}

} // namespace

TFile::TFile()
   : fD(-1), fBEGIN(0), fEND(0), fSeekFree(0), fNbytesFree(0), fNfree(0), fSeekInfo(0), fNbytesInfo(0),
     fVersion(kFileVersion), fCompress(0), fInfoCache(nullptr), fWriteBuffer(nullptr)
{
   // The file is its own top directory, so the directory's file pointer leads back to itself.
   fFile = this;
}

// Normalizes the option, opens or creates the file and registers it. Unknown options become READ,
// and UPDATE of a path that does not exist goes the way of a new file while fOption stays UPDATE,
// so Publish will use rename. On failure the object becomes a zombie and is neither listed nor
// made current.
TFile::TFile(const char *fname, Option_t *option, const char *ftitle, Int_t compress)
   : TDirectoryFile(fname ? fname : "", ftitle ? ftitle : ""), fD(-1), fBEGIN(kHeaderBytes), fEND(0),
     fSeekFree(0), fNbytesFree(0), fNfree(0), fSeekInfo(0), fNbytesInfo(0), fVersion(kFileVersion),
     fCompress(0), fInfoCache(nullptr), fWriteBuffer(nullptr)
{
   fFile = this;
   // For an existing file the setting stored in its header replaces this one when Init reads it.
   if (compress != 0) SetCompressionSettings(compress);
   fOption = option ? option : "";
   fOption.ToUpper();
   if (fOption == "NEW") fOption = "CREATE";
   if (fOption != "CREATE" && fOption != "RECREATE" && fOption != "UPDATE") fOption = "READ";

   if (!fname || !*fname) {
      Error("TFile", "file name is not specified");
      MakeZombie();
      return;
   }
   struct stat st;
   Bool_t exists = ::stat(fname, &st) == 0;
   Bool_t ok = kFALSE;
   // A folder, device or pipe is never read as a file (a pipe would block, a device never
   // end) nor replaced by one.
   if (exists && !S_ISREG(st.st_mode)) {
      const char *what = fOption == "READ" ? "reading" : fOption == "UPDATE" ? "updating" : "writing";
      Error("TFile", "file %s can not be opened for %s (not a regular file)", fname, what);
   } else if (fOption == "CREATE" && exists) {
      Error("TFile", "file %s already exists", fname);
   } else if (fOption == "CREATE" || fOption == "RECREATE" || (fOption == "UPDATE" && !exists)) {
      ok = OpenForWriting(fname) && Init(kTRUE);
   } else if (!exists) {
      Error("TFile", "file %s does not exist", fname);
   } else {
      fD = ::open(fname, fOption == "UPDATE" ? O_RDWR : O_RDONLY);
      if (fD < 0)
         SysError("TFile", "file %s can not be opened for %s (%s)", fname,
                  fOption == "UPDATE" ? "updating" : "reading", std::strerror(errno));
      else
         ok = Init(kFALSE);
   }
   // Undoes a partial opening. With fD back at -1 the Close in the destructor returns at once and
   // does not try to finish or publish anything.
   if (!ok) {
      if (fD >= 0) ::close(fD);
      fD = -1;
      if (!fTempName.IsNull()) {
         ::unlink(fTempName.Data());
         ForgetTemporary(fTempName);
      }
      fTempName = "";
      MakeZombie();
      return;
   }
   gFile = this;
   gROOT->GetListOfFiles()->Add(this);
   cd();
}

TFile::~TFile()
{
   // Does nothing if the file was closed before. The cache is deleted only afterwards because
   // Close, through WriteStreamerInfo, still takes records out of it.
   Close();
   delete fInfoCache;
   delete fWriteBuffer;
   if (gFile == this) gFile = nullptr;
}

// Turns a zombie into a null pointer, so a caller needs to test only the pointer.
TFile *TFile::Open(const char *fname, Option_t *option, const char *ftitle, Int_t compress)
{
   TFile *file = new TFile(fname, option, ftitle, compress);
   if (file->IsZombie()) {
      delete file;
      return nullptr;
   }
   return file;
}

Bool_t TFile::OpenForWriting(const char *fname)
{
   // Written under a hidden name beside the target, renamed on Close.
   TString path(fname);
   Ssiz_t slash = path.Last('/');
   // The temporary stays in the target's directory, and so on the same file system, which link and
   // rename require. For "data/run.root" slash is 4, dir is "data/", base is "run.root" and the
   // template is "data/.run.root.XXXXXX".
   TString dir = slash < 0 ? TString("") : path(0, slash + 1);
   TString base = slash < 0 ? path : path(slash + 1, path.Length() - slash - 1);
   std::string temp = (dir + "." + base + ".XXXXXX").String();
   // mkstemp overwrites the six X in place, so temp holds the real name afterwards.
   fD = ::mkstemp(&temp[0]);
   if (fD < 0) {
      SysError("TFile", "file %s can not be opened (%s)", fname, std::strerror(errno));
      return kFALSE;
   }
   // mkstemp creates the file for its owner alone, so the usual permissions are restored here. The
   // umask can only be read by setting it, hence the second call that puts it back. A mask of 022
   // gives 0644.
   mode_t mask = ::umask(0);
   ::umask(mask);
   ::fchmod(fD, 0666 & ~mask);
   fTempName = temp.c_str();
   PendingTemporaries().push_back(temp.c_str());
   return kTRUE;
}

// Places the key at the current fEND. The key must therefore be written before another record is
// appended, or its position would no longer be that of its bytes.
TKey *TFile::MakeKey(const char *name, const char *title, const char *classname, Short_t cycle, Long64_t seekPdir,
                     TDirectory *dir)
{
   return new TKey(name, title, classname, cycle, fEND, seekPdir, dir);
}

// Loads an existing file or lays out a new one. For a new file nothing is written yet: the space
// up to fEND is only reserved, and WriteHead fills it on Close.
Bool_t TFile::Init(Bool_t create)
{
   fWritable = fOption != "READ";
   if (!create) {
      struct stat st;
      if (::fstat(fD, &st) != 0) {
         SysError("Init", "cannot stat file %s (%s)", GetName(), std::strerror(errno));
         return kFALSE;
      }
      if (!ReadHeader(st.st_size) || !ReadTopDirectory()) return kFALSE;
      if (fWritable) {
         // The old bookkeeping records stay untouched until the new ones are complete.
         ReadFreeSegments();
         // The descriptions already in the file are kept so that WriteStreamerInfo can carry them
         // over into the new record.
         if (TList *infos = GetStreamerInfoList()) fInfoCache = infos;
         // Segment ends are inclusive: a record at 1000 with 200 bytes frees 1000 to 1199. This
         // only notes the range in memory; AppendRecord goes on writing at fEND.
         if (fSeekKeys > 0) MakeFree(fSeekKeys, fSeekKeys + fNbytesKeys - 1);
         if (fSeekInfo > 0) MakeFree(fSeekInfo, fSeekInfo + fNbytesInfo - 1);
         if (fSeekFree > 0) MakeFree(fSeekFree, fSeekFree + fNbytesFree - 1);
      }
      return kTRUE;
   }
   fBEGIN = kHeaderBytes;
   fSeekDir = fBEGIN;
   fSeekParent = 0;
   TKey dirKey(RecordedName().Data(), GetTitle(), "TFile", 1, fBEGIN, 0, this);
   // The name part is the key header plus the recorded name and the title as stored strings. With
   // a key of 60 bytes and strings of 10 and 5 it is 75, and the directory header starts at fBEGIN
   // + 75.
   fNbytesName = dirKey.GetKeylen() + RecordedName().Sizeof() + fTitle.Sizeof();
   fEND = fBEGIN + fNbytesName + kDirHeaderSize;
   return kTRUE;
}

Bool_t TFile::SetRecordedName(const char *name)
{
   // The top directory record's size depends on the name: it can change while nothing follows it.
   if (!fWritable || !fDirNamePart.empty() || fEND != fBEGIN + fNbytesName + kDirHeaderSize) {
      // A filled fDirNamePart means the file existed before, and an fEND past the reserved
      // directory record means something was appended. In both cases the layout is fixed.
      Error("SetRecordedName", "file %s: the name recorded can only be set before anything is written", GetName());
      return kFALSE;
   }
   fRecordedName = name ? name : "";
   // Repeats the layout, as the length of the name moves both fNbytesName and fEND.
   return Init(kTRUE);
}

// Fills the positions and sizes from the header and checks them against the real file size. A
// version above 1000000 marks the large form, whose file positions take 8 bytes instead of 4.
Bool_t TFile::ReadHeader(Long64_t fileSize)
{
   char head[kHeaderBytes] = {0};
   Int_t n = (Int_t)std::min<Long64_t>(fileSize, kHeaderBytes);
   if (n < 4 || !ReadAll(fD, head, n, 0) || std::memcmp(head, "root", 4) != 0) {
      Error("Init", "%s not a ROOT file", GetName());
      return kFALSE;
   }
   TBufferFile b(TBuffer::kRead, n, head, kFALSE);
   b.SetBufferOffset(4);
   Int_t version = 0, begin = 0, units = 0;
   Bool_t big = kFALSE;
   if (b.CheckRead(8)) {
      b >> version >> begin;
      big = version > 1000000;
   }
   // The first three items take 12 bytes. The fields after them take 33 bytes in the small form
   // and 45 in the large one, so 63 and 75 leave 18 more bytes that must be present but are not
   // read here.
   Int_t needed = big ? 75 : 63;
   if (!b.CheckRead(needed - 12)) {
      Error("Init", "%s not a ROOT file", GetName());
      return kFALSE;
   }
   if (big) {
      b >> fEND >> fSeekFree >> fNbytesFree >> fNfree >> fNbytesName;
      UChar_t u = 0;
      b >> u;
      units = u;
      b >> fCompress >> fSeekInfo >> fNbytesInfo;
   } else {
      // The small form stores 32-bit positions, so they are read into Int_t and then widened;
      // reading straight into the 64-bit members would consume too many bytes.
      Int_t end = 0, seekFree = 0, seekInfo = 0;
      b >> end >> seekFree >> fNbytesFree >> fNfree >> fNbytesName;
      UChar_t u = 0;
      b >> u;
      units = u;
      b >> fCompress >> seekInfo >> fNbytesInfo;
      fEND = end;
      fSeekFree = seekFree;
      fSeekInfo = seekInfo;
   }
   // Removes the large-file mark: 1062206 becomes 62206. FillHeader adds it again if the file then
   // needs it.
   fVersion = version % 1000000;
   fBEGIN = begin;
   if (fBEGIN < needed || fEND < fBEGIN || (units != 4 && units != 8)) {
      Error("Init", "file %s has an incorrect header length (%lld) or incorrect end of file length (%lld)",
            GetName(), fBEGIN, fEND);
      return kFALSE;
   }
   // Only a file shorter than fEND is refused. Bytes beyond fEND are tolerated and ignored.
   if (fEND > fileSize) {
      Error("Init", "file %s is truncated at %lld bytes: should be %lld", GetName(), fileSize, fEND);
      return kFALSE;
   }
   return kTRUE;
}

Bool_t TFile::ReadTopDirectory()
{
   // Checked before the sizes are used for an allocation and a read.
   if (fNbytesName < 10 || fNbytesName > 10000 || fBEGIN + fNbytesName + kDirHeaderSize > fEND) {
      Error("Init", "cannot read directory info of file %s", GetName());
      return kFALSE;
   }
   std::vector<char> dir(fNbytesName + kDirHeaderSize);
   if (!ReadAll(fD, dir.data(), (Long64_t)dir.size(), fBEGIN)) {
      Error("Init", "cannot read directory info of file %s", GetName());
      return kFALSE;
   }
   TBufferFile b(TBuffer::kRead, (Int_t)dir.size(), dir.data(), kFALSE);
   // The title as written; the name stays the one the file was opened with.
   TKey dirKey;
   TString storedName;
   if (dirKey.ReadKeyBuffer(b, fNbytesName) && dirKey.GetKeylen() < fNbytesName) {
      b.ReadTString(storedName);
      b.ReadTString(fTitle);
   }
   if (b.IsBad()) {
      Error("Init", "cannot read directory info of file %s", GetName());
      return kFALSE;
   }
   // Moves to the directory header by its recorded offset, however many bytes the name and title
   // took.
   b.SetBufferOffset(fNbytesName);
   // Kept byte for byte so that WriteHead can put it back unchanged.
   fDirNamePart.assign(dir.begin(), dir.begin() + fNbytesName);
   // ReadDirHeader overwrites fNbytesName with the directory's own copy; the value from the header
   // is saved so that the two can be compared.
   Int_t nbytesName = fNbytesName;
   if (!ReadDirHeader(b) || fNbytesName != nbytesName || fSeekKeys <= fBEGIN || fNbytesKeys < TKey::kMinKeylen + 4 ||
       fSeekKeys > fEND - fNbytesKeys) {
      Error("Init", "cannot read directory info of file %s", GetName());
      return kFALSE;
   }
   std::vector<char> keys(fNbytesKeys);
   TKey header;
   TBufferFile kb(TBuffer::kRead, fNbytesKeys, keys.data(), kFALSE);
   if (!ReadAll(fD, keys.data(), fNbytesKeys, fSeekKeys) || !header.ReadKeyBuffer(kb, fNbytesKeys) ||
       !ReadKeysBuffer(kb, fNbytesKeys - header.GetKeylen(), fBEGIN, fEND) || kb.IsBad()) {
      Error("Init", "cannot read the keys list of file %s", GetName());
      // Drops the keys that were read before the failure.
      ClearKeys();
      return kFALSE;
   }
   return kTRUE;
}

// Returns a new key that the caller must delete, or null. The key must name the same position and
// size as the pointer that led to it, which rejects a stale or damaged pointer. At most the first
// 65536 bytes are read, as only the key header is wanted. The range test subtracts from fEND
// rather than adding to seek, so a huge seek cannot overflow.
TKey *TFile::ReadRecordKey(Long64_t seek, Int_t nbytes)
{
   if (seek < fBEGIN || nbytes < TKey::kMinKeylen || seek > fEND - nbytes) return nullptr;
   std::vector<char> head(std::min<Int_t>(nbytes, 65536));
   std::unique_ptr<TKey> key(new TKey);
   TBufferFile b(TBuffer::kRead, (Int_t)head.size(), head.data(), kFALSE);
   if (!ReadAll(fD, head.data(), (Long64_t)head.size(), seek) || !key->ReadKeyBuffer(b, (Int_t)head.size()) ||
       key->GetSeekKey() != seek || key->GetNbytes() != nbytes)
      return nullptr;
   key->SetMotherDir(this);
   return key.release();
}

// Returns a new list that owns its records, for the caller to delete, or null if the record cannot
// be read.
TList *TFile::GetStreamerInfoList()
{
   std::unique_ptr<TKey> key(ReadRecordKey(fSeekInfo, fNbytesInfo));
   std::vector<char> record;
   if (!key || !key->ReadRecord(record)) return nullptr;
   TBufferFile b(TBuffer::kRead, (Int_t)record.size(), record.data(), kFALSE);
   TList *read = dynamic_cast<TList *>(ReadKeyedObject(*key, b));
   // The list takes the records no other object read owns, each once; a damaged stream may
   // repeat them or hold others: those, and what owns them, are deleted with the rest read.
   std::vector<TObject *> unclaimed = b.GetUnclaimedObjects();
   std::vector<const TObject *> taken;
   for (Int_t i = 0; read && i < read->GetSize(); i++) {
      TObject *info = read->At(i);
      if (dynamic_cast<TStreamerInfo *>(info) && std::find(taken.begin(), taken.end(), info) == taken.end() &&
          std::find(unclaimed.begin(), unclaimed.end(), info) != unclaimed.end())
         taken.push_back(info);
   }
   // Emptied before it is deleted with the other objects read, since the records in taken live on
   // in the new list. After that, read is only tested against null.
   if (read) read->Clear();
   b.DeleteObjectsRead(taken);
   if (!read) return nullptr;
   TList *list = new TList;
   list->SetOwner();
   for (const TObject *info : taken) list->Add(const_cast<TObject *>(info));
   return list;
}

void TFile::ReadFreeSegments()
{
   std::unique_ptr<TKey> key(ReadRecordKey(fSeekFree, fNbytesFree));
   if (!key) return;
   Int_t nbytes = key->GetNbytes();
   std::vector<char> record(nbytes);
   if (!ReadAll(fD, record.data(), nbytes, fSeekFree)) return;
   TBufferFile b(TBuffer::kRead, nbytes, record.data(), kFALSE);
   b.SetBufferOffset(key->GetKeylen());
   // The smallest entry is 10 bytes, so fewer bytes than that cannot hold another segment.
   while (b.Length() + 10 <= nbytes) {
      TFree segment;
      segment.ReadBuffer(b);
      if (b.IsBad() || b.Length() > nbytes) break;
      // The open end is given back by the new last segment.
      if (segment.GetFirst() >= fEND || segment.GetLast() < segment.GetFirst()) continue;
      // Clipped to the last byte in use: with fEND at 5000, a segment 4000 to 9000 is kept as 4000
      // to 4999.
      MakeFree(segment.GetFirst(), std::min(segment.GetLast(), fEND - 1));
   }
}

// Both ends are inclusive. Ranges that start before fBEGIN or are reversed are ignored; the rest
// are added as they come, without sorting or merging neighbours.
void TFile::MakeFree(Long64_t first, Long64_t last)
{
   if (first < fBEGIN || last < first) return;
   fFree.emplace_back(first, last);
}

Long64_t TFile::GetSize() const
{
   if (fD < 0) return fEND;
   struct stat st;
   if (::fstat(fD, &st) != 0) return -1;
   // The larger value is taken because fEND may count space that is reserved but not yet written,
   // as in a new file before its first record.
   return std::max<Long64_t>(st.st_size, fEND);
}

// Returns kTRUE on error, the opposite of ReadAll and WriteAt.
Bool_t TFile::ReadBuffer(char *buf, Long64_t pos, Int_t len)
{
   if (fD < 0) {
      Error("ReadBuffer", "file %s is not open", GetName());
      return kTRUE;
   }
   if (len < 0 || pos < 0 || !ReadAll(fD, buf, len, pos)) {
      Error("ReadBuffer", "error reading all requested bytes from file %s, got less than %d at %lld", GetName(),
            len, pos);
      return kTRUE;
   }
   return kFALSE;
}

Bool_t TFile::WriteAt(const char *buf, Long64_t len, Long64_t pos)
{
   // The error bit is sticky: after one failed write nothing more is written, and Finish and Close
   // see from it that the file is incomplete.
   if (TestBit(kWriteError)) return kFALSE;
   while (len > 0) {
      ssize_t n = ::pwrite(fD, buf, (size_t)len, (off_t)pos);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
         SysError("WriteBuffer", "error writing to file %s (%s)", GetName(), n < 0 ? std::strerror(errno) : "no space");
         SetBit(kWriteError);
         return kFALSE;
      }
      buf += n;
      pos += n;
      len -= n;
   }
   return kTRUE;
}

// Takes over the key: it comes back completed on success and is deleted on failure, so callers
// must use only the returned pointer. The key header is written twice, first to find its length
// and then with the object length that is known only after fill has run.
TKey *TFile::WriteRecord(TKey *key, const RecordFiller_t &fill, Bool_t compress)
{
   if (!fWriteBuffer) fWriteBuffer = new RecordBuffer(fClassesWritten);
   TBufferFile &b = *fWriteBuffer;
   // The buffer is reused, so it must forget the objects of the previous record; otherwise this
   // one could refer back to objects that are not in it.
   b.ResetMap();
   b.SetBufferOffset(0);
   key->FillBuffer(b);
   Int_t keylen = b.Length();
   fill(b);
   Long64_t total = b.Length();
   if (b.IsBad() || total - keylen > kMaxInt - keylen) {
      Error("WriteRecord", "object %s could not be streamed into a record", key->GetName());
      delete key;
      // A failed write leaves the buffer bad: start the next record with a fresh one.
      delete fWriteBuffer;
      fWriteBuffer = nullptr;
      return nullptr;
   }
   Int_t objlen = (Int_t)(total - keylen);
   key->SetObjlen(objlen);
   b.SetBufferOffset(0);
   // Overwrites the first header in place, which relies on its length not changing with the object
   // length.
   key->FillBuffer(b);
   b.SetBufferOffset((Int_t)total);
   Int_t setting = compress && objlen > kMinZipBytes ? fCompress : 0;
   Int_t nbytes = AppendRecord(b.Buffer(), keylen, objlen, setting);
   if (!nbytes) {
      delete key;
      return nullptr;
   }
   // Passes on the size really stored, which compression may have made smaller than keylen +
   // objlen.
   key->SetObjlen(objlen, nbytes);
   return key;
}

// Appends one record at fEND and returns its stored size, or 0 on failure. With a key of 60 bytes
// and an object of 1000 zipped to 400, the record takes 460 bytes; if zipping yields nothing it is
// stored plain in 1060.
Int_t TFile::AppendRecord(char *record, Int_t keylen, Int_t objlen, Int_t setting)
{
   Int_t zipped = ROOT::Internal::ZipRecord(setting, record + keylen, objlen, fZipBuffer);
   Int_t nbytes = keylen + (zipped > 0 ? zipped : objlen);
   char *at = record;
   // The record begins with its total size, which is known only now. tobuf advances its pointer,
   // so a copy of record is passed.
   tobuf(at, (UInt_t)nbytes);
   Bool_t written = zipped > 0 ? WriteAt(record, keylen, fEND) && WriteAt(fZipBuffer.data(), zipped, fEND + keylen)
                               : WriteAt(record, nbytes, fEND);
   // Swapping with an empty vector gives the memory back after an unusually large record; clear
   // would keep the capacity.
   if (fZipBuffer.capacity() > (size_t)4 * ROOT::Internal::kMAXZIPBUF) std::vector<char>().swap(fZipBuffer);
   // fEND stays where it was, so a failed record never becomes part of the file.
   if (!written) return 0;
   fEND += nbytes;
   return nbytes;
}

void TFile::AddClassWritten(const TClass *cl)
{
   if (cl && std::find(fClassesWritten.begin(), fClassesWritten.end(), cl) == fClassesWritten.end())
      fClassesWritten.push_back(cl);
}

Int_t TFile::GetCompressionAlgorithm() const
{
   return ROOT::Internal::CompressionAlgorithm(fCompress);
}

Int_t TFile::GetCompressionLevel() const
{
   return ROOT::Internal::CompressionLevel(fCompress);
}

// Limits the level to 9 and falls back to algorithm 1 for higher ones. Algorithm 4 with level 5 is
// stored as 105 after a warning; a level of zero or less turns compression off.
void TFile::SetCompressionSettings(Int_t settings)
{
   Int_t algorithm = ROOT::Internal::CompressionAlgorithm(settings);
   Int_t level = std::min(ROOT::Internal::CompressionLevel(settings), 9);
   if (algorithm > 1 && level > 0) {
      Warning("SetCompressionSettings", "compression algorithm %d is not available: file %s uses zlib level %d",
              algorithm, GetName(), level);
      algorithm = 1;
   }
   fCompress = level > 0 ? 100 * algorithm + level : 0;
}

TKey *TFile::WriteObjectRecord(const TObject *obj, const char *name, const char *title, Short_t cycle,
                               Long64_t seekPdir, TDirectory *dir)
{
   if (!IsOpen() || !IsWritable()) {
      Error("WriteObjectRecord", "file %s is not open for writing", GetName());
      return nullptr;
   }
   TKey *key = MakeKey(name, title, obj->ClassName(), cycle, seekPdir, dir);
   return WriteRecord(
      key,
      [obj](TBuffer &b) {
         // Registered before streaming, so that a pointer back to the object from inside it is
         // written as a reference and not as a second copy.
         b.MapObject(obj);
         const_cast<TObject *>(obj)->Streamer(b);
      },
      kTRUE);
}

// Writes one list that joins the descriptions carried over from the file with those of the classes
// written since. The local list owns them all and deletes them on return.
void TFile::WriteStreamerInfo()
{
   TList infos;
   infos.SetOwner();
   if (fInfoCache)
      while (TObject *info = fInfoCache->First()) infos.Add(fInfoCache->Remove(info));
   for (const TClass *cl : fClassesWritten) {
      // A class already described under the same name is not described again.
      if (infos.FindObject(cl->GetName())) continue;
      if (TStreamerInfo *info = TStreamerInfo::Build(cl)) infos.Add(info);
   }
   TKey *key = MakeKey("StreamerInfo", kInfoTitle, "TList", 1, fBEGIN, this);
   std::vector<const TClass *> classes = fClassesWritten;
   key = WriteRecord(
      key,
      [&infos](TBuffer &b) {
         b.MapObject(&infos);
         infos.Streamer(b);
      },
      kTRUE);
   // The bookkeeping records are not objects of the file: keep the list of their classes out.
   fClassesWritten = classes;
   if (!key) return;
   fSeekInfo = key->GetSeekKey();
   fNbytesInfo = key->GetNbytes();
   delete key;
}

// Must run before WriteHead, as the directory header written there holds the position and size set
// here.
void TFile::WriteKeys()
{
   TKey *key = MakeKey(RecordedName().Data(), GetTitle(), "TFile", 1, fBEGIN, this);
   key = WriteRecord(key, [this](TBuffer &b) { FillKeysBuffer(b); });
   if (!key) return;
   fSeekKeys = key->GetSeekKey();
   fNbytesKeys = key->GetNbytes();
   delete key;
}

void TFile::WriteFree()
{
   TKey *key = MakeKey(RecordedName().Data(), GetTitle(), "TFile", 1, fBEGIN, this);
   Long64_t data = 0;
   for (const TFree &segment : fFree) data += segment.Sizeof();
   // The open end starts after this record; its entry is larger once it lies beyond the small form.
   TFree last(fEND + key->GetKeylen() + data + 10, TFree::kStartBigFile);
   if (last.GetFirst() > TFree::kStartBigFile) {
      last.SetFirst(fEND + key->GetKeylen() + data + 18);
      last.SetLast(kBigFreeLast);
   }
   // A copy, so that the open end does not enter fFree itself.
   std::vector<TFree> segments = fFree;
   segments.push_back(last);
   key = WriteRecord(key, [&segments](TBuffer &b) {
      for (const TFree &segment : segments) segment.FillBuffer(b);
   });
   if (!key) return;
   fSeekFree = key->GetSeekKey();
   fNbytesFree = key->GetNbytes();
   fNfree = (Int_t)segments.size();
   delete key;
}

void TFile::FillHeader(TBuffer &b) const
{
   // The form follows from the final size, so the header can be filled only after the last record
   // has been appended.
   Bool_t big = fEND > TFree::kStartBigFile;
   for (char c : {'r', 'o', 'o', 't'}) b << c;
   b << (Int_t)(big ? fVersion + 1000000 : fVersion);
   b << (Int_t)fBEGIN;
   if (big) {
      b << fEND << fSeekFree << fNbytesFree << fNfree << fNbytesName << (UChar_t)8 << fCompress << fSeekInfo
        << fNbytesInfo;
   } else {
      b << (Int_t)fEND << (Int_t)fSeekFree << fNbytesFree << fNfree << fNbytesName << (UChar_t)4 << fCompress
        << (Int_t)fSeekInfo << fNbytesInfo;
   }
   fUUID.FillBuffer(b);
   while (b.Length() < std::min<Long64_t>(fBEGIN, kHeaderBytes)) b << (UChar_t)0;
}

void TFile::WriteHead()
{
   // Header and top directory record in one write, so that they change together; a file that
   // keeps its directory further away (fBEGIN beyond the header's room) gets two.
   TBufferFile b(TBuffer::kWrite, kHeaderBytes + fNbytesName + kDirHeaderSize);
   FillHeader(b);
   if (fBEGIN > b.Length()) {
      if (!WriteAt(b.Buffer(), b.Length(), 0)) return;
      b.SetBufferOffset(0);
   }
   // With fBEGIN at 100 the buffer already holds the 100 header bytes and the write starts at 0.
   // With fBEGIN at 256 the header has gone out separately, the buffer is empty and the write
   // starts at 256.
   Long64_t start = fBEGIN - b.Length();
   if (fDirNamePart.empty()) {
      TKey dirKey(RecordedName().Data(), GetTitle(), "TFile", 1, fBEGIN, 0, this);
      dirKey.SetObjlen(RecordedName().Sizeof() + fTitle.Sizeof() + kDirHeaderSize);
      dirKey.FillBuffer(b);
      b.WriteTString(RecordedName());
      b.WriteTString(fTitle);
   } else {
      // A file opened for update keeps its directory record as it was written.
      b.WriteFastArray(fDirNamePart.data(), (Int_t)fDirNamePart.size());
   }
   // Adds the directory header behind the name part, including where the key list now lies.
   FillBuffer(b);
   WriteAt(b.Buffer(), b.Length(), start);
}

void TFile::Finish()
{
   WriteStreamerInfo();
   WriteKeys();
   // Comes last of the three because its open end is computed as the end of the file.
   WriteFree();
   // Written in place, the records must be on disk before the header points to them; a new
   // file appears under its name only after the one sync of everything below.
   Bool_t inPlace = fTempName.IsNull();
   if (inPlace && !TestBit(kWriteError) && ::fsync(fD) != 0) {
      SysError("Close", "error writing to file %s (%s)", GetName(), std::strerror(errno));
      SetBit(kWriteError);
   }
   // After an earlier error WriteAt refuses this too, so a file updated in place keeps its old
   // header, which still points to the old records.
   WriteHead();
   if (!TestBit(kWriteError) && ::fsync(fD) != 0) {
      if (!inPlace) SysError("Close", "error writing to file %s (%s)", GetName(), std::strerror(errno));
      SetBit(kWriteError);
   }
}

// Gives the finished temporary its real name. On failure the temporary is left for Close to
// remove.
Bool_t TFile::Publish()
{
   // A new file must not replace one made meanwhile: link fails where rename would overwrite.
   Bool_t created = fOption == "CREATE" ? ::link(fTempName.Data(), GetName()) == 0
                                        : ::rename(fTempName.Data(), GetName()) == 0;
   if (!created) {
      if (errno == EEXIST)
         Error("Close", "file %s already exists: the new file has not been created", GetName());
      else
         SysError("Close", "file %s can not be created (%s)", GetName(), std::strerror(errno));
      return kFALSE;
   }
   // After link both names lead to the same file, so the temporary one is dropped; rename leaves
   // none behind.
   if (fOption == "CREATE") ::unlink(fTempName.Data());
   return kTRUE;
}

// Finishes, publishes and releases the file; a second call returns at once. Finish must come
// first, while the descriptor is open and the keys it writes still exist.
void TFile::Close(Option_t *)
{
   if (fD < 0) return;
   gROOT->GetListOfFiles()->Remove(this);
   if (fWritable) Finish();
   ::close(fD);
   fD = -1;
   if (!fTempName.IsNull()) {
      // An incomplete new file is discarded, and whatever stood under the target name stays as it
      // was.
      if (TestBit(kWriteError)) {
         Error("Close", "file %s was not written completely and has not been created", GetName());
         ::unlink(fTempName.Data());
      } else if (!Publish()) {
         ::unlink(fTempName.Data());
         // Close returns nothing, so this bit is how a caller can learn that publishing failed.
         SetBit(kWriteError);
      }
      ForgetTemporary(fTempName);
      fTempName = "";
   }
   fWritable = kFALSE;
   // Objects that belong to the file go with it, as the keys do.
   DeleteOwnedObjects();
   ClearKeys();
   delete fWriteBuffer;
   fWriteBuffer = nullptr;
   if (gFile == this) gFile = nullptr;
   if (gDirectory == this) gDirectory = nullptr;
}

void TFile::ls(Option_t *option) const
{
   std::printf("%s**\t\t%s\t%s\n", ClassName(), GetName(), GetTitle());
   TDirectoryFile::ls(option);
}

void TFile::Streamer(TBuffer &b)
{
   // The file adds no data of its own here; its header fields are stored by FillHeader.
   TDirectoryFile::Streamer(b);
}

void TFile::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TFile::Class(), parent, "fD", &fD);
   insp.Inspect(TFile::Class(), parent, "fBEGIN", &fBEGIN);
   insp.Inspect(TFile::Class(), parent, "fEND", &fEND);
   insp.Inspect(TFile::Class(), parent, "fSeekFree", &fSeekFree);
   insp.Inspect(TFile::Class(), parent, "fNbytesFree", &fNbytesFree);
   insp.Inspect(TFile::Class(), parent, "fNfree", &fNfree);
   insp.Inspect(TFile::Class(), parent, "fSeekInfo", &fSeekInfo);
   insp.Inspect(TFile::Class(), parent, "fNbytesInfo", &fNbytesInfo);
   insp.Inspect(TFile::Class(), parent, "fVersion", &fVersion);
   insp.Inspect(TFile::Class(), parent, "fCompress", &fCompress);
   insp.Inspect(TFile::Class(), parent, "fOption", &fOption);
   TDirectoryFile::ShowMembers(insp, parent);
}
