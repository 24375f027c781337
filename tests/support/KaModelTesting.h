#ifndef NORRIK_KaModelTesting
#define NORRIK_KaModelTesting

// Test helpers for the event data model: a concrete family with no geometry
// file of its own and detectors built in one call (capture of both streams:
// CapturedOutput.h).

#include "CapturedOutput.h"
#include "TKaDetFamily.h"
#include "TKaDetector.h"
#include "TKaPad.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace KaTesting {

// A family whose type ID is chosen by the test; it records the cascade calls
// it receives in a shared log when one is given.
class StubFamily : public TKaDetFamily {
public:
   explicit StubFamily(Int_t id, std::vector<std::string> *log = nullptr) : fLog(log)
   {
      fID = id;
      fDetTypeID = id;
      ++Alive();
   }
   ~StubFamily() override { --Alive(); }

   Bool_t ReadGeometry(Char_t *, Char_t *) override { return kTRUE; }
   void FillData() override
   {
      Record("FillData");
      TKaDetFamily::FillData();
   }
   void AddPed() override
   {
      Record("AddPed");
      TKaDetFamily::AddPed();
   }
   void CalcPed() override
   {
      Record("CalcPed");
      TKaDetFamily::CalcPed();
   }
   void DropAllHits() override
   {
      Record("DropAllHits");
      TKaDetFamily::DropAllHits();
   }

   TKaEvent *GetEvent() { return fEvent; }
   static Int_t &Alive()
   {
      static Int_t alive = 0;
      return alive;
   }

private:
   void Record(const char *what)
   {
      if (fLog) fLog->push_back(std::string(what) + " " + std::to_string(fID));
   }
   std::vector<std::string> *fLog;
};

// A pad that tells when it is destroyed.
class WatchedPad : public TKaPad {
public:
   explicit WatchedPad(Bool_t *destroyed) : fDestroyed(destroyed) { *fDestroyed = kFALSE; }
   ~WatchedPad() override { *fDestroyed = kTRUE; }

private:
   Bool_t *fDestroyed;
};

// A detector of type `typeID` with arrays of `nchannels` and one pad per
// channel at ids lowid .. lowid + nchannels - 1.
inline TKaDetector *MakeDetector(Int_t detID, Int_t nchannels, Int_t lowid = 0, Int_t typeID = 0)
{
   TKaDetector *det = new TKaDetector();
   det->SetDetID(detID);
   det->SetDetTypeID(typeID);
   det->SetupAllData(nchannels, lowid);
   for (Int_t i = 0; i < nchannels; i++) {
      TKaPad *pad = new TKaPad();
      pad->SetPlane(detID);
      det->AddPad(pad, lowid + i);
   }
   return det;
}

// The calls that an overriding test class notes, in order, each followed by
// ", "; iterator set-ups with their direction.
struct CallLog {
   void Note(const std::string &call) { fCalls += call + ", "; }
   void Note(const std::string &call, Bool_t dir) { Note(call + (dir == kIterForward ? " forward" : " backward")); }
   std::string fCalls;
};

} // namespace KaTesting

#endif
