#ifndef ROOT_TFile
#define ROOT_TFile

#include "TDirectoryFile.h"
#include "TFree.h"

#include <functional>
#include <vector>

class TBufferFile;
class TClass;

// A file of the framework's format: header, top directory, one record per key, and on Close
// the StreamerInfo, keys list and free segments records. Objects are written uncompressed
// unless the file is given a compression setting (SetCompressionSettings); both are read.
// A new file is written under a temporary name and appears under its own name on Close;
// in UPDATE mode new records are appended and the header is rewritten last, so an interrupted
// write leaves the file as it was at its last Close.
class TFile : public TDirectoryFile {
public:
   enum EStatusBits { kWriteError = BIT(14) };
   // Fills the data part of a record.
   typedef std::function<void(TBuffer &)> RecordFiller_t;

   static const Int_t kFileVersion = 63206; // format version written in the header
   enum { kMinZipBytes = 256 };               // objects this long or shorter stay uncompressed

protected:
   Int_t    fD;           // file descriptor, -1 when closed
   Long64_t fBEGIN;       // first used byte after the header
   Long64_t fEND;         // first free byte at the end
   Long64_t fSeekFree;    // position of the free segments record
   Int_t    fNbytesFree;  // size of the free segments record
   Int_t    fNfree;       // number of free segments
   Long64_t fSeekInfo;    // position of the StreamerInfo record
   Int_t    fNbytesInfo;  // size of the StreamerInfo record
   Int_t    fVersion;     // format version of the file
   Int_t    fCompress;    // compression setting (0: none)
   TString  fOption;      // open mode: CREATE, RECREATE, READ or UPDATE
   TString  fTempName;    //!name written to until Close, empty when writing in place
   TString  fRecordedName; //!name the file records of itself, when not its path (SetRecordedName)
   std::vector<TFree>          fFree;           //!segments no longer in use
   std::vector<const TClass *> fClassesWritten; //!classes streamed into records, in order
   std::vector<char>           fDirNamePart;    //!key and name of the directory record read from the file
   TList       *fInfoCache;   //!StreamerInfo records found in the file when opened for update
   TBufferFile *fWriteBuffer; //!buffer reused for every record written
   std::vector<char> fZipBuffer; //!compressed data of the record being written

   Bool_t   Init(Bool_t create);
   const TString &RecordedName() const { return fRecordedName.IsNull() ? fName : fRecordedName; }
   Bool_t   ReadHeader(Long64_t fileSize);
   Bool_t   ReadTopDirectory();
   TKey    *ReadRecordKey(Long64_t seek, Int_t nbytes);
   void     ReadFreeSegments();
   Bool_t   OpenForWriting(const char *fname);
   // Streams a record at the key's position (the end of the file); its data are compressed
   // with the file's setting when compress is set and they are longer than kMinZipBytes.
   TKey    *WriteRecord(TKey *key, const RecordFiller_t &fill, Bool_t compress = kFALSE);
   TKey    *MakeKey(const char *name, const char *title, const char *classname, Short_t cycle,
                    Long64_t seekPdir, TDirectory *dir);
   void     FillHeader(TBuffer &b) const;
   void     WriteStreamerInfo();
   void     WriteKeys();
   void     WriteFree();
   void     WriteHead();
   Bool_t   WriteAt(const char *buf, Long64_t len, Long64_t pos);
   void     Finish();
   // Gives the temporary file its name; kFALSE (reported) if it cannot.
   Bool_t   Publish();

public:
   TFile();
   // option: "NEW"/"CREATE", "RECREATE", "UPDATE" or "READ" (the default); a failed open leaves a zombie.
   TFile(const char *fname, Option_t *option = "", const char *ftitle = "", Int_t compress = 0);
   virtual ~TFile();

   // The open file, or null (the error reported) when it cannot be opened.
   static TFile *Open(const char *fname, Option_t *option = "", const char *ftitle = "", Int_t compress = 0);

   virtual void      Close(Option_t *option = "");
   virtual TFile    *GetFile() const { return const_cast<TFile *>(this); }
   Bool_t            IsOpen() const { return fD >= 0 && !IsZombie(); }
   virtual void      ls(Option_t *option = "") const;

   Long64_t          GetBEGIN() const { return fBEGIN; }
   Long64_t          GetEND() const { return fEND; }
   // Moves the end of the file: records written next go there.
   virtual void      SetEND(Long64_t last) { fEND = last; }
   virtual Long64_t  GetSize() const;
   Int_t             GetVersion() const { return fVersion; }
   Int_t             GetCompressionSettings() const { return fCompress; }
   Int_t             GetCompressionAlgorithm() const;
   Int_t             GetCompressionLevel() const;
   // 100 * algorithm + level, as 101 for zlib level 1; 0 writes uncompressed records. zlib is the
   // only algorithm: another one is replaced by zlib at the same level (with a warning).
   virtual void      SetCompressionSettings(Int_t settings = 101);
   Long64_t          GetSeekFree() const { return fSeekFree; }
   Int_t             GetNbytesFree() const { return fNbytesFree; }
   Int_t             GetNfree() const { return fNfree; }
   Long64_t          GetSeekInfo() const { return fSeekInfo; }
   Int_t             GetNbytesInfo() const { return fNbytesInfo; }
   Option_t         *GetOption() const { return fOption.Data(); }
   // Norrik's extension: the name a new file records of itself (its top directory and its own
   // keys) when it is written under another path and renamed later, so that it reads back as if
   // written under that name. Only before the first record is written; kFALSE (reported) after.
   Bool_t            SetRecordedName(const char *name);
   // The StreamerInfo records of the file, as a new list owned by the caller (null if none).
   virtual TList    *GetStreamerInfoList();

   // Reads len bytes at pos; kTRUE (and an error reported) when they are not all there.
   virtual Bool_t    ReadBuffer(char *buf, Long64_t pos, Int_t len);
   // Marks [first, last] as no longer used.
   void              MakeFree(Long64_t first, Long64_t last);
   // Streams obj into a new record at the end of the file; the record's key, or null on failure.
   TKey             *WriteObjectRecord(const TObject *obj, const char *name, const char *title, Short_t cycle,
                                       Long64_t seekPdir, TDirectory *dir);
   // Writes at the end of the file a record whose keylen header bytes (the Nbytes word first)
   // and objlen data bytes are at record; the data are compressed with setting when that makes
   // them smaller, and the Nbytes word is set accordingly. The record's Nbytes, or 0 on failure.
   Int_t             AppendRecord(char *record, Int_t keylen, Int_t objlen, Int_t setting);
   // Notes a class streamed into a record outside the file's own object writing, so that its
   // StreamerInfo is written on Close.
   void              AddClassWritten(const TClass *cl);
   // Classes whose objects were streamed into this file since it was opened.
   const std::vector<const TClass *> &GetClassesWritten() const { return fClassesWritten; }

   ClassDef(TFile, 8) // ROOT file
};

// The file opened last, null when none is open.
extern TFile *gFile;

#endif
