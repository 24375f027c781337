/*
 * Maps 3-D world coordinates to screen coordinates for a pad. The range and three angles are the
 * inputs, and DefineViewDirection turns them into the 3 x 4 matrix fTnorm that WCtoNDC applies, so
 * each change of an input must be followed by that call. Constructors with arguments also install
 * the view in the current pad, while the default one stays independent. A small table of finder
 * functions lets other code tell which objects hold 3-D points.
 */
#include "TView.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TMemberInspector.h"
#include "TVirtualPad.h"

#include <algorithm>
#include <cmath>

ClassImp(TView)

namespace {

const Double_t kDegToRad = M_PI / 180;
// Pad angles when there is no current pad.
const Double_t kDefaultTheta = 30;
const Double_t kDefaultPhi = 30;

// Centre and half-width used to scale one axis of the range: finite and never zero.
void AxisScale(Double_t rmin, Double_t rmax, Double_t &centre, Double_t &half)
{
   // One non-finite limit discards both, giving the interval -1 to 1.
   if (!std::isfinite(rmin) || !std::isfinite(rmax)) {
      centre = 0;
      half = 1;
      return;
   }
   centre = 0.5 * (rmin + rmax);
   half = 0.5 * std::fabs(rmax - rmin);
   // An empty range such as 5 to 5 gets half-width 1, while at a centre of 2e9 it gets 2000. This
   // keeps the later division by the half-width finite.
   if (!(half > 0) || !std::isfinite(half)) half = std::max(1.0, std::fabs(centre) * 1e-6);
}

} // namespace

// Starts with latitude 60, longitude -120 and the range -1 to 1 on each axis.
TView::TView() : fLatitude(90 - kDefaultTheta), fLongitude(-90 - kDefaultPhi), fPsi(0), fSystem(1), fOutline(kTRUE)
{
   for (Int_t i = 0; i < 3; i++) {
      fRmin[i] = -1;
      fRmax[i] = 1;
   }
   DefineViewDirection();
}

TView::TView(Int_t system) : TView()
{
   Init(system);
}

TView::TView(const Float_t *rmin, const Float_t *rmax, Int_t system) : TView()
{
   // If either array is null, the range of the default constructor stays.
   if (rmin && rmax) SetRange(rmin[0], rmin[1], rmin[2], rmax[0], rmax[1], rmax[2]);
   Init(system);
}

TView::TView(const Double_t *rmin, const Double_t *rmax, Int_t system) : TView()
{
   if (rmin && rmax) SetRange(rmin, rmax);
   Init(system);
}

// Takes the angles of the current pad and becomes its view.
void TView::Init(Int_t system)
{
   fSystem = system;
   if (gPad) {
      SetViewAngles(-90 - gPad->GetPhi(), 90 - gPad->GetTheta(), 0);
      SetBit(kMustCleanup);
      // The pad may delete the view it held before and, in TPad, owns the new one, so a view built
      // while a pad is current must be on the heap.
      gPad->SetView(this);
   }
}

TView::~TView()
{
}

// For longitude 270 and latitude 90, as set by Front, right is +x, up is +z and the viewer looks
// from -y.
void TView::DefineViewDirection()
{
   const Double_t lon = fLongitude * kDegToRad, lat = fLatitude * kDegToRad, psi = fPsi * kDegToRad;
   // screen right, screen up and the direction towards the viewer, in the scaled range box
   const Double_t right[3] = {-std::sin(lon), std::cos(lon), 0};
   const Double_t up[3] = {-std::cos(lon) * std::cos(lat), -std::sin(lon) * std::cos(lat), std::sin(lat)};
   const Double_t eye[3] = {std::cos(lon) * std::sin(lat), std::sin(lon) * std::sin(lat), std::cos(lat)};
   Double_t rows[3][3];
   for (Int_t k = 0; k < 3; k++) {
      // Psi turns right and up within the screen plane; the viewing direction is not affected.
      rows[0][k] = std::cos(psi) * right[k] + std::sin(psi) * up[k];
      rows[1][k] = -std::sin(psi) * right[k] + std::cos(psi) * up[k];
      rows[2][k] = eye[k];
   }
   Double_t centre[3], half[3];
   for (Int_t k = 0; k < 3; k++) AxisScale(fRmin[k], fRmax[k], centre[k], half[k]);
   for (Int_t r = 0; r < 3; r++) {
      Double_t offset = 0;
      for (Int_t k = 0; k < 3; k++) {
         // Scaling and shift are folded into each row, so the range centre maps to 0. Seen from
         // the front, an x range of 0 to 10 sends x = 10 to (10 - 5) / 5 = 1.
         fTnorm[4 * r + k] = rows[r][k] / half[k];
         offset -= rows[r][k] * centre[k] / half[k];
      }
      fTnorm[4 * r + 3] = offset;
   }
}

// Uses the same AxisScale as the matrix, so the result fits what is drawn. For a range of 5 to 5
// it gives 4 to 6, where GetRange gives 5 and 5.
void TView::GetDrawnRange(Double_t *min, Double_t *max) const
{
   for (Int_t k = 0; k < 3; k++) {
      Double_t centre, half;
      AxisScale(fRmin[k], fRmax[k], centre, half);
      min[k] = centre - half;
      max[k] = centre + half;
   }
}

void TView::Front()
{
   SetViewAngles(270, 90, 0);
}

void TView::Side()
{
   SetViewAngles(0, 90, 0);
}

// Looks down from +z with x to the right and y up.
void TView::Top()
{
   SetViewAngles(270, 0, 0);
}

void TView::GetRange(Float_t *min, Float_t *max) const
{
   for (Int_t i = 0; i < 3; i++) {
      min[i] = (Float_t)fRmin[i];
      max[i] = (Float_t)fRmax[i];
   }
}

void TView::GetRange(Double_t *min, Double_t *max) const
{
   for (Int_t i = 0; i < 3; i++) {
      min[i] = fRmin[i];
      max[i] = fRmax[i];
   }
}

void TView::SetRange(const Double_t *min, const Double_t *max)
{
   SetRange(min[0], min[1], min[2], max[0], max[1], max[2]);
}

// The last argument is ignored. The limits are stored as given, even if reversed.
void TView::SetRange(Double_t x0, Double_t y0, Double_t z0, Double_t x1, Double_t y1, Double_t z1, Int_t)
{
   fRmin[0] = x0;
   fRmin[1] = y0;
   fRmin[2] = z0;
   fRmax[0] = x1;
   fRmax[1] = y1;
   fRmax[2] = z1;
   DefineViewDirection();
}

void TView::SetView(Double_t longitude, Double_t latitude, Double_t psi, Int_t &irep)
{
   irep = SetViewAngles(longitude, latitude, psi) ? 0 : -1;
}

// Non-finite angles are refused and the view stays as it was, because one NaN would spread through
// the matrix.
Bool_t TView::SetViewAngles(Double_t longitude, Double_t latitude, Double_t psi)
{
   if (!std::isfinite(longitude) || !std::isfinite(latitude) || !std::isfinite(psi)) return kFALSE;
   fLongitude = longitude;
   fLatitude = latitude;
   fPsi = psi;
   DefineViewDirection();
   return kTRUE;
}

// The third result grows towards the viewer. Nothing is clipped: after a rotation, corners of the
// range box can lie beyond 1.
void TView::WCtoNDC(const Double_t *pw, Double_t *pn) const
{
   for (Int_t r = 0; r < 3; r++)
      pn[r] = fTnorm[4 * r] * pw[0] + fTnorm[4 * r + 1] * pw[1] + fTnorm[4 * r + 2] * pw[2] + fTnorm[4 * r + 3];
}

void TView::WCtoNDC(const Float_t *pw, Float_t *pn) const
{
   const Double_t w[3] = {pw[0], pw[1], pw[2]};
   Double_t n[3];
   WCtoNDC(w, n);
   for (Int_t r = 0; r < 3; r++) pn[r] = (Float_t)n[r];
}

void TView::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      b.ReadVersion(&start, &count, TView::Class());
      TObject::Streamer(b);
      TAttLine::Streamer(b);
      b >> fLatitude >> fLongitude >> fPsi;
      // The upper limits come before the lower ones in the stream.
      b.ReadFastArray(fRmax, 3);
      b.ReadFastArray(fRmin, 3);
      b >> fSystem;
      b.CheckByteCount(start, count, TView::Class());
      // The matrix is not stored, so it is rebuilt from the angles and range just read.
      DefineViewDirection();
   } else {
      UInt_t cntpos = b.WriteVersion(TView::Class(), kTRUE);
      TObject::Streamer(b);
      TAttLine::Streamer(b);
      b << fLatitude << fLongitude << fPsi;
      b.WriteFastArray(fRmax, 3);
      b.WriteFastArray(fRmin, 3);
      b << fSystem;
      b.SetByteCount(cntpos, kTRUE);
   }
}

void TView::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TView::Class(), parent, "fLatitude", &fLatitude);
   insp.Inspect(TView::Class(), parent, "fLongitude", &fLongitude);
   insp.Inspect(TView::Class(), parent, "fPsi", &fPsi);
   insp.Inspect(TView::Class(), parent, "fRmax[3]", fRmax);
   insp.Inspect(TView::Class(), parent, "fRmin[3]", fRmin);
   insp.Inspect(TView::Class(), parent, "fTnorm[12]", fTnorm);
   insp.Inspect(TView::Class(), parent, "fSystem", &fSystem);
   insp.Inspect(TView::Class(), parent, "fOutline", &fOutline);
   TObject::ShowMembers(insp, parent);
   TAttLine::ShowMembers(insp, parent);
}

// Both statics are zero before any dynamic initialisation, so finders can be added from static
// initialisers elsewhere.
static TView::PointsFinder_t gPointsFinders[8];
static Int_t gNPointsFinders = 0;

// A null finder, or one beyond the eight places, is ignored.
void TView::AddPointsFinder(PointsFinder_t finder)
{
   const Int_t capacity = sizeof(gPointsFinders) / sizeof(gPointsFinders[0]);
   if (finder && gNPointsFinders < capacity) gPointsFinders[gNPointsFinders++] = finder;
}

// Finders are asked in the order they were added, and the first to accept the object supplies n
// and p.
Bool_t TView::FindPoints(const TObject *obj, Int_t &n, const Float_t *&p)
{
   if (!obj) return kFALSE;
   for (Int_t i = 0; i < gNPointsFinders; i++) {
      if (gPointsFinders[i](obj, n, p)) return kTRUE;
   }
   return kFALSE;
}
