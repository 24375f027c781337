/*
 * Keeps a rectangle of its mother pad, given in fractions of that mother, with a list of
 * primitives and one draw option for each slot. The global gPad steers construction: a new named
 * pad takes it as mother, but is listed there only once AppendPrimitive adds it. Paint walks the
 * slots in order with gPad switched to this pad, and pixel sizes come from the mother on request.
 * Objects marked kCanDelete and the 3-D view are deleted with the pad; RecursiveRemove drops
 * pointers to objects that die elsewhere.
 */
#include "TPad.h"

#include "TBuffer.h"
#include "TCairoPainter.h"
#include "TCanvas.h"
#include "TClass.h"
#include "TMemberInspector.h"
#include "PadPrimitives.h"
#include "TView.h"

#include <algorithm>
#include <cmath>

ClassImp(TPad)

namespace {

// The downcast is unchecked and relies on the constructor having allocated a PadPrimitives.
inline PadPrimitives *Primitives(TObjArray *list)
{
   return static_cast<PadPrimitives *>(list);
}

} // namespace

// Covers the whole mother and does not look at gPad, so a pad made this way has neither mother nor
// canvas until AppendPrimitive adds it to one. The stored frame values stay hidden until fHasFrame
// is set.
TPad::TPad()
   : fXlowNDC(0), fYlowNDC(0), fXUpNDC(1), fYUpNDC(1), fTheta(30), fPhi(30), fPrimitives(new PadPrimitives),
     fView(nullptr), fMother(nullptr), fCanvas(nullptr), fModified(kTRUE), fLogx(0), fLogy(0), fLogz(0),
     fGridx(kFALSE), fGridy(kFALSE), fLeftMargin(0.1f), fRightMargin(0.1f), fBottomMargin(0.1f), fTopMargin(0.1f),
     fHasFrame(kFALSE), fFrame{0, 0, 1, 1}, fFrameNDC{0.1, 0.1, 0.9, 0.9}
{
   SetFillColor(0);
   SetFillStyle(1001);
}

// The two unnamed border arguments are ignored. A rejected position still gives a fully
// initialised, attached pad, only marked as a zombie: x from 0.5 to 0.5 passes both unit checks
// and fails on zero width.
TPad::TPad(const char *name, const char *title, Double_t xlow, Double_t ylow, Double_t xup, Double_t yup,
           Color_t color, Short_t, Short_t)
   : TPad()
{
   fName = name;
   fTitle = title;
   fXlowNDC = xlow;
   fYlowNDC = ylow;
   fXUpNDC = xup;
   fYUpNDC = yup;
   // A negative colour keeps the fill colour 0 set by the delegated constructor.
   if (color >= 0) SetFillColor(color);
   // A sub-pad belongs to the pad it is drawn in.
   SetBit(kCanDelete);
   // A pad outside its mother or without area is kept (it can be drawn into) but never painted.
   auto inUnit = [](Double_t v) { return std::isfinite(v) && v >= 0 && v <= 1; };
   if (!inUnit(xlow) || !inUnit(ylow)) {
      Error("TPad", "illegal bottom left position: x=%f, y=%f", xlow, ylow);
      MakeZombie();
   } else if (!inUnit(xup) || !inUnit(yup)) {
      Error("TPad", "illegal top right position: x=%f, y=%f", xup, yup);
      MakeZombie();
   } else if (xup <= xlow || yup <= ylow) {
      Error("TPad", "illegal width or height: x=%f, y=%f", xup - xlow, yup - ylow);
      MakeZombie();
   }
   AttachToCurrentPad();
}

// Sets only the upward links; the mother's list is not touched here. kMustCleanup makes the pad's
// destruction announce itself through RecursiveRemove, so that lists holding it can drop it.
void TPad::AttachToCurrentPad()
{
   fMother = gPad;
   fCanvas = gPad ? gPad->GetCanvas() : nullptr;
   SetBit(kMustCleanup);
}

TPad::~TPad()
{
   // Done first, so that gPad does not point at a dying pad while the primitives below are
   // deleted.
   if (gPad == this) gPad = fMother;
   TView *view = fView;
   fView = nullptr;
   delete view;
   // Primitives are not owned, except those marked kCanDelete; sub-pads lose their mother.
   PadPrimitives *primitives = Primitives(fPrimitives);
   // Sub-pads are detached before RemovePrimitives runs: a sub-pad that is current when deleted
   // sets gPad to its mother, which would otherwise be this half-destroyed pad. The test on
   // fMother spares a sub-pad that was later appended to another pad.
   for (TPad *sub : std::vector<TPad *>(primitives->GetSubPads())) {
      if (sub->fMother == this) {
         sub->fMother = nullptr;
         sub->fCanvas = nullptr;
      }
   }
   RemovePrimitives();
   delete fPrimitives;
}

// Empties every slot, deleting the objects marked kCanDelete once their last slot is empty.
void TPad::RemovePrimitives()
{
   PadPrimitives *primitives = Primitives(fPrimitives);
   // The bound is read again on each pass, because deleting an object can change the list.
   for (Int_t i = 0; i <= primitives->GetAbsLast(); i++) {
      TObject *obj = primitives->UncheckedAt(i);
      if (!obj) continue;
      // The slot is emptied before the delete, so the list no longer offers the dying object. An
      // object held in slots 0 and 2 survives the first pass, as Contains still finds it, and is
      // deleted at slot 2.
      primitives->RemoveAt(i);
      if (obj->TestBit(kCanDelete) && !primitives->Contains(obj)) delete obj;
   }
}

// Options run parallel to the list: the option of the object in slot i is fPrimitiveOptions[i]. A
// null object, or the pad itself, is ignored, which prevents Paint from calling itself without
// end.
void TPad::AppendPrimitive(TObject *obj, Option_t *option)
{
   if (!obj || obj == this) return;
   fPrimitives->AddLast(obj);
   Int_t slot = fPrimitives->GetAbsLast();
   if ((Int_t)fPrimitiveOptions.size() <= slot) fPrimitiveOptions.resize(slot + 1);
   // Assigned for each append, so an option left from an earlier use of the slot is replaced.
   fPrimitiveOptions[slot] = option ? option : "";
   obj->SetBit(kMustCleanup);
   // The last pad a sub-pad is appended to becomes its mother.
   if (TPad *sub = PadPrimitives::AsPad(obj)) {
      sub->fMother = this;
      sub->fCanvas = fCanvas;
   }
   Modified();
}

// Zero or a negative number selects this pad. A positive one counts sub-pads by slot order, not by
// name: with slots text, pad, text, pad, cd(2) selects the fourth slot. If there are too few, the
// result is null and gPad stays as it was.
TVirtualPad *TPad::cd(Int_t subpadnumber)
{
   if (subpadnumber <= 0) {
      gPad = this;
      return this;
   }
   Int_t number = 0;
   for (Int_t i = 0; i <= fPrimitives->GetAbsLast(); i++) {
      if (TPad *sub = PadPrimitives::AsPad(fPrimitives->UncheckedAt(i)))
         if (++number == subpadnumber) return sub->cd();
   }
   return nullptr;
}

// Margins, angles and position survive; only the contents and the view go.
void TPad::Clear(Option_t *)
{
   RemovePrimitives();
   fPrimitives->Clear();
   TView *view = fView;
   fView = nullptr;
   delete view;
   Modified();
}

void TPad::Draw(Option_t *option)
{
   // A pad that is itself current is not appended, since it would become its own primitive.
   if (gPad != this) AppendPad(option);
}

// For an object drawn several times this gives the option of its first slot. An object not in the
// list gives an empty string, never null.
Option_t *TPad::GetPrimitiveOption(const TObject *obj) const
{
   Int_t slot = fPrimitives->IndexOf(obj);
   return slot >= 0 && slot < (Int_t)fPrimitiveOptions.size() ? fPrimitiveOptions[slot].c_str() : "";
}

// Multiplies up the chain of mothers, rounding at each level: a height fraction of 0.25 in a
// mother of 600 pixels gives 150. Without a mother, or for a zombie, the size is 0.
UInt_t TPad::GetWh() const
{
   if (!fMother || IsZombie()) return 0;
   return (UInt_t)std::lround(fMother->GetWh() * GetHNDC());
}

UInt_t TPad::GetWw() const
{
   if (!fMother || IsZombie()) return 0;
   return (UInt_t)std::lround(fMother->GetWw() * GetWNDC());
}

// A view around all 3-D primitives, for a pad that has none of its own.
static Bool_t MakeAutoView(const TObjArray *primitives, TView &view, Double_t theta, Double_t phi)
{
   // The limits start reversed, so the first finite point sets both ends.
   Double_t lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
   Bool_t any = kFALSE;
   // Points are packed as x, y, z triples. One with a non-finite coordinate is skipped whole, as
   // it would spoil the range of the others.
   auto extend = [&](Int_t n, const Float_t *p) {
      for (Int_t i = 0; p && i < n; i++) {
         if (!std::isfinite(p[3 * i]) || !std::isfinite(p[3 * i + 1]) || !std::isfinite(p[3 * i + 2])) continue;
         for (Int_t k = 0; k < 3; k++) {
            lo[k] = std::min<Double_t>(lo[k], p[3 * i + k]);
            hi[k] = std::max<Double_t>(hi[k], p[3 * i + k]);
         }
         any = kTRUE;
      }
   };
   for (Int_t i = 0; i <= primitives->GetAbsLast(); i++) {
      Int_t n = 0;
      const Float_t *p = nullptr;
      if (TView::FindPoints(primitives->UncheckedAt(i), n, p)) extend(n, p);
   }
   // With no usable point the view is left untouched and the pad is painted without one.
   if (!any) return kFALSE;
   view.SetRange(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
   // Pad angles become view angles: theta 30 and phi 30 give latitude 60 and longitude -120.
   view.SetViewAngles(-90 - phi, 90 - theta, 0);
   return kTRUE;
}

void TPad::Paint(Option_t *)
{
   TCairoPainter *painter = TCairoPainter::Current();
   if (!painter || IsZombie()) return;
   // Taken before the sub-pad is entered, so that the end of Paint can put back the mother's
   // coordinates and attributes.
   const TCairoPainter::State outer = painter->GetState();
   if (fMother && !painter->EnterSubPad(fXlowNDC, fYlowNDC, fXUpNDC, fYUpNDC)) return;
   painter->FillPad(GetFillColor());
   // The default constructor does not register with gPad, so this view can live on the stack. It
   // has to outlast the loop below, as the painter is given its address.
   TView autoView;
   const TView *view = fView;
   // The automatic view is not stored; it is built anew on each paint and so follows the current
   // primitives and angles.
   if (!view && MakeAutoView(fPrimitives, autoView, fTheta, fPhi)) view = &autoView;
   painter->SetView(view);
   if (view && view->GetOutline()) painter->PaintFrame3D();
   TVirtualPad *previous = gPad;
   // Primitives reach their pad through gPad while they paint, so it is switched for the loop and
   // restored after it.
   gPad = this;
   // Frame queries fail until a primitive of this pass calls SetFrameRange, so a frame from an
   // earlier paint is not reused.
   fHasFrame = kFALSE;
   for (Int_t i = 0; i <= fPrimitives->GetAbsLast(); i++) {
      if (TObject *obj = fPrimitives->UncheckedAt(i)) obj->Paint(fPrimitiveOptions[i].c_str());
   }
   gPad = previous;
   painter->SetState(outer);
}

// Numbers the pads row by row from the top left; in a 2 x 2 grid number 3 is bottom left. With
// margins of 0.01, pad 1 there spans x 0.01 to 0.49 and y 0.51 to 0.99. Existing primitives stay.
void TPad::Divide(Int_t nx, Int_t ny, Float_t xmargin, Float_t ymargin, Int_t color)
{
   if (nx <= 0) nx = 1;
   // The product that follows is taken in 64 bits, so large counts cannot overflow past the limit.
   if (ny <= 0) ny = 1;
   // A grid too fine to see is not a grid: keep each pad at least one pixel of a large canvas.
   if ((Long64_t)nx * ny > 10000) {
      Error("Divide", "cannot divide a pad into %d x %d pads", nx, ny);
      return;
   }
   // A margin of half a cell would leave no width; for 4 columns the bound is 0.125. The negated
   // form also catches NaN, for which both comparisons are false.
   if (!(xmargin >= 0 && xmargin < 0.5 / nx)) xmargin = 0.01f;
   if (!(ymargin >= 0 && ymargin < 0.5 / ny)) ymargin = 0.01f;
   TVirtualPad *previous = gPad;
   // Makes this pad current, because the TPad constructor takes its mother and canvas from gPad.
   cd();
   const Double_t dx = 1.0 / nx, dy = 1.0 / ny;
   Int_t number = 0;
   for (Int_t iy = 0; iy < ny; iy++) {
      Double_t y2 = 1 - iy * dy - ymargin, y1 = y2 - dy + 2 * ymargin;
      for (Int_t ix = 0; ix < nx; ix++) {
         Double_t x1 = ix * dx + xmargin, x2 = x1 + dx - 2 * xmargin;
         number++;
         TString name = TString::Format("%s_%d", GetName(), number);
         // The clamps keep rounding from pushing an outer edge slightly beyond 0 or 1, which the
         // constructor would reject.
         TPad *pad = new TPad(name.Data(), name.Data(), std::max(0.0, x1), std::max(0.0, y1), std::min(1.0, x2),
                              std::min(1.0, y2), (Color_t)color);
         AppendPrimitive(pad);
      }
   }
   Modified();
   // If no pad was current before, this one remains so.
   if (previous) previous->cd();
}

void TPad::SetLeftMargin(Float_t margin)
{
   if (margin >= 0 && margin < 1 - fRightMargin) fLeftMargin = margin;
   Modified();
}

void TPad::SetRightMargin(Float_t margin)
{
   if (margin >= 0 && margin < 1 - fLeftMargin) fRightMargin = margin;
   Modified();
}

void TPad::SetBottomMargin(Float_t margin)
{
   if (margin >= 0 && margin < 1 - fTopMargin) fBottomMargin = margin;
   Modified();
}

void TPad::SetTopMargin(Float_t margin)
{
   if (margin >= 0 && margin < 1 - fBottomMargin) fTopMargin = margin;
   Modified();
}

void TPad::SetMargin(Float_t left, Float_t right, Float_t bottom, Float_t top)
{
   SetLeftMargin(left);
   SetRightMargin(right);
   SetBottomMargin(bottom);
   SetTopMargin(top);
}

void TPad::SetFrameRange(Double_t xmin, Double_t ymin, Double_t xmax, Double_t ymax)
{
   fFrame[0] = xmin;
   fFrame[1] = ymin;
   fFrame[2] = xmax;
   fFrame[3] = ymax;
   fHasFrame = kTRUE;
}

Bool_t TPad::GetFrameRange(Double_t &xmin, Double_t &ymin, Double_t &xmax, Double_t &ymax) const
{
   if (!fHasFrame) return kFALSE;
   xmin = fFrame[0];
   ymin = fFrame[1];
   xmax = fFrame[2];
   ymax = fFrame[3];
   return kTRUE;
}

// Does not set fHasFrame, so GetFrameNDC reports these values only once SetFrameRange has been
// called.
void TPad::SetFrameNDC(Double_t x1, Double_t y1, Double_t x2, Double_t y2)
{
   fFrameNDC[0] = x1;
   fFrameNDC[1] = y1;
   fFrameNDC[2] = x2;
   fFrameNDC[3] = y2;
}

Bool_t TPad::GetFrameNDC(Double_t &x1, Double_t &y1, Double_t &x2, Double_t &y2) const
{
   if (!fHasFrame) return kFALSE;
   x1 = fFrameNDC[0];
   y1 = fFrameNDC[1];
   x2 = fFrameNDC[2];
   y2 = fFrameNDC[3];
   return kTRUE;
}

// Has an effect only while a painter is current.
void TPad::PaintPolyLine3D(Int_t n, const Float_t *p)
{
   if (TCairoPainter *painter = TCairoPainter::Current()) painter->PolyLine3D(n, p);
}

void TPad::PaintPolyMarker3D(Int_t n, const Float_t *p)
{
   if (TCairoPainter *painter = TCairoPainter::Current()) painter->PolyMarker3D(n, p);
}

void TPad::Print(const char *filename) const
{
   TString name = filename && *filename ? TString(filename) : TString(GetName()) + ".ps";
   // The const_cast is needed because painting changes the pad, for instance fHasFrame.
   TCairoPainter::WriteFile(const_cast<TPad &>(*this), GetWw(), GetWh(), name.Data(), "Print");
}

void TPad::SaveAs(const char *filename, Option_t *) const
{
   TString name = filename && *filename ? TString(filename) : TString(GetName()) + ".ps";
   TCairoPainter::WriteFile(const_cast<TPad &>(*this), GetWw(), GetWh(), name.Data(), "SaveAs");
}

// The object leaves this pad before the sub-pads are searched: a pad being deleted is
// no longer among them.
void TPad::RecursiveRemove(TObject *obj)
{
   // The view is forgotten, not deleted, since it is already being destroyed.
   if (obj == fView) fView = nullptr;
   PadPrimitives *primitives = Primitives(fPrimitives);
   primitives->RemoveAll(obj);
   for (TPad *sub : primitives->GetSubPads()) sub->RecursiveRemove(obj);
}

void TPad::SetAttFillPS(Color_t color, Style_t style)
{
   if (TCairoPainter *painter = TCairoPainter::Current()) painter->SetFill(color, style);
}

void TPad::SetAttLinePS(Color_t color, Style_t style, Width_t lwidth)
{
   if (TCairoPainter *painter = TCairoPainter::Current()) painter->SetLine(color, style, lwidth);
}

void TPad::SetAttMarkerPS(Color_t color, Style_t style, Size_t msize)
{
   if (TCairoPainter *painter = TCairoPainter::Current()) painter->SetMarker(color, style, msize);
}

// Turns the pad's own view at once, keeping its psi; without one the angle is used by the
// automatic view at the next Paint.
void TPad::SetPhi(Double_t phi)
{
   fPhi = phi;
   if (fView) fView->SetViewAngles(-90 - fPhi, 90 - fTheta, fView->GetPsi());
   Modified();
}

void TPad::SetTheta(Double_t theta)
{
   fTheta = theta;
   if (fView) fView->SetViewAngles(-90 - fPhi, 90 - fTheta, fView->GetPsi());
   Modified();
}

// The pad takes ownership and deletes the view it replaces. Setting the same view again must
// return early, or the installed view would be deleted.
void TPad::SetView(TView *view)
{
   if (view == fView) return;
   TView *old = fView;
   fView = view;
   delete old;
}

void TPad::Update()
{
   fModified = kFALSE;
}

// Both branches must keep the same field order. The view and the margins are not part of the
// stream.
void TPad::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      b.ReadVersion(&start, &count, TPad::Class());
      TVirtualPad::Streamer(b);
      fName.Streamer(b);
      fTitle.Streamer(b);
      b >> fXlowNDC >> fYlowNDC >> fXUpNDC >> fYUpNDC >> fTheta >> fPhi;
      fPrimitives->Streamer(b);
      // Options are not stored, so each slot read gets an empty one; the vector must cover all
      // slots because Paint indexes it directly.
      fPrimitiveOptions.assign(fPrimitives->GetAbsLast() + 1, std::string());
      b.CheckByteCount(start, count, TPad::Class());
   } else {
      UInt_t cntpos = b.WriteVersion(TPad::Class(), kTRUE);
      TVirtualPad::Streamer(b);
      fName.Streamer(b);
      fTitle.Streamer(b);
      b << fXlowNDC << fYlowNDC << fXUpNDC << fYUpNDC << fTheta << fPhi;
      fPrimitives->Streamer(b);
      b.SetByteCount(cntpos, kTRUE);
   }
}

void TPad::ShowMembers(TMemberInspector &insp, char *parent)
{
   insp.Inspect(TPad::Class(), parent, "fName", &fName);
   insp.Inspect(TPad::Class(), parent, "fTitle", &fTitle);
   insp.Inspect(TPad::Class(), parent, "fXlowNDC", &fXlowNDC);
   insp.Inspect(TPad::Class(), parent, "fYlowNDC", &fYlowNDC);
   insp.Inspect(TPad::Class(), parent, "fXUpNDC", &fXUpNDC);
   insp.Inspect(TPad::Class(), parent, "fYUpNDC", &fYUpNDC);
   insp.Inspect(TPad::Class(), parent, "fTheta", &fTheta);
   insp.Inspect(TPad::Class(), parent, "fPhi", &fPhi);
   insp.Inspect(TPad::Class(), parent, "*fPrimitives", &fPrimitives);
   insp.Inspect(TPad::Class(), parent, "*fView", &fView);
   insp.Inspect(TPad::Class(), parent, "*fMother", &fMother);
   insp.Inspect(TPad::Class(), parent, "*fCanvas", &fCanvas);
   insp.Inspect(TPad::Class(), parent, "fModified", &fModified);
   TVirtualPad::ShowMembers(insp, parent);
}
