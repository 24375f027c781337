/*
 * Holds the result of a pedestal run as a list of calibrations, one entry per detector, and moves
 * it to and from ROOT files. The list is created by the first AddDetCalib and owned here, so
 * entries are deleted with it and copies are deep. Writing stores the object itself and, beside
 * it, histograms of its figures for viewing; reading takes back the object alone. Matches is there
 * to check a calibration against the detectors of an event before it is used.
 */
#include "TKaCalibration.h"

#include "KaRecoSetup.h"
#include "TKaDetCalib.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TFile.h"
#include "TH1F.h"
#include "TH1I.h"
#include "TMemberInspector.h"
#include "TObjArray.h"

#include <memory>

ClassImp(TKaCalibration)

namespace {
// Both the object's name and its key in the file. WriteTo and ReadFrom have to agree on it, and
// with another value files already written would no longer be found.
const char *const kObjectName = "calibration";
}

TKaCalibration::TKaCalibration() : TNamed(kObjectName, "calibration"), fRun(0), fNRecords(0), fDetCalibs(nullptr) {}

TKaCalibration::TKaCalibration(Int_t run)
   : TNamed(kObjectName, TString::Format("calibration of pedestal run %d", run).Data()), fRun(run), fNRecords(0),
     fDetCalibs(nullptr)
{
}

TKaCalibration::TKaCalibration(const TKaCalibration &o)
   : TNamed(o), fRun(o.fRun), fNRecords(o.fNRecords), fDetCalibs(nullptr)
{
   for (Int_t i = 0; i < o.GetNDetCalibs(); ++i) AddDetCalib(new TKaDetCalib(*o.GetDetCalib(i)));
}

TKaCalibration::~TKaCalibration()
{
   // TObjArray doesn't delete its entries by itself here, so they go first and the array after
   // them.
   if (fDetCalibs) fDetCalibs->Delete();
   delete fDetCalibs;
}

// Takes ownership of calib; null is ignored. Nothing checks for a second entry of the same
// detector, and FindDetCalib returns the first.
void TKaCalibration::AddDetCalib(TKaDetCalib *calib)
{
   if (!calib) return;
   if (!fDetCalibs) fDetCalibs = new TObjArray;
   fDetCalibs->Add(calib);
}

Int_t TKaCalibration::GetNDetCalibs() const { return fDetCalibs ? fDetCalibs->GetEntriesFast() : 0; }

TKaDetCalib *TKaCalibration::GetDetCalib(Int_t index) const
{
   // Null for an index out of range and for an entry of another class, so the loops over the list
   // test the result.
   return index >= 0 && index < GetNDetCalibs() ? dynamic_cast<TKaDetCalib *>(fDetCalibs->At(index)) : nullptr;
}

TKaDetCalib *TKaCalibration::FindDetCalib(Int_t famID, Int_t detID) const
{
   for (Int_t i = 0; i < GetNDetCalibs(); ++i) {
      TKaDetCalib *c = GetDetCalib(i);
      if (c && c->GetFamID() == famID && c->GetDetID() == detID) return c;
   }
   return nullptr;
}

Int_t TKaCalibration::GetNChannels() const
{
   Int_t n = 0;
   for (Int_t i = 0; i < GetNDetCalibs(); ++i)
      if (TKaDetCalib *c = GetDetCalib(i)) n += c->GetNChannels();
   return n;
}

// Compares both ways: every plane of the set-up needs an entry with the same number of channels,
// and every entry needs its plane. The first mismatch ends the search and is described in why.
Bool_t TKaCalibration::Matches(TKaEvent *event, TString &why) const
{
   const std::vector<KaRecoSetup::Plane> planes = KaRecoSetup::Planes(event);
   for (const KaRecoSetup::Plane &p : planes) {
      TKaDetCalib *c = FindDetCalib(p.famID, p.detID);
      if (!c) {
         why.Form("the calibration has no detector %d of family %d", p.detID, p.famID);
         return kFALSE;
      }
      if (c->GetNChannels() != p.nChannels) {
         why.Form("detector %d of family %d has %d channels in the set-up and %d in the calibration", p.detID, p.famID,
                  p.nChannels, c->GetNChannels());
         return kFALSE;
      }
   }
   // The channel counts were compared above, so only entries without a plane are left to find.
   for (Int_t i = 0; i < GetNDetCalibs(); ++i) {
      TKaDetCalib *c = GetDetCalib(i);
      if (!c) continue;
      Bool_t found = kFALSE;
      for (const KaRecoSetup::Plane &p : planes) found = found || (p.famID == c->GetFamID() && p.detID == c->GetDetID());
      if (!found) {
         why.Form("the set-up has no detector %d of family %d, which the calibration has", c->GetDetID(), c->GetFamID());
         return kFALSE;
      }
   }
   return kTRUE;
}

namespace {

// One histogram of a detector's figures, per channel or per chip, written
// into dir under "<detector>_<what>".
template <class H, class Value>
Bool_t WriteFigure(TDirectory *dir, const TKaDetCalib &c, const char *what, const char *title, const char *unit,
                   Int_t n, const char *axis, Value value)
{
   const TString name = TString::Format("%s_%s", c.GetName(), what);
   H h(name.Data(), TString::Format("%s of family %d detector %d;%s;%s", title, c.GetFamID(), c.GetDetID(), axis, unit).Data(),
       n, 0, n);
   // A new histogram normally registers with the current directory. Detached, this local one
   // belongs to the function alone and reaches the file only through WriteTObject.
   h.SetDirectory(nullptr);
   // Bin 0 is the underflow, so channel i goes into bin i + 1, which spans i to i + 1 on the axis.
   for (Int_t i = 0; i < n; ++i) h.SetBinContent(i + 1, value(i));
   h.SetEntries(n);
   return dir->WriteTObject(&h, name.Data()) > 0;
}

} // namespace

// Stops at the first failed write, since written guards the loop and && skips the remaining
// figures; what was written before stays in dir.
Bool_t TKaCalibration::WriteTo(TDirectory *dir) const
{
   if (!dir) return kFALSE;
   Bool_t written = dir->WriteTObject(this, kObjectName) > 0;
   for (Int_t d = 0; written && d < GetNDetCalibs(); ++d) {
      const TKaDetCalib *c = GetDetCalib(d);
      if (!c) continue;
      const Int_t n = c->GetNChannels();
      written = WriteFigure<TH1F>(dir, *c, "pedestal", "pedestal", "pedestal [counts]", n, "channel",
                                  [c](Int_t i) { return c->GetPedestal(i); }) &&
                WriteFigure<TH1F>(dir, *c, "rawnoise", "raw noise", "raw noise [counts]", n, "channel",
                                  [c](Int_t i) { return c->GetRawNoise(i); }) &&
                WriteFigure<TH1F>(dir, *c, "noise", "common-mode-corrected noise", "noise [counts]", n, "channel",
                                  [c](Int_t i) { return c->GetNoise(i); }) &&
                WriteFigure<TH1F>(dir, *c, "cmspread", "common-mode spread", "common-mode spread [counts]",
                                  c->GetNChips(), "readout chip", [c](Int_t i) { return c->GetCMSpread(i); }) &&
                WriteFigure<TH1I>(dir, *c, "status", "channel status (1 dead, 2 noisy, 4 no data, 8 hot)", "status", n,
                                  "channel", [c](Int_t i) { return c->GetStatus(i); });
   }
   return written;
}

TKaCalibration *TKaCalibration::ReadFrom(TDirectory *dir, TString &why)
{
   TObject *object = dir ? dir->Get(kObjectName) : nullptr;
   TKaCalibration *calib = dynamic_cast<TKaCalibration *>(object);
   if (!calib) {
      // An object of another class under this key was still read into memory and has no other
      // owner.
      delete object;
      why = "no calibration in the file";
   }
   return calib;
}

// Replaces an existing file of that name.
Bool_t TKaCalibration::WriteFile(const char *fileName, TString &why) const
{
   TFile file(fileName, "RECREATE");
   if (!file.IsOpen()) {
      why.Form("can not create %s", fileName);
      return kFALSE;
   }
   Bool_t written = WriteTo(&file);
   // Closing still writes the list of keys, so the error bit is tested only afterwards; a full
   // disk may show no sooner.
   file.Close();
   if (!written || file.TestBit(TFile::kWriteError)) {
      why.Form("could not write %s", fileName);
      return kFALSE;
   }
   return kTRUE;
}

// The caller owns the calibration returned; the file itself is closed on return. On failure the
// result is null and why names the file.
TKaCalibration *TKaCalibration::ReadFile(const char *fileName, TString &why)
{
   std::unique_ptr<TFile> file(TFile::Open(fileName));
   if (!file || !file->IsOpen()) {
      why.Form("can not open %s", fileName);
      return nullptr;
   }
   TKaCalibration *calib = ReadFrom(file.get(), why);
   if (!calib) why.Form("%s holds no calibration", fileName);
   return calib;
}

// ---- streaming

void TKaCalibration::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      b.ReadVersion();
      TNamed::Streamer(b);
      b >> fRun >> fNRecords;
      // Reading into an object already filled would leak its old list. The pointer is cleared so
      // that it doesn't refer to freed memory while the new list is read.
      if (fDetCalibs) fDetCalibs->Delete();
      delete fDetCalibs;
      fDetCalibs = nullptr;
      b >> fDetCalibs;
      b.ClaimList(fDetCalibs, TKaDetCalib::Class());
   } else {
      b.WriteVersion(TKaCalibration::Class());
      TNamed::Streamer(b);
      // The order has to match the reading branch, which takes the run, the record count and then
      // the list.
      b << fRun << fNRecords;
      b.WriteObject(fDetCalibs);
   }
}

void TKaCalibration::ShowMembers(TMemberInspector &insp, char *parent)
{
   TClass *cl = TKaCalibration::Class();
   insp.Inspect(cl, parent, "fRun", &fRun);
   insp.Inspect(cl, parent, "fNRecords", &fNRecords);
   insp.Inspect(cl, parent, "*fDetCalibs", &fDetCalibs);
   TNamed::ShowMembers(insp, parent);
}
