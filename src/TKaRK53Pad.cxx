/*
 * Extends the basic pad with its chip and channel, ring and sector numbers, polar centre and
 * pseudorapidity, and draws it only while it is active. Copying, drawing and streaming go through
 * the TKaPad versions first or last and handle just the added parts here.
 */
#include "TKaRK53Pad.h"

#include "TKaRK53Fam.h"

#include "TBuffer.h"
#include "TMemberInspector.h"
#include "TPolyLine3D.h"

ClassImp(TKaRK53Pad)

TKaRK53Pad::TKaRK53Pad()
   : fPreampChip(0), fChipChannel(0), fPadPhi(0), fPadRadius(0), fCenterRadius(0.0), fCenterPhi(0.0),
     fPseudorapidity(0.0)
{
   // The base constructor leaves the family at 0; a copy takes this value over from its source
   // through the TKaPad part.
   fFamily = TKaRK53Family::kFamID;
}

TKaRK53Pad::TKaRK53Pad(const TKaRK53Pad &pad)
   : TKaPad(pad), fPreampChip(pad.fPreampChip), fChipChannel(pad.fChipChannel), fPadPhi(pad.fPadPhi),
     fPadRadius(pad.fPadRadius), fCenterRadius(pad.fCenterRadius), fCenterPhi(pad.fCenterPhi),
     fPseudorapidity(pad.fPseudorapidity)
{
}

TKaRK53Pad &TKaRK53Pad::operator=(const TKaRK53Pad &rhs)
{
   if (this == &rhs) return *this;
   // The base assignment also deletes this pad's outline and marker, so the next draw uses the
   // corners of rhs.
   TKaPad::operator=(rhs);
   fPreampChip = rhs.fPreampChip;
   fChipChannel = rhs.fChipChannel;
   fPadPhi = rhs.fPadPhi;
   fPadRadius = rhs.fPadRadius;
   fCenterRadius = rhs.fCenterRadius;
   fCenterPhi = rhs.fCenterPhi;
   fPseudorapidity = rhs.fPseudorapidity;
   return *this;
}

TKaRK53Pad::~TKaRK53Pad()
{
}

// Dead pads are not drawn. Unlike a plain pad, the outline takes the colour
// of every call, not only of the first.
void TKaRK53Pad::Draw(Int_t color)
{
   if (!fActive) return;
   // Recolours an outline kept from an earlier call, because TKaPad::Draw sets the colour only
   // while building one. On the first call fPoly is null and the base sets the colour by the same
   // rule.
   if (fPoly) fPoly->SetLineColor(color < 1 ? fPlane : color);
   TKaPad::Draw(color);
}

void TKaRK53Pad::DrawPoint(Int_t color)
{
   // The marker needs no recolouring here, as TKaPad::DrawPoint sets its colour on each call.
   if (fActive) TKaPad::DrawPoint(color);
}

void TKaRK53Pad::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      b.ReadVersion();
      TKaPad::Streamer(b);
      // These follow the base part in both branches, in the same order.
      b >> fPreampChip >> fChipChannel >> fPadPhi >> fPadRadius;
      b >> fCenterRadius >> fCenterPhi >> fPseudorapidity;
   } else {
      b.WriteVersion(TKaRK53Pad::Class());
      TKaPad::Streamer(b);
      b << fPreampChip << fChipChannel << fPadPhi << fPadRadius;
      b << fCenterRadius << fCenterPhi << fPseudorapidity;
   }
}

void TKaRK53Pad::ShowMembers(TMemberInspector &insp, char *parent)
{
   TClass *cl = TKaRK53Pad::Class();
   insp.Inspect(cl, parent, "fPreampChip", &fPreampChip);
   insp.Inspect(cl, parent, "fChipChannel", &fChipChannel);
   insp.Inspect(cl, parent, "fPadPhi", &fPadPhi);
   insp.Inspect(cl, parent, "fPadRadius", &fPadRadius);
   insp.Inspect(cl, parent, "fCenterRadius", &fCenterRadius);
   insp.Inspect(cl, parent, "fCenterPhi", &fCenterPhi);
   insp.Inspect(cl, parent, "fPseudorapidity", &fPseudorapidity);
   TKaPad::ShowMembers(insp, parent);
}
