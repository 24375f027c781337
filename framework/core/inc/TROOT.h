#ifndef ROOT_TROOT
#define ROOT_TROOT

#include "TNamed.h"

class TClass;
class TColor;
class TList;
class TObjArray;
class TSeqCollection;

// The framework's top object: the lists of canvases, colours and open files.
class TROOT : public TNamed {
private:
   TObjArray *fCanvases; // list of canvases (not owned)
   TObjArray *fColors;   // colour table, indexed by colour number (owned)
   TList     *fFiles;    // list of open files (not owned)

   TROOT(const TROOT &) = delete;
   TROOT &operator=(const TROOT &) = delete;

public:
   TROOT();
   TROOT(const char *name, const char *title);
   virtual ~TROOT();

   virtual TObject *FindObject(const char *name) const;
   TColor          *GetColor(Int_t color) const;
   TObjArray       *GetListOfCanvases() const { return fCanvases; }
   TObjArray       *GetListOfColors() const { return fColors; }
   TSeqCollection  *GetListOfFiles() const;
   // The class of that name, as TClass::GetClass finds it (load and silent change nothing here).
   TClass          *GetClass(const char *name, Bool_t load = kTRUE, Bool_t silent = kFALSE) const;
   // The framework release the files' format follows: "6.32/06", and 63206 as a number.
   const char      *GetVersion() const { return "6.32/06"; }
   Int_t            GetVersionInt() const { return 63206; }
   Bool_t           IsBatch() const { return kTRUE; }

   // The maker of the default canvas of TObject::Draw, set by the graphics when loaded.
   static void   SetMakeDefCanvas(VoidFuncPtr_t makecanvas);
   VoidFuncPtr_t GetMakeDefCanvas() const;
   void          MakeDefCanvas() const;

   ClassDef(TROOT, 0) // Top level (or root) structure for all classes
};

namespace ROOT {
// The one TROOT of the process, created on first use and never deleted.
TROOT *GetROOT();
// Removes obj from every canvas and pad that refers to it (obj has kMustCleanup set).
void CallRecursiveRemoveIfNeeded(TObject &obj);
} // namespace ROOT

#define gROOT (ROOT::GetROOT())

#endif
