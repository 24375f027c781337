#ifndef ROOT_TDirectory
#define ROOT_TDirectory

#include "TNamed.h"

class TFile;
class TKey;
class TList;

// A directory of named objects; gDirectory is the one that Write() writes into.
class TDirectory : public TNamed {
public:
   TDirectory() {}
   TDirectory(const char *name, const char *title) : TNamed(name, title) {}
   virtual ~TDirectory();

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
