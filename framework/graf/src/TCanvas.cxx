/*
 * Keeps canvases as named top-level pads, registered in gROOT's list of canvases. A canvas built
 * with a name goes through Constructor, which deletes an older one of that name, sets position and
 * size, joins the list and becomes current; the destructor leaves the list again. SetCanvasSize is
 * where window and drawing size are set together, both for new canvases and for those Streamer
 * reads back.
 */
#include "TCanvas.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TError.h"
#include "TMemberInspector.h"
#include "TObjArray.h"
#include "TROOT.h"

#include <algorithm>

// Canvases read from a file start bare: reading one must not replace the default canvas.
template <>
TObject *ROOT::Internal::ClassFactory<TCanvas, true>::New()
{
   return new TCanvas(kFALSE);
}

ClassImp(TCanvas)

// A requested size that is not positive gets the default; a huge one is limited.
static UInt_t CanvasSize(Int_t requested, UInt_t fallback)
{
   // Tested while still signed: cast first, -5 would turn into about 4.29 billion and come out as
   // kMaxSize.
   if (requested <= 0) return fallback;
   return (UInt_t)std::min<Int_t>(requested, TCanvas::kMaxSize);
}

// With build false the canvas stays unnamed and out of the list. The named constructors delegate
// here so that every field has a value before Constructor runs.
TCanvas::TCanvas(Bool_t build)
   : fWindowTopX(0), fWindowTopY(0), fWindowWidth(kDefaultWidth), fWindowHeight(kDefaultHeight),
     fCw(kDefaultWidth), fCh(kDefaultHeight)
{
   fCanvas = this;
   if (build) Constructor("c1", "c1", 10, 10, kDefaultWidth, kDefaultHeight);
}

// Form 1 gives the default size at (10, 10); other forms shift a 500 by 500 window, so form 3
// opens at (60, 60).
TCanvas::TCanvas(const char *name, const char *title, Int_t form) : TCanvas(kFALSE)
{
   if (form == 1)
      Constructor(name, title, 10, 10, kDefaultWidth, kDefaultHeight);
   else
      Constructor(name, title, 20 * form, 20 * form, 500, 500);
}

TCanvas::TCanvas(const char *name, const char *title, Int_t ww, Int_t wh) : TCanvas(kFALSE)
{
   Constructor(name, title, 10, 10, ww, wh);
}

TCanvas::TCanvas(const char *name, const char *title, Int_t wtopx, Int_t wtopy, Int_t ww, Int_t wh) : TCanvas(kFALSE)
{
   Constructor(name, title, wtopx, wtopy, ww, wh);
}

void TCanvas::Constructor(const char *name, const char *title, Int_t wtopx, Int_t wtopy, Int_t ww, Int_t wh)
{
   if (!name) name = "";
   if (TObject *old = gROOT->GetListOfCanvases()->FindObject(name)) {
      Warning("Constructor", "Deleting canvas with same name: %s", name);
      // Deleted before this canvas is added, so that a lookup by name can't find the old one
      // first.
      delete old;
   }
   fName = name;
   fTitle = title ? title : "";
   fWindowTopX = wtopx;
   fWindowTopY = wtopy;
   SetCanvasSize(CanvasSize(ww, kDefaultWidth), CanvasSize(wh, kDefaultHeight));
   gROOT->GetListOfCanvases()->Add(this);
   cd();
}

TCanvas::~TCanvas()
{
   TObjArray *canvases = gROOT->GetListOfCanvases();
   Int_t slot = canvases->IndexOf(this);
   // A bare canvas was never listed, so its index is negative. RemoveAt leaves an empty slot,
   // which Compress closes.
   if (slot >= 0) {
      canvases->RemoveAt(slot);
      canvases->Compress();
   }
}

void TCanvas::Draw(Option_t *)
{
   cd();
   Modified();
}

// TObject::Draw with no pad asks the core for a canvas; the core knows none but this one.
static void MakeDefaultCanvas()
{
   TCanvas::MakeDefCanvas();
}
[[maybe_unused]] static const bool gDefCanvasMakerSet = (TROOT::SetMakeDefCanvas(&MakeDefaultCanvas), true);

TCanvas *TCanvas::MakeDefCanvas()
{
   TCanvas *canvas = new TCanvas("c1", "c1", kDefaultWidth, kDefaultHeight);
   ::Info("TCanvas::MakeDefCanvas", " created default TCanvas with name %s", canvas->GetName());
   return canvas;
}

void TCanvas::SetCanvasSize(UInt_t ww, UInt_t wh)
{
   // Limits to 1..kMaxSize, so a width of 0 becomes 1 here, whereas CanvasSize would give the
   // default.
   fCw = fWindowWidth = std::max(1u, std::min<UInt_t>(ww, kMaxSize));
   fCh = fWindowHeight = std::max(1u, std::min<UInt_t>(wh, kMaxSize));
   Modified();
}

void TCanvas::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      b.ReadVersion(&start, &count, TCanvas::Class());
      TPad::Streamer(b);
      Int_t ww = 0, wh = 0;
      b >> fWindowTopX >> fWindowTopY >> ww >> wh;
      // Sizes from the file pass the same limits as sizes given by a caller.
      SetCanvasSize(CanvasSize(ww, kDefaultWidth), CanvasSize(wh, kDefaultHeight));
      b.CheckByteCount(start, count, TCanvas::Class());
   } else {
      UInt_t cntpos = b.WriteVersion(TCanvas::Class(), kTRUE);
      TPad::Streamer(b);
      b << fWindowTopX << fWindowTopY << (Int_t)fCw << (Int_t)fCh;
      b.SetByteCount(cntpos, kTRUE);
   }
}

void TCanvas::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TCanvas::Class(), parent, "fWindowTopX", &fWindowTopX);
   insp.Inspect(TCanvas::Class(), parent, "fWindowTopY", &fWindowTopY);
   insp.Inspect(TCanvas::Class(), parent, "fWindowWidth", &fWindowWidth);
   insp.Inspect(TCanvas::Class(), parent, "fWindowHeight", &fWindowHeight);
   insp.Inspect(TCanvas::Class(), parent, "fCw", &fCw);
   insp.Inspect(TCanvas::Class(), parent, "fCh", &fCh);
   TPad::ShowMembers(insp, parent);
}
