/*
 * Holds the geometry of one detector channel, draws it and streams it. The corner and centre
 * coordinates are the lasting state; the 3D outline and marker are built from them at the first
 * draw and then kept for later draws. A null graphics pointer therefore means "build on demand",
 * which copying and assignment rely on. The pad deletes both graphics objects, so each path that
 * replaces them must leave a valid pointer or null.
 */
#include "TKaPad.h"

#include "KaStreamArray.h"

#include "TBuffer.h"
#include "TMemberInspector.h"
#include "TPolyLine3D.h"
#include "TPolyMarker3D.h"

#include <algorithm>

ClassImp(TKaPad)

TKaPad::TKaPad()
   : fID(0), fPlane(0), fFamily(0), fXcent(0.0), fYcent(0.0), fZcent(0.0), fXcentP(0.0), fYcentP(0.0),
     fWidth(0.0), fHeight(0.0), fThickness(0.0), fActive(kTRUE), fPoly(nullptr), fPolyM(nullptr)
{
   std::fill_n(fX, 4, 0.0);
   std::fill_n(fY, 4, 0.0);
   std::fill_n(fZ, 4, 0.0);
}

// A copy has the geometry; its outline and marker are built when it is drawn.
TKaPad::TKaPad(const TKaPad &pad)
   : TObject(pad), fID(pad.fID), fPlane(pad.fPlane), fFamily(pad.fFamily), fXcent(pad.fXcent),
     fYcent(pad.fYcent), fZcent(pad.fZcent), fXcentP(pad.fXcentP), fYcentP(pad.fYcentP),
     fWidth(pad.fWidth), fHeight(pad.fHeight), fThickness(pad.fThickness), fActive(pad.fActive),
     fPoly(nullptr), fPolyM(nullptr)
{
   std::copy_n(pad.fX, 4, fX);
   std::copy_n(pad.fY, 4, fY);
   std::copy_n(pad.fZ, 4, fZ);
}

TKaPad &TKaPad::operator=(const TKaPad &rhs)
{
   // Assigning a pad to itself would otherwise throw away its own outline and marker below.
   if (this == &rhs) return *this;
   TObject::operator=(rhs);
   fID = rhs.fID;
   fPlane = rhs.fPlane;
   fFamily = rhs.fFamily;
   fXcent = rhs.fXcent;
   fYcent = rhs.fYcent;
   fZcent = rhs.fZcent;
   fXcentP = rhs.fXcentP;
   fYcentP = rhs.fYcentP;
   std::copy_n(rhs.fX, 4, fX);
   std::copy_n(rhs.fY, 4, fY);
   std::copy_n(rhs.fZ, 4, fZ);
   fWidth = rhs.fWidth;
   fHeight = rhs.fHeight;
   fThickness = rhs.fThickness;
   fActive = rhs.fActive;
   // The graphics show the old geometry: rebuilt on the next draw.
   delete fPoly;
   // Null is what makes Draw build a new outline; a stale pointer would be drawn and later deleted
   // again.
   fPoly = nullptr;
   delete fPolyM;
   fPolyM = nullptr;
   return *this;
}

TKaPad::~TKaPad()
{
   delete fPoly;
   delete fPolyM;
}

// The pad owns x from now on; an outline set before stays the caller's.
void TKaPad::SetPoly(TPolyLine3D *x)
{
   fPoly = x;
}

void TKaPad::Draw(Int_t Color)
{
   if (!fPoly) {
      fPoly = new TPolyLine3D(5, "");
      for (Int_t i = 0; i < 4; i++) fPoly->SetPoint(i, fX[i], fY[i], fZ[i]);
      // The fifth point repeats corner 0, which closes the line around the four corners.
      fPoly->SetPoint(4, fX[0], fY[0], fZ[0]);
      fPoly->SetLineColor(Color < 1 ? fPlane : Color);
   }
   fPoly->Draw("");
}

void TKaPad::DrawPoint(Int_t Color)
{
   if (!fPolyM) {
      fPolyM = new TPolyMarker3D(1, 1, "");
      fPolyM->SetPoint(0, fXcent, fYcent, fZcent);
   }
   // Set on each call, so a kept marker takes the colour of the latest draw. A Color below 1
   // selects the plane number: on plane 3, Color 0 gives 3 and Color 2 gives 2.
   fPolyM->SetMarkerColor(Color < 1 ? fPlane : Color);
   fPolyM->Draw("");
}

namespace {

// Starts fetching the whole of *obj, if any.
template <class T>
void FetchWhole(const T *obj)
{
   if (!obj) return;
   // One prefetch per 64 bytes: a 200-byte object is fetched at offsets 0, 64, 128 and 192. These
   // are only hints and change no data.
   for (size_t offset = 0; offset < sizeof(T); offset += 64) __builtin_prefetch((const char *)obj + offset);
}

} // namespace

// Both branches must keep the same member order, since the stream is read back strictly in
// sequence.
void TKaPad::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      b.ReadVersion();
      TObject::Streamer(b);
      b >> fID >> fPlane >> fFamily;
      b >> fXcent >> fYcent >> fZcent >> fXcentP >> fYcentP;
      // A count other than 4 is reported: with 6, four values are stored and two skipped; with 2,
      // the last two corners keep their old values.
      KaStreamArray::ReadFixed(b, fX, 4, "TKaPad::Streamer");
      KaStreamArray::ReadFixed(b, fY, 4, "TKaPad::Streamer");
      KaStreamArray::ReadFixed(b, fZ, 4, "TKaPad::Streamer");
      b >> fWidth >> fHeight >> fThickness;
      b >> fActive;
      // The outline and marker read replace the ones this pad owned.
      TPolyLine3D *poly = nullptr;
      TPolyMarker3D *polyM = nullptr;
      b >> poly;
      b >> polyM;
      // An object that cannot be claimed is not kept, so this pad will not delete it.
      if (!b.ClaimObject(poly)) poly = nullptr;
      if (!b.ClaimObject(polyM)) polyM = nullptr;
      // The buffer may hand back the very object already held; deleting it then would leave fPoly
      // dangling.
      if (poly != fPoly) delete fPoly;
      if (polyM != fPolyM) delete fPolyM;
      fPoly = poly;
      fPolyM = polyM;
   } else {
      // The outline and marker are written after the members: fetched meanwhile.
      FetchWhole(fPoly);
      FetchWhole(fPolyM);
      b.WriteVersion(TKaPad::Class());
      TObject::Streamer(b);
      b << fID << fPlane << fFamily;
      b << fXcent << fYcent << fZcent << fXcentP << fYcentP;
      // WriteArray puts the count before the values, and ReadFixed checks that count when reading.
      b.WriteArray(fX, 4);
      b.WriteArray(fY, 4);
      b.WriteArray(fZ, 4);
      b << fWidth << fHeight << fThickness;
      b << fActive;
      b.WriteObject(fPoly);
      b.WriteObject(fPolyM);
   }
}

void TKaPad::ShowMembers(TMemberInspector &insp, char *parent)
{
   TClass *cl = TKaPad::Class();
   insp.Inspect(cl, parent, "fID", &fID);
   insp.Inspect(cl, parent, "fPlane", &fPlane);
   insp.Inspect(cl, parent, "fFamily", &fFamily);
   insp.Inspect(cl, parent, "fXcent", &fXcent);
   insp.Inspect(cl, parent, "fYcent", &fYcent);
   insp.Inspect(cl, parent, "fZcent", &fZcent);
   insp.Inspect(cl, parent, "fXcentP", &fXcentP);
   insp.Inspect(cl, parent, "fYcentP", &fYcentP);
   insp.Inspect(cl, parent, "fX[4]", fX);
   insp.Inspect(cl, parent, "fY[4]", fY);
   insp.Inspect(cl, parent, "fZ[4]", fZ);
   insp.Inspect(cl, parent, "fWidth", &fWidth);
   insp.Inspect(cl, parent, "fHeight", &fHeight);
   insp.Inspect(cl, parent, "fThickness", &fThickness);
   insp.Inspect(cl, parent, "fActive", &fActive);
   insp.Inspect(cl, parent, "*fPoly", &fPoly);
   insp.Inspect(cl, parent, "*fPolyM", &fPolyM);
   TObject::ShowMembers(insp, parent);
}
