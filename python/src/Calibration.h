#ifndef NORRIK_PYTHON_CALIBRATION_H
#define NORRIK_PYTHON_CALIBRATION_H

#include <pybind11/pybind11.h>

#include <memory>

class TKaCalibration;

namespace norrik::python {

// Calibrations of pedestal runs: pedestal, noise and status per channel.
void DefineCalibration(pybind11::module_ &m);

// The calibration of a norrik.Calibration; TypeError for anything else.
std::shared_ptr<TKaCalibration> CalibrationOf(const pybind11::object &calibration);

} // namespace norrik::python

#endif
