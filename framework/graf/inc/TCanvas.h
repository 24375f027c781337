#ifndef ROOT_TCanvas
#define ROOT_TCanvas

#include "TPad.h"

// The top pad: a picture of a given size that can be written to a file.
class TCanvas : public TPad {
protected:
   Int_t  fWindowTopX;   // Top X position of window (in pixels)
   Int_t  fWindowTopY;   // Top Y position of window (in pixels)
   UInt_t fWindowWidth;  // Width of window (including borders, etc.)
   UInt_t fWindowHeight; // Height of window (including menubar, borders, etc.)
   UInt_t fCw;           // Width of the canvas along X (pixels)
   UInt_t fCh;           // Height of the canvas along Y (pixels)

   void Constructor(const char *name, const char *title, Int_t wtopx, Int_t wtopy, Int_t ww, Int_t wh);

public:
   enum { kDefaultWidth = 700, kDefaultHeight = 500, kMaxSize = 10000 };

   // The default canvas "c1" (replacing one of that name), made the current pad; build = kFALSE
   // makes a bare canvas that is not listed (the one that objects read from files start from).
   TCanvas(Bool_t build = kTRUE);
   TCanvas(const char *name, const char *title = "", Int_t form = 1);
   TCanvas(const char *name, const char *title, Int_t ww, Int_t wh);
   TCanvas(const char *name, const char *title, Int_t wtopx, Int_t wtopy, Int_t ww, Int_t wh);
   virtual ~TCanvas();

   virtual void     Draw(Option_t *option = "");
   virtual TCanvas *GetCanvas() const { return const_cast<TCanvas *>(this); }
   virtual UInt_t   GetWh() const { return fCh; }
   virtual UInt_t   GetWw() const { return fCw; }
   UInt_t           GetWindowHeight() const { return fWindowHeight; }
   UInt_t           GetWindowWidth() const { return fWindowWidth; }
   Int_t            GetWindowTopX() const { return fWindowTopX; }
   Int_t            GetWindowTopY() const { return fWindowTopY; }
   virtual void     SetCanvasSize(UInt_t ww, UInt_t wh);

   // The canvas "c1" that Draw creates when there is no current pad.
   static TCanvas  *MakeDefCanvas();

   ClassDef(TCanvas, 8) // Graphics canvas
};

#endif
