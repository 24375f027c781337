#ifndef ROOT_TKey
#define ROOT_TKey

#include "TDatime.h"
#include "TNamed.h"

#include <vector>

class TDirectory;
class TFile;

// The header of one record of a framework file, and the way to the object it holds.
class TKey : public TNamed {
protected:
   Int_t       fVersion;   // key version: 4, or 1004 with 64-bit seeks
   Int_t       fNbytes;    // size of the record: header + data
   Int_t       fObjlen;    // length of the data
   TDatime     fDatime;    // date and time of writing
   Short_t     fKeylen;    // size of the header
   Short_t     fCycle;     // cycle number of the name
   Long64_t    fSeekKey;   // position of the record in the file
   Long64_t    fSeekPdir;  // position of the directory record owning the key
   TString     fClassName; // class of the object
   TDirectory *fMotherDir; //!directory holding the key

public:
   TKey();
   // A key for a record to be written at seekKey; the big form when seekKey > kStartBigFile.
   TKey(const char *name, const char *title, const char *classname, Short_t cycle, Long64_t seekKey,
        Long64_t seekPdir, TDirectory *motherDir);
   virtual ~TKey() {}

   virtual const char *GetClassName() const { return fClassName.Data(); }
   Short_t             GetCycle() const { return fCycle; }
   const TDatime      &GetDatime() const { return fDatime; }
   Short_t             GetKeylen() const { return fKeylen; }
   TDirectory         *GetMotherDir() const { return fMotherDir; }
   Int_t               GetNbytes() const { return fNbytes; }
   Int_t               GetObjlen() const { return fObjlen; }
   Long64_t            GetSeekKey() const { return fSeekKey; }
   Long64_t            GetSeekPdir() const { return fSeekPdir; }
   Int_t               GetVersion() const { return fVersion; }
   Bool_t              IsBig() const { return fVersion > 1000; }
   TFile              *GetFile() const;

   void                SetMotherDir(TDirectory *dir) { fMotherDir = dir; }
   // Records the data length once the data is written.
   void                SetObjlen(Int_t objlen);
   // Records the data length and the record's size on file, smaller when the data are compressed.
   void                SetObjlen(Int_t objlen, Int_t nbytes);
   Bool_t              IsCompressed() const { return fObjlen > fNbytes - fKeylen; }
   // The record as its reader sees it, into buf: the header, then the data expanded to fObjlen
   // bytes. kFALSE (reported) when the record cannot be read or does not match the key.
   Bool_t              ReadRecord(std::vector<char> &buf);

   virtual void        FillBuffer(TBuffer &b) const;
   // Reads a header; kFALSE (and the key left unusable) when the bytes cannot be a header.
   virtual Bool_t      ReadKeyBuffer(TBuffer &b, Int_t available);
   virtual Int_t       Sizeof() const;
   // Whether another key describes the same record.
   Bool_t              SameRecord(const TKey &other) const;

   virtual TObject    *ReadObj();
   virtual void        ls(Option_t *option = "") const;
   virtual void        Print(Option_t *option = "") const;

   // Size of a header with fixed fields only (small form): 18 bytes + two seeks of 4.
   enum { kMinKeylen = 26 + 3 };

   ClassDef(TKey, 4) // Header description of a logical record on file
};

#endif
