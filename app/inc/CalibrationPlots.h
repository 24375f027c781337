#ifndef NORRIK_CALIBRATIONPLOTS_H
#define NORRIK_CALIBRATIONPLOTS_H

#include <string>
#include <vector>

class TKaCalibration;

namespace norrik {

// The pictures of a calibration a physicist checks every run, per detector
// (<name> as Fam7Det1), in folder dir:
//   <name>_channels    pedestal, raw and corrected noise per channel, the
//                      readout chips' boundaries marked
//   <name>_noise       distribution of the corrected noise over the channels
//   <name>_commonmode  distribution of the common mode of every chip
// as PNG, and also as PDF with pdf. False with a one-line error; the files
// written so far are in written.
bool WriteCalibrationPlots(const TKaCalibration &calibration, const std::string &dir, bool pdf,
                           std::vector<std::string> &written, std::string &error);

} // namespace norrik

#endif
