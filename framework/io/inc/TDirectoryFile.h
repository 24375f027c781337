#ifndef ROOT_TDirectoryFile
#define ROOT_TDirectoryFile

#include "TDatime.h"
#include "TDirectory.h"
#include "TUUID.h"

#include <string>
#include <unordered_map>

class TBuffer;

// A directory stored in a framework file: its keys and its 60-byte directory header.
class TDirectoryFile : public TDirectory {
protected:
   Bool_t   fWritable;   // whether objects may be written into it
   TDatime  fDatimeC;    // date and time of creation
   TDatime  fDatimeM;    // date and time of last modification
   Int_t    fNbytesKeys; // size of the keys list record
   Int_t    fNbytesName; // size of the directory record's key and name part
   Long64_t fSeekDir;    // position of the directory record
   Long64_t fSeekParent; // position of the parent directory record (0 for the top)
   Long64_t fSeekKeys;   // position of the keys list record
   TUUID    fUUID;       // unique identifier
   TFile   *fFile;       //!file holding the directory
   TList   *fKeys;       //!keys in list order (the newest cycle of a name first)
   std::unordered_map<std::string, TKey *> fNewestKeys; //!the newest cycle of each name

   // The cycle for a new key of name: one above the highest so far.
   Short_t  NextCycle(const char *name) const;
   // Inserts key before the other cycles of its name.
   void     AppendKey(TKey *key);
   // Removes and deletes the keys of name (all cycles, or those below belowCycle).
   void     DeleteKey(TKey *key);
   // Removes and deletes every key.
   void     ClearKeys();

public:
   TDirectoryFile();
   TDirectoryFile(const char *name, const char *title);
   virtual ~TDirectoryFile();

   virtual TObject *Get(const char *namecycle);
   virtual TFile   *GetFile() const { return fFile; }
   virtual TKey    *GetKey(const char *name, Short_t cycle = 9999) const;
   virtual TList   *GetListOfKeys() const { return fKeys; }
   virtual Bool_t   IsWritable() const { return fWritable; }
   virtual void     ls(Option_t *option = "") const;
   virtual Int_t    WriteTObject(const TObject *obj, const char *name = nullptr, Option_t *option = "",
                                 Int_t bufsize = 0);

   Int_t            GetNbytesKeys() const { return fNbytesKeys; }
   Int_t            GetNbytesName() const { return fNbytesName; }
   Long64_t         GetSeekDir() const { return fSeekDir; }
   Long64_t         GetSeekKeys() const { return fSeekKeys; }
   const TUUID     &GetUUID() const { return fUUID; }

   // The directory header: 60 bytes in both the small and the large form.
   virtual void     FillBuffer(TBuffer &b) const;
   virtual Bool_t   ReadDirHeader(TBuffer &b);
   // The keys list record's data: the number of keys, then each key header.
   virtual void     FillKeysBuffer(TBuffer &b) const;
   // Reads the keys list; kFALSE when it is damaged or a key points outside [begin, end).
   virtual Bool_t   ReadKeysBuffer(TBuffer &b, Int_t nbytes, Long64_t begin, Long64_t end);

   enum { kDirHeaderSize = 60 };

   ClassDef(TDirectoryFile, 5) // Describe directory structure on a file
};

#endif
