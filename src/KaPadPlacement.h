#ifndef NORRIK_KaPadPlacement
#define NORRIK_KaPadPlacement

// Pads laid out on a detector plane: adding them to the pad table and the
// placement transform that puts their centres and corners in space.

#include "KaSizedArray.h"
#include "TKaDetector.h"
#include "TKaPad.h"

#include "TObjArray.h"

#include <cmath>
#include <iostream>

namespace KaPadPlacement {

// The pad stored under id, or null, also for an id outside the table.
inline TKaPad *PadAt(TKaDetector *det, Int_t id)
{
   TObjArray *pads = det->GetPadList();
   if (!pads || id < pads->LowerBound() || (Long64_t)id - pads->LowerBound() >= pads->GetSize()) return nullptr;
   return static_cast<TKaPad *>(pads->At(id));
}

// Adds pads 0 .. n-1 with plane number plane. A detector with a raw array
// gets no more pads than the array has channels.
inline void AddPlanePads(TKaDetector *det, Int_t n, Int_t plane, const char *familyName)
{
   if (det->GetRawData()) {
      const Int_t stored = KaSizedArray::Length(det->GetRawData());
      if (n > stored) {
         std::cerr << familyName << " detector " << det->GetDetID() << " holds " << stored
                   << " channels: the pads beyond them are not made." << std::endl;
         n = stored;
      }
   }
   for (Int_t i = 0; i < n; i++) {
      TKaPad *pad = new TKaPad;
      pad->SetPlane(plane);
      det->AddPad(pad, i);
      if (PadAt(det, i) != pad) delete pad; // refused: below the table's low id
   }
}

// Unit vector of the direction with polar angle theta and azimuth phi (radians).
struct Direction {
   Double_t fX, fY, fZ;
   Direction(Double_t theta, Double_t phi)
      : fX(std::sin(theta) * std::cos(phi)), fY(std::sin(theta) * std::sin(phi)), fZ(std::cos(theta)) {}
};

// Places pad id, or every pad 0 .. n-1 for a negative id, from the pads'
// centres and sizes on the plane and the detector's placement.
inline void PlaceInSpace(TKaDetector *det, Int_t id)
{
   const Int_t n = det->GetNChannels();
   if (id >= n) {
      std::cerr << "TKaDetector::CalcXYZ bad input ID" << std::endl;
      return;
   }
   const Double_t degPerRad = 45.0 / std::atan(1.0);
   const Direction u(det->GetThX() / degPerRad, det->GetPhX() / degPerRad);
   const Direction v(det->GetThY() / degPerRad, det->GetPhY() / degPerRad);
   // Corners lie on the plane (local z 0), so the normal adds nothing.
   const Double_t cx = det->GetXcent(), cy = det->GetYcent(), cz = det->GetZcent();

   const Int_t first = id < 0 ? 0 : id;
   const Int_t last = id < 0 ? n - 1 : id;
   for (Int_t i = first; i <= last; i++) {
      TKaPad *pad = PadAt(det, i);
      if (!pad) continue;
      const Double_t xp = pad->GetXcentP(), yp = pad->GetYcentP();
      pad->SetXcent(cx + xp * u.fX + yp * v.fX);
      pad->SetYcent(cy + xp * u.fY + yp * v.fY);
      pad->SetZcent(cz + xp * u.fZ + yp * v.fZ);

      const Double_t hw = pad->GetWidth() / 2, hh = pad->GetHeight() / 2;
      const Double_t x[4] = {xp - hw, xp - hw, xp + hw, xp + hw};
      const Double_t y[4] = {yp - hh, yp + hh, yp + hh, yp - hh};
      Double_t wx[4], wy[4], wz[4];
      for (Int_t k = 0; k < 4; k++) {
         wx[k] = cx + x[k] * u.fX + y[k] * v.fX;
         wy[k] = cy + x[k] * u.fY + y[k] * v.fY;
         wz[k] = cz + x[k] * u.fZ + y[k] * v.fZ;
      }
      pad->SetCornersX0(wx[0]); pad->SetCornersY0(wy[0]); pad->SetCornersZ0(wz[0]);
      pad->SetCornersX1(wx[1]); pad->SetCornersY1(wy[1]); pad->SetCornersZ1(wz[1]);
      pad->SetCornersX2(wx[2]); pad->SetCornersY2(wy[2]); pad->SetCornersZ2(wz[2]);
      pad->SetCornersX3(wx[3]); pad->SetCornersY3(wy[3]); pad->SetCornersZ3(wz[3]);
   }
}

} // namespace KaPadPlacement

#endif
