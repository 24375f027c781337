#ifndef NORRIK_TESTS_KNOWNRUN
#define NORRIK_TESTS_KNOWNRUN

// A small known-answer fixture: an event with detectors of chosen families
// and channel counts whose raw values are drawn, record by record, from
// per-channel pedestals and noise and a common mode per readout chip, with
// integer rounding as in the readout. Not a simulation of the beam line:
// just enough to know the answer of every calibration figure.

#include "KaModelTesting.h"

#include "TKaEvent.h"

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace KaTesting {

struct KnownChannel {
   double pedestal;
   double noise;
   bool dead = false;  // noise of its own far below the chip's
   bool noisy = false; // far above
};

struct KnownDetector {
   Int_t famID;
   Int_t detID;
   Int_t chipSize;
   std::vector<KnownChannel> channels;
   std::vector<double> cmSpread; // per chip
};

class KnownRun {
public:
   explicit KnownRun(unsigned seed) : fRandom(seed) {}

   // A detector of n channels with pedestals around `level`, noise `noise`
   // (varied by 10% from channel to channel) and common mode `cm` on every chip.
   KnownDetector &AddDetector(Int_t famID, Int_t detID, Int_t n, Int_t chipSize, double level, double noise, double cm)
   {
      KnownDetector det{famID, detID, chipSize, {}, {}};
      std::normal_distribution<double> spread(0, 1);
      for (Int_t i = 0; i < n; ++i)
         det.channels.push_back({level + 5 * spread(fRandom), noise * (1 + 0.1 * spread(fRandom))});
      det.cmSpread.assign((n + chipSize - 1) / chipSize, cm);
      fDets.push_back(det);
      return fDets.back();
   }

   // The event with one family per family ID and the detectors in it.
   TKaEvent *Event()
   {
      if (fEvent) return fEvent.get();
      fEvent.reset(new TKaEvent);
      for (const KnownDetector &d : fDets) {
         TKaDetFamily *family = fEvent->GetFamily(d.famID);
         if (!family) {
            family = new StubFamily(d.famID);
            fEvent->AddFamily(family);
         }
         family->AddDetector(MakeDetector(d.detID, Int_t(d.channels.size()), 0, d.famID));
      }
      return fEvent.get();
   }

   TKaDetector *Detector(size_t index)
   {
      return Event()->GetFamily(fDets[index].famID)->GetDetector(fDets[index].detID);
   }

   // Writes one record's raw values into the detectors; `signal` adds
   // charge to channels (detector index, channel, counts).
   struct Charge {
      size_t det;
      Int_t channel;
      double counts;
   };
   void Record(const std::vector<Charge> &signal = {})
   {
      std::normal_distribution<double> gauss(0, 1);
      for (size_t k = 0; k < fDets.size(); ++k) {
         const KnownDetector &d = fDets[k];
         TKaDetector *det = Detector(k);
         std::vector<double> cm(d.cmSpread.size());
         for (size_t c = 0; c < cm.size(); ++c) cm[c] = d.cmSpread[c] * gauss(fRandom);
         for (size_t i = 0; i < d.channels.size(); ++i) {
            const KnownChannel &ch = d.channels[i];
            double value = ch.pedestal + ch.noise * gauss(fRandom) + cm[i / d.chipSize];
            for (const Charge &s : signal)
               if (s.det == k && s.channel == Int_t(i)) value += s.counts;
            det->SetRaw(Int_t(i), Short_t(std::lround(std::min(std::max(value, 0.0), 4095.0))));
         }
      }
   }

   std::vector<KnownDetector> &Dets() { return fDets; }
   std::mt19937 &Random() { return fRandom; }

private:
   std::mt19937 fRandom;
   std::vector<KnownDetector> fDets;
   std::unique_ptr<TKaEvent> fEvent;
};

} // namespace KaTesting

#endif
