#include "TKaTeleDetector.h"

#include "KaPadPlacement.h"
#include "TKaTeleFamily.h"

#include "TBuffer.h"
#include "TMemberInspector.h"

ClassImp(TKaTeleDetector)

// A detector that gets no pitch from a description file has strips of width 0.
TKaTeleDetector::TKaTeleDetector() : fPadWidth(0.0)
{
   fDetTypeID = TKaTeleFamily::kFamID;
}

TKaTeleDetector::TKaTeleDetector(const TKaTeleDetector &det) : TKaDetector(det), fPadWidth(det.fPadWidth)
{
}

TKaTeleDetector::~TKaTeleDetector()
{
}

// Strip i at (i - n/2 - 0.5) pitches: the strips as a whole sit one pitch
// below a layout centred on the detector.
void TKaTeleDetector::FillGeometry()
{
   for (Int_t i = 0; i < GetNChannels(); i++) {
      TKaPad *pad = KaPadPlacement::PadAt(this, i);
      if (!pad) continue;
      const Int_t n = GetNChannels();
      pad->SetXcentP((i - n / 2.0 - 0.5) * fPadWidth);
      pad->SetYcentP(0.0);
      pad->SetWidth(fPadWidth);
      pad->SetHeight(n * fPadWidth);
      pad->SetThickness(0.0);
   }
}

void TKaTeleDetector::CalcXYZ(Int_t id)
{
   KaPadPlacement::PlaceInSpace(this, id);
}

Bool_t TKaTeleDetector::Draw(Int_t color)
{
   return TKaDetector::Draw(color);
}

void TKaTeleDetector::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      b.ReadVersion();
      TKaDetector::Streamer(b);
      b >> fPadWidth;
   } else {
      b.WriteVersion(TKaTeleDetector::Class());
      TKaDetector::Streamer(b);
      b << fPadWidth;
   }
}

void TKaTeleDetector::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TKaTeleDetector::Class(), parent, "fPadWidth", &fPadWidth);
   TKaDetector::ShowMembers(insp, parent);
}
