/*
 * Holds the program-wide TROOT object with its canvases, colours and files, and the hook that
 * makes a default canvas. GetROOT creates the object on first use. CallRecursiveRemoveIfNeeded is
 * the way from a dying TObject to the canvases that may still show it.
 */
#include "TROOT.h"

#include "TClass.h"
#include "TColor.h"
#include "TList.h"
#include "TObjArray.h"
#include "TVirtualPad.h"

ClassImp(TROOT)

static TROOT *gTheROOT = nullptr;
static VoidFuncPtr_t gMakeDefCanvas = nullptr;

TROOT::TROOT() : TROOT("root", "The ROOT of EVERYTHING")
{
}

TROOT::TROOT(const char *name, const char *title)
   : TNamed(name, title), fCanvases(new TObjArray), fColors(new TObjArray(100)), fFiles(new TList)
{
}

TSeqCollection *TROOT::GetListOfFiles() const
{
   return fFiles;
}

TClass *TROOT::GetClass(const char *name, Bool_t load, Bool_t silent) const
{
   return TClass::GetClass(name);
}

TROOT::~TROOT()
{
   delete fCanvases;
   delete fFiles;
   for (Int_t i = 0; i <= fColors->GetAbsLast(); i++) {
      TObject *color = fColors->UncheckedAt(i);
      // The slot is emptied first, so the array does not hold a pointer to a deleted colour.
      fColors->RemoveAt(i);
      delete color;
   }
   delete fColors;
}

TObject *TROOT::FindObject(const char *name) const
{
   return fCanvases->FindObject(name);
}

TColor *TROOT::GetColor(Int_t color) const
{
   // The table must be filled before the range test, which uses its last index. An empty slot
   // within the range still gives null.
   TColor::InitializeColors();
   if (color < 0 || color > fColors->GetAbsLast()) return nullptr;
   return static_cast<TColor *>(fColors->UncheckedAt(color));
}

void TROOT::SetMakeDefCanvas(VoidFuncPtr_t makecanvas)
{
   gMakeDefCanvas = makecanvas;
}

VoidFuncPtr_t TROOT::GetMakeDefCanvas() const
{
   return gMakeDefCanvas;
}

void TROOT::MakeDefCanvas() const
{
   if (gMakeDefCanvas) gMakeDefCanvas();
}

void TROOT::Streamer(TBuffer &)
{
}

void TROOT::ShowMembers(TMemberInspector &insp, char *parent)
{
   TNamed::ShowMembers(insp, parent);
}

namespace ROOT {

TROOT *GetROOT()
{
   if (!gTheROOT) gTheROOT = new TROOT;
   return gTheROOT;
}

void CallRecursiveRemoveIfNeeded(TObject &obj)
{
   // Tests the pointer instead of calling GetROOT, so destroying an object never creates the
   // TROOT.
   if (!gTheROOT) return;
   TObjArray *canvases = gTheROOT->GetListOfCanvases();
   for (Int_t i = 0; i <= canvases->GetAbsLast(); i++) {
      // Slots may be empty. The cast is unchecked, so the list must hold nothing but pads.
      if (auto *pad = static_cast<TVirtualPad *>(canvases->UncheckedAt(i))) pad->RecursiveRemove(&obj);
   }
}

} // namespace ROOT
