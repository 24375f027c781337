#include "Calibration.h"
namespace norrik::python { void DefineCalibration(pybind11::module_ &) {} }
