#ifndef NORRIK_CALIBRATIONFILES_H
#define NORRIK_CALIBRATIONFILES_H

#include <cstdio>
#include <memory>
#include <string>

class TKaCalibration;
class TKaEvent;
class TKaSignalProcessor;

namespace norrik {

// The calibration file of a pedestal run, beside its pedestal files:
// "<dir>/Calib_Run<run>.root".
std::string CalibrationFile(const std::string &dir, int run);

// The calibration in file, made on the set-up of the event; null with a
// one-line error naming the file (and what differs) otherwise.
std::unique_ptr<TKaCalibration> LoadCalibration(const std::string &file, TKaEvent &event, std::string &error);

// The per-detector table of a calibration: channels, mean pedestal, mean
// noise (common-mode-corrected and raw), mean common-mode spread, dead and
// noisy channels.
void PrintCalibrationTable(const TKaCalibration &calibration, FILE *out);

// Signal-to-noise hits of the current record as the core's hits: one
// TKaDetHit per selected channel, its value the corrected signal, appended to
// the detector's hit list as FillData would.
class SNHits {
public:
   SNHits();
   ~SNHits();
   // cuts: in noise widths, for every detector or per family and plane
   // ("5,tele=4,rk53:1=6", as the simulator's plane settings).
   bool Bind(TKaEvent &event, TKaCalibration &calibration, const std::string &cuts, std::string &error);
   void Fill();

private:
   std::unique_ptr<TKaSignalProcessor> fProcessor;
};

} // namespace norrik

#endif
