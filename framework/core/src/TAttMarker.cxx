/*
 * Keeps a marker's colour, style and size as one set. The values can be copied to another object,
 * put back to 1 each, passed to the current pad, or streamed together under a version and a byte
 * count.
 */
#include "TAttMarker.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"
#include "TVirtualPad.h"

ClassImp(TAttMarker)

TAttMarker::TAttMarker() : fMarkerColor(1), fMarkerStyle(1), fMarkerSize(1)
{
}

TAttMarker::TAttMarker(Color_t color, Style_t style, Size_t msize)
   : fMarkerColor(color), fMarkerStyle(style), fMarkerSize(msize)
{
}

TAttMarker::~TAttMarker()
{
}

void TAttMarker::Copy(TAttMarker &attmarker) const
{
   attmarker.fMarkerColor = fMarkerColor;
   attmarker.fMarkerStyle = fMarkerStyle;
   attmarker.fMarkerSize = fMarkerSize;
}

void TAttMarker::Modify()
{
   // gPad is null while there is no current pad; the values then just stay in the object.
   if (gPad) gPad->SetAttMarkerPS(fMarkerColor, fMarkerStyle, fMarkerSize);
}

void TAttMarker::ResetAttMarker(Option_t *)
{
   fMarkerColor = 1;
   fMarkerStyle = 1;
   fMarkerSize = 1;
}

void TAttMarker::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      b.ReadVersion(&start, &count, TAttMarker::Class());
      // Values carry no names in the buffer, so this order must match the writing branch.
      b >> fMarkerColor >> fMarkerStyle >> fMarkerSize;
      b.CheckByteCount(start, count, TAttMarker::Class());
   } else {
      // Keeps the position of the byte count, which SetByteCount fills in once the length is
      // known.
      UInt_t cntpos = b.WriteVersion(TAttMarker::Class(), kTRUE);
      b << fMarkerColor << fMarkerStyle << fMarkerSize;
      b.SetByteCount(cntpos, kTRUE);
   }
}

void TAttMarker::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TAttMarker::Class(), parent, "fMarkerColor", &fMarkerColor);
   insp.Inspect(TAttMarker::Class(), parent, "fMarkerStyle", &fMarkerStyle);
   insp.Inspect(TAttMarker::Class(), parent, "fMarkerSize", &fMarkerSize);
}
