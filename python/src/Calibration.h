#ifndef NORRIK_PYTHON_CALIBRATION_H
#define NORRIK_PYTHON_CALIBRATION_H

#include <pybind11/pybind11.h>

namespace norrik::python {

// Calibrations of pedestal runs: pedestal, noise and status per channel.
void DefineCalibration(pybind11::module_ &m);

} // namespace norrik::python

#endif
