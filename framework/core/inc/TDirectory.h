#ifndef ROOT_TDirectory
#define ROOT_TDirectory

#include "TNamed.h"

class TFile;
class TKey;
class TList;

// A directory of named objects; gDirectory is the one that Write() writes into. It also holds
// objects in memory that belong to it (histograms made while it is current): Write() writes
// them, and they are deleted with the directory (or when its file is closed).
class TDirectory : public TNamed {
protected:
   TList *fList; //!objects in memory that belong to the directory

   // Deletes the objects in memory; each leaves the list as it goes.
   void DeleteOwnedObjects();

public:
   TDirectory() : fList(nullptr) {}
   TDirectory(const char *name, const char *title) : TNamed(name, title), fList(nullptr) {}
   virtual ~TDirectory();

   // Takes obj into the objects in memory (replace: instead of one of the same name).
   virtual void     Append(TObject *obj, Bool_t replace = kFALSE);
   virtual void     Add(TObject *obj, Bool_t replace = kFALSE) { Append(obj, replace); }
   // The object of that name among the objects in memory, null if none.
   virtual TObject *FindObject(const char *name) const;
   virtual TObject *FindObject(const TObject *obj) const;
   // The objects in memory (made on first use); owned by the directory.
   virtual TList   *GetList() const;
   // Gives obj back: it no longer belongs to the directory. Returns obj if it did.
   virtual TObject *Remove(TObject *obj);
   // Writes every object in memory; the number of bytes written.
   virtual Int_t    Write(const char *name = nullptr, Int_t opt = 0, Int_t bufsize = 0);

   // Makes this directory the current one (gDirectory).
   virtual Bool_t   cd();
   virtual void     Close(Option_t *option = "") {}
   // The object stored under "name" or "name;cycle" (the highest cycle without one); new, owned by the caller.
   virtual TObject *Get(const char *namecycle) { return nullptr; }
   virtual TFile   *GetFile() const { return nullptr; }
   virtual TKey    *GetKey(const char *name, Short_t cycle = 9999) const { return nullptr; }
   virtual TList   *GetListOfKeys() const { return nullptr; }
   virtual Bool_t   IsWritable() const { return kFALSE; }
   // Writes obj under name (obj's name when null) with the next cycle; the number of bytes written, 0 on failure.
   virtual Int_t    WriteTObject(const TObject *obj, const char *name = nullptr, Option_t *option = "",
                                 Int_t bufsize = 0);
   template <class T>
   Int_t WriteObject(const T *obj, const char *name, Option_t *option = "")
   {
      return WriteTObject(obj, name, option);
   }

   // Splits "name;cycle" into its name and cycle (9999 when there is none).
   static void DecodeNameCycle(const char *namecycle, TString &name, Short_t &cycle);

   ClassDef(TDirectory, 5) // Describe directory structure in memory
};

// The current directory, null when none is open.
extern TDirectory *gDirectory;

#endif
