#include "TKaCalibration.h"

#include "KaRecoSetup.h"
#include "TKaDetCalib.h"

#include "TBuffer.h"
#include "TClass.h"
#include "TFile.h"
#include "TMemberInspector.h"
#include "TObjArray.h"

#include <memory>

ClassImp(TKaCalibration)

namespace {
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
   if (fDetCalibs) fDetCalibs->Delete();
   delete fDetCalibs;
}

void TKaCalibration::AddDetCalib(TKaDetCalib *calib)
{
   if (!calib) return;
   if (!fDetCalibs) fDetCalibs = new TObjArray;
   fDetCalibs->Add(calib);
}

Int_t TKaCalibration::GetNDetCalibs() const { return fDetCalibs ? fDetCalibs->GetEntriesFast() : 0; }

TKaDetCalib *TKaCalibration::GetDetCalib(Int_t index) const
{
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

Bool_t TKaCalibration::WriteTo(TDirectory *dir) const
{
   if (!dir) return kFALSE;
   return dir->WriteTObject(this, kObjectName) > 0;
}

TKaCalibration *TKaCalibration::ReadFrom(TDirectory *dir, TString &why)
{
   TObject *object = dir ? dir->Get(kObjectName) : nullptr;
   TKaCalibration *calib = dynamic_cast<TKaCalibration *>(object);
   if (!calib) {
      delete object;
      why = "no calibration in the file";
   }
   return calib;
}

Bool_t TKaCalibration::WriteFile(const char *fileName, TString &why) const
{
   TFile file(fileName, "RECREATE");
   if (!file.IsOpen()) {
      why.Form("can not create %s", fileName);
      return kFALSE;
   }
   Bool_t written = WriteTo(&file);
   file.Close();
   if (!written || file.TestBit(TFile::kWriteError)) {
      why.Form("could not write %s", fileName);
      return kFALSE;
   }
   return kTRUE;
}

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
      if (fDetCalibs) fDetCalibs->Delete();
      delete fDetCalibs;
      fDetCalibs = nullptr;
      b >> fDetCalibs;
      b.ClaimList(fDetCalibs, TKaDetCalib::Class());
   } else {
      b.WriteVersion(TKaCalibration::Class());
      TNamed::Streamer(b);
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
